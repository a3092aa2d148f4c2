// Tests of the TestHost fixture: an in-process stand-in plugin echoes what the host sends (so the
// host's records are checked against the FFGL 2 layouts) and misbehaves on request (so the state
// checks are seen to fire); then the real plugin runs through the fixture without violations.
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <cmath>
#include <cstring>

namespace
{

using ffglhost::abi::Mixed;

// Drives TestHost with a plugin entry point that lives in the test itself. EchoPlugMain copies
// what the host sends into the global gEcho, where the tests compare it with what they asked for;
// setting gEcho.misbehave makes the next process call disturb the GL state, and the host is then
// expected to record a violation and restore its state. As the record is global, the tests using
// this plugin reset it before creating their host. The last test loads the real plugin instead and
// expects no violations.
enum class Misbehave
{
    None,
    LeaveProgramZero,   // glUseProgram(0) during process
    LeaveActiveUnit0,   // glActiveTexture(GL_TEXTURE0) during process
    RaiseError,         // glEnable(invalid) during process
    TouchBlend,         // glDisable(GL_BLEND) during process
    BindOwnFramebuffer, // glBindFramebuffer(0) during process
    UnbindSampler,      // glBindSampler(3, 0) during process
    CompileWarning,     // compiles a shader whose log warns (a global read before it is set)
};

// The starting values -1 and 99 differ from what the tests expect, so a call that never arrived
// cannot pass as a match. Apart from misbehave, which the test sets, the fields are written by
// EchoPlugMain and hold the latest call's data.
struct Echo
{
    Misbehave misbehave = Misbehave::None;
    ffglhost::abi::Viewport instantiateViewport{};
    ffglhost::abi::Viewport resizeViewport{};
    double time = -1;
    float bpm = 0, phase = 0;
    uint32_t paramIndex = 99;
    float paramValue = 0;
    uint32_t numInputs = 0;
    ffglhost::abi::Texture input{};
    uint32_t hostFBO = 0;
    int boundDrawFBO = -1;
    int viewportAtProcess[4] = {0, 0, 0, 0};
    int processCalls = 0;
    bool contextCurrentAtInstantiate = false;
    std::string hostName;
};
Echo gEcho;
// Only the address matters: it is handed out as the instance handle and compared on later calls.
int gInstance = 42;

// Returned to the host by address, so it has to outlive the call.
ffglhost::abi::PluginInfo gInfo = {2, 1, {'T', 'E', 'S', 'T'}, "Echo plugin", 0};

// The pointer member is cleared first because the 32-bit integer fills only half of the union on
// 64-bit; otherwise the upper bytes would be indeterminate.
Mixed U(uint32_t u)
{
    Mixed m;
    m.PointerValue = nullptr;
    m.UIntValue = u;
    return m;
}

Mixed P(void* p)
{
    Mixed m;
    m.PointerValue = p;
    return m;
}

// Codes are handled in two steps: the first switch answers those that need no instance, the second
// those that do. Values come back through the Mixed union, either as a status, as a pointer or as
// the bits of a float.
Mixed EchoPlugMain(uint32_t code, Mixed in, void* instance)
{
    using namespace ffglhost::abi;
    switch (code)
    {
    case kGetInfo:
        return P(&gInfo);
    case kInitialiseV2:
        return U(kSuccess);
    case kDeinitialise:
        return U(kSuccess);
    case kSetHostInfo:
        gEcho.hostName = static_cast<HostInfo*>(in.PointerValue)->name;
        return U(kSuccess);
    case kGetNumParameters:
        return U(1);
    case kGetParameterName:
        return in.UIntValue == 0 ? P(const_cast<char*>("Level")) : U(kFail);
    case kGetParameterType:
        return U(kTypeStandard);
    case kGetParameterDefault:
        // A float travels as its bit pattern in the integer member, and the host has to convert it
        // back the same way.
        return U(FloatBits(0.25f));
    // The range 0 to 2 is wider than the usual 0 to 1, which lets a test set 1.5 and have 2.5
    // refused.
    case kGetRange:
    {
        auto* r = static_cast<RangeRecord*>(in.PointerValue);
        if (!r || r->param != 0) return U(kFail);
        r->min = 0;
        r->max = 2;
        return U(kSuccess);
    }
    // Handled before the instance check, since the handle is only created by this call.
    case kInstantiateGL:
        gEcho.instantiateViewport = *static_cast<Viewport*>(in.PointerValue);
        gEcho.contextCurrentAtInstantiate = ffglhost::HeadlessGL::CurrentContext() != nullptr;
        return P(&gInstance);
    default:
        break;
    }
    // From here on a null or foreign handle fails, whatever the code.
    if (instance != &gInstance) return U(kFail);
    switch (code)
    {
    case kDeinstantiateGL:
    case kConnect:
        return U(kSuccess);
    case kResize:
        gEcho.resizeViewport = *static_cast<Viewport*>(in.PointerValue);
        return U(kSuccess);
    case kSetTime:
        gEcho.time = *static_cast<double*>(in.PointerValue);
        return U(kSuccess);
    case kSetBeatInfo:
        gEcho.bpm = static_cast<BeatInfo*>(in.PointerValue)->bpm;
        gEcho.phase = static_cast<BeatInfo*>(in.PointerValue)->barPhase;
        return U(kSuccess);
    case kSetParameter:
    {
        // Read the record by raw offsets, as FFGL 2 lays it out: index at 0, value at 8.
        const char* rec = static_cast<const char*>(in.PointerValue);
        // memcpy reads the fields without assuming alignment or a struct type, so a wrong layout
        // in the host's own declaration shows up as a wrong value. Bytes 4 to 7 are padding before
        // the 8-byte aligned value.
        std::memcpy(&gEcho.paramIndex, rec, 4);
        uint32_t bits;
        std::memcpy(&bits, rec + 8, 4);
        gEcho.paramValue = BitsFloat(bits);
        return U(kSuccess);
    }
    // Echoes the last value set and ignores the index, which is enough with a single parameter.
    case kGetParameter:
        return U(FloatBits(gEcho.paramValue));
    case kProcessOpenGL:
    {
        // Raw offsets of the frame record on 64-bit: count at 0, pointer at 8, FBO at 16.
        const char* rec = static_cast<const char*>(in.PointerValue);
        std::memcpy(&gEcho.numInputs, rec, 4);
        Texture** textures;
        std::memcpy(&textures, rec + 8, sizeof textures);
        std::memcpy(&gEcho.hostFBO, rec + 16, 4);
        // The texture record is copied, so the test can look at it after the call. With no inputs
        // the pointer array is not touched.
        if (gEcho.numInputs > 0) gEcho.input = *textures[0];
        // Bindings are recorded before the misbehaviour below, so they show the state the host
        // prepared.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &gEcho.boundDrawFBO);
        glGetIntegerv(GL_VIEWPORT, gEcho.viewportAtProcess);
        ++gEcho.processCalls;
        switch (gEcho.misbehave)
        {
        case Misbehave::LeaveProgramZero:
            glUseProgram(0);
            break;
        case Misbehave::LeaveActiveUnit0:
            glActiveTexture(GL_TEXTURE0);
            break;
        case Misbehave::RaiseError:
            // An invalid capability makes GL raise GL_INVALID_ENUM; the error is left pending for
            // the host to find.
            glEnable(0x1234);
            break;
        case Misbehave::TouchBlend:
            glDisable(GL_BLEND);
            break;
        case Misbehave::BindOwnFramebuffer:
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            break;
        case Misbehave::UnbindSampler:
            glBindSampler(3, 0);
            break;
        case Misbehave::CompileWarning:
        {
            // A text never seen before: a cached program is not compiled, so it would not warn.
            const std::string text =
                "#version 410 core\n// " +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                "\nvec2 g;\nout vec4 c;\nvec2 f() { return g; }\n"
                "void main() { g = vec2(1.0); c = vec4(f(), 0.0, 1.0); }\n";
            const char* src = text.c_str();
            const GLuint sh = glCreateShader(GL_FRAGMENT_SHADER);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            // The shader is never attached to a program, so it is freed at once; only the compile
            // and its warning were needed.
            glDeleteShader(sh);
            break;
        }
        case Misbehave::None:
            break;
        }
        return U(kSuccess);
    }
    default:
        return U(kFail);
    }
}

// The text and the code have to match in the same record; a matching text under another code does
// not count.
bool HasViolation(const ffglhost::TestHost& host, const std::string& text)
{
    for (const ffglhost::Violation& v : host.Violations())
        if (v.description.find(text) != std::string::npos && v.code == 17) return true;
    return false;
}

} // namespace

