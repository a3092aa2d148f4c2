
// ---------------------------------------------------------------- framework entry
void main()
{
    // The position from the window, not from the vertices: the quad and the tiles then give every
    // pixel the same bits, and an 8-bit tap on a texel centre lands where it would in one quad.
    vec2 uv0 = (gl_FragCoord.xy - fxView.xy) / fxView.zw;
    vec2 pixUV = uv0 * maxUV;
    fxUV = pixUV;
    fxUV0 = pixUV;
#if FX_GENERIC_INERTIA
    if (Inertia > 0.0)
    {
        vec2 Dm;
        if (fxInertiaPre > 0.5)
            Dm = texture(inertiaField, clamp(uv0, vec2(0.0), vec2(1.0))).rg;
        else
        {
            vec2 acc = vec2(0.0);
            float ws = 0.0;
            for (int k = 0; k < 9; k++)
            {
                float an = 2.39996 * float(k);
                float rr = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
                vec2 o = vec2(cos(an) * rr * resolution.y / resolution.x, sin(an) * rr);
                float w = k == 0 ? 2.0 : 1.0;
#if FX_DISPLACEMENT_FIELD
                // The same half floats as physField.ba, two channels a tap.
                acc += w * textureLod(fxDisplacement, clamp(uv0 + o, vec2(0.0), vec2(1.0)), 0.0).rg;
#else
                acc += w * inertiaD(uv0 + o);
#endif
                ws += w;
            }
            Dm = acc / ws;
        }
        float dl = length(Dm);
        if (dl > 0.02) Dm *= 0.02 / dl;
        Dm *= smoothstep(0.0015, 0.005, dl);
        fxUV = pixUV - Dm * Inertia * maxUV;
    }
#endif
    fxMainQuarn();
#if FX_MAKE_3D
    // safePM: the look's saturation lift and edge tube can push colour past alpha.
    if (Studio_3D > 0.001)
        fragColor =
            safePM(make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7));
#endif
#if FX_MOTION_REVEAL
    if (Motion_Mode > 0.5 && Motion > 0.001)
    {
        float mv = smoothstep(0.02, 0.5, texture(revealField, pixUV).r);
        fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
    }
#endif
#ifdef FX_INPUT_MIX
    // Premultiplied, so each side weighs by its coverage.
    vec4 hostIn = texture(fxHostInput, clamp(uv0, vec2(0.0), vec2(1.0)) * maxUV);
    fragColor = safePM(mix(hostIn, fragColor, FX_INPUT_MIX));
#endif
#if FX_BRAND
    fragColor = brandScreen(fragColor, uv0);
#endif
    // Into the debris canvas: premultiplied within [0, 1], as the debris drawing leaves every
    // pixel, so the canvas is copied out as it is where no piece is near.
    if (fxCanvasOut != 0) fragColor = safePM(fragColor);
}
