// The GL state a host keeps across a plugin call: the test host's bait holds every piece away from
// GL's default, its snapshot sees a change to each, and frames drawn under that state equal a
// clean host's frames while the plugin gives all of it back.
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace ffglhost;

namespace
{
const int kW = 96, kH = 54;

// One piece of state: the label the snapshot's diff gives it, and a change a plugin could make.
struct Piece
{
    const char* label;
    std::function<void(unsigned input)> touch;
    bool baited = true; // false: the default is the only value that keeps the input as sent
};

void Toggle(GLenum cap)
{
    if (glIsEnabled(cap))
        glDisable(cap);
    else
        glEnable(cap);
}

std::vector<Piece> Pieces()
{
    std::vector<Piece> p = {
        {"clear color", [](unsigned) { glClearColor(0, 0, 0, 0); }},
        {"blend color", [](unsigned) { glBlendColor(0, 0, 0, 0); }},
        {"blend src rgb", [](unsigned) { glBlendFunc(GL_ONE, GL_ZERO); }},
        {"blend dst alpha", [](unsigned) { glBlendFunc(GL_ONE, GL_ZERO); }},
        {"blend equation rgb", [](unsigned) { glBlendEquation(GL_FUNC_ADD); }},
        {"blend equation alpha", [](unsigned) { glBlendEquation(GL_FUNC_ADD); }},
        {"colour write mask alpha", [](unsigned) { glColorMask(1, 1, 1, 1); }},
        {"depth write mask", [](unsigned) { glDepthMask(GL_TRUE); }},
        {"stencil write mask", [](unsigned) { glStencilMask(~0u); }},
        {"stencil back write mask", [](unsigned) { glStencilMask(~0u); }},
        {"blend", [](unsigned) { Toggle(GL_BLEND); }},
        {"depth test", [](unsigned) { Toggle(GL_DEPTH_TEST); }},
        {"scissor test", [](unsigned) { Toggle(GL_SCISSOR_TEST); }},
        {"cull face mode", [](unsigned) { glCullFace(GL_BACK); }},
        {"logic op mode", [](unsigned) { glLogicOp(GL_COPY); }},
        {"pack alignment", [](unsigned) { glPixelStorei(GL_PACK_ALIGNMENT, 4); }},
        {"pack row length", [](unsigned) { glPixelStorei(GL_PACK_ROW_LENGTH, 0); }},
        {"unpack alignment", [](unsigned) { glPixelStorei(GL_UNPACK_ALIGNMENT, 4); }},
        {"unpack row length", [](unsigned) { glPixelStorei(GL_UNPACK_ROW_LENGTH, 0); }},
        {"unpack skip pixels", [](unsigned) { glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0); }},
        {"unpack skip rows", [](unsigned) { glPixelStorei(GL_UNPACK_SKIP_ROWS, 0); }},
        {"unpack image height", [](unsigned) { glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0); }},
        {"unpack swap bytes", [](unsigned) { glPixelStorei(GL_UNPACK_SWAP_BYTES, 0); }},
        {"pixel pack buffer", [](unsigned) { glBindBuffer(GL_PIXEL_PACK_BUFFER, 0); }},
        {"pixel unpack buffer", [](unsigned) { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0); }},
        {"uniform buffer binding 0", [](unsigned) { glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0); }},
        {"renderbuffer", [](unsigned) { glBindRenderbuffer(GL_RENDERBUFFER, 0); }},
        {"draw buffer 1",
         [](unsigned)
         {
             const GLenum one[1] = {GL_COLOR_ATTACHMENT0};
             glDrawBuffers(1, one);
         }},
        {"read buffer", [](unsigned) { glReadBuffer(GL_COLOR_ATTACHMENT0); }},
        {"sampler on unit 3", [](unsigned) { glBindSampler(3, 0); }},
        {"texture 2D on unit 9",
         [](unsigned)
         {
             glActiveTexture(GL_TEXTURE9);
             glBindTexture(GL_TEXTURE_2D, 0);
             glActiveTexture(GL_TEXTURE5);
         }},
    };
    // The host's input texture, reached through a unit the host left empty.
    const std::pair<const char*, std::pair<GLenum, GLint>> texParams[] = {
        {"min filter", {GL_TEXTURE_MIN_FILTER, GL_NEAREST}},
        {"mag filter", {GL_TEXTURE_MAG_FILTER, GL_NEAREST}},
        {"wrap s", {GL_TEXTURE_WRAP_S, GL_REPEAT}},
        {"wrap t", {GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT}},
        {"max level", {GL_TEXTURE_MAX_LEVEL, 1000}},
        {"swizzle a", {GL_TEXTURE_SWIZZLE_A, GL_ONE}},
    };
    for (const auto& [label, param] : texParams)
    {
        const GLenum name = param.first;
        const GLint value = param.second;
        p.push_back({label,
                     [name, value](unsigned input)
                     {
                         glActiveTexture(GL_TEXTURE7);
                         glBindTexture(GL_TEXTURE_2D, input);
                         glTexParameteri(GL_TEXTURE_2D, name, value);
                         glBindTexture(GL_TEXTURE_2D, 0);
                         glActiveTexture(GL_TEXTURE5);
                     },
                     name != GL_TEXTURE_SWIZZLE_A && name != GL_TEXTURE_MAG_FILTER});
    }
    for (int i = 0; i < GLStateSnapshot::kCaps; ++i)
    {
        const GLenum cap = GLenum(GLStateSnapshot::kCapNames[i]);
        p.push_back({GLStateSnapshot::kCapLabels[i], [cap](unsigned) { Toggle(cap); }});
    }
    return p;
}

