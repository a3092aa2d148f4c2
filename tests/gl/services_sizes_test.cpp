// Echo, state and pre targets made in-process at the sizes and formats their rules give.
#include "framework/FXBase.h"
#include "kit/GlewInit.h"
#include "tools/host/HeadlessGL.h"

#include <gtest/gtest.h>

namespace
{
// The source calls echoAt, stateAt and preAt, so one frame touches every service; the test checks
// target sizes and formats, and no pixel it produces is read back.
const char kSource[] = "vec4 fxPre(vec2 p) { return vec4(p, 0.0, 1.0); }\n"
                       "vec4 fxState(vec2 p) { return stateAt(p) + preAt(p); }\n"
                       "void main() { fragColor = srcPM(i_uv / maxUV) + echoAt(0, i_uv); }\n";

// Filled by position in the case table, so the field order is part of the table's meaning. A
// fixedW and fixedH of 0 leave the pre target to preScale and preMaxPixels; 64 and 64 replace
// both.
struct Config
{
    float historyScale, stateScale, preScale;
    double preMaxPixels;
    int fixedW, fixedH;
};

// The configuration is used up in the constructor, with every service enabled before SetupEffect.
// One history slot is requested, which is why the test expects slot[1] to stay empty.
class SizeEffect : public FXBase
{
public:
    explicit SizeEffect(const Config& c)
    {
        EnableState(c.stateScale, 1);
        EnableHistory(1, c.historyScale, 0.1f);
        EnablePre(c.preScale, c.preMaxPixels, c.fixedW, c.fixedH);
        SetupEffect(kSource, 0, 0, 2);
    }
};

struct TexInfo
{
    // Zero defaults mean a query that writes nothing cannot match an expected size.
    GLint w = 0, h = 0, format = 0;
};
TexInfo Describe(GLuint texture)
{
    TexInfo t;
    // The caller's 2D binding is saved and put back, so inspecting a target does not disturb the
    // texture state of the active unit.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &t.format);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return t;
}

struct ServiceSizesGL : ::testing::Test
{
    ffglhost::HeadlessGL gl;
    GLuint input = 0, colour = 0, fbo = 0;
    void SetUp() override
    {
        // A context has to be current before GLEW can load the entry points used below.
        ffglhost::RequireContext(gl);
        const char* reason = "";
        ASSERT_TRUE(EnsureGlew(&reason)) << reason;
        glGenTextures(1, &input);
        glBindTexture(GL_TEXTURE_2D, input);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        // Errors left over from loading and set-up are drained here, so the glGetError check in
        // the test speaks only for the effect's own calls.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }
    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colour);
        glDeleteTextures(1, &input);
    }
};
} // namespace

// The host framebuffer is 16 x 16; the viewport the frame reads is the size under test.
TEST_F(ServiceSizesGL, TargetsFollowTheirRules)
{
    // Echo is the viewport times its scale, and state at scale 1.0 stops at 1920 x 1080 for the 4K
    // viewport. Pre at 4K starts from 1920 x 1080, 2073600 pixels; fitting 1036800 multiplies each
    // side by sqrt(0.5), and 1357.6 x 763.7 is cut to 1357 x 763. At 1080p half size would be 540
    // high, yet 1280 x 720 is expected, and smaller viewports keep their full size. A limit of 100
    // still gives 73 x 55, which matches 4096 pixels: 800 x 600 times 0.0924 is 73.9 x 55.4.
    struct Case
    {
        int vpW, vpH;
        Config config;
        TexInfo echo, state, pre;
    } cases[] = {
        {3840,
         2160,
         {0.5f, 1.0f, 0.5f, 1036800.0, 0, 0},
         {1920, 1080, GL_RGBA8},
         {1920, 1080, GL_RGBA16F},
         {1357, 763, GL_RGBA16F}},
        {16,
         16,
         {0.5f, 0.5f, 0.5f, 1036800.0, 0, 0},
         {8, 8, GL_RGBA8},
         {8, 8, GL_RGBA16F},
         {16, 16, GL_RGBA16F}},
        {1920,
         1080,
         {0.5f, 1.0f, 0.5f, 1036800.0, 0, 0},
         {960, 540, GL_RGBA8},
         {1920, 1080, GL_RGBA16F},
         {1280, 720, GL_RGBA16F}},
        {800,
         600,
         {0.5f, 0.25f, 0.5f, 1036800.0, 0, 0},
         {400, 300, GL_RGBA8},
         {200, 150, GL_RGBA16F},
         {800, 600, GL_RGBA16F}},
        {800,
         600,
         {0.5f, 0.25f, 0.5f, 100.0, 0, 0},
         {400, 300, GL_RGBA8},
         {200, 150, GL_RGBA16F},
         {73, 55, GL_RGBA16F}},
        {1920,
         1080,
         {0.5f, 0.25f, 0.5f, 100.0, 64, 64},
         {960, 540, GL_RGBA8},
         {480, 270, GL_RGBA16F},
         {64, 64, GL_RGBA32F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.vpW) + "x" + std::to_string(c.vpH));
        // A new effect for each case, so no target or clock value carries over from the previous
        // size.
        SizeEffect fx(c.config);
        const FFGLViewportStruct vp = {0, 0, FFUInt32(c.vpW), FFUInt32(c.vpH)};
        ASSERT_EQ(fx.InitGL(&vp), FF_SUCCESS);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, c.vpW, c.vpH);
        // Picture size and hardware size are equal, so the input fills its whole texture.
        FFGLTextureStruct in = {16, 16, 16, 16, input};
        FFGLTextureStruct* inputs[1] = {&in};
        ProcessOpenGLStruct frame = {1, inputs, fbo};
        ASSERT_EQ(fx.SetTime(1.0), FF_SUCCESS);
        ASSERT_EQ(fx.ProcessOpenGL(&frame), FF_SUCCESS);

        // The textures are inspected after a frame has been drawn and before DeInitGL, which
        // releases them.
        const TexInfo targets[3] = {Describe(fx.echo.slot[0].texture),
                                    Describe(fx.state.pair.target[1].texture),
                                    Describe(fx.pre.target.texture)};
        const TexInfo expected[3] = {c.echo, c.state, c.pre};
        const char* names[3] = {"echo", "state", "pre"};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(targets[i].w, expected[i].w) << names[i];
            EXPECT_EQ(targets[i].h, expected[i].h) << names[i];
            EXPECT_EQ(targets[i].format, expected[i].format) << names[i];
        }
        // The recorded sizes must agree with the textures themselves.
        EXPECT_EQ(fx.echo.width, c.echo.w);
        EXPECT_EQ(fx.state.height, c.state.h);
        EXPECT_EQ(fx.pre.width, c.pre.w);
        EXPECT_FALSE(fx.echo.slot[1].Exists()) << "only historyCount slots are made";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        ASSERT_EQ(fx.DeInitGL(), FF_SUCCESS);
        EXPECT_FALSE(fx.echo.slot[0].Exists());
        EXPECT_FALSE(fx.pre.target.Exists());
        EXPECT_FALSE(fx.state.pair.target[0].Exists());
        // One sum covers all three widths: with none negative, it is 0 only if each was reset.
        EXPECT_EQ(fx.echo.width + fx.pre.width + fx.state.width, 0);
        // The frame ran at time 1.0, so -1.0 shows that release also reset both clocks.
        EXPECT_EQ(fx.echo.lastCapture, -1.0);
        EXPECT_EQ(fx.state.lastTime, -1.0);
    }
}
