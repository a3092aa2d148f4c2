// Lighting from the side it says: a flat grey disc keyed as the figure becomes a rounded body
// under the studio and volume looks, and the half of it facing the look's key light (up and to
// the left) comes out brighter than the half turned away; mirrored shapes light the same way.
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace ffglhost;

namespace
{
constexpr int kW = 128, kH = 72;
constexpr float kR = 22.0f; // the disc's radius in pixels

struct Look
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> params;
    float lightX, lightY; // the key light's direction across the picture (towards the light)
};

// Opaque grey disc centred at (cx, cy) on a transparent ground.
Image Disc(float cx, float cy)
{
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float a = std::clamp(kR + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            float* p = img.At(x, y);
            p[0] = p[1] = p[2] = 0.6f * a;
            p[3] = a;
        }
    return img;
}

float Luma(const float* p)
{
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}
} // namespace

TEST(StudioLightSide, TheSideFacingTheLightIsBrighter)
{
    const Look looks[] = {
        {"studio 3D", {{"Scope", "Person"}, {"Studio_3D", "1"}}, -0.457f, 0.629f},
        {"volume 3D", {{"Scope", "Person"}, {"Volume_3D", "1"}}, -0.45f, 0.55f},
    };
    TestHost host;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, kW, kH)) << host.Error();
    const float cx = kW * 0.5f, cy = kH * 0.5f;
    ASSERT_EQ(host.AddInput(Disc(cx, cy)), 0) << host.Error();
    for (const Look& look : looks)
    {
        SCOPED_TRACE(look.name);
        void* inst = host.Instantiate();
        ASSERT_NE(inst, nullptr) << host.Error();
        for (const auto& [name, value] : look.params)
            ASSERT_TRUE(host.SetParamText(name, value, inst)) << host.Error();
        for (int f = 0; f < 6; ++f)
            ASSERT_TRUE(host.RenderAt(f / 24.0, inst)) << host.Error();
        const Image out = host.ReadPixels();
        const float lx = look.lightX / std::hypot(look.lightX, look.lightY);
        const float ly = look.lightY / std::hypot(look.lightX, look.lightY);
        // Halves of the disc across the light's direction, inside the outline and off the
        // line between them; and the halves across the perpendicular, which face it alike.
        double facing = 0, away = 0, left = 0, right = 0;
        int nf = 0, na = 0, nl = 0, nr = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
            {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                const float r = std::sqrt(dx * dx + dy * dy);
                if (r > kR - 3.0f) continue;
                const float along = (dx * lx + dy * ly) / kR;
                const float across = (dx * -ly + dy * lx) / kR;
                const float l = Luma(out.At(x, y));
                if (along > 0.2f) facing += l, ++nf;
                if (along < -0.2f) away += l, ++na;
                if (std::fabs(along) < 0.2f && across > 0.2f) left += l, ++nl;
                if (std::fabs(along) < 0.2f && across < -0.2f) right += l, ++nr;
            }
        ASSERT_TRUE(nf && na && nl && nr);
        facing /= nf;
        away /= na;
        left /= nl;
        right /= nr;
        EXPECT_GT(facing, away + 0.03) << "facing " << facing << ", away " << away;
        // Across the light the two sides differ far less than along it.
        EXPECT_LT(std::fabs(left - right), 0.5 * (facing - away))
            << "across the light: " << left << " and " << right;
        EXPECT_TRUE(host.Deinstantiate(inst)) << host.Error();
    }
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