bool Mentions(const std::string& diff, const std::string& label)
{
    std::size_t at = 0;
    while ((at = diff.find(label, at)) != std::string::npos)
    {
        // Whole field names only: "blend" must not be found inside "blend color".
        const bool starts = at == 0 || diff[at - 1] == '\n' || diff[at - 1] == ' ';
        const bool ends = at + label.size() < diff.size() && diff[at + label.size()] == ':';
        if (starts && ends) return true;
        at += label.size();
    }
    return false;
}
} // namespace

// Every piece a host may rely on is held away from GL's default by the bait, and a change to any
// one of them shows in the snapshot's diff and is undone by Apply.
TEST(HostState, BaitHoldsEveryPieceAwayFromItsDefaultAndTheSnapshotSeesEachChange)
{
    TestHost host;
    ASSERT_TRUE(host.Load(FX_PLUGIN_PATH)) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    ASSERT_TRUE(host.CreateTarget(kW, kH)) << host.Error();
    ASSERT_EQ(host.AddInput(RenderClipFrame(0, kW, kH)), 0) << host.Error();
    const unsigned input = host.InputRecord(0).handle;

    // GL's defaults: a fresh framebuffer and a fresh texture on a fresh context.
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    GLuint fbo = 0, colour = 0, fresh = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glGenTextures(1, &fresh);
    glBindTexture(GL_TEXTURE_2D, fresh);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    const GLStateSnapshot defaults = GLStateSnapshot::Capture({fresh});
    ASSERT_TRUE(host.MakeCurrent(0)) << host.Error();

    const std::vector<Piece> pieces = Pieces();
    const GLStateSnapshot hostile = host.ExpectedHostState();
    const std::string baited = DiffGLState(defaults, hostile);
    for (const Piece& piece : pieces)
        EXPECT_TRUE(!piece.baited || Mentions(baited, piece.label))
            << piece.label << " is left at its default by the host's bait:\n"
            << baited;

    for (const Piece& piece : pieces)
    {
        SCOPED_TRACE(piece.label);
        const GLStateSnapshot before = host.ExpectedHostState();
        piece.touch(input);
        ASSERT_TRUE(DrainGLErrors().empty());
        const std::string diff = DiffGLState(before, GLStateSnapshot::Capture({input}));
        EXPECT_TRUE(Mentions(diff, piece.label)) << "the snapshot misses it:\n" << diff;
        before.Apply();
        EXPECT_TRUE(DrainGLErrors().empty());
        EXPECT_EQ(DiffGLState(before, GLStateSnapshot::Capture({input})), "")
            << "Apply does not put it back";
    }
    ASSERT_TRUE(host.MakeCurrent(1)) << host.Error();
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &colour);
    glDeleteTextures(1, &fresh);
    ASSERT_TRUE(host.MakeCurrent(0)) << host.Error();
}

// A host that drew its own scene leaves every switch, mask and store the other way: the plugin
// draws the same pixels as for a clean host and gives every piece back (the host checks each
// call against its snapshot).
TEST(HostState, FramesUnderAHostsDrawingStateEqualACleanHostsFrames)
{
    setenv("FX_DEMO_CLOCK", "1", 1); // host time drives `time`, so two instances agree
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>>
        looks = {
            {"person, studio 3D, debris, motion",
             {{"Scope", "Person"},
              {"Studio_3D", "1"},
              {"Material", "Fragment"},
              {"Debris", "1"},
              {"Motion_Mode", "Motion"}}},
            {"full frame, volume, half scale",
             {{"Volume_3D", "0.8"}, {"Render_Scale", "50%"}, {"Mix", "0.7"}}},
        };
    TestHost host;
    ASSERT_TRUE(host.Load(FX_PLUGIN_PATH)) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    ASSERT_TRUE(host.CreateTarget(kW, kH)) << host.Error();
    ASSERT_EQ(host.AddInput(RenderClipFrame(0, kW, kH)), 0) << host.Error();
    for (const auto& [name, params] : looks)
    {
        SCOPED_TRACE(name);
        host.Options().drawBait = false;
        void* clean = host.Instantiate();
        host.Options().drawBait = true;
        void* baited = host.Instantiate();
        ASSERT_TRUE(clean && baited) << host.Error();
        for (const auto& [param, value] : params)
        {
            host.Options().drawBait = false;
            ASSERT_TRUE(host.SetParamText(param, value, clean)) << host.Error();
            host.Options().drawBait = true;
            ASSERT_TRUE(host.SetParamText(param, value, baited)) << host.Error();
        }
        for (int f = 0; f < 4; ++f)
        {
            ASSERT_TRUE(host.UpdateInput(0, RenderClipFrame(f, kW, kH))) << host.Error();
            host.Options().drawBait = false;
            host.ClearTarget();
            ASSERT_TRUE(host.RenderAt(f / 24.0, clean)) << host.Error();
            const Image want = host.ReadPixels();
            host.Options().drawBait = true;
            host.ClearTarget();
            ASSERT_TRUE(host.RenderAt(f / 24.0, baited)) << host.Error();
            const Image got = host.ReadPixels();
            int differ = 0;
            float worst = 0.0f;
            for (size_t i = 0; i < want.rgba.size(); ++i)
            {
                const float d = std::fabs(want.rgba[i] - got.rgba[i]);
                differ += d > 0.0f;
                worst = std::max(worst, d);
            }
            ASSERT_EQ(differ, 0) << "frame " << f << ": " << differ << " channels differ, by up to "
                                 << worst * 255.0f << "/255";
        }
        EXPECT_TRUE(host.Deinstantiate(clean)) << host.Error();
        EXPECT_TRUE(host.Deinstantiate(baited)) << host.Error();
    }
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
