// Each debris material as a host sees it: the walking keyed figure sheds pieces, and where they
// go (up, down, or hardly anywhere) and whether they glow is read from the output's pixels.
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

namespace
{
const int kW = 160, kH = 90;
const int kFrames = 28;              // 24 fps: walking until frame 24, then waving
const int kEarly0 = 8, kEarly1 = 12; // frames [kEarly0, kEarly1): the first pieces are out
const int kLate0 = 24, kLate1 = kFrames;

enum class Drift
{
    Rises,  // negative gravity
    Floats, // near weightless
    Falls,
};

struct Material
{
    const char* name;
    Drift drift;
    bool glows; // light and spark pieces add light instead of covering
};

// Pieces outside the figure's box (with a margin for the soft edge) over the transparent
// background; pure floor shadow (black) is not a piece.
struct Sample
{
    double heightSum = 0, alphaSum = 0; // alpha-weighted height, 0..1 from the bottom
    int pixels = 0, aboveHead = 0, emissive = 0;

    void Add(const ffglhost::Image& out, int frame)
    {
        const ffglhost::ClipBox box = ffglhost::ClipFigureBox(frame, kW, kH);
        const int m = 3;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
            {
                if (x >= box.x0 - m && x < box.x1 + m && y >= box.y0 - m && y < box.y1 + m)
                    continue;
                const auto p = out.Pixel(x, y);
                const float brightest = std::max({p[0], p[1], p[2]});
                if (p[3] <= 0.05f || brightest <= 0.005f) continue;
                heightSum += p[3] * (float(y) + 0.5f) / float(kH);
                alphaSum += p[3];
                ++pixels;
                aboveHead += y >= box.y1 + m;
                emissive += brightest >= 0.97f * p[3]; // as bright as it is opaque: glow
            }
    }
    double Height() const { return alphaSum > 0 ? heightSum / alphaSum : -1.0; }
};

void PrintTo(const Material& m, std::ostream* os)
{
    *os << m.name;
}

struct DebrisMaterials : ::testing::TestWithParam<Material>
{
};

TEST_P(DebrisMaterials, PiecesMoveAndShineAsTheMaterialSays)
{
    const Material& mat = GetParam();
    ffglhost::TestHost host;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, kW, kH)) << host.Error();
    ASSERT_EQ(host.AddInput(ffglhost::RenderClipFrame(0, kW, kH)), 0) << host.Error();
    ASSERT_TRUE(host.SetOption("Material", mat.name)) << host.Error();
    ASSERT_TRUE(host.SetParam("Debris", 1.0f)) << host.Error();
    ASSERT_TRUE(host.SetOption("Scope", "Person")) << host.Error();
    Sample early, late;
    for (int f = 0; f < kFrames; ++f)
    {
        ASSERT_TRUE(host.UpdateInput(0, ffglhost::RenderClipFrame(f, kW, kH))) << host.Error();
        ASSERT_TRUE(host.RenderAt(f / 24.0)) << host.Error();
        if (f >= kEarly0 && f < kEarly1) early.Add(host.ReadPixels(), f);
        if (f >= kLate0 && f < kLate1) late.Add(host.ReadPixels(), f);
    }
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();

    const double change = late.Height() - early.Height();
    const int pixels = early.pixels + late.pixels;
    const double emissive = double(early.emissive + late.emissive) / std::max(pixels, 1);
    const double above = double(late.aboveHead) / std::max(late.pixels, 1);
    std::printf("%s: height %.3f -> %.3f, %d pixels, %.2f emissive, %.2f above the head\n",
                mat.name, early.Height(), late.Height(), pixels, emissive, above);
    ASSERT_GT(early.pixels, 20) << "pieces broke off while the figure walked";
    ASSERT_GT(late.pixels, 8);
    switch (mat.drift)
    {
    case Drift::Rises:
        EXPECT_GT(change, 0.15);
        EXPECT_GT(above, 0.05) << "pieces rise over the figure's head";
        break;
    case Drift::Floats:
        EXPECT_GT(change, -0.06);
        EXPECT_LT(change, 0.12);
        break;
    case Drift::Falls:
        EXPECT_LT(change, -0.07);
        EXPECT_LT(late.Height(), 0.25) << "pieces gather low, towards the floor";
        EXPECT_LT(above, 0.02) << "hardly a piece over the figure's head";
        break;
    }
    if (mat.glows)
        EXPECT_GT(emissive, 0.8) << "glowing pieces are as bright as they are opaque";
    else
        EXPECT_LT(emissive, 0.4) << "covering pieces are lit, not glowing";
}

const Material kMaterialKinds[] = {
    {"Fragment", Drift::Floats, false},  {"Solid", Drift::Falls, false},
    {"Leaf Paper", Drift::Falls, false}, {"Water", Drift::Falls, false},
    {"Viscous", Drift::Falls, false},    {"Gas Fire", Drift::Rises, false},
    {"Light", Drift::Floats, true},      {"Sparks", Drift::Falls, true},
    {"Sand Dust", Drift::Falls, false},  {"Digital", Drift::Falls, false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DebrisMaterials, ::testing::ValuesIn(kMaterialKinds),
                         [](const ::testing::TestParamInfo<Material>& info)
                         {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });
} // namespace