// Follows one full plugin life: attach, context, initialise, target, input, instantiate, process,
// then the two teardown calls in reverse order. The numbers sent are exact in binary, so floats
// can be compared with ==.
TEST(HostFixture, SendsRecordsAsTheAbiLaysThemOut)
{
    gEcho = Echo{};
    ffglhost::TestHost host;
    ASSERT_TRUE(host.Attach(&EchoPlugMain)) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    EXPECT_EQ(gEcho.hostName, "ffgl-host");
    ASSERT_TRUE(host.CreateTarget(32, 16)) << host.Error();
    // The 30 by 12 picture sits in a 64 by 16 texture, so a mix-up of picture size and hardware
    // size in the record would be noticed.
    ffglhost::InputOptions opt;
    opt.hardwareWidth = 64;
    opt.hardwareHeight = 16;
    ASSERT_EQ(host.AddInput(ffglhost::RenderClipFrame(0, 30, 12), opt), 0) << host.Error();
    // Four different numbers, so swapped viewport fields cannot go unseen.
    ASSERT_NE(host.Instantiate(ffglhost::abi::Viewport{2, 3, 28, 12}), nullptr) << host.Error();
    EXPECT_TRUE(gEcho.contextCurrentAtInstantiate);
    EXPECT_EQ(gEcho.instantiateViewport.x, 2u);
    EXPECT_EQ(gEcho.instantiateViewport.y, 3u);
    EXPECT_EQ(gEcho.instantiateViewport.width, 28u);
    EXPECT_EQ(gEcho.instantiateViewport.height, 12u);
    ASSERT_TRUE(host.Resize(ffglhost::abi::Viewport{0, 0, 32, 16})) << host.Error();
    EXPECT_EQ(gEcho.resizeViewport.width, 32u);
    ASSERT_TRUE(host.SetTime(12.5)) << host.Error();
    EXPECT_EQ(gEcho.time, 12.5);
    ASSERT_TRUE(host.SetBeat(128.0f, 0.75f)) << host.Error();
    EXPECT_EQ(gEcho.bpm, 128.0f);
    EXPECT_EQ(gEcho.phase, 0.75f);
    ASSERT_TRUE(host.SetParam("Level", 1.5f)) << host.Error();
    EXPECT_EQ(gEcho.paramIndex, 0u);
    EXPECT_EQ(gEcho.paramValue, 1.5f);
    // Asks the plugin again, so the value makes the round trip as float bits in both directions.
    EXPECT_EQ(host.GetParam("Level"), 1.5f);
    EXPECT_FALSE(host.SetParamText("Level", "2.5")) << "outside the range of code 41";
    EXPECT_FALSE(host.SetParam("Nope", 1.0f));
    ASSERT_TRUE(host.Process()) << host.Error();
    EXPECT_EQ(gEcho.numInputs, 1u);
    EXPECT_EQ(gEcho.input.width, 30u);
    EXPECT_EQ(gEcho.input.height, 12u);
    EXPECT_EQ(gEcho.input.hardwareWidth, 64u);
    EXPECT_EQ(gEcho.input.hardwareHeight, 16u);
    EXPECT_EQ(gEcho.input.handle, host.InputRecord(0).handle);
    EXPECT_EQ(gEcho.hostFBO, host.TargetFramebuffer());
    EXPECT_EQ(gEcho.boundDrawFBO, int(host.TargetFramebuffer()));
    // The instance began with a width of 28; seeing 32 shows that the resize reached the process
    // call.
    EXPECT_EQ(gEcho.viewportAtProcess[2], 32) << "viewport = the host viewport (after resize)";
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
    EXPECT_TRUE(host.Deinstantiate()) << host.Error();
    EXPECT_TRUE(host.Deinitialise()) << host.Error();
}

