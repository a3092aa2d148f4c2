// The Glimmark look through the host against the CPU reference, on ramps of grey and alpha.
#include "tests/reference/GlimmarkReference.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ffglhost;

namespace
{
// Checks the plugin's rendered pixels against a CPU model of the same look. A four-row input of
// grey, half-alpha, transparent and coloured pixels is drawn through one host for several
// parameter sets, and the channels read back are compared with glimmark_ref::Pixel for the same
// input pixel and parameters. A second test pins the model itself to fixed numbers and then
// renders a white frame, so a mistake shared by model and plugin would still show at those tones.
constexpr int kW = 256, kH = 4;

// Rows from the bottom: opaque grey ramp, half-alpha ramp, transparent, opaque colour ramp.
Image Ramps()
{
    Image img(kW, kH);
    for (int x = 0; x < kW; ++x)
    {
        // 256 columns divided by 255 step g through the byte values 0 to 255, so the ramp survives
        // 8-bit storage without rounding.
        float g = float(x) / 255.0f;
        float* p = img.At(x, 0);
        p[0] = p[1] = p[2] = g;
        p[3] = 1.0f;
        p = img.At(x, 1);
        float half = std::round(0.5f * 255.0f) / 255.0f;
        // Premultiplied grey, rounded to a whole byte: half is 128/255, so x = 100 gives 100 * 128
        // / 255 = 50.2, stored as 50/255. At x = 255 the colour equals alpha and does not exceed
        // it.
        p[0] = p[1] = p[2] = std::round(g * half * 255.0f) / 255.0f;
        p[3] = half;
        p = img.At(x, 2);
        p[0] = p[1] = p[2] = p[3] = 0.0f;
        p = img.At(x, 3);
        p[0] = g;
        p[1] = 1.0f - g;
        p[2] = float(x % 7) / 6.0f;
        p[3] = 1.0f;
    }
    return img;
}

struct Case
{
    const char* label;
    glimmark_ref::Params params;
};
} // namespace

TEST(GlimmarkLook, MatchesTheCpuReference)
{
    glimmark_ref::Params defaults;
    glimmark_ref::Params hue0 = defaults, hue1 = defaults, dark0 = defaults, mix0 = defaults,
                         hard = defaults, mixHalf = defaults;
    hue0.hue = 0.0f;
    hue1.hue = 1.0f;
    dark0.dark = 0.0f;
    mix0.mix = 0.0f;
    mixHalf.mix = 0.5f;
    hard.softness = 0.0f;
    hard.threshold = 0.6f;
    const Case cases[] = {{"defaults", defaults}, {"hue 0", hue0}, {"hue 1", hue1},
                          {"dark 0", dark0},      {"mix 0", mix0}, {"mix 0.5", mixHalf},
                          {"hard edge", hard}};

    TestHost host;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, kW, kH)) << host.Error();
    const Image in = Ramps();
    host.AddInput(in);
    for (const Case& c : cases)
    {
        // One host serves all the cases, so all five parameters are set again each time; a value
        // left out here would carry over from the case before.
        ASSERT_TRUE(host.SetParam("Threshold", c.params.threshold));
        ASSERT_TRUE(host.SetParam("Softness", c.params.softness));
        ASSERT_TRUE(host.SetParam("Hue", c.params.hue));
        ASSERT_TRUE(host.SetParam("Dark", c.params.dark));
        ASSERT_TRUE(host.SetParam("Mix", c.params.mix));
        for (int f = 0; f < 3; ++f)
            ASSERT_TRUE(host.RenderAt(1.0 + f / 60.0)) << host.Error();
        Image out = host.ReadPixels();
        int bad = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
            {
                auto want = glimmark_ref::Pixel(in.Pixel(x, y), c.params);
                auto got = out.Pixel(x, y);
                // bad++ runs for each channel that is more than 3/255 off, but messages stop after
                // five, so the final count stays complete while the log stays short.
                for (int k = 0; k < 4; ++k)
                    if (std::fabs(got[size_t(k)] - want[size_t(k)]) > 3.0f / 255.0f && bad++ < 5)
                        ADD_FAILURE() << c.label << " at (" << x << "," << y << ") ch " << k
                                      << ": got " << got[size_t(k)] << " want " << want[size_t(k)];
            }
        EXPECT_EQ(bad, 0) << c.label;
    }
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}

TEST(GlimmarkLook, KnownTones)
{
    // Dark tone below 0.34, bright tone plus highlight above 0.50, opaque white (0.6, 1, 1).
    auto dark = glimmark_ref::Pixel({0.2f, 0.2f, 0.2f, 1.0f});
    EXPECT_NEAR(dark[0], 0.008f, 1e-4);
    EXPECT_NEAR(dark[1], 0.08f, 1e-4);
    EXPECT_NEAR(dark[2], 0.08f, 1e-4);
    auto white = glimmark_ref::Pixel({1, 1, 1, 1});
    EXPECT_NEAR(white[0], 0.6f, 1e-4);
    EXPECT_NEAR(white[1], 1.0f, 1e-4);
    EXPECT_NEAR(white[2], 1.0f, 1e-4);

    TestHost host;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, 8, 8)) << host.Error();
    Image in(8, 8);
    in.Fill(1, 1, 1, 1);
    host.AddInput(in);
    ASSERT_TRUE(host.RenderAt(0.5)) << host.Error();
    auto p = host.ReadPixels().Pixel(4, 4);
    EXPECT_NEAR(p[0], 0.6f, 2.0f / 255.0f);
    EXPECT_NEAR(p[1], 1.0f, 2.0f / 255.0f);
    EXPECT_NEAR(p[2], 1.0f, 2.0f / 255.0f);
    EXPECT_NEAR(p[3], 1.0f, 1e-3);
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
