// Bad input from a host: every function code with null, garbage and out-of-range inputs and
// instances, non-finite and extreme values, input textures of every shape, odd viewports and
// resizes. Each call fails or gives a sound frame; host GL state and errors are checked on all.
#include "tests/gl/ReliabilityKit.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace ffglhost;
namespace fa = ffglhost::abi;

namespace
{
// Size of the target, the instance viewport case and most inputs; the texture cases also use it as
// a believable hardware size beside false content sizes.
constexpr int kW = 64, kH = 36;

// Codes that must fail for an id other than the live one. The matrix test demands kFail from them
// for the null, garbage and stale ids; for other codes up to 51 it leaves the result open.
bool NeedsInstance(uint32_t code)
{
    switch (code)
    {
    case 7:
    case 8:
    case 9:
    case 16:
    case 17:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 37:
    case 38:
        return true;
    default:
        return false;
    }
}

// Codes whose input is a pointer: an integer there would be an address no plugin can check.
bool TakesPointer(uint32_t code)
{
    // Null is still sent to these codes, since a plugin can check for it, and so are the record
    // buffers, which point at real memory.
    switch (code)
    {
    case 8:
    case 17:
    case 18:
    case 20:
    case 23:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 41:
    case 42:
    case 46:
    case 50:
    case 51:
        return true;
    default:
        return false;
    }
}

// Size shared by the three record buffers. FillRecords gets bare pointers, so it relies on this
// constant and each buffer must be at least this long.
constexpr size_t kRecordBytes = 128;

void FillRecords(unsigned char* zeros, unsigned char* ones, uint32_t* small)
{
    std::memset(zeros, 0, kRecordBytes);
    std::memset(ones, 0xFF, kRecordBytes);
    // Gives 32 words running 3, 5, 7 up to 65, so a 32-bit field at any word offset reads as a
    // small odd number, never zero.
    for (uint32_t i = 0; i < kRecordBytes / 4; ++i)
        small[i] = 3 + 2 * i;
}

// Codes whose record holds pointers the plugin follows: only null or zeroed records are fair.
bool RecordHoldsPointers(uint32_t code)
{
    // Must stay a subset of TakesPointer. The pointer-taking codes left out here also receive the
    // 0xFF and small-value records.
    return code == 17 || code == 39 || code == 42 || code == 46 || code == 50 || code == 51;
}

// Each test gets a fresh host with a loaded plugin, a target, one input and one live instance, so
// damage done in one test does not reach the next.
struct BadInputHost : ::testing::Test
{
    TestHost host;
    void* inst = nullptr;

    // The steps build on each other, and a failed ASSERT here makes gtest skip the test body, so
    // the tests can use inst without checking it.
    void SetUp() override
    {
        ASSERT_TRUE(host.Load(FX_PLUGIN_PATH)) << host.Error();
        ASSERT_GE(host.CreateContext(), 0) << host.Error();
        ASSERT_TRUE(host.Initialise()) << host.Error();
        // A float target can hold NaN and infinity, so bad pixels reach the readback; a normalised
        // 8-bit format has no way to store them.
        ASSERT_TRUE(host.CreateTarget(kW, kH, PixelFormat::RGBA32F)) << host.Error();
        // This is input 0, which the tests fetch again through InputRecord(0).
        ASSERT_GE(host.AddInput(RenderClipFrame(12, kW, kH)), 0) << host.Error();
        inst = host.Instantiate();
        ASSERT_NE(inst, nullptr) << host.Error();
    }

    // One frame from a cleared target: FF_FAIL, or success with a sound frame.
    std::string Frame(const fa::FrameRecord* record = nullptr, void* instance = nullptr)
    {
        // Without the clear, a call that fails and draws nothing would be judged on the pixels of
        // the frame before it.
        host.ClearTarget();
        // An empty result does not prove that the call succeeded: a refusal that leaves sound
        // pixels passes too. A test that needs a drawn frame must check the call itself, as the
        // matrix test does with Process.
        const bool ok =
            record ? host.ProcessRecord(*record, instance) == fa::kSuccess : host.Process(instance);
        const std::string fault = reliability::FrameFault(host.ReadPixels());
        if (!fault.empty()) return (ok ? "drawn frame: " : "failed call left: ") + fault;
        return {};
    }

