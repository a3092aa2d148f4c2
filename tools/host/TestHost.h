// TestHost: the fixture every GL test and the ffgl-host command drive a plugin with.
//
//   ffglhost::TestHost host;
//   ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, 64, 36)) << host.Error(); // load, context, init,
//                                                                    // target, instantiate
//   host.AddInput(ffglhost::RenderClipFrame(0, 64, 36));
//   ASSERT_TRUE(host.SetParam("Hue", 0.1f)) << host.Error();
//   ASSERT_TRUE(host.SetOption("Material", "Gas Fire")) << host.Error();
//   ASSERT_TRUE(host.Process()) << host.Error();
//   ffglhost::Image out = host.ReadPixels(); // float RGBA, premultiplied, origin bottom-left
//   EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
//
// Host state discipline. Before every plugMain call made while one of the host's contexts is
// current, the host sets deliberately non-default state: the host framebuffer bound for draw
// and read, viewport = the host viewport, a linked bait program in use, bait textures bound on
// units 0, 2, 5, 9 and 15, active unit 5, a bait vertex array with a bait element buffer and a
// bait array buffer bound, blending on with a non-default but output-neutral function
// (GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_ALPHA, GL_FUNC_SUBTRACT with blend colour 1,1,1,1:
// result = source),
// scissor box (1,2,3,4) with the scissor test off, depth test off, NEAREST/REPEAT sampler objects
// on units 0..15, a buffer bound for pixel unpacking (and packing). With drawBait it also holds
// what a host drawing its own scene may leave on: clear colour (0.2,0.4,0.6,0.8), colour mask
// without alpha, depth and stencil writes masked, every capability switch the other way from its
// default (cull both faces, depth, stencil and scissor tests, sRGB writes, no multisample, no
// dither, polygon offset, primitive restart, rasterizer discard, logic op COPY_INVERTED, alpha to
// coverage, clip distance 0), an odd unpack store, a bound renderbuffer, draw buffers
// (COLOR_ATTACHMENT0, COLOR_ATTACHMENT1) and read buffer NONE on its framebuffer. It snapshots
// that state (GLState.h), with the parameters of its input textures (LINEAR, CLAMP_TO_EDGE, max
// level 0), makes the call, snapshots again, and records a Violation for every changed field and
// for every GL error raised during the call; after a violation the state is put back so the next
// call is judged on its own. After each call the drawing switches, masks and unpack store go back
// to GL's defaults, as a host does before drawing its own scene.
// Every context is a debug context with a GL_KHR_debug callback:
// a message of type error, undefined behaviour, deprecated behaviour or portability, or of high
// severity, raised during a call is a Violation too ("GL debug message id N ..."); performance
// notes are listed once at exit (DebugMessages.h).
//
// Several contexts: CreateContext() adds one (index returned); every instance remembers the
// context it was created on, and every call for that instance makes that context current first.
// Targets and inputs belong to the context that was current when they were made.
#pragma once

