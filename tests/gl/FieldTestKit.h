// In-process probe effect, input pictures and CPU references for the field and stabilisation tests.
#pragma once

#include "framework/FXBase.h"
#include "tests/gl/InProcessFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace fieldtest
{
// A pass-through effect with the framework's common parameters (Scope "Person", Alpha source).
class Probe : public FXBase
{
public:
    Probe()
    {
        SetupEffect("void main() { fragColor = texture( inputTexture, i_uv ); }\n", 0, 0, 0);
    }
    void Set(const char* name, float v)
    {
        ffglqs::Param* p = FindParam(name);
        ASSERT_NE(p, nullptr) << name;
        ASSERT_TRUE(p->SetValue(v)) << name;
    }
};

using Pixels = std::vector<float>; // RGBA floats, rows bottom-up

// Probe running on a headless context with a w x h host framebuffer and viewport.
struct Rig
{
    InProcessFrame frame;
    std::unique_ptr<Probe> fx = std::make_unique<Probe>();
    int frames = 0;

    // Host framebuffer and viewport w x h; the declared viewport is the same unless given.
    bool Start(int w, int h, int declaredW = 0, int declaredH = 0)
    {
        if (!frame.Start(w, h)) return false;
        FFGLViewportStruct vp = frame.Viewport();
        if (declaredW > 0) vp = {0, 0, FFUInt32(declaredW), FFUInt32(declaredH)};
        return fx->InitGL(&vp) == FF_SUCCESS;
    }
    ~Rig()
    {
        if (fx->GLReady() && frame.gl.MakeCurrent()) fx->DeInitGL();
    }
    // One frame at the next 1/60 s step; no GL error allowed.
    void Step()
    {
        ASSERT_EQ(frame.Frame(*fx, double(frames++) / 60.0), FF_SUCCESS);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    Pixels Read(const RenderTarget& t) const
    {
        return InProcessFrame::ReadTexture(t.texture, t.width, t.height);
    }
};

inline Pixels Solid(int w, int h, float r, float g, float b, float a)
{
    Pixels px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4)
    {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return px;
}

// White Gaussian alpha blob (premultiplied), sigma in pixels.
inline Pixels Blob(int w, int h, float cx, float cy, float sigma)
{
    Pixels px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float a = std::exp(-(dx * dx + dy * dy) / (2.0f * sigma * sigma));
            float* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = p[3] = a;
        }
    return px;
}

// A picture read with GL's bilinear filter and clamp to edge.
struct Picture
{
    int w = 0, h = 0;
    Pixels px;
    std::array<float, 4> Texel(int x, int y) const
    {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const float* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    std::array<float, 4> Sample(float u, float v) const
    {
        const float fx = u * float(w) - 0.5f, fy = v * float(h) - 0.5f;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const float tx = fx - float(x0), ty = fy - float(y0);
        std::array<float, 4> out{};
        const auto a = Texel(x0, y0), b = Texel(x0 + 1, y0), c = Texel(x0, y0 + 1),
                   d = Texel(x0 + 1, y0 + 1);
        for (int k = 0; k < 4; ++k)
            out[k] = (a[k] * (1 - tx) + b[k] * tx) * (1 - ty) + (c[k] * (1 - tx) + d[k] * tx) * ty;
        return out;
    }
};

inline float Smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The mask pass at field texel (i, j): (r, 0, 0, a).
inline std::array<float, 4> MaskRef(const Picture& in, float maxU, float maxV, int i, int j,
                                    int fieldH, int mode, float lumaKey)
{
    const float ex = 1.0f / 480.0f, ey = 1.0f / float(fieldH);
    const float cx = (float(i) + 0.5f) * ex, cy = (float(j) + 0.5f) * ey;
    const float off[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}};
    float m = 0, l = 0;
    for (const auto& o : off)
    {
        const float u = std::clamp(cx + o[0] * ex, 0.0f, 1.0f) * maxU;
        const float v = std::clamp(cy + o[1] * ey, 0.0f, 1.0f) * maxV;
        const auto c = in.Sample(u, v);
        const float inv = c[3] > 1e-4f ? 1.0f / c[3] : 0.0f;
        const float y = (0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]) * inv;
        float mm = 1.0f;
        if (mode == 0) mm = c[3];
        if (mode == 1)
            mm = Smoothstep(lumaKey - 0.04f, lumaKey + 0.04f, y) * (c[3] < 1e-4f ? 0.0f : 1.0f);
        m += mm;
        l += y * c[3];
    }
    return {m * 0.25f, 0.0f, 0.0f, l * 0.25f};
}

// One axis of the two blurs on a w x h single-channel plane; dx/dy pick the axis.
inline std::vector<float> Blur1D(const std::vector<float>& src, int w, int h, int dx, int dy,
                                 int taps, int stride, float twoSigma2)
{
    std::vector<float> out(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float s = 0, ws = 0;
            for (int i = -taps; i <= taps; ++i)
            {
                const float wt = std::exp(-float(i * i) / twoSigma2);
                const int sx = std::clamp(x + dx * i * stride, 0, w - 1);
                const int sy = std::clamp(y + dy * i * stride, 0, h - 1);
                s += wt * src[size_t(sy) * size_t(w) + size_t(sx)];
                ws += wt;
            }
            out[size_t(y) * size_t(w) + size_t(x)] = s / ws;
        }
    return out;
}

// The value a half-float target stores: 11 significant bits, round to nearest even.
inline float Half(float x)
{
    if (x == 0.0f) return 0.0f;
    int e = 0;
    std::frexp(x, &e);
    const float q = std::ldexp(1.0f, std::max(e, -13) - 11);
    return std::nearbyint(x / q) * q;
}

// Largest |a - b| over every texel of one channel.
inline float MaxDiff(const Pixels& a, const Pixels& b, int channel)
{
    float d = 0;
    for (size_t i = size_t(channel); i < a.size() && i < b.size(); i += 4)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

inline const float* At(const Pixels& px, int w, int x, int y)
{
    return &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
}
} // namespace fieldtest