    // Called last in a test, so that it covers what the host recorded during all the calls before
    // it.
    void ExpectClean() { EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport(); }
};
} // namespace

// The matrix is 67 codes by 9 inputs by 4 ids, or 2412 combinations before the skips. For most of
// them the demand is only that the plugin survives and leaves the host state and the live instance
// intact.
TEST_F(BadInputHost, EveryCodeWithNullGarbageAndOutOfRangeInputs)
{
    // An id that was once valid. Instances made inside the loop are released in the same
    // iteration, so even if one reuses this address, the id is dead again before the next call.
    void* stale = host.Instantiate();
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(host.Deinstantiate(stale));
    // Readable memory that the plugin never handed out, so it has to be refused as an unknown id
    // and not merely because it is null.
    int garbageInstance[16] = {};

    // The plugin reads these bytes as records that may hold pointers or 64-bit fields, so they
    // need stricter alignment than a plain char array has.
    alignas(16) unsigned char zeros[kRecordBytes];
    alignas(16) unsigned char ones[kRecordBytes];
    alignas(16) uint32_t small[kRecordBytes / 4];

    struct Input
    {
        const char* what;
        fa::Mixed value;
        // True when the value points at one of the buffers above. The skips below need it to tell
        // a real address from an integer that only looks like one.
        bool isRecord;
    };
    const Input inputs[] = {
        {"0", fa::FromUInt(0), false},
        {"1", fa::FromUInt(1), false},
        {"21", fa::FromUInt(21), false},
        {"0x7FFFFFFF", fa::FromUInt(0x7FFFFFFFu), false},
        {"0xFFFFFFFF", fa::FromUInt(0xFFFFFFFFu), false},
        {"null", fa::FromPointer(nullptr), false},
        {"zeroed record", fa::FromPointer(zeros), true},
        {"0xFF record", fa::FromPointer(ones), true},
        {"small values record", fa::FromPointer(small), true},
    };
    void* const instances[] = {nullptr, garbageInstance, stale, inst};

    std::vector<uint32_t> codes;
    // Runs past 51 on purpose: 52 to 64 and the two large codes below make 15 codes that must be
    // refused whatever the input or id.
    for (uint32_t c = 0; c <= 64; ++c)
        codes.push_back(c);
    codes.push_back(0xFFFFu);
    codes.push_back(0xFFFFFFFFu);

    int calls = 0;
    for (uint32_t code : codes)
        for (const Input& in : inputs)
            for (void* id : instances)
            {
                if (code == fa::kDeinstantiateGL && id == inst) continue; // ends the test's own
                // Code 17, for example, runs with the zeroed record, but not with the 0xFF or
                // small-value ones, whose bytes it would follow as addresses.
                if (in.isRecord && RecordHoldsPointers(code) && in.value.PointerValue != zeros)
                    continue;
                // Sending 21 to code 17 would ask the plugin to read a record at address 21. Codes
                // that take no pointer still get every integer.
                if (!in.isRecord && in.value.PointerValue && TakesPointer(code)) continue;
                FillRecords(zeros, ones, small); // the plugin may have written into them
                SCOPED_TRACE(testing::Message()
                             << "code " << code << " input " << in.what << " instance " << id);
                const fa::Mixed r = host.Plugin().Call(code, in.value, id);
                ++calls;
                // Nothing is asserted for the live id, because whether the call succeeds then
                // depends on the code and the input.
                if (NeedsInstance(code) && id != inst)
                {
                    EXPECT_EQ(r.UIntValue, fa::kFail);
                }
                if (code > 51)
                {
                    EXPECT_EQ(r.UIntValue, fa::kFail);
                }
                // An instance made from a garbage viewport is a real one: it must work, then go.
                if (code == fa::kInstantiateGL && r.UIntValue != fa::kFail && r.PointerValue)
                {
                    fa::Texture tex = host.InputRecord(0);
                    fa::Texture* list[1] = {&tex};
                    fa::FrameRecord frame{1, list, host.TargetFramebuffer()};
                    // The result is ignored because a frame in a garbage viewport may be refused;
                    // only the release below has to succeed.
                    host.Plugin().ProcessOpenGL(r.PointerValue, frame);
                    EXPECT_EQ(host.Plugin().DeinstantiateGL(r.PointerValue), fa::kSuccess);
                    calls += 2;
                }
            }

    // The live instance still works after all of it.
    EXPECT_EQ(Frame(), "");
    // Frame also accepts a clean refusal, so this second call is what proves the instance can
    // still draw.
    EXPECT_TRUE(host.Process()) << host.Error();
    ExpectClean();
    std::printf("bad input: %d calls over %zu codes, %zu state deltas or GL errors\n", calls,
                codes.size(), host.Violations().size());
}

