// Stand-in for the kit's fragment header with Glimmark's 21 parameter uniforms, for offline checks.
#pragma once

#include <string>

// Validate writes this text ahead of each assembled shader, so it has to begin with the version
// line, which GLSL wants before any declaration.
inline std::string KitHeaderStandIn()
{
    static const char* const kParams[] = {
        "Threshold",   "Softness", "Hue",         "Dark",         "Volume_3D", "Mix",
        "Motion_Mode", "Motion",   "Motion_Sens", "Motion_Decay", "Studio_3D", "Debris",
        "Collide",     "Ground",   "Material",    "Edge_Smooth",  "Inertia",   "Scope",
        "Mask_Source", "Luma_Key", "Render_Scale"};
    std::string s = "#version 410 core\n"
                    "out vec4 fragColor;\n"
                    "uniform vec2 resolution;\n"
                    "uniform float time;\n"
                    "uniform float deltaTime;\n"
                    "uniform int frame;\n"
                    "uniform float bpm;\n"
                    "uniform float phase;\n"
                    "in vec2 i_uv;\n"
                    "uniform sampler2D inputTexture;\n";
    // Option parameters are declared as floats too. A shader text that reads a parameter missing
    // from this list fails the offline check as an undeclared name.
    for (const char* p : kParams)
        s += std::string("uniform float ") + p + ";\n";
    return s;
}
