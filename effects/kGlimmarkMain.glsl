// Glimmark: two-tone luminance threshold with a highlight on the brightest parts.
void main()
{
    SETUP
    float v = smoothstep(Threshold - Softness, Threshold + Softness, L);
    vec3 dark = hsv2rgb(vec3(Hue, 0.9, Dark));
    vec3 bright = hsv2rgb(vec3(fract(Hue), 0.85, 1.0));
    vec3 col = mix(dark, bright, v) + pow(v * L, 3.0) * 0.45;
    fragColor = finish(col, a, uv);
}
