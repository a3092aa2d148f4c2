// Debris programs and targets on a headless context with hand-made inputs, for pass-level tests.
#pragma once

#include "debris/DebrisPasses.h"
#include "debris/DebrisSetup.h"
#include "debris/DebrisState.h"
#include "debris/MaterialTable.h"
#include "kit/GL.h"
#include "kit/GlewInit.h"
#include "kit/Quad.h"
#include "tools/host/HeadlessGL.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

using Vec4 = std::array<float, 4>;

// One piece: stage 0..3, components x..w.
struct Piece
{
    // Component k of stage n is s[n][k]. WriteState and ReadState map it to one texel per piece in
    // stage n's texture.
    Vec4 s[4] = {};
    float Life() const { return s[1][0]; }
};

// Rounding down rather than toward zero keeps negative input in range, as GLSL's fract does:
// Fract(-0.25) is 0.75, not -0.25.
inline float Fract(float x)
{
    return x - std::floor(x);
}

// The programs' hash on the CPU.
inline float H21(float x, float y)
{
    // Both coordinates are reduced before d is taken, and d is then added to both, so the order of
    // the steps matters to the result. For (1, 0): x becomes 0.34 and y 0, d is 0.34 * 45.66 =
    // 15.524, the product is 15.864 * 15.524 = 246.285, and the hash is about 0.285.
    x = Fract(x * 123.34f);
    y = Fract(y * 456.21f);
    const float d = x * (x + 45.32f) + y * (y + 45.32f);
    x += d;
    y += d;
    return Fract(x * y);
}

class DebrisRig
{
public:
    bool Start()
    {
        // The order matters: GLEW loads its entry points from a current context, and the programs,
        // targets and quad need those entry points. The first failure returns false and skips the
        // later steps.
        if (!gl.Create()) return false;
        if (!EnsureGlew(nullptr)) return false;
        return CompileDebrisPrograms(d) && EnsureDebrisTargets(d) && CreateQuad(quad);
    }

    ~DebrisRig()
    {
        if (!gl.Valid()) return;
        // GL names belong to a context, and a test may have made another one current since, so
        // this rig's context must be current before anything is deleted.
        gl.MakeCurrent();
        ReleaseDebrisResources(d);
        ReleaseQuad(quad);
        for (GLuint t : textures)
            glDeleteTextures(1, &t);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colour) glDeleteTextures(1, &colour);
    }

    // A 64 x 64 RGBA32F texture, linear, clamped; fn gets the texel centre in 0..1.
    GLuint Texture(const std::function<Vec4(float u, float v)>& fn, int size = 64)
    {
        std::vector<float> px(size_t(size) * size_t(size) * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // The half-texel offset gives centres, so fn does not see exactly 0 or 1: with
                // size 64, x = 0 gives 0.0078 and x = 63 gives 0.9922. Row 0 is v near 0, the
                // bottom row in GL.
                const Vec4 c = fn((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
                for (int k = 0; k < 4; ++k)
                    px[(size_t(y) * size_t(size) + size_t(x)) * 4 + size_t(k)] = c[size_t(k)];
            }
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, px.data());
        // Only level 0 is uploaded, while GL's default minifying filter expects mipmaps. Without
        // this line the texture would be incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The rig keeps ownership and deletes the texture in its destructor, so callers must not
        // delete the returned name.
        textures.push_back(t);
        return t;
    }
    GLuint Solid(Vec4 c)
    {
        return Texture([c](float, float) { return c; });
    }

    // Every piece of the current state.
    void WriteState(const std::vector<Piece>& pieces)
    {
        for (int s = 0; s < 4; ++s)
        {
            // The buffer starts at zero and is uploaded whole, so pieces missing from the list are
            // cleared rather than left as they were. Entries beyond kDebrisPieces are ignored.
            std::vector<float> px(kDebrisPieces * 4, 0.0f);
            for (size_t i = 0; i < pieces.size() && i < size_t(kDebrisPieces); ++i)
                for (int k = 0; k < 4; ++k)
                    px[i * 4 + size_t(k)] = pieces[i].s[s][size_t(k)];
            glBindTexture(GL_TEXTURE_2D, d.Stage(s).texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kDebrisPieces, 1, GL_RGBA, GL_FLOAT, px.data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // An empty list leaves zeros in all four stages, so Life() reads 0 for every piece.
    void ClearState() { WriteState({}); }

    std::vector<Piece> ReadState()
    {
        std::vector<Piece> pieces(kDebrisPieces);
        std::vector<float> px(kDebrisPieces * 4);
        for (int s = 0; s < 4; ++s)
        {
            glBindTexture(GL_TEXTURE_2D, d.Stage(s).texture);
            // This call copies the whole of level 0 with no size argument, so px is large enough
            // only while a stage texture is kDebrisPieces x 1.
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, px.data());
            for (size_t i = 0; i < size_t(kDebrisPieces); ++i)
                for (int k = 0; k < 4; ++k)
                    pieces[i].s[s][size_t(k)] = px[i * 4 + size_t(k)];
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return pieces;
    }

    // The current atlas filled with one colour (8-bit).
    void FillAtlas(Vec4 c)
    {
        std::vector<float> px(size_t(kAtlasWidth) * kAtlasHeight * 4);
        // The index modulo 4 picks the channel. GL converts the floats to the texture's own format
        // on upload, so ReadAtlas returns the nearest 8-bit step: 0.25 comes back as 64/255, about
        // 0.251.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = c[i % 4];
        glBindTexture(GL_TEXTURE_2D, d.Atlas().texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasWidth, kAtlasHeight, GL_RGBA, GL_FLOAT,
                        px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    std::vector<float> ReadAtlas()
    {
        std::vector<float> px(size_t(kAtlasWidth) * kAtlasHeight * 4);
        glBindTexture(GL_TEXTURE_2D, d.Atlas().texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return px;
    }

    void Simulate(const DebrisSimInputs& in) { RunDebrisSimulation(d, quad, in); }

    // Draws into an RGBA32F output of size x size and reads it back (rows bottom-up).
    std::vector<float> Draw(const DebrisDrawInputs& in, int size = 64)
    {
        // The target is made once, and the first call's size is kept in outSize, which then
        // governs the viewport, the readback and Pixel. The float format keeps values below 0 or
        // above 1 from being clamped.
        if (!fbo)
        {
            glGenTextures(1, &colour);
            glBindTexture(GL_TEXTURE_2D, colour);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
            outSize = size;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, outSize, outSize);
        DrawDebris(d, quad, in);
        std::vector<float> out(size_t(outSize) * size_t(outSize) * 4);
        // This reads from the framebuffer bound at this moment, so it relies on fbo still being
        // bound after DrawDebris.
        glReadPixels(0, 0, outSize, outSize, GL_RGBA, GL_FLOAT, out.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return out;
    }
    Vec4 Pixel(const std::vector<float>& img, int x, int y) const
    {
        // The image must come from Draw, since outSize is the row length. With 64, pixel (2, 1)
        // starts at (64 + 2) * 4 = 264.
        const size_t o = (size_t(y) * size_t(outSize) + size_t(x)) * 4;
        return {img[o], img[o + 1], img[o + 2], img[o + 3]};
    }

    // Declared first so that it is destroyed last, after the members that hold names from its
    // context.
    ffglhost::HeadlessGL gl;
    DebrisState d;
    Quad quad;
    std::vector<GLuint> textures;
    GLuint fbo = 0, colour = 0;
    int outSize = 64;
};