#include "tools/host/DebugMessages.h"
#include "tools/host/GLObjects.h"
#include "tools/host/GLState.h"
#include "tools/host/HeadlessGL.h"
#include "tools/host/HostAbi.h"
#include "tools/host/HostGL.h"
#include "tools/host/Image.h"
#include "tools/host/PluginLibrary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ffglhost
{

enum class PixelFormat
{
    RGBA8,
    RGBA16F,
    RGBA32F,
};

struct Violation
{
    uint32_t code = 0;       // the plugMain function code of the call
    std::string description; // e.g. "process OpenGL (17): program: 3 -> 0"
};

struct InputOptions
{
    PixelFormat format = PixelFormat::RGBA8;
    int hardwareWidth = 0;  // 0: same as the image width; else >= width (padding on the right)
    int hardwareHeight = 0; // 0: same as the image height; else >= height (padding on top)
    float padding[4] = {1.0f, 0.0f, 1.0f, 1.0f}; // premultiplied colour of the padding texels
};

struct HostOptions
{
    bool hostileState = true; // set the non-default host state described above before each call
    bool checkState = true;   // snapshot/compare around each call and record violations
    bool blendBait = true;    // include GL_BLEND on (neutral function) in the hostile state
    bool samplerBait = true;  // include sampler objects on units 0..15 in the hostile state
    bool drawBait = true;     // include the drawing switches, masks, store and buffers above
    bool callHostInfo = true; // Initialise() also sends host info (39) "ffgl-host" "1.0"
    // A failed answer to a code the plugin may leave out (abi::IsOptionalCode: resize, connect,
    // set time, beat info...) counts as done, as real hosts take it, with one warning line per
    // code on stderr. Off: it fails the call like any other (tests, ffgl-host --strict).
    bool optionalCodesMayFail = false;
};

class TestHost : private CallObserver
{
public:
    explicit TestHost(HostOptions options = {});
    ~TestHost(); // deinstantiates live instances, deinitialises, frees GL objects, unloads
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Last failure as one line.
    const std::string& Error() const { return error_; }

    // ---- set-up
    bool Load(const std::string& pluginPath);
    bool Attach(abi::PlugMainFn plugMain); // in-process plugMain, for tests of the host itself
    int CreateContext();                   // new GL 4.1 core context, made current; index or -1
    // Takes the caller's current context (a window's) as one of the host's: `makeCurrent` makes
    // it current again. The host treats it as current whenever it is the host's current one.
    int AdoptCurrentContext(std::function<bool()> makeCurrent);
    bool MakeCurrent(int context);
    int CurrentContext() const { return current_; }
    HeadlessGL& Context(int context);
    bool Initialise();   // code 34 (+ 39 when callHostInfo)
    bool Deinitialise(); // code 2
    bool Initialised() const { return initialised_; }
    // The host framebuffer on the current context (replaces an earlier one), cleared to 0.
    bool CreateTarget(int width, int height, PixelFormat format = PixelFormat::RGBA8);
    // Load + CreateContext + Initialise + CreateTarget + Instantiate (viewport = whole target).
    bool Start(const std::string& pluginPath, int width, int height,
               PixelFormat format = PixelFormat::RGBA8);

    // ---- inputs (current context); images are premultiplied, rows bottom-up
    int AddInput(const Image& image, const InputOptions& options = {}); // index or -1
    bool UpdateInput(int index, const Image& image); // same size: re-upload the valid area
    void ClearInputs();
    int InputCount() const;
    abi::Texture InputRecord(int index) const; // the record that Process sends

    // ---- instances
    void* Instantiate(); // viewport = the current target
    void* Instantiate(const abi::Viewport& viewport);
    bool Deinstantiate(void* instance = nullptr); // nullptr: the primary (first live) instance
    void* Primary() const;
    std::vector<void*> Instances() const;
    bool Resize(const abi::Viewport& viewport, void* instance = nullptr);
    bool Connect(void* instance = nullptr);
    bool Disconnect(void* instance = nullptr);

    // ---- parameters (instance calls use the primary instance when `instance` is nullptr)
    int ParamIndex(const std::string& name) const; // code 5 lookup; -1 when absent
    bool SetParam(uint32_t index, float value, void* instance = nullptr);
    bool SetParam(const std::string& name, float value, void* instance = nullptr);
    // Option parameter by entry text (codes 31/35 find the entry, 36 its value).
    bool SetOption(const std::string& name, const std::string& entry, void* instance = nullptr);
    // "Value" as the command line gives it: a number (checked against the range of code 41), an
    // option's entry text (or its number), true/false for booleans. The name may also be given
    // with spaces for underscores (the display name). Resolve only checks and translates;
    // SetParamText also sends code 8.
    bool ResolveParamText(const std::string& name, const std::string& text, uint32_t& index,
                          float& value);
    bool SetParamText(const std::string& name, const std::string& text, void* instance = nullptr);
    float GetParam(uint32_t index, void* instance = nullptr); // NaN on failure
    float GetParam(const std::string& name, void* instance = nullptr);

    // ---- clock
    bool SetTime(double seconds, void* instance = nullptr);
    bool SetBeat(float bpm, float barPhase, void* instance = nullptr);

    // ---- frames
    // Code 17 with every input of the instance's context and the host framebuffer.
    bool Process(void* instance = nullptr);
    // Code 17 with the given inputs (indices into the context's inputs; may be empty).
    bool ProcessInputs(const std::vector<int>& inputs, void* instance = nullptr);
    // Code 17 with a caller-made frame record (for bad-input tests); returns the raw result.
    uint32_t ProcessRecord(const abi::FrameRecord& record, void* instance = nullptr);
    // SetTime(seconds) + Process().
    bool RenderAt(double seconds, void* instance = nullptr);
    void ClearTarget(float r = 0, float g = 0, float b = 0, float a = 0);
    Image ReadPixels(); // the current context's target as float RGBA, origin bottom-left
    unsigned TargetFramebuffer() const;
    unsigned TargetTexture() const;
    int TargetWidth() const;
    int TargetHeight() const;

    // ---- checks
    const std::vector<Violation>& Violations() const { return violations_; }
    std::string ViolationReport() const; // one violation per line
    void ClearViolations() { violations_.clear(); }
    // Optional codes the plugin answered with a failure that was let pass, in first-seen order.
    const std::vector<uint32_t>& SkippedCodes() const { return skippedCodes_; }
    GLObjectCounts LiveObjects(unsigned maxName = 4096); // on the current context
    // The hostile state that will be set before the next call (for tests of the host itself).
    GLStateSnapshot ExpectedHostState();
    void SetHostViewport(const abi::Viewport& viewport); // used before non-instance calls

    // ---- lower levels
    PluginLibrary& Plugin() { return plugin_; }
    const PluginLibrary& Plugin() const { return plugin_; }
    const HostOptions& Options() const { return options_; }
    HostOptions& Options() { return options_; }

private:
    struct Input
    {
        unsigned texture = 0;
        abi::Texture record{};
        PixelFormat format = PixelFormat::RGBA8;
    };
    struct Bait
    {
        unsigned program = 0;
        unsigned textures[4] = {0, 0, 0, 0};
        unsigned vao = 0;
        unsigned arrayBuffer = 0;
        unsigned elementBuffer = 0;
        unsigned uniformBuffer = 0;    // also bound for pixel packing, unpacking and copy writes
        unsigned samplers[2] = {0, 0}; // NEAREST, REPEAT; alternate over the units
        unsigned renderbuffer = 0;
    };
    struct ContextSlot
    {
        std::unique_ptr<HeadlessGL> gl;
        std::function<bool()> adopted; // set for an adopted context (gl is null)
        unsigned fbo = 0;
        unsigned colour = 0;
        int width = 0;
        int height = 0;
        PixelFormat format = PixelFormat::RGBA8;
        std::vector<Input> inputs;
        Bait bait;
    };
    struct InstanceSlot
    {
        void* id = nullptr;
        int context = 0;
        abi::Viewport viewport{};
    };

    void BeforeCall(uint32_t code, void* instance) override;
    void AfterCall(uint32_t code, void* instance, abi::Mixed result) override;

    ContextSlot* Current();
    static bool SlotIsCurrent(const ContextSlot& slot);
    bool CreateBait(ContextSlot& slot);
    void ApplyHostileState(ContextSlot& slot);
    void HostUnpackState(); // the host's own uploads read client memory, tightly packed
    void HostDrawState();   // GL's default switches and masks, for the host's own drawing
    std::vector<unsigned> WatchedTextures() const; // the current context's input textures
    void FreeContextObjects(ContextSlot& slot);
    InstanceSlot* FindInstance(void* instance); // nullptr -> primary
    bool EnterInstance(void* instance, InstanceSlot*& slot, const char* what);
    bool Fail(const std::string& message);
    bool Ok(uint32_t result, uint32_t code);

    HostOptions options_;
    PluginLibrary plugin_;
    std::vector<ContextSlot> contexts_;
    std::vector<InstanceSlot> instances_;
    int current_ = -1;
    bool initialised_ = false;
    abi::Viewport hostViewport_{0, 0, 0, 0};
    bool hostViewportSet_ = false;
    int callDepth_ = 0;
    GLStateSnapshot before_;
    bool checking_ = false;
    std::vector<Violation> violations_;
    std::vector<uint32_t> skippedCodes_;
    DebugMessages debug_;
    std::string error_;
};

} // namespace ffglhost
