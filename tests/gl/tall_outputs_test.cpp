// LED strips and columns: every viewport from 1 x 1 to the GL maximum on either side draws a
// sound frame through the host, with the analysis fields bounded at 480 x 1920.
#include "tests/gl/FieldTestKit.h"
#include "tests/gl/ReliabilityKit.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ffglhost;

namespace
{
// A colour the plugin never writes: a pixel still holding it was not drawn.
constexpr float kUndrawn[4] = {0.3f, 0.2f, 0.1f, 0.9f};

bool Undrawn(const float* p)
{
    for (int c = 0; c < 4; ++c)
        if (p[c] != kUndrawn[c]) return false;
    return true;
}
} // namespace

TEST(TallOutputs, EveryAspectDrawsThroughTheHost)
{
    TestHost host;
    ASSERT_TRUE(host.Load(FX_PLUGIN_PATH)) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    GLint maxTexture = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    const int longest = std::min({int(maxTexture), int(maxViewport[0]), int(maxViewport[1])});
    ASSERT_GE(longest, 4096);

    struct Case
    {
        int w, h;
    };
    const Case cases[] = {{1, 1},     {2, 3000}, {16, 4096},   {64, 4096},
                          {4096, 16}, {3000, 2}, {longest, 1}, {1, longest}};
    // Person, motion reveal, studio 3D, debris and inertia: every target sized from the viewport.
    const reliability::Features features{0, 1, 1, 1.0f, 2, 1.0f, 2.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ASSERT_TRUE(host.CreateTarget(c.w, c.h, PixelFormat::RGBA32F)) << host.Error();
        host.ClearInputs();
        const int input = host.AddInput(RenderClipFrame(0, c.w, c.h));
        ASSERT_GE(input, 0) << host.Error();
        void* inst = host.Instantiate(ffglhost::abi::Viewport{0, 0, uint32_t(c.w), uint32_t(c.h)});
        ASSERT_NE(inst, nullptr) << host.Error();
        ASSERT_TRUE(reliability::ApplyFeatures(host, features, inst));
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_TRUE(host.UpdateInput(input, RenderClipFrame(6 * frame, c.w, c.h)));
            host.ClearTarget(kUndrawn[0], kUndrawn[1], kUndrawn[2], kUndrawn[3]);
            ASSERT_TRUE(host.SetTime(frame / 60.0, inst)) << host.Error();
            EXPECT_TRUE(host.Process(inst)) << "frame " << frame << ": " << host.Error();
            const Image out = host.ReadPixels();
            EXPECT_EQ(reliability::FrameFault(out), "") << "frame " << frame;
            int undrawn = 0;
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                    undrawn += Undrawn(out.At(x, y));
            EXPECT_EQ(undrawn, 0) << "frame " << frame;
        }
        ASSERT_TRUE(host.Deinstantiate(inst)) << host.Error();
        EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
        host.ClearViolations();
    }
}

// The field follows the declared viewport's aspect up to 1:4 and stops at 480 x 1920 beyond.
TEST(TallOutputs, FieldTargetsStopAtFourTimesTheirWidth)
{
    struct Case
    {
        int w, h, fieldH;
    };
    const Case cases[] = {{1080, 1920, 853}, {1080, 4320, 1920}, {64, 4096, 1920}, {4096, 16, 16}};
    fieldtest::Rig rig;
    ASSERT_TRUE(rig.Start(16, 16));
    rig.frame.SetSolidInput(16, 16, 0.5f, 0.5f, 0.5f, 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const FFGLViewportStruct declared{0, 0, FFUInt32(c.w), FFUInt32(c.h)};
        ASSERT_EQ(rig.fx->Resize(&declared), FF_SUCCESS);
        rig.Step();
        EXPECT_EQ(rig.fx->fieldSize.width, 480);
        EXPECT_EQ(rig.fx->fieldSize.height, c.fieldH);
        for (const RenderTarget* t :
             {&rig.fx->mask.field, &rig.fx->physics.inertia, &rig.fx->physics.physics.target[1]})
        {
            EXPECT_EQ(t->width, 480);
            EXPECT_EQ(t->height, c.fieldH);
        }
    }
}
