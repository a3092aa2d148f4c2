// The debris canvas copied where no tile is listed, against the canvas program drawing it: two
// in-process instances over the walking clip into an 8-bit host target, the same bytes.
#include "effects/Vimo_Glimmark.h"
#include "framework/FXBase.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/Tolerance.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace
{
const int kW = 176, kH = 96; // 11 x 6 tiles, the last column and row partly outside
const int kFrames = 16;

// An effect that writes colour above its alpha (it leaves out the closing safePM the guide asks
// for): the canvas must still be premultiplied for the copy to match the canvas program's clamp.
const char kOverbrightMain[] = "void main()\n"
                               "{\n"
                               "    vec4 c = srcPM(fxUV / maxUV);\n"
                               "    fragColor = vec4(c.rgb * 1.6 + 0.05, c.a * 0.7);\n"
                               "}\n";

class Overbright : public FXBase
{
public:
    Overbright() { SetupEffect(kOverbrightMain, 0, 0, 1); }
};

template <class Effect> std::unique_ptr<Effect> Make(const FFGLViewportStruct& vp, bool byDraw)
{
    auto fx = std::make_unique<Effect>();
    // No motion reveal: its history waits for a compile that may finish at a different frame in
    // each instance (the second driver's compiles are slow).
    fx->FindParam("Scope")->SetValue(1.0f);    // "Person"
    fx->FindParam("Material")->SetValue(2.0f); // "Fragment"
    fx->FindParam("Debris")->SetValue(1.0f);
    fx->debris.canvasByDraw = byDraw;
    // The per-shape program arrives when the driver's background compile is done, at a frame
    // that differs between instances, and rounds differently: both keep the general one.
    fx->debris.oneDrawProgram = true;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

struct Case
{
    const char* name;
    bool overbright;   // the effect above instead of Glimmark
    bool hostBlending; // the host leaves blending on: no copy, both draw
    GLenum target;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class DebrisCanvasCopy : public ::testing::TestWithParam<Case>
{
};

// Frame f through one instance, the host target cleared to the same colour first.
std::vector<float> Draw(InProcessFrame& frame, CFFGLPlugin& fx, int f)
{
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    glClearColor(0.2f, 0.3f, 0.4f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(frame.Frame(fx, f / 24.0), FF_SUCCESS);
    return frame.Read();
}

template <class Effect> void RunCase(const Case& c)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH, c.target));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<Effect> copied = Make<Effect>(vp, false), drawn = Make<Effect>(vp, true);
    ASSERT_TRUE(copied && drawn);
    if (c.hostBlending)
    {
        // Blending left on, with a function that gives the source: the framework's own passes
        // draw with the host's blending too, and this one leaves their results as they are.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
    }
    int copies = 0, listed = 0;
    for (int f = 0; f < kFrames; ++f)
    {
        frame.SetInputInTurn(f, ffglhost::RenderClipFrame(f, kW, kH).rgba, kW, kH);
        const std::vector<float> a = Draw(frame, *copied, f);
        copies += copied->debris.canvasCopied;
        listed += copied->debris.pieceTiles.Exists();
        EXPECT_FALSE(drawn->debris.canvasCopied);
        const std::vector<float> b = Draw(frame, *drawn, f);
        ASSERT_TRUE(tolerance::SameUpToDenormals(a, b)) << "frame " << f;
    }
    glDisable(GL_BLEND);
    // Only an 8-bit target without blending takes the copy, and then in every frame.
    const bool copying = c.target == GL_RGBA8 && !c.hostBlending;
    EXPECT_EQ(copies, copying ? kFrames : 0);
    EXPECT_EQ(listed, kFrames) << "the tile lists must be under test";
    copied->DeInitGL();
    drawn->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(DebrisCanvasCopy, SameBytesAsTheCanvasProgram)
{
    const Case& c = GetParam();
    if (c.overbright)
        RunCase<Overbright>(c);
    else
        RunCase<Vimo_Glimmark>(c);
}

INSTANTIATE_TEST_SUITE_P(Targets, DebrisCanvasCopy,
                         ::testing::Values(Case{"glimmark", false, false, GL_RGBA8},
                                           Case{"overbright", true, false, GL_RGBA8},
                                           Case{"hostBlending", false, true, GL_RGBA8},
                                           Case{"floatTarget", true, false, GL_RGBA32F}),
                         [](const ::testing::TestParamInfo<Case>& i)
                         { return std::string(i.param.name); });
} // namespace
