// The example effect of docs/new-effect.md (tests/plugins/Afterglow) through the host: the newest
// echo shows over a picture that just went dark, weighted by Glow, until the ring's next capture
// brings the dark picture in; the host's GL state stays as found.
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace ffglhost;

namespace
{
const std::string kExample = std::string(FX_TEST_PLUGIN_DIR) + "/Afterglow.so";
constexpr int kW = 64, kH = 36;
constexpr float kGrey = 0.8f; // 204 / 255: exact in the 8-bit echo slot

Image Grey(float v)
{
    Image img(kW, kH);
    img.Fill(v, v, v, 1.0f);
    return img;
}

float Centre(TestHost& host)
{
    return host.ReadPixels().Pixel(kW / 2, kH / 2)[0];
}
} // namespace

TEST(NewEffectExample, GlowShowsTheNewestEchoUntilTheNextCapture)
{
    for (const float glow : {1.0f, 0.5f, 0.0f})
    {
        SCOPED_TRACE(glow);
        TestHost host;
        ASSERT_TRUE(host.Start(kExample, kW, kH, PixelFormat::RGBA32F)) << host.Error();
        ASSERT_GE(host.AddInput(Grey(kGrey)), 0) << host.Error();
        ASSERT_TRUE(host.SetParam("Glow", glow)) << host.Error();

        // The first frame fills the ring with the picture itself.
        ASSERT_TRUE(host.RenderAt(10.0)) << host.Error();
        EXPECT_NEAR(Centre(host), kGrey, 0.01f);

        // Dark now, within the 0.25 s capture interval: the ring still holds the grey picture.
        ASSERT_TRUE(host.UpdateInput(0, Grey(0.0f))) << host.Error();
        ASSERT_TRUE(host.RenderAt(10.0 + 1.0 / 60.0)) << host.Error();
        EXPECT_NEAR(Centre(host), glow * kGrey, 0.01f);

        // Past the interval the ring captures the dark picture.
        ASSERT_TRUE(host.RenderAt(10.5)) << host.Error();
        EXPECT_NEAR(Centre(host), 0.0f, 0.01f);
        EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
    }
}
