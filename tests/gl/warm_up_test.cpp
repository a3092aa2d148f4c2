// The warm-up draws at GL set-up: the first frames with Studio 3D, Motion, a debris material and a
// render scale draw no program of the set-up with bindings it has not drawn with before (a driver
// that generates code at a program's first draw keys it on those), a second instance in the same
// context draws nothing at set-up, and nothing is left behind.
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/DrawHooks.h"
#include "tests/gl/InProcessFrame.h"
#include "tools/host/Clip.h"
#include "tools/host/GLObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
const int kW = 96, kH = 54;

// Host-clock time, as the other in-process tests.
class Clocked : public Vimo_Glimmark
{
public:
    void UpdateClock() override { AdvanceClockWith(clock, true, 0); }
};

// Set-up with the host framebuffer bound, as a host that draws into it.
std::unique_ptr<Clocked> Make(InProcessFrame& frame)
{
    auto fx = std::make_unique<Clocked>();
    const FFGLViewportStruct vp = frame.Viewport();
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    const bool ok = fx->InitGL(&vp) == FF_SUCCESS;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok ? std::move(fx) : nullptr;
}

std::set<GLuint> LivePrograms()
{
    std::set<GLuint> ids;
    for (GLuint id = 1; id < 4096; ++id)
        if (glIsProgram(id)) ids.insert(id);
    return ids;
}

void Set(FXBase& fx, const char* name, float value)
{
    ASSERT_TRUE(fx.FindParam(name) && fx.FindParam(name)->SetValue(value)) << name;
}
} // namespace

TEST(WarmUp, TheFirstFeatureFramesDrawNoSetUpProgramAnew)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    frame.SetInput8(ffglhost::RenderClipFrame(6, kW, kH).rgba, kW, kH);
    DrawHooks hooks;
    auto fx = Make(frame);
    ASSERT_TRUE(fx);
    const std::set<GLuint> setUpPrograms = LivePrograms();
    EXPECT_GT(hooks.Draws(), 0);
    int f = 0;
    const auto frames = [&](int n)
    {
        for (int k = 0; k < n; ++k, ++f)
        {
            frame.SetInput8(ffglhost::RenderClipFrame(6 + f, kW, kH).rgba, kW, kH);
            ASSERT_EQ(frame.Frame(*fx, f / 24.0), FF_SUCCESS);
        }
    };
    // The analysis fields draw from the first frame on, whatever the switches: not warmed.
    frames(2);
    const std::set<std::string> warmed = hooks.Keys();
    hooks.Reset();

    struct Turn
    {
        const char* name;
        float value;
    };
    // The live bench's order: each feature's first frames see the ones turned before it.
    const Turn turns[] = {{"Debris", 0.0f},      {"Studio_3D", 1.0f}, {"Volume_3D", 0.6f},
                          {"Motion_Mode", 1.0f}, {"Inertia", 0.0f},   {"Debris", 1.0f},
                          {"Material", 2.0f},    {"Studio_3D", 0.0f}, {"Material", 0.0f},
                          {"Render_Scale", 3.0f}};
    int debrisFrames = 0;
    for (const Turn& t : turns)
    {
        Set(*fx, t.name, t.value);
        frames(5);
        debrisFrames += fx->lastFrame.path == 2;
    }
    EXPECT_GT(debrisFrames, 0);
    EXPECT_EQ(fx->lastFrame.path, 1) << "scaled and blitted";
    std::string missing;
    for (const std::string& key : hooks.Keys())
    {
        const GLuint program = GLuint(std::stoul(key.substr(8)));
        if (setUpPrograms.count(program) && !warmed.count(key)) missing += "\n  " + key;
    }
    EXPECT_TRUE(missing.empty()) << "drawn first after set-up:" << missing << "\nwarmed:\n"
                                 << [&]
    {
        std::string all;
        for (const std::string& k : warmed)
            all += "  " + k + "\n";
        return all;
    }();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fx->DeInitGL();
}

// The warm-up belongs to the programs, which instances in one context share: a second instance
// draws nothing at set-up. Both released, the context holds what it held before.
TEST(WarmUp, OncePerContextAndNothingLeftBehind)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    glFinish();
    const ffglhost::GLObjectCounts before = ffglhost::CountLiveGLObjects();
    {
        DrawHooks hooks;
        auto first = Make(frame);
        ASSERT_TRUE(first);
        EXPECT_FALSE(hooks.Keys().empty());
        hooks.Reset();
        auto second = Make(frame);
        ASSERT_TRUE(second);
        EXPECT_TRUE(hooks.Keys().empty()) << hooks.Keys().size() << " programs drawn";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        first->DeInitGL();
        second->DeInitGL();
    }
    glFinish();
    const ffglhost::GLObjectCounts after = ffglhost::CountLiveGLObjects();
    EXPECT_EQ(before, after) << (after - before).Describe();
}
