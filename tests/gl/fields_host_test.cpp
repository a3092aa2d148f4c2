// Motion reveal and studio 3D through the host on the built-in clip.
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ffglhost;

namespace
{
// The viewport and the images share this size, so output and input compare pixel for pixel with no
// scaling. The field height follows from it: 480 * 40 / 160 = 120.
constexpr int kW = 160, kH = 40; // field 480 x 120

// The clip's figure over an opaque grey wall, so the effect shows everywhere.
Image OnWall(int frame)
{
    // The clip's colours count as premultiplied, so the wall is added only by the share the figure
    // leaves uncovered. At alpha 0.25 each colour gains 0.45 * 0.75 = 0.3375, and alpha then
    // becomes 1.
    Image img = RenderClipFrame(frame, kW, kH);
    for (size_t i = 0; i < img.rgba.size(); i += 4)
    {
        const float k = 1.0f - img.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            img.rgba[i + size_t(c)] += 0.45f * k;
        img.rgba[i + 3] = 1.0f;
    }
    return img;
}

// The largest difference over the four channels, so a change in alpha alone counts too. Both
// images must contain (x, y).
float PixelDiff(const Image& a, const Image& b, int x, int y)
{
    float d = 0;
    for (int c = 0; c < 4; ++c)
        d = std::max(d, std::fabs(a.At(x, y)[c] - b.At(x, y)[c]));
    return d;
}

// Half-open test on the box widened by the margin on all four sides: with x0 = 10, x1 = 20 and
// margin 8, x from 2 to 27 is inside.
bool Inside(const ClipBox& b, int x, int y, int margin)
{
    return x >= b.x0 - margin && x < b.x1 + margin && y >= b.y0 - margin && y < b.y1 + margin;
}

// Returns void because the ASSERT macros need it; on failure they leave this helper, not the
// calling test. The input added here is the one tests replace as input 0.
void Start(TestHost& host)
{
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, kW, kH)) << host.Error();
    ASSERT_GE(host.AddInput(OnWall(0)), 0);
}
} // namespace

TEST(MotionReveal, StillPictureIsTheInput)
{
    TestHost host;
    Start(host);
    const Image in = OnWall(48); // standing still
    ASSERT_TRUE(host.UpdateInput(0, in));
    ASSERT_TRUE(host.SetOption("Motion_Mode", "Motion")) << host.Error();
    GLObjectCounts steady;
    for (int f = 0; f < 8; ++f)
    {
        ASSERT_TRUE(host.RenderAt(f / 60.0)) << host.Error();
        const Image out = host.ReadPixels();
        float worst = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                worst = std::max(worst, PixelDiff(out, in, x, y));
        EXPECT_LE(worst, 2.0f / 255.0f) << "frame " << f;
        // Frames 0 to 4 may still allocate; the count taken here must be unchanged after the three
        // frames that follow.
        if (f == 4) steady = host.LiveObjects();
    }
    EXPECT_EQ(host.LiveObjects(), steady) << "steady frames allocate nothing";

    // Without the reveal the effect shows on the same picture.
    ASSERT_TRUE(host.SetOption("Motion_Mode", "No Motion")) << host.Error();
    ASSERT_TRUE(host.RenderAt(9 / 60.0)) << host.Error();
    // Guards the loop above against passing because the effect never draws at all.
    EXPECT_GT(PixelDiff(host.ReadPixels(), in, 5, 5), 0.05f);
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}

TEST(MotionReveal, WalkingFigureShowsTheEffectWhereItMoved)
{
    TestHost host;
    Start(host);
    ASSERT_TRUE(host.SetOption("Motion_Mode", "Motion")) << host.Error();
    const ClipOptions clip;
    const int last = 12; // walking: the figure moves every frame
    for (int f = 0; f <= last; ++f)
    {
        // The input changes before each render, so the last output belongs to the same clip frame
        // as the picture it is compared with below.
        ASSERT_TRUE(host.UpdateInput(0, OnWall(f)));
        ASSERT_TRUE(host.RenderAt(f / 60.0)) << host.Error();
    }
    const Image in = OnWall(last);
    const Image before = OnWall(last - 1);
    const Image out = host.ReadPixels();
    int moved = 0, movedShown = 0, still = 0, stillKept = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            // True if any box from frame 0 to the last, widened by 8 pixels, holds the pixel.
            // Places the figure crossed earlier are thus kept out of the still count.
            bool near = false;
            for (int f = 0; f <= last && !near; ++f)
                near = Inside(ClipFigureBox(f, kW, kH, clip), x, y, 8);
            // A changed pixel counts as moved even inside a box. One that is near but unchanged
            // goes in neither count, since it may or may not show the effect.
            if (PixelDiff(in, before, x, y) > 0.2f)
            {
                ++moved; // changed in the last frame
                movedShown += PixelDiff(out, in, x, y) > 0.05f;
            }
            else if (!near)
            {
                ++still;
                stillKept += PixelDiff(out, in, x, y) <= 2.0f / 255.0f;
            }
        }
    // Without enough pixels in both groups the two checks below would prove nothing.
    ASSERT_GT(moved, 10);
    ASSERT_GT(still, 100);
    EXPECT_GT(movedShown, moved / 2) << movedShown << " of " << moved;
    EXPECT_EQ(stillKept, still);
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}

TEST(Studio3D, RelightsTheKeyedFigureOnly)
{
    TestHost host;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, kW, kH)) << host.Error();
    const Image keyed = RenderClipFrame(48, kW, kH); // still figure over transparency
    ASSERT_GE(host.AddInput(keyed), 0);
    ASSERT_TRUE(host.SetOption("Scope", "Person")) << host.Error();
    // Time is taken by reference, so the three calls form one run: flat at 0 to 3/60 s, lit at
    // 4/60 and flat again at 5/60. The lambda returns an image, so it uses EXPECT, as ASSERT would
    // need a void return.
    auto render = [&](float studio, int frames, double& t)
    {
        EXPECT_TRUE(host.SetParam("Studio_3D", studio)) << host.Error();
        for (int f = 0; f < frames; ++f, t += 1.0 / 60.0)
            EXPECT_TRUE(host.RenderAt(t)) << host.Error();
        return host.ReadPixels();
    };
    double t = 0;
    const Image flat = render(0.0f, 4, t);
    const Image lit = render(1.0f, 1, t);
    const Image flatAgain = render(0.0f, 1, t);

    const ClipBox box = ClipFigureBox(48, kW, kH);
    float inside = 0;
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            // Flat before and flat after must agree, so the difference in the lit frame comes from
            // the studio light and not from passing time.
            EXPECT_LE(PixelDiff(flatAgain, flat, x, y), 1.0f / 255.0f);
            if (keyed.At(x, y)[3] > 0.9f)
            {
                inside += PixelDiff(lit, flat, x, y);
                ++n;
            }
            else if (!Inside(box, x, y, 4))
            {
                EXPECT_LE(PixelDiff(lit, flat, x, y), 1.0f / 255.0f) << x << "," << y;
            }
        }
    ASSERT_GT(n, 20);
    // A mean over the solid figure pixels, so single pixels may stay as they were. Soft edges
    // within 4 pixels of the box are not judged.
    EXPECT_GT(inside / float(n), 0.03f);
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
