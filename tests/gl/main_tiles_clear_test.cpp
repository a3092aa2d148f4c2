// The main pass's clear tiles, where the effect's output is transparent black because the input
// is clear at every point a tile may read: against one quad, the same float pixels for the ways a
// host may hand over its texture (a smaller picture stretched over the output with its edge
// texels wrapped around, a used part with opaque texels past it, a filter reading mipmaps,
// nearest texels, and a record claiming more than the texture holds), with the inertia displacing;
// clear tiles in the runs whose sampling allows them, none where a tap may read past what the walk
// can bound. The host's texture is what the main pass reads unless "Scope" "Person" stabilises it
// first; those two runs have the studio look on (outside the person it casts no shadow), one with
// motion reveal too (clear tiles draw without it: the stabilised picture is transparent black
// there), the others the look off.
#include "framework/MainTileState.h"
#include "tools/host/Clip.h"
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
const int kW = 640, kH = 360; // the output: 10 x 6 tiles
const int kFrames = 12;

struct Sampling
{
    const char* name;
    int inW, inH;        // the picture
    int padW;            // texels past its right edge in the texture, opaque
    GLint wrap;          // both axes
    GLint minFilter;     // with mipmaps made for a *_MIPMAP_* filter
    bool expectClear;    // some tiles are clear
    bool person = false; // "Scope" "Person" with the studio look
    bool reveal = false; // and motion reveal, which clear tiles draw without
    int claimW = 0;      // the width the host's record claims, when not inW
};

void PrintTo(const Sampling& s, std::ostream* os)
{
    *os << s.name;
}

// A cut-out picture from the walking clip with an opaque column at its left edge: a tap past the
// right edge that wraps around reads it.
std::vector<unsigned char> Picture(int f, const Sampling& s)
{
    const std::vector<float> clip = ffglhost::RenderClipFrame(f, s.inW, s.inH).rgba;
    const int texW = s.inW + s.padW;
    std::vector<unsigned char> bytes(size_t(texW) * size_t(s.inH) * 4, 255);
    for (int y = 0; y < s.inH; ++y)
        for (int x = 0; x < s.inW; ++x)
            for (int c = 0; c < 4; ++c)
            {
                float v = clip[(size_t(y) * size_t(s.inW) + size_t(x)) * 4 + size_t(c)];
                if (x == 0) v = c == 3 ? 1.0f : 0.5f;
                v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
                bytes[(size_t(y) * size_t(texW) + size_t(x)) * 4 + size_t(c)] =
                    static_cast<unsigned char>(v * 255.0f + 0.5f);
            }
    return bytes;
}

void Upload(InProcessFrame& frame, int f, const Sampling& s)
{
    const std::vector<unsigned char> bytes = Picture(f, s);
    const int texW = s.inW + s.padW;
    frame.Upload(GL_RGBA8, GL_UNSIGNED_BYTE, bytes.data(), texW, s.inH);
    glBindTexture(GL_TEXTURE_2D, frame.input);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s.minFilter);
    if (s.minFilter != GL_LINEAR && s.minFilter != GL_NEAREST) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    frame.record.Width = FFUInt32(s.claimW ? s.claimW : s.inW);
}

std::unique_ptr<HostClockGlimmark> Make(const FFGLViewportStruct& vp, bool tiles, const Sampling& s)
{
    auto fx = std::make_unique<HostClockGlimmark>();
    if (!fx->FindParam("Inertia")->SetValue(2.0f)) return nullptr;
    if (s.person &&
        (!fx->FindParam("Scope")->SetValue(1.0f) || !fx->FindParam("Studio_3D")->SetValue(0.8f)))
        return nullptr;
    if (s.reveal &&
        (!fx->FindParam("Motion_Mode")->SetValue(1.0f) || !fx->FindParam("Motion")->SetValue(0.7f)))
        return nullptr;
    fx->tiles.enabled = tiles;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

int ClearTiles(const MainTileState& t)
{
    const std::vector<float> mask =
        InProcessFrame::ReadTexture(t.mask.texture, t.mask.width, t.mask.height);
    int n = 0;
    for (int ty = 0; ty < t.down; ++ty)
        for (int tx = 0; tx < t.across; ++tx)
            n += mask[(size_t(ty) * size_t(t.mask.width) + size_t(tx)) * 4 + 2] < 0.5f;
    return n;
}

class MainTilesClear : public testing::TestWithParam<Sampling>
{
};
} // namespace

TEST_P(MainTilesClear, HostSamplingKeepsThePixelsOfOneQuad)
{
    const Sampling& s = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    std::unique_ptr<HostClockGlimmark> tiled = Make(frame.Viewport(), true, s),
                                       quad = Make(frame.Viewport(), false, s);
    ASSERT_TRUE(tiled && quad);
    int clear = 0;
    for (int f = 0; f < kFrames; ++f)
    {
        SCOPED_TRACE(f);
        Upload(frame, f, s);
        ASSERT_EQ(frame.Frame(*tiled, f / 24.0), FF_SUCCESS);
        const std::vector<float> a = frame.Read();
        ASSERT_EQ(frame.Frame(*quad, f / 24.0), FF_SUCCESS);
        const std::vector<float> b = frame.Read();
        ASSERT_TRUE(tiled->lastFrame.tiled);
        clear += ClearTiles(tiled->tiles);
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && !differ++) first = i / 4;
        EXPECT_EQ(differ, 0u) << "first at pixel " << first % kW << "," << first / kW;
    }
    if (s.expectClear)
        EXPECT_GT(clear, kFrames * 10) << "the cut-out leaves clear tiles";
    else
        EXPECT_EQ(clear, 0);
    tiled->DeInitGL();
    quad->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Textures, MainTilesClear,
    testing::Values(Sampling{"person3d", kW, kH, 0, GL_CLAMP_TO_EDGE, GL_LINEAR, true, true},
                    Sampling{"reveal", kW, kH, 0, GL_CLAMP_TO_EDGE, GL_LINEAR, true, true, true},
                    Sampling{"clamped", kW, kH, 0, GL_CLAMP_TO_EDGE, GL_LINEAR, true},
                    Sampling{"stretched_wrapped", 160, 90, 0, GL_REPEAT, GL_LINEAR, true},
                    Sampling{"padded", 160, 90, 96, GL_CLAMP_TO_EDGE, GL_LINEAR, true},
                    Sampling{"nearest", 160, 90, 0, GL_CLAMP_TO_EDGE, GL_NEAREST, true},
                    // A record that claims twice the texture's width: the main pass reads past
                    // its right edge, mirrored back over the picture.
                    Sampling{"overhanging", 160, 90, 0, GL_MIRRORED_REPEAT, GL_LINEAR, false, false,
                             false, 320},
                    Sampling{"mipmapped", 1280, 720, 0, GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR,
                             false}),
    [](const testing::TestParamInfo<Sampling>& i) { return std::string(i.param.name); });
