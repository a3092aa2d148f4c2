// Tests of the headless host itself (tools/host): context, state snapshot, PNG, built-in clip.
#include "tools/host/Clip.h"
#include "tools/host/GLObjects.h"
#include "tools/host/GLState.h"
#include "tools/host/HeadlessGL.h"
#include "tools/host/HostGL.h"
#include "tools/host/Png.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{

// Checks the headless host's own tools, on which plugin tests can build: contexts, state
// snapshots, live object counts, PNG files, the generated clip, the test host and the plugin
// loader. Each test creates the objects it needs, and those that touch GL make a context first, so
// the order of tests does not matter. State and object checks follow one pattern: record a
// baseline, make a known change, see that it is reported, undo it and compare with the baseline
// again. Temporary file names carry the process id, which keeps test processes running side by
// side apart.
std::string TempPath(const char* name)
{
    return std::string(::testing::TempDir()) + "ffglhost_" + std::to_string(::getpid()) + "_" +
           name;
}

} // namespace

TEST(HostSelfTest, ContextIsGL41Core)
{
    ffglhost::HeadlessGL gl;
    ASSERT_TRUE(gl.Create()) << gl.Error();
    EXPECT_TRUE(gl.IsCurrent());
    const int major = ffglhost::HeadlessGL::MajorVersion();
    const int minor = ffglhost::HeadlessGL::MinorVersion();
    // Compares major first, so that a later major version passes whatever its minor number is,
    // while 4.0 fails.
    EXPECT_TRUE(major > 4 || (major == 4 && minor >= 1)) << ffglhost::HeadlessGL::VersionString();
    EXPECT_TRUE(ffglhost::HeadlessGL::IsCoreProfile());
    // Debug and forward-compatible, as strict hosts make it.
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
    EXPECT_TRUE(flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::printf("renderer: %s, %s\n", ffglhost::HeadlessGL::RendererString().c_str(),
                ffglhost::HeadlessGL::VersionString().c_str());
}

TEST(HostSelfTest, TwoContextsAreDistinctAndSwitch)
{
    ffglhost::HeadlessGL a, b;
    ASSERT_TRUE(a.Create()) << a.Error();
    ASSERT_TRUE(b.Create()) << b.Error();
    EXPECT_NE(a.Context(), b.Context());
    EXPECT_TRUE(b.IsCurrent());
    GLuint texB = 0;
    glGenTextures(1, &texB);
    // A generated name becomes a texture object only when first bound. Without this bind
    // glIsTexture would be false in both contexts, and the check in context a would prove nothing.
    glBindTexture(GL_TEXTURE_2D, texB);
    ASSERT_TRUE(a.MakeCurrent());
    EXPECT_EQ(ffglhost::HeadlessGL::CurrentContext(), a.Context());
    EXPECT_FALSE(glIsTexture(texB)) << "contexts must not share objects unless asked";
    ASSERT_TRUE(b.MakeCurrent());
    EXPECT_TRUE(glIsTexture(texB));
    // The texture belongs to b, so it is deleted while b is current.
    glDeleteTextures(1, &texB);
    b.Destroy();
    // Destroying b leaves no current context to rely on, and glGetError needs one, so a is made
    // current first.
    ASSERT_TRUE(a.MakeCurrent());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(HostSelfTest, StateSnapshotDetectsChangedBinding)
{
    ffglhost::HeadlessGL gl;
    ASSERT_TRUE(gl.Create()) << gl.Error();
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    // Uses a unit other than the default 0, so that the snapshot has to look beyond unit 0 and
    // also put the active unit back.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glViewport(0, 0, 4, 4);

    const ffglhost::GLStateSnapshot before = ffglhost::GLStateSnapshot::Capture();
    EXPECT_EQ(before.texture2D[3], int(tex));
    EXPECT_EQ(before.activeTexture, int(GL_TEXTURE3)) << "Capture must restore the active unit";
    // Two captures in a row must agree, which shows that capturing changes none of the state it
    // records.
    EXPECT_EQ(ffglhost::DiffGLState(before, ffglhost::GLStateSnapshot::Capture()), "");

    glBindTexture(GL_TEXTURE_2D, 0);
    // Only the draw binding changes. The earlier bind to GL_FRAMEBUFFER set both draw and read, so
    // the diff must name the first and stay silent about the second.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, 2, 2);
    const ffglhost::GLStateSnapshot after = ffglhost::GLStateSnapshot::Capture();
    const std::string diff = ffglhost::DiffGLState(before, after);
    EXPECT_NE(diff.find("texture 2D on unit 3"), std::string::npos) << diff;
    EXPECT_NE(diff.find("draw framebuffer"), std::string::npos) << diff;
    EXPECT_NE(diff.find("viewport"), std::string::npos) << diff;
    EXPECT_EQ(diff.find("read framebuffer"), std::string::npos) << diff;

    // Apply has to undo all three changes above; an empty diff shows that nothing recorded in the
    // snapshot still differs.
    before.Apply();
    EXPECT_EQ(ffglhost::DiffGLState(before, ffglhost::GLStateSnapshot::Capture()), "");

    glEnable(GL_SCISSOR_TEST);
    EXPECT_NE(
        ffglhost::DiffGLState(before, ffglhost::GLStateSnapshot::Capture()).find("scissor test"),
        std::string::npos);
    glDisable(GL_SCISSOR_TEST);
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    // Sampler objects are bound by unit number, independent of the active unit, so this change on
    // unit 7 is visible only if the snapshot goes through the units.
    glBindSampler(7, sampler);
    EXPECT_NE(ffglhost::DiffGLState(before, ffglhost::GLStateSnapshot::Capture())
                  .find("sampler on unit 7"),
              std::string::npos);
    before.Apply();
    EXPECT_EQ(ffglhost::DiffGLState(before, ffglhost::GLStateSnapshot::Capture()), "");
    glDeleteSamplers(1, &sampler);
    // Empties the error queue first, so that the single error expected below can come only from
    // the bad bind.
    EXPECT_TRUE(ffglhost::DrainGLErrors().empty());
    glBindTexture(GL_TEXTURE_2D, 12345); // core profile: never generated -> GL_INVALID_OPERATION
    const std::vector<unsigned> errors = ffglhost::DrainGLErrors();
    // Fatal on purpose, since the next line reads the first element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], unsigned(GL_INVALID_OPERATION));
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
}

TEST(HostSelfTest, LiveObjectCountSeesCreateAndDelete)
{
    ffglhost::HeadlessGL gl;
    ASSERT_TRUE(gl.Create()) << gl.Error();
    // Later counts are compared with this baseline, so objects the context already holds do not
    // matter.
    const ffglhost::GLObjectCounts c0 = ffglhost::CountLiveGLObjects(512);
    GLuint tex = 0, vao = 0;
    glGenTextures(1, &tex);
    // Textures and vertex arrays start to exist as objects at their first bind, not when the name
    // is generated. A program exists from glCreateProgram on, so it needs no such step.
    glBindTexture(GL_TEXTURE_2D, tex);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    GLuint prog = glCreateProgram();
    const ffglhost::GLObjectCounts c1 = ffglhost::CountLiveGLObjects(512);
    EXPECT_EQ((c1 - c0).textures, 1);
    EXPECT_EQ((c1 - c0).vertexArrays, 1);
    EXPECT_EQ((c1 - c0).programs, 1);
    // The vertex array is unbound before it is deleted. The program was not in use, so its
    // deletion takes effect at once and the final count can equal the baseline.
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &tex);
    glDeleteProgram(prog);
    EXPECT_EQ(ffglhost::CountLiveGLObjects(512), c0)
        << ffglhost::CountLiveGLObjects(512).Describe();
}

// Framebuffer names only grow: after thousands made and freed, a new one lies past the range
// asked for, and the count still sees it.
TEST(HostSelfTest, LiveObjectCountReachesTheNewestNames)
{
    ffglhost::HeadlessGL gl;
    ASSERT_TRUE(gl.Create()) << gl.Error();
    const ffglhost::GLObjectCounts c0 = ffglhost::CountLiveGLObjects(512);
    for (int i = 0; i < 1000; ++i)
    {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        // The bind turns the name into a real framebuffer object; the unbind leaves nothing
        // attached to the context when it is deleted.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
    }
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // With names counting up from 1 and no reuse, 1000 earlier framebuffers put this one at 1001
    // or later, well past 512.
    EXPECT_GT(fbo, 512u) << "this driver reuses framebuffer names; the case shows nothing here";
    EXPECT_EQ((ffglhost::CountLiveGLObjects(512) - c0).framebuffers, 1);
    glDeleteFramebuffers(1, &fbo);
    EXPECT_EQ(ffglhost::CountLiveGLObjects(512), c0);
}

TEST(HostSelfTest, PngRoundTrip)
{
    ffglhost::Image8 img(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            uint8_t* p = img.At(x, y);
            p[0] = uint8_t(x * 50);
            p[1] = uint8_t(y * 100);
            p[2] = uint8_t(255 - x * 40);
            // Column 0 gets alpha 0 but keeps colour, for example blue 255, and the other alphas
            // run from 59 to 239. The straight round trip must preserve even the colour under zero
            // alpha.
            p[3] = uint8_t(x == 0 ? 0 : 60 * x - 1);
        }
    const std::string path = TempPath("roundtrip.png");
    std::string error;
    ASSERT_TRUE(ffglhost::WritePng(path, img, &error)) << error;
    ffglhost::Image8 back;
    ASSERT_TRUE(ffglhost::ReadPng(path, back, &error)) << error;
    ASSERT_EQ(back.width, 5);
    ASSERT_EQ(back.height, 3);
    EXPECT_EQ(back.rgba, img.rgba);

    // Premultiplied float -> straight PNG -> premultiplied float, with rows flipped both ways.
    ffglhost::Image pm = ffglhost::PremultipliedFromStraight8(img);
    EXPECT_NEAR(pm.At(4, 2)[3], img.At(4, 0)[3] / 255.0f, 1e-6f) << "row 0 is the bottom row";
    ASSERT_TRUE(ffglhost::WritePngPremultiplied(path, pm, &error)) << error;
    ffglhost::Image pm2;
    ASSERT_TRUE(ffglhost::ReadPngPremultiplied(path, pm2, &error)) << error;
    // The file stores straight 8-bit colour, so dividing by alpha and rounding costs some
    // precision; one step of 1/255 is allowed. Colour under zero alpha is lost by premultiplying,
    // which is why this compares premultiplied values.
    for (size_t i = 0; i < pm.rgba.size(); ++i)
        EXPECT_NEAR(pm.rgba[i], pm2.rgba[i], 1.0f / 255.0f) << i;
    std::remove(path.c_str());

    EXPECT_FALSE(ffglhost::ReadPng(TempPath("missing.png"), back, &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
}

TEST(HostSelfTest, ClipHasTransparentBackgroundAndOpaqueFigure)
{
    const int w = 160, h = 90;
    // Samples both the walk and the time after it, since the clip is expected to stand still by
    // frame 60.
    for (int frame : {0, 12, 30, 47, 80})
    {
        const ffglhost::Image img = ffglhost::RenderClipFrame(frame, w, h);
        ASSERT_EQ(img.width, w);
        ASSERT_EQ(img.height, h);
        const ffglhost::ClipBox box = ffglhost::ClipFigureBox(frame, w, h);
        int opaque = 0, soft = 0;
        // Starting at the opposite extremes makes the two luma checks fail if no opaque pixel is
        // found.
        float lumaMin = 1, lumaMax = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const float* p = img.At(x, y);
                // The box is half open: x0 and y0 belong to it, x1 and y1 do not.
                const bool inside = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
                if (!inside)
                {
                    ASSERT_EQ(p[3], 0.0f) << "background must be transparent at " << x << "," << y;
                }
                // Runs for background pixels too, so where alpha is 0 the colour must be 0 as
                // well, within the small slack.
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(p[c], p[3] + 1e-6f) << "premultiplied";
                if (p[3] >= 1.0f)
                {
                    ++opaque;
                    // Only opaque pixels are measured, because there premultiplied and straight
                    // colour are the same and no division by alpha is needed.
                    const float l = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
                    lumaMin = std::min(lumaMin, l);
                    lumaMax = std::max(lumaMax, l);
                }
                else if (p[3] > 0.0f)
                    ++soft;
            }
        // A fortieth of the frame is 160 * 90 / 40 = 360 pixels, so a figure of a few stray pixels
        // does not pass.
        EXPECT_GT(opaque, w * h / 40) << "frame " << frame;
        EXPECT_GT(soft, 0) << "soft matte edge, frame " << frame;
        EXPECT_LT(lumaMin, 0.2f) << "dark parts for the threshold, frame " << frame;
        EXPECT_GT(lumaMax, 0.6f) << "bright parts for the threshold, frame " << frame;
        // Corners are background.
        EXPECT_EQ(img.At(0, 0)[3], 0.0f);
        EXPECT_EQ(img.At(w - 1, h - 1)[3], 0.0f);
    }
    // Deterministic, moving while walking, still at the end.
    EXPECT_EQ(ffglhost::RenderClipFrame(5, w, h).rgba, ffglhost::RenderClipFrame(5, w, h).rgba);
    EXPECT_NE(ffglhost::RenderClipFrame(5, w, h).rgba, ffglhost::RenderClipFrame(6, w, h).rgba);
    EXPECT_EQ(ffglhost::RenderClipFrame(60, w, h).rgba, ffglhost::RenderClipFrame(70, w, h).rgba);
    EXPECT_LT(ffglhost::ClipFigureBox(0, w, h).x0, ffglhost::ClipFigureBox(24, w, h).x0)
        << "walks to the right";
}

TEST(HostSelfTest, TestHostTargetInputsAndHostileState)
{
    ffglhost::TestHost host;
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.CreateTarget(8, 4, ffglhost::PixelFormat::RGBA32F)) << host.Error();
    ffglhost::Image img(6, 3);
    img.Fill(0.25f, 0.5f, 0.125f, 0.5f);
    ffglhost::InputOptions opt;
    opt.format = ffglhost::PixelFormat::RGBA32F;
    // The texture is larger than the picture, so the content fills 6 of 8 columns and 3 of 4 rows.
    // The record must report both sizes separately.
    opt.hardwareWidth = 8;
    opt.hardwareHeight = 4;
    const int idx = host.AddInput(img, opt);
    ASSERT_EQ(idx, 0) << host.Error();
    const ffglhost::abi::Texture rec = host.InputRecord(0);
    EXPECT_EQ(rec.width, 6u);
    EXPECT_EQ(rec.height, 3u);
    EXPECT_EQ(rec.hardwareWidth, 8u);
    EXPECT_EQ(rec.hardwareHeight, 4u);
    EXPECT_NE(rec.handle, 0u);

    host.ClearTarget(0.5f, 0.25f, 0.0f, 1.0f);
    const ffglhost::Image out = host.ReadPixels();
    ASSERT_EQ(out.width, 8);
    // Looks at opposite corners. glClear obeys the scissor box, and the one checked below is 3
    // texels wide, so a clear limited by it could not reach both column 0 and column 7.
    EXPECT_FLOAT_EQ(out.At(7, 3)[0], 0.5f);
    EXPECT_FLOAT_EQ(out.At(0, 0)[1], 0.25f);

    const ffglhost::GLStateSnapshot s = host.ExpectedHostState();
    EXPECT_EQ(s.drawFramebuffer, int(host.TargetFramebuffer()));
    EXPECT_EQ(s.readFramebuffer, int(host.TargetFramebuffer()));
    EXPECT_NE(s.program, 0);
    // With unit 5 active, code that binds a texture without choosing a unit first changes a
    // binding the host is using, which a state comparison can show.
    EXPECT_EQ(s.activeTexture, int(GL_TEXTURE5));
    EXPECT_NE(s.texture2D[0], 0);
    EXPECT_NE(s.texture2D[5], 0);
    EXPECT_NE(s.vertexArray, 0);
    EXPECT_NE(s.arrayBuffer, 0);
    EXPECT_NE(s.elementArrayBuffer, 0);
    EXPECT_TRUE(s.blend);
    EXPECT_TRUE(s.scissorTest); // with a box far smaller than the target
    EXPECT_EQ(s.scissorBox[2], 3);
    EXPECT_EQ(s.viewport[2], 8);
    EXPECT_EQ(s.viewport[3], 4);
    // A bound sampler object overrides the texture's own filter and wrap settings, so code that
    // relies on those settings must deal with the sampler on each unit it uses.
    for (int u = 0; u < ffglhost::GLStateSnapshot::kUnits; ++u)
        EXPECT_NE(s.sampler[u], 0) << "unit " << u;
    EXPECT_NE(s.sampler[0], s.sampler[1]);
    // While an unpack buffer is bound, GL reads the data pointer of a texture upload as an offset
    // into that buffer, so uploads from memory have to unbind it first.
    EXPECT_NE(s.pixelUnpackBuffer, 0);
    EXPECT_TRUE(host.Violations().empty());
}

TEST(HostSelfTest, PluginLoadErrorsAreOneLine)
{
    ffglhost::PluginLibrary lib;
    EXPECT_FALSE(lib.Load("/nonexistent/Plugin.so"));
    // The whole message is compared, so the path, the separator and the wording are all fixed by
    // this line.
    EXPECT_EQ(lib.Error(), "/nonexistent/Plugin.so: no such file");
    // A shared library without plugMain: libpng is linked into this test anyway.
    EXPECT_FALSE(lib.Load("/usr/lib/x86_64-linux-gnu/libpng16.so.16"));
    EXPECT_NE(lib.Error().find("no plugMain"), std::string::npos) << lib.Error();
    EXPECT_EQ(lib.Error().find('\n'), std::string::npos);
}