TEST(HostFixture, RecordsEveryKindOfViolation)
{
    struct Case
    {
        Misbehave m;
        const char* expect;
    };
    // RaiseError is listed twice because it should leave two records: the GL error found after the
    // call and the message from the debug output. The entry "5 -> 0" implies that the host calls
    // process with unit 5 active.
    const Case cases[] = {
        {Misbehave::LeaveProgramZero, "program: "},
        {Misbehave::LeaveActiveUnit0, "active texture unit: 5 -> 0"},
        {Misbehave::RaiseError, "left GL_INVALID_ENUM"},
        {Misbehave::TouchBlend, "blend: on -> off"},
        {Misbehave::BindOwnFramebuffer, "draw framebuffer"},
        {Misbehave::UnbindSampler, "sampler on unit 3: "},
        {Misbehave::RaiseError, "GL debug message id "},
        {Misbehave::CompileWarning, "GL debug message id "},
    };
    for (const Case& c : cases)
    {
        gEcho = Echo{};
        ffglhost::TestHost host;
        ASSERT_TRUE(host.Attach(&EchoPlugMain)) << host.Error();
        ASSERT_GE(host.CreateContext(), 0) << host.Error();
        ASSERT_TRUE(host.Initialise());
        ASSERT_TRUE(host.CreateTarget(8, 8));
        ASSERT_NE(host.Instantiate(), nullptr);
        // A well-behaved call comes first, so a violation found later can be put down to the
        // misbehaviour and not to the host's setup.
        ASSERT_TRUE(host.Process());
        EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
        gEcho.misbehave = c.m;
        ASSERT_TRUE(host.Process());
        EXPECT_TRUE(HasViolation(host, c.expect)) << c.expect << "\n" << host.ViolationReport();
        // The host puts its state back, so a well-behaved next call is clean again.
        gEcho.misbehave = Misbehave::None;
        // Violations accumulate over calls, so the list is emptied before checking that the next
        // one adds none.
        host.ClearViolations();
        ASSERT_TRUE(host.Process());
        EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
    }
}

