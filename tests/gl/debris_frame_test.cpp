// Debris in whole frames: the walking keyed figure through the host for several materials, and
// in-process reads of the state textures for "None" and "Auto".
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const int kW = 160, kH = 90;
const int kFrames = 12; // walking: 24 fps, the walk ends at frame 24

// Pixels with some alpha outside the figure's box (with a margin for the soft edge).
int CoveredOutsideFigure(const ffglhost::Image& out, int frame)
{
    ffglhost::ClipBox box = ffglhost::ClipFigureBox(frame, kW, kH);
    const int m = 3;
    int n = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            const bool inside =
                x >= box.x0 - m && x < box.x1 + m && y >= box.y0 - m && y < box.y1 + m;
            if (!inside && out.Pixel(x, y)[3] > 0.05f) ++n;
        }
    return n;
}

// Renders the walk with a material and "Debris" 1; every call must keep the host's GL state.
int WalkAndCountOutside(const std::string& material)
{
    ffglhost::TestHost host;
    EXPECT_TRUE(host.Start(FX_PLUGIN_PATH, kW, kH)) << host.Error();
    EXPECT_EQ(host.AddInput(ffglhost::RenderClipFrame(0, kW, kH)), 0) << host.Error();
    EXPECT_TRUE(host.SetOption("Material", material)) << host.Error();
    EXPECT_TRUE(host.SetParam("Debris", 1.0f)) << host.Error();
    EXPECT_TRUE(host.SetOption("Scope", "Person")) << host.Error();
    for (int f = 0; f < kFrames; ++f)
    {
        EXPECT_TRUE(host.UpdateInput(0, ffglhost::RenderClipFrame(f, kW, kH))) << host.Error();
        EXPECT_TRUE(host.RenderAt(f / 24.0)) << host.Error();
    }
    EXPECT_TRUE(host.Violations().empty()) << material << "\n" << host.ViolationReport();
    return CoveredOutsideFigure(host.ReadPixels(), kFrames - 1);
}

TEST(DebrisFrame, WalkingFigureShedsPiecesOutsideItself)
{
    EXPECT_EQ(WalkAndCountOutside("None"), 0) << "the effect alone stays on the figure";
    for (const char* material : {"Fragment", "Water", "Gas Fire", "Sparks", "Digital"})
        EXPECT_GT(WalkAndCountOutside(material), 0) << material;
}

// ---- in-process: the state textures

struct Walk
{
    InProcessFrame frame;
    Vimo_Glimmark fx;
    bool ok = false;

    Walk(float material, float debris)
    {
        ok = frame.Start(kW, kH);
        if (!ok) return;
        const FFGLViewportStruct vp = frame.Viewport();
        ok = fx.InitGL(&vp) == FF_SUCCESS;
        fx.FindParam("Material")->SetValue(material);
        fx.FindParam("Debris")->SetValue(debris);
        fx.FindParam("Scope")->SetValue(1.0f); // "Person": a full-frame mask has no edge to break
    }
    ~Walk()
    {
        if (ok) fx.DeInitGL();
    }
    void Run(int frames)
    {
        for (int f = 0; f < frames; ++f)
        {
            const ffglhost::Image in = ffglhost::RenderClipFrame(f, kW, kH);
            frame.SetInput(in.rgba, kW, kH);
            ASSERT_EQ(frame.Frame(fx, f / 24.0), FF_SUCCESS);
        }
    }
    std::vector<float> Stage(int s)
    {
        return InProcessFrame::ReadTexture(fx.debris.Stage(s).texture, kDebrisPieces, 1);
    }
};

TEST(DebrisFrame, NoneNeverRunsDebrisWhateverDebrisSays)
{
    Walk walk(0.0f, 1.0f);
    ASSERT_TRUE(walk.ok);
    walk.Run(4);
    EXPECT_EQ(walk.fx.debris.frameCounter, 0u);
    EXPECT_TRUE(walk.fx.debris.canvas.Empty());
    EXPECT_NE(walk.fx.lastFrame.path, 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(DebrisFrame, AutoOnGlimmarkSimulatesExactlyLikeFragment)
{
    std::vector<float> state[2][4];
    const float materials[2] = {1.0f, 2.0f}; // "Auto", "Fragment"
    for (int k = 0; k < 2; ++k)
    {
        Walk walk(materials[k], 1.0f);
        ASSERT_TRUE(walk.ok);
        walk.Run(kFrames);
        EXPECT_EQ(walk.fx.debris.frameCounter, uint32_t(kFrames));
        for (int s = 0; s < 4; ++s)
            state[k][s] = walk.Stage(s);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(state[0][s], state[1][s]) << "stage " << s;

    // Not trivially equal: pieces live, and some have left the figure.
    const ffglhost::ClipBox box = ffglhost::ClipFigureBox(kFrames - 1, kW, kH);
    int live = 0, outside = 0;
    for (int i = 0; i < kDebrisPieces; ++i)
    {
        if (state[0][1][size_t(i) * 4] <= 0.0f) continue;
        ++live;
        const float x = state[0][0][size_t(i) * 4] * kW, y = state[0][0][size_t(i) * 4 + 1] * kH;
        outside += x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1;
    }
    EXPECT_GT(live, 0);
    EXPECT_GT(outside, 0);
}
} // namespace
