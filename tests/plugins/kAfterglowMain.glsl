// Afterglow: the picture over its own newest echo; Glow sets how much of the past shows.
void main()
{
    vec2 p = fxUV / maxUV; // 0..1 over the picture, moved by the framework's inertia
    vec4 now = srcPM(p);
    vec4 past = echoAt(0, p);
    fragColor = safePM(mix(now, max(now, past), Glow));
}
