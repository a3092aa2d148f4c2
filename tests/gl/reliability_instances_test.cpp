// Eight instances on one context, mixed sizes and features, created and destroyed in random
// order while the others render: every frame equals the one the instance draws alone, so
// shared targets are shared correctly and releasing one instance never breaks another.
#include "tests/gl/ReliabilityKit.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

using namespace ffglhost;
using reliability::Features;
namespace fa = ffglhost::abi;

namespace
{
constexpr int kTargetW = 96, kTargetH = 54;
constexpr int kFrames = 4; // frames of one instance's life, then it is replaced

struct Config
{
    fa::Viewport viewport;
    Features features;
};

// Same render sizes on purpose: 1 and 2 share a 48 x 27 target (scaled output and debris
// canvas); 5 and 6 share one at 16 x 16 and 32 x 18 respectively with others of their size.
const Config kConfigs[8] = {
    {{0, 0, 96, 54}, {}},
    {{0, 0, 96, 54}, {3, 1, 1, 0.0f, 0, 0.0f, 1.0f}},
    {{0, 0, 96, 54}, {3, 1, 0, 0.0f, 2, 1.0f, 1.0f}},
    {{8, 4, 64, 36}, {2, 1, 0, 1.0f, 9, 0.6f, 1.0f}},
    {{8, 4, 64, 36}, {2, 0, 1, 0.0f, 0, 0.0f, 2.0f}},
    {{0, 0, 32, 18}, {3, 1, 1, 1.0f, 2, 1.0f, 0.0f}},
    {{0, 0, 64, 36}, {3, 1, 0, 0.0f, 2, 1.0f, 1.0f}},
    {{0, 0, 64, 36}, {1, 1, 1, 1.0f, 0, 0.0f, 1.0f}},
};

struct InstancesHost
{
    TestHost host;

    bool Start()
    {
        // Host time drives the instance clock, so frames repeat exactly.
        setenv("FX_DEMO_CLOCK", "1", 1);
        if (!host.Load(FX_PLUGIN_PATH) || host.CreateContext() < 0 || !host.Initialise() ||
            !host.CreateTarget(kTargetW, kTargetH, PixelFormat::RGBA32F))
            return false;
        for (int k = 0; k < kFrames; ++k)
            if (host.AddInput(RenderClipFrame(5 * k, kTargetW, kTargetH)) < 0) return false;
        return true;
    }

    void* Create(const Config& c)
    {
        void* id = host.Instantiate(c.viewport);
        if (id && !reliability::ApplyFeatures(host, c.features, id)) return nullptr;
        return id;
    }

    // Frame k of an instance's life: its own time and input, read back in its viewport.
    bool Render(void* id, const Config& c, int k, Image& out)
    {
        host.ClearTarget();
        if (!host.SetTime(0.5 + k / 30.0, id) || !host.ProcessInputs({k}, id)) return false;
        const Image all = host.ReadPixels();
        out = Image(int(c.viewport.width), int(c.viewport.height));
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    out.At(x, y)[ch] = all.At(x + int(c.viewport.x), y + int(c.viewport.y))[ch];
        return true;
    }
};

float MaxDifference(const Image& a, const Image& b)
{
    float d = a.rgba.size() == b.rgba.size() ? 0.0f : INFINITY;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        d = std::max(d, std::fabs(a.rgba[i] - b.rgba[i]));
    return d;
}
} // namespace

TEST(ReliabilityInstances, EightSharingInstancesInRandomOrderMatchTheirSoloFrames)
{
    InstancesHost m;
    ASSERT_TRUE(m.Start()) << m.host.Error();
    const GLObjectCounts pristine = m.host.LiveObjects();

    // Each configuration alone.
    Image solo[8][kFrames];
    for (int i = 0; i < 8; ++i)
    {
        void* id = m.Create(kConfigs[i]);
        ASSERT_NE(id, nullptr) << m.host.Error();
        for (int k = 0; k < kFrames; ++k)
        {
            ASSERT_TRUE(m.Render(id, kConfigs[i], k, solo[i][k])) << m.host.Error();
            ASSERT_EQ(reliability::FrameFault(solo[i][k]), "") << "config " << i;
        }
        ASSERT_TRUE(m.host.Deinstantiate(id)) << m.host.Error();
    }

    // All together, in a seeded random order of create, render and destroy.
    void* live[8] = {};
    int age[8] = {};
    std::mt19937 rng(20240506);
    int events = 0, frames = 0, created = 0, destroyed = 0;
    for (; events < 120; ++events)
    {
        const int i = int(rng() % 8);
        const unsigned action = rng() % 6;
        SCOPED_TRACE(testing::Message() << "event " << events << " instance " << i);
        if (!live[i])
        {
            live[i] = m.Create(kConfigs[i]);
            ASSERT_NE(live[i], nullptr) << m.host.Error();
            age[i] = 0;
            ++created;
        }
        else if (action == 0 || age[i] == kFrames)
        {
            ASSERT_TRUE(m.host.Deinstantiate(live[i])) << m.host.Error();
            live[i] = nullptr;
            ++destroyed;
        }
        else
        {
            Image out;
            ASSERT_TRUE(m.Render(live[i], kConfigs[i], age[i], out)) << m.host.Error();
            EXPECT_LE(MaxDifference(out, solo[i][age[i]]), 1e-5f) << "frame " << age[i];
            ++age[i];
            ++frames;
        }
    }
    for (void* id : live)
    {
        if (id != nullptr)
        {
            EXPECT_TRUE(m.host.Deinstantiate(id));
        }
    }

    const GLObjectCounts left = m.host.LiveObjects() - pristine;
    EXPECT_EQ(left.Total(), 0) << left.Describe();
    EXPECT_TRUE(m.host.Violations().empty()) << m.host.ViolationReport();
    std::printf("instances: %d events, %d created, %d destroyed, %d frames compared, %d objects "
                "left, %zu state deltas or GL errors\n",
                events, created, destroyed, frames, left.Total(), m.host.Violations().size());
}
