// CPU model of Glimmark's per-pixel look (no fields, no 3D, no reveal), for pixel comparisons.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace glimmark_ref
{
struct Params
{
    float threshold = 0.42f;
    float softness = 0.08f;
    float hue = 0.5f;
    float dark = 0.08f;
    float mix = 1.0f;
};

using RGBA = std::array<float, 4>;
using RGB = std::array<float, 3>;

inline float Clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

inline float Fract(float v)
{
    return v - std::floor(v);
}

inline RGB Hsv2Rgb(float h, float s, float v)
{
    const float offs[3] = {0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    RGB out{};
    for (int i = 0; i < 3; ++i)
    {
        float p = std::fabs(Fract(h + offs[i]) * 6.0f - 3.0f);
        float c = Clamp01(p - 1.0f);
        out[i] = v * (1.0f + (c - 1.0f) * s);
    }
    return out;
}

inline float SafeSmoothstep(float a, float b, float x)
{
    float d = b - a;
    float t = std::fabs(d) < 1e-20f ? (x >= a ? 1.0f : 0.0f) : Clamp01((x - a) / d);
    return t * t * (3.0f - 2.0f * t);
}

// Premultiplied input pixel to premultiplied output pixel.
inline RGBA Pixel(const RGBA& in, const Params& p = {})
{
    const float a = in[3];
    RGB s{0, 0, 0};
    if (a > 1e-4f)
        for (int i = 0; i < 3; ++i)
            s[i] = in[i] / a;
    const float L = 0.299f * s[0] + 0.587f * s[1] + 0.114f * s[2];
    const float v = SafeSmoothstep(p.threshold - p.softness, p.threshold + p.softness, L);
    const RGB darkTone = Hsv2Rgb(p.hue, 0.9f, p.dark);
    const RGB brightTone = Hsv2Rgb(Fract(p.hue), 0.85f, 1.0f);
    const float hi = std::pow(std::max(v * L, 1e-30f), 3.0f) * 0.45f;
    // The toned picture under the input's alpha, then blended with the input, premultiplied.
    RGBA out{};
    const float aa = Clamp01(a);
    for (int i = 0; i < 3; ++i)
    {
        float col = darkTone[i] + (brightTone[i] - darkTone[i]) * v + hi;
        out[i] = in[i] + (Clamp01(col) * aa - in[i]) * p.mix;
    }
    out[3] = in[3] + (aa - in[3]) * p.mix;
    // Final guard: clamp to 0..1, colour not above alpha.
    out[3] = Clamp01(out[3]);
    for (int i = 0; i < 3; ++i)
        out[i] = std::min(Clamp01(out[i]), out[3]);
    return out;
}
} // namespace glimmark_ref