TEST_F(BadInputHost, NonFiniteAndExtremeValues)
{
    const uint32_t n = host.Plugin().NumParameters();
    ASSERT_GT(n, 0u);
    const float refused[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
    for (uint32_t i = 0; i < n; ++i)
    {
        // Read back from the host instead of assuming the default, so the later comparison can be
        // exact.
        const float before = host.GetParam(i);
        for (float v : refused)
        {
            EXPECT_EQ(host.Plugin().SetParameter(inst, i, v), fa::kFail) << i;
            EXPECT_NE(host.Plugin().SetParameterElementValue(i, 0, v), fa::kSuccess) << i;
        }
        EXPECT_EQ(host.GetParam(i), before) << "parameter " << i << " changed by a refused value";
        // Past the last parameter as long as the plugin has no more than 1000 of them.
        EXPECT_EQ(host.Plugin().SetParameter(inst, i + 1000, 0.5f), fa::kFail);
    }

    // Finite but absurd values on every parameter at once, in a few patterns.
    const float patterns[][2] = {{FLT_MAX, FLT_MAX},   {-FLT_MAX, -FLT_MAX}, {FLT_MAX, -FLT_MAX},
                                 {1e30f, -1e-30f},     {-1.0f, 2.0f},        {FLT_MIN, -0.0f},
                                 {1e-45f, 16777217.0f}};
    // Declared outside the loops so that host time keeps rising by 1/60 s through all 14 frames.
    double t = 0.0;
    for (const auto& p : patterns)
    {
        SCOPED_TRACE(testing::Message() << "values " << p[0] << " / " << p[1]);
        // Even indices take the first value and odd ones the second, so the mixed pairs give
        // neighbouring parameters opposite extremes. The result is not checked: the plugin may
        // clamp or refuse, but the frame must be sound.
        for (uint32_t i = 0; i < n; ++i)
            host.Plugin().SetParameter(inst, i, p[i % 2]);
        // The second frame starts from whatever state the first one kept, so a bad value carried
        // from frame to frame shows up here.
        for (int f = 0; f < 2; ++f)
        {
            host.SetTime(t += 1.0 / 60.0);
            EXPECT_EQ(Frame(), "");
        }
    }

    // Host clock and tempo: non-finite values refused, extreme finite ones survive.
    for (double v : {double(NAN), double(INFINITY), -double(INFINITY)})
        EXPECT_EQ(host.Plugin().SetTime(inst, v), fa::kFail);
    for (float v : {float(NAN), float(INFINITY)})
    {
        // Only one argument is bad in each call, so a refusal can only be due to that argument.
        EXPECT_EQ(host.Plugin().SetBeatInfo(inst, v, 0.5f), fa::kFail);
        EXPECT_EQ(host.Plugin().SetBeatInfo(inst, 120.0f, v), fa::kFail);
    }
    // Removes the absurd values first, so that a fault in the clock cases below comes from the
    // clock or tempo.
    for (uint32_t i = 0; i < n; ++i)
        host.Plugin().SetParameter(inst, i, host.Plugin().ParameterDefault(i).value_or(0.0f));
    const struct
    {
        double time;
        float bpm, phase;
    } clocks[] = {{1e300, FLT_MAX, FLT_MAX}, {-1e300, -FLT_MAX, -FLT_MAX}, {0.0, 0.0f, -1e30f},
                  {1e-300, 1e-30f, 1.0f},    {5.0, 120.0f, 0.25f},         {4.0, 120.0f, 0.75f}};
    // Unlike the parameter patterns, these values must be accepted. Time also runs backwards, from
    // 1e300 to -1e300 and from 5.0 to 4.0 in the last two rows.
    for (const auto& c : clocks)
    {
        SCOPED_TRACE(testing::Message() << "time " << c.time << " bpm " << c.bpm);
        EXPECT_TRUE(host.SetTime(c.time));
        EXPECT_TRUE(host.SetBeat(c.bpm, c.phase));
        EXPECT_EQ(Frame(), "");
    }
    ExpectClean();
}

TEST_F(BadInputHost, ElementAndTextRecordsOnALiveInstance)
{
    const uint32_t n = host.Plugin().NumParameters();
    const int material = host.ParamIndex("Material");
    // Has to come before the cast, which would turn a negative "not found" into a huge index.
    ASSERT_GE(material, 0);
    const uint32_t m = uint32_t(material);
    const uint32_t entries =
        host.Plugin().Call(fa::kGetNumParameterElements, fa::FromUInt(m)).UIntValue;
    // The valid elements are 0 to 11, and the table below uses 12 as the first bad one. If the
    // list grew, 12 would become valid and those rows would test nothing, so the count is pinned
    // here.
    ASSERT_EQ(entries, 12u);

    // Code 37 reaches the instance: refused records leave every parameter as it was.
    const auto setElement = [&](uint32_t param, uint32_t element, float value)
    {
        fa::SetElementRecord rec;
        // Also clears padding and any field not assigned below, so the plugin never sees stray
        // stack bytes.
        std::memset(&rec, 0, sizeof rec);
        rec.param = param;
        rec.element = element;
        rec.value = fa::FromFloat(value);
        return host.Plugin()
            .Call(fa::kSetParameterElementValue, fa::FromPointer(&rec), inst)
            .UIntValue;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Most rows spoil a single field. In the last one every number is ordinary, and it is refused
    // because parameter 0 has no elements to select.
    const struct
    {
        const char* what;
        uint32_t param, element;
        float value;
    } refused[] = {
        {"NaN", m, 7, nan},
        {"+inf", m, 7, inf},
        {"-inf", m, 7, -inf},
        {"NaN with a bad element", m, 12, nan},
        {"element past the last", m, 12, 7.0f},
        {"element -1", m, 0xFFFFFFFFu, 7.0f},
        {"parameter past the last", n, 0, 0.0f},
        {"parameter 0x7FFFFFFF", 0x7FFFFFFFu, 0, 0.0f},
        {"parameter -1", 0xFFFFFFFFu, 0, 0.0f},
        {"not an option", 0, 0, 0.5f},
    };
    std::vector<float> before(n);
    for (uint32_t i = 0; i < n; ++i)
        before[i] = host.GetParam(i);
    for (const auto& c : refused)
    {
        EXPECT_EQ(setElement(c.param, c.element, c.value), fa::kFail) << c.what;
        // Checks all parameters, not just the one addressed, because a mishandled index could
        // write into a neighbour.
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(host.GetParam(i), before[i]) << c.what << ": parameter " << i << " changed";
    }
    // Shows that the record itself is well formed, so the refusals above were caused by their
    // values.
    EXPECT_EQ(setElement(m, 7, 7.0f), fa::kSuccess);
    EXPECT_EQ(host.GetParam(m), 7.0f) << "\"Gas Fire\" selected";
    // Repeated now that the value is known to be 7, so a reset to another value would be noticed
    // as well.
    EXPECT_EQ(setElement(m, 7, nan), fa::kFail);
    EXPECT_EQ(host.GetParam(m), 7.0f) << "NaN changed nothing";

    // Codes 50 and 51 with indices past the last: refused, the buffer untouched.
    for (uint32_t code : {uint32_t(fa::kGetParameterGroup), uint32_t(fa::kGetParameterDisplayName)})
        for (uint32_t index : {n, n + 1, 0x7FFFFFFFu, 0xFFFFFFFFu})
        {
            char buf[32];
            // Leaves no terminator in the buffer, which is why the check below passes an explicit
            // length. All 32 bytes are compared, so even a single written zero would fail.
            std::memset(buf, '#', sizeof buf);
            fa::ParamStringRecord rec;
            std::memset(&rec, 0, sizeof rec);
            rec.param = index;
            rec.buffer = {buf, sizeof buf};
            EXPECT_EQ(host.Plugin().Call(code, fa::FromPointer(&rec)).UIntValue, fa::kFail)
                << "code " << code << " index " << index;
            EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '#'))
                << "code " << code << " index " << index;
        }
    // The same two queries with a valid index, showing that they do answer when the index is good.
    EXPECT_EQ(host.Plugin().ParameterGroup(m), std::string());
    EXPECT_EQ(host.Plugin().ParameterDisplayName(m), std::string("Material"));

    host.SetTime(1.0);
    EXPECT_EQ(Frame(), "");
    ExpectClean();
}