// Two contexts with targets of different size are made, and the instance created on the first must
// be processed there, with that context's framebuffer and viewport.
TEST(HostFixture, InstancesRunOnTheirOwnContext)
{
    gEcho = Echo{};
    ffglhost::TestHost host;
    ASSERT_TRUE(host.Attach(&EchoPlugMain)) << host.Error();
    const int c0 = host.CreateContext();
    ASSERT_EQ(c0, 0) << host.Error();
    ASSERT_TRUE(host.Initialise());
    ASSERT_TRUE(host.CreateTarget(8, 8));
    void* a = host.Instantiate();
    ASSERT_NE(a, nullptr);
    const int c1 = host.CreateContext();
    ASSERT_EQ(c1, 1) << host.Error();
    ASSERT_TRUE(host.CreateTarget(16, 4));
    const unsigned fbo1 = host.TargetFramebuffer();
    ASSERT_TRUE(host.MakeCurrent(c0));
    const unsigned fbo0 = host.TargetFramebuffer();
    ASSERT_TRUE(host.Process(a));
    EXPECT_EQ(host.CurrentContext(), c0);
    EXPECT_EQ(gEcho.hostFBO, fbo0);
    // Framebuffer names belong to a context and may coincide between the two, so the width, 8
    // against 16, is what tells the targets apart.
    EXPECT_EQ(gEcho.viewportAtProcess[2], 8);
    (void)fbo1;
    EXPECT_EQ(host.Context(c0).Context(), ffglhost::HeadlessGL::CurrentContext());
    EXPECT_NE(host.Context(c0).Context(), host.Context(c1).Context());
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}

#ifdef FX_PLUGIN_PATH
// The real plugin through the fixture: frames of the built-in clip, no state violations, alpha
// kept (Glimmark keeps the input alpha), and the parameter helpers.
TEST(HostFixture, GlimmarkRunsCleanThroughTheFixture)
{
    ffglhost::TestHost host;
    const int w = 96, h = 54;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, w, h)) << host.Error();
    ASSERT_EQ(host.AddInput(ffglhost::RenderClipFrame(0, w, h)), 0) << host.Error();
    ASSERT_TRUE(host.SetOption("Scope", "Full Frame")) << host.Error();
    EXPECT_EQ(host.GetParam("Scope"), 0.0f);
    // The label is "Gas Fire", so this also checks that case does not matter; the stored value is
    // the option's index, 7. It is set back to 0 before rendering.
    ASSERT_TRUE(host.SetParamText("Material", "gas fire")) << host.Error();
    EXPECT_EQ(host.GetParam("Material"), 7.0f);
    ASSERT_TRUE(host.SetParam("Material", 0.0f)) << host.Error();
    EXPECT_FALSE(host.SetOption("Material", "Plasma"));
    // A refused option should name the valid choices in the error text.
    EXPECT_NE(host.Error().find("Gas Fire"), std::string::npos) << host.Error();
    for (int f = 0; f < 3; ++f)
    {
        ASSERT_TRUE(host.UpdateInput(0, ffglhost::RenderClipFrame(f, w, h))) << host.Error();
        ASSERT_TRUE(host.SetBeat(120.0f, 0.25f * f)) << host.Error();
        ASSERT_TRUE(host.RenderAt(f / 24.0)) << host.Error();
    }
    // Frame 2 is the last one rendered, so its input is the one to compare with the readback.
    const ffglhost::Image in = ffglhost::RenderClipFrame(2, w, h);
    const ffglhost::Image out = host.ReadPixels();
    ASSERT_EQ(out.width, w);
    double alphaDiff = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alphaDiff += std::fabs(out.At(x, y)[3] - in.At(x, y)[3]);
    // The limit is on the mean over 96 * 54 = 5184 pixels, so the differences may add up to about
    // 103; small changes along the figure's edge pass, a lost alpha channel does not. The corner
    // pixel below has to be exactly 0.
    EXPECT_LT(alphaDiff / (w * h), 0.02);
    EXPECT_EQ(out.At(0, 0)[3], 0.0f) << "transparent background stays transparent";
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
    EXPECT_TRUE(host.Deinstantiate()) << host.Error();
    EXPECT_TRUE(host.Deinitialise()) << host.Error();
}
#endif
