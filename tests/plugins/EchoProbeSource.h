// Test effect text shared by the echo probes: echoes below, ages and count above.
#pragma once

// Bottom half: echoAt(column) at the centre, one column per index 0..3. Top half: (echoAge[column],
// echoCount, 0, 1).
inline const char* EchoProbeSource()
{
    return "// readings stay exact: no inertia displacement\n"
           "void main()\n"
           "{\n"
           "    vec2 q = i_uv / maxUV;\n"
           "    int col = int(clamp(q.x * 4.0, 0.0, 3.0));\n"
           "    if (q.y < 0.5) fragColor = echoAt(col, vec2(0.5));\n"
           "    else fragColor = vec4(echoAge[col], float(echoCount), 0.0, 1.0);\n"
           "}\n";
}