TEST_F(BadInputHost, InputTexturesOfEveryShape)
{
    // The 7 x 3 image then fills only 7/8 of the width and 3/4 of the height of its texture, so
    // sampling the full 0 to 1 range would reach the padding.
    InputOptions padded;
    padded.hardwareWidth = 8;
    padded.hardwareHeight = 4;
    InputOptions hardware;
    hardware.hardwareWidth = 128;
    hardware.hardwareHeight = 64;
    InputOptions halfFloat;
    halfFloat.format = PixelFormat::RGBA16F;
    Image nanImage(7, 3);
    nanImage.Fill(std::nanf(""), INFINITY, -INFINITY, std::nanf(""));
    // A float format is needed for the NaN and infinite texels to survive the upload.
    InputOptions floatNan;
    floatNan.format = PixelFormat::RGBA32F;
    const int oneByOne = host.AddInput(RenderClipFrame(0, 1, 1));
    const int sevenByThree = host.AddInput(RenderClipFrame(0, 7, 3));
    const int sevenPadded = host.AddInput(RenderClipFrame(0, 7, 3), padded);
    const int hwPadded = host.AddInput(RenderClipFrame(3, kW, kH), hardware);
    const int half = host.AddInput(RenderClipFrame(3, kW, kH), halfFloat);
    const int nans = host.AddInput(nanImage, floatNan);
    ASSERT_GE(nans, 0) << host.Error();

    // Its handle is a real texture, so the hand-made cases that borrow it are wrong in their sizes
    // alone.
    const fa::Texture valid = host.InputRecord(0);
    struct Case
    {
        const char* what;
        fa::Texture tex;
    };
    const Case cases[] = {
        {"1x1", host.InputRecord(oneByOne)},
        {"7x3", host.InputRecord(sevenByThree)},
        {"7x3 in 8x4", host.InputRecord(sevenPadded)},
        {"64x36 in 128x64", host.InputRecord(hwPadded)},
        {"half float", host.InputRecord(half)},
        {"NaN and inf texels", host.InputRecord(nans)},
        {"zero-sized", {0, 0, 0, 0, valid.handle}},
        {"zero-sized, hardware 64x36", {0, 0, kW, kH, valid.handle}},
        {"larger than its hardware size", {4000, 3000, kW, kH, valid.handle}},
        {"huge sizes", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, valid.handle}},
        {"texture 0", {kW, kH, kW, kH, 0}},
        {"not a texture name", {kW, kH, kW, kH, 60000}},
        {"host framebuffer's texture", {kW, kH, kW, kH, host.TargetTexture()}},
    };
    double t = 0.0;
    for (int features = 0; features < 2; ++features)
    {
        reliability::Features f;
        if (features) f = {3, 1, 1, 1.0f, 2, 1.0f, 2.0f}; // 50 %, motion, 3D, debris, inertia
        ASSERT_TRUE(reliability::ApplyFeatures(host, f));
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << " with " << f.Describe());
            // The record takes a non-const pointer, so the plugin works on a copy and cannot alter
            // the case for the second pass.
            fa::Texture tex = c.tex;
            // Both entries are valid, so raising the count to 2 below never makes the plugin read
            // past the list.
            fa::Texture* list[2] = {&tex, &tex};
            fa::FrameRecord record{1, list, host.TargetFramebuffer()};
            host.SetTime(t += 1.0 / 60.0);
            EXPECT_EQ(Frame(&record), "");
            record.numInputTextures = 2; // more inputs than the plugin takes
            EXPECT_EQ(Frame(&record), "");
        }
    }
    ExpectClean();
}

TEST_F(BadInputHost, OddViewportsAndResizesBetweenFrames)
{
    // Instantiated with a viewport of 0x0, then drawn at it.
    void* zero = host.Instantiate(fa::Viewport{0, 0, 0, 0});
    ASSERT_NE(zero, nullptr) << host.Error();
    EXPECT_EQ(Frame(nullptr, zero), "");

    // Large and empty sizes are mixed with ordinary ones, and the list ends at the target size, so
    // each instance must recover and is left at a normal viewport.
    const fa::Viewport viewports[] = {
        {0, 0, kW, kH}, {0, 0, 1, 1},         {0, 0, 7, 3},     {0, 0, 0, 0},   {5, 7, 13, 29},
        {0, 0, 0, kH},  {0, 0, 20000, 20000}, {0, 0, 1, 16384}, {0, 0, kW, kH},
    };
    double t = 0.0;
    for (int features = 0; features < 2; ++features)
    {
        // Auto (the huge viewports render at the 3840 x 2160 pixel count), then full scale
        // with Sparks, motion, 3D and inertia.
        reliability::Features f;
        if (features) f = {1, 1, 1, 1.0f, 9, 0.6f, 2.0f};
        for (void* id : {inst, zero})
        {
            ASSERT_TRUE(reliability::ApplyFeatures(host, f, id));
            for (const fa::Viewport& vp : viewports)
            {
                SCOPED_TRACE(testing::Message() << vp.width << "x" << vp.height << " at " << vp.x
                                                << "," << vp.y << " with " << f.Describe());
                // A full-size debris canvas at 16384 x 16384 is a gigabyte: legal, but not here.
                const bool huge = double(vp.width) * double(vp.height) > 1e7;
                // Only 20000 x 20000, at 4e8 pixels, passes the limit; 1 x 16384 stays far below
                // it. The product is taken in double so that it cannot wrap.
                if (huge)
                {
                    // Must come before the resize and the frame, so that neither happens at the
                    // huge size with the debris material selected.
                    ASSERT_TRUE(host.SetParam("Material", 0.0f, id));
                }
                ASSERT_TRUE(host.Resize(vp, id)) << host.Error();
                host.SetTime(t += 1.0 / 60.0, id);
                EXPECT_EQ(Frame(nullptr, id), "");
                if (huge)
                {
                    // Puts the material back, or the remaining viewports would run without the
                    // features named in the trace.
                    ASSERT_TRUE(reliability::ApplyFeatures(host, f, id));
                }
            }
        }
    }
    ASSERT_TRUE(host.Deinstantiate(zero));
    // The other instance has to keep drawing after the one created at 0x0 is released.
    EXPECT_EQ(Frame(), "");
    ExpectClean();
}

TEST_F(BadInputHost, CallsBeforeInstantiateAndAfterDeinstantiate)
{
    fa::Texture tex = host.InputRecord(0);
    fa::Texture* list[1] = {&tex};
    // The record is valid throughout, so the failures below can only come from the id.
    const fa::FrameRecord record{1, list, host.TargetFramebuffer()};
    void* gone = host.Instantiate();
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(host.Deinstantiate(gone));
    ASSERT_TRUE(host.Deinstantiate(inst));
    // One id that was never valid and two already released, so DeinstantiateGL is also tried a
    // second time on the same instance.
    for (void* id : {static_cast<void*>(nullptr), gone, inst})
    {
        EXPECT_EQ(host.Plugin().ProcessOpenGL(id, record), fa::kFail);
        EXPECT_EQ(host.Plugin().SetTime(id, 1.0), fa::kFail);
        EXPECT_EQ(host.Plugin().DeinstantiateGL(id), fa::kFail);
        EXPECT_EQ(host.Plugin().SetParameter(id, 0, 0.5f), fa::kFail);
    }
    // Deinitialised library: queries make a new prototype; instances still come and go.
    EXPECT_EQ(host.Plugin().Deinitialise(), fa::kSuccess);
    // A repeated Deinitialise must succeed as well, not fail because there is nothing left to
    // release.
    EXPECT_EQ(host.Plugin().Deinitialise(), fa::kSuccess);
    EXPECT_GT(host.Plugin().NumParameters(), 0u);
    // Replaces the id released above; the target and input 0 from SetUp are still there for the
    // frame.
    inst = host.Instantiate();
    ASSERT_NE(inst, nullptr) << host.Error();
    EXPECT_EQ(Frame(), "");
    ExpectClean();
}
