// Render scale choice, nearest rounding and the field height rule.
#include "framework/RenderScale.h"
#include "kit/Params.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RenderScale, ChoiceByOptionAndViewport)
{
    auto opt = ffglqs::MakeOptionParam("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0);
    struct Case
    {
        float option; // -1: no parameter
        int w, h;
        float scale;
    };
    const Case cases[] = {
        {0, 3840, 2160, 1.0f},     // Auto at 4K stays full
        {0, 4096, 2400, 0.91856f}, // just above: scales
        {0, 7680, 4320, 0.5f},     // 8K renders at 4K pixel count
        {1, 7680, 4320, 1.0f},     // Full
        {2, 1920, 1080, 0.75f},    {3, 8, 8, 0.5f},
        {-1, 7680, 4320, 0.5f},  // absent behaves like Auto
        {0, 0, 0, 1.0f},         // empty viewport
        {2.4f, 100, 100, 0.75f}, // nearest of the option value
    };
    for (const Case& c : cases)
    {
        if (c.option >= 0) opt->value = c.option;
        float s = ChooseRenderScale(c.option >= 0 ? opt.get() : nullptr, c.w, c.h);
        EXPECT_NEAR(s, c.scale, 1e-4) << c.option << " " << c.w << "x" << c.h;
    }
}

TEST(RenderScale, NearestAndFieldHeight)
{
    EXPECT_EQ(Nearest(2.5), 3);
    EXPECT_EQ(Nearest(-2.5), -3);
    EXPECT_EQ(Nearest(2.49), 2);
    EXPECT_EQ(Nearest(std::nan("")), 0);
    EXPECT_EQ(Nearest(1e300), 2147483647);
    EXPECT_EQ(FieldHeight(4000, 100), 16);
    EXPECT_EQ(FieldHeight(1000, 1000), 480);
    EXPECT_EQ(FieldHeight(1920, 1080), 270);
    EXPECT_EQ(FieldHeight(0, 0), 480); // sides taken as at least 1
}

TEST(RenderScale, FieldHeightStopsAtFourTimesTheWidth)
{
    struct Case
    {
        int w, h, fieldH;
    };
    const Case cases[] = {
        {1080, 1920, 853},  // portrait: the aspect rule as before
        {1081, 4320, 1918}, // just under 1:4
        {1080, 4320, 1920}, // 1:4, the last aspect the rule follows
        {1080, 4400, 1920}, {64, 4096, 1920}, {16, 4096, 1920}, {2, 3000, 1920}, {1, 16384, 1920},
        {4096, 16, 16},     {3000, 2, 16},    {16384, 1, 16},   {1, 1, 480},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldHeight(c.w, c.h), c.fieldH) << c.w << "x" << c.h;
}
