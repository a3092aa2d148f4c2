// Clear tiles left undrawn: where their program writes transparent black, the frame clears the
// viewport before the other tiles (the host's framebuffer, blending off), or leaves what is there
// (blending that adds black times a source factor), or leaves an off-screen target as its clear
// left it. Against the same instance drawing them, over a host framebuffer holding a colour of its
// own and a viewport inside it: the same float pixels, nothing touched outside the viewport, the
// scissor and clear colour as the host left them, and the tiles drawn wherever a draw would write
// something else (blending that replaces or subtracts, the blend with the input).
#include "tools/host/Clip.h"
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
const int kW = 640, kH = 360;                            // the host's framebuffer
const GLint kViewport[4] = {40, 24, 512, 300};           // the plugin's part of it
const float kHostColour[4] = {0.25f, 0.5f, 0.75f, 1.0f}; // what the host left there
const int kFrames = 8;

struct Case
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
    GLenum blend[3]; // the host's blending: source and destination factor, equation (0: off)
    bool leftOut;    // the clear tiles are not drawn
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const Case kCases[] = {
    {"direct", {}, {0, 0, 0}, true},
    {"person3d", {{"Scope", 1.0f}, {"Studio_3D", 0.8f}}, {0, 0, 0}, true},
    // Black over the host's colour keeps the colour, with no clear.
    {"over", {}, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD}, true},
    {"alpha_over", {}, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD}, true},
    // Blending that writes black, takes what is there away or weighs black by it: drawn.
    {"replacing", {}, {GL_ONE, GL_ZERO, GL_FUNC_ADD}, false},
    {"subtracting", {}, {GL_ONE, GL_ONE, GL_FUNC_REVERSE_SUBTRACT}, false},
    {"by_destination", {}, {GL_DST_COLOR, GL_ONE, GL_FUNC_ADD}, false},
    // Half the host's input under the tiles: not black.
    {"mix", {{"Mix", 0.5f}}, {0, 0, 0}, false},
    // The debris canvas and the scaled target are cleared before the pass.
    {"debris", {{"Material", 2.0f}, {"Debris", 1.0f}}, {GL_ONE, GL_ZERO, GL_FUNC_ADD}, true},
    {"scaled", {{"Render_Scale", 3.0f}}, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD}, true},
};

std::unique_ptr<HostClockGlimmark> Make(const Case& c, bool drawClear)
{
    auto fx = std::make_unique<HostClockGlimmark>();
    for (const auto& [name, value] : c.values)
        if (!fx->FindParam(name)->SetValue(value)) return nullptr;
    fx->tiles.drawClear = drawClear;
    const FFGLViewportStruct vp{FFUInt32(kViewport[0]), FFUInt32(kViewport[1]),
                                FFUInt32(kViewport[2]), FFUInt32(kViewport[3])};
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

struct HostView
{
    std::vector<float> pixels;
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLfloat clearColour[4] = {0, 0, 0, 0};
    bool scissorTest = true;
};

// One frame as a host draws it: its colour over the whole framebuffer, then the plugin into the
// viewport, with the host's scissor box and clear colour set to values of its own.
HostView Draw(InProcessFrame& frame, HostClockGlimmark& fx, int f, const GLenum blend[3])
{
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    glClearColor(kHostColour[0], kHostColour[1], kHostColour[2], kHostColour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glScissor(3, 5, 7, 11);
    glViewport(kViewport[0], kViewport[1], kViewport[2], kViewport[3]);
    if (blend[0])
    {
        glEnable(GL_BLEND);
        glBlendFunc(blend[0], blend[1]);
        glBlendEquation(blend[2]);
    }
    fx.SetTime(f / 24.0);
    FFGLTextureStruct* inputs[1] = {&frame.record};
    ProcessOpenGLStruct call{1, inputs, frame.fbo};
    EXPECT_EQ(fx.ProcessOpenGL(&call), FF_SUCCESS);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    HostView v;
    glGetIntegerv(GL_SCISSOR_BOX, v.scissorBox);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, v.clearColour);
    v.scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    v.pixels = frame.Read();
    return v;
}

class MainTilesLeftOut : public testing::TestWithParam<Case>
{
};
} // namespace

TEST_P(MainTilesLeftOut, SamePixelsAsDrawingThemAndNothingPastTheViewport)
{
    const Case& c = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    std::unique_ptr<HostClockGlimmark> fast = Make(c, false), reference = Make(c, true);
    ASSERT_TRUE(fast && reference);
    int leftOut = 0;
    for (int f = 0; f < kFrames; ++f)
    {
        SCOPED_TRACE(f);
        frame.SetInputInTurn(f, ffglhost::RenderClipFrame(f, kViewport[2], kViewport[3]).rgba,
                             kViewport[2], kViewport[3]);
        const HostView a = Draw(frame, *fast, f, c.blend);
        const HostView b = Draw(frame, *reference, f, c.blend);
        ASSERT_TRUE(fast->lastFrame.tiled);
        EXPECT_FALSE(reference->tiles.clearLeftOut);
        leftOut += fast->tiles.clearLeftOut;

        size_t differ = 0, outside = 0, first = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
            {
                const bool in = x >= kViewport[0] && x < kViewport[0] + kViewport[2] &&
                                y >= kViewport[1] && y < kViewport[1] + kViewport[3];
                for (int ch = 0; ch < 4; ++ch)
                {
                    const size_t i = (size_t(y) * kW + size_t(x)) * 4 + size_t(ch);
                    if (a.pixels[i] != b.pixels[i] && !differ++) first = i / 4;
                    outside += !in && a.pixels[i] != kHostColour[ch];
                }
            }
        EXPECT_EQ(differ, 0u) << "first at pixel " << first % kW << "," << first / kW;
        EXPECT_EQ(outside, 0u) << "channels changed outside the viewport";
        EXPECT_FALSE(a.scissorTest);
        EXPECT_EQ(std::vector<GLint>(a.scissorBox, a.scissorBox + 4),
                  (std::vector<GLint>{3, 5, 7, 11}));
        EXPECT_EQ(std::vector<GLfloat>(a.clearColour, a.clearColour + 4),
                  (std::vector<GLfloat>{0.1f, 0.2f, 0.3f, 0.4f}));
    }
    // The set-up compiles the clear tiles' program with the frame's own; the room of two frames
    // is for first frames whose switches differ from those the set-up saw.
    if (c.leftOut)
        EXPECT_GE(leftOut, kFrames - 2);
    else
        EXPECT_EQ(leftOut, 0);
    fast->DeInitGL();
    reference->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Hosts, MainTilesLeftOut, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });
