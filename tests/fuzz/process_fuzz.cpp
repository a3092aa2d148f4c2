// libFuzzer target: frames on a headless GL context with fuzzed parameter values, host time,
// tempo, viewports, input records and instance churn. Any host GL state change, GL error or
// unsound output pixel aborts the run like a crash.
#include "kit/FFGLTypes.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/gl/ReliabilityKit.h"
#include "tools/host/Clip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue,
                                   FFInstanceID instanceID);

using namespace ffglhost;
namespace fa = ffglhost::abi;

namespace
{
constexpr int kW = 32, kH = 18;
constexpr size_t kMaxInstances = 3;
unsigned long long g_calls = 0, g_frames = 0;

TestHost* g_host = nullptr;
std::vector<void*> g_live;

// The host's view of the entry point: same layout, its own types.
fa::Mixed Entry(uint32_t code, fa::Mixed input, void* instance)
{
    FFMixed in;
    std::memcpy(&in, &input, sizeof in);
    const FFMixed r = plugMain(code, in, instance);
    fa::Mixed out;
    std::memcpy(&out, &r, sizeof out);
    return out;
}

void PrintCalls()
{
    std::printf("fuzz_process: %llu plugMain calls, %llu frames\n", g_calls, g_frames);
}

[[noreturn]] void Fault(const std::string& what)
{
    std::fprintf(stderr, "fuzz_process: %s\n", what.c_str());
    std::abort();
}

void Check()
{
    if (!g_host->Violations().empty()) Fault(g_host->ViolationReport());
}

void* Pick(FuzzBytes& in)
{
    if (g_live.empty()) return nullptr;
    return g_live[in.Byte() % g_live.size()];
}

void Step(FuzzBytes& in, double& t)
{
    TestHost& h = *g_host;
    const uint32_t params = h.Plugin().NumParameters();
    switch (in.Byte() % 8)
    {
    case 0:
        if (g_live.size() < kMaxInstances)
        {
            const fa::Viewport vp{0, 0, 1u + in.Byte() % kW, 1u + in.Byte() % kH};
            if (void* id = h.Instantiate(vp)) g_live.push_back(id);
            ++g_calls;
        }
        break;
    case 1:
        if (void* id = Pick(in))
        {
            h.Deinstantiate(id);
            g_live.erase(std::find(g_live.begin(), g_live.end(), id));
            ++g_calls;
        }
        break;
    case 2:
    case 3:
        if (void* id = Pick(in))
        {
            h.Plugin().SetParameter(id, in.Byte() % (params + 2), in.Float());
            ++g_calls;
        }
        break;
    case 4:
        if (void* id = Pick(in))
        {
            h.Plugin().SetTime(id, in.Byte() % 4 ? (t += 1.0 / 60.0) : in.Double());
            h.Plugin().SetBeatInfo(id, in.Float(), in.Float());
            g_calls += 2;
        }
        break;
    case 5:
        if (void* id = Pick(in))
        {
            h.Resize(fa::Viewport{in.Byte() % 4u, in.Byte() % 4u, in.Byte() % 40u, in.Byte() % 24u},
                     id);
            ++g_calls;
        }
        break;
    default:
        if (void* id = Pick(in))
        {
            // The real input, or a record with fuzzed sizes around the real texture.
            fa::Texture tex = h.InputRecord(0);
            if (in.Byte() % 2)
            {
                tex.width = in.Byte() % 80u;
                tex.height = in.Byte() % 50u;
                tex.hardwareWidth = in.Byte() % 80u;
                tex.hardwareHeight = in.Byte() % 50u;
            }
            fa::Texture* list[1] = {&tex};
            h.ClearTarget();
            h.ProcessRecord(fa::FrameRecord{1, list, h.TargetFramebuffer()}, id);
            ++g_calls;
            ++g_frames;
            const std::string fault = reliability::FrameFault(h.ReadPixels());
            if (!fault.empty()) Fault(fault);
        }
        break;
    }
    Check();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Destroyed at exit after the plugin's own statics, with instances still live: the way a
    // host that tears down in a global destructor releases them.
    static TestHost host;
    g_host = &host;
    if (!host.Attach(&Entry) || host.CreateContext() < 0 || !host.Initialise() ||
        !host.CreateTarget(kW, kH, PixelFormat::RGBA32F) ||
        host.AddInput(RenderClipFrame(12, kW, kH)) < 0)
        Fault(host.Error());
    std::atexit(PrintCalls);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in(data, size);
    double t = 0.0;
    for (int i = 0; i < 12 && !in.Empty(); ++i)
        Step(in, t);
    return 0;
}
