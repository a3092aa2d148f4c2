// Soak: FX_SOAK_FRAMES frames (10,000 by default) at 640 x 360 with the features cycling, on two
// instances. GL objects must stay exact, heap in use and resident memory flat; every call is
// checked for host state changes and GL errors. The leak checks run the same soak on builds of
// the effect that leak on purpose, so the bounds are known to catch what they are for.
#include "tests/soak/SoakRun.h"
#include "tests/soak/SoakVerdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace soak;

namespace
{
SoakRecord RunAndReport(const std::string& plugin, int frames)
{
    const SoakRecord r = RunSoak(plugin, frames);
    std::printf("%s%s\n", CheckpointTable(r).c_str(), Summary(r).c_str());
    std::fflush(stdout);
    return r;
}

std::string TestPlugin(const char* name)
{
    return std::string(FX_TEST_PLUGIN_DIR) + "/" + name + ".so";
}
} // namespace

TEST(Soak, FlatMemoryAndObjectsWithFeaturesCycling)
{
    const char* env = std::getenv("FX_SOAK_FRAMES");
    const int frames = env ? std::max(kMinFrames, std::atoi(env)) : 10000;
    const char* plugin = std::getenv("FX_SOAK_PLUGIN"); // another build of the library
    const SoakRecord r = RunAndReport(plugin ? plugin : FX_PLUGIN_PATH, frames);
    ASSERT_EQ(r.fault, "");
    EXPECT_EQ(ObjectGrowth(r), "");
    EXPECT_EQ(HeapGrowth(r), "");
    EXPECT_EQ(ResidentGrowth(r), "");
}

TEST(SoakLeakCheck, KilobyteOfHeapPerFrameFails)
{
    const SoakRecord r = RunAndReport(TestPlugin("HeapLeakGlimmark"), kMinFrames);
    ASSERT_EQ(r.fault, "");
    const std::string caught = HeapGrowth(r);
    std::printf("soak leak check: %s\n", caught.c_str());
    EXPECT_NE(caught, "");
    EXPECT_EQ(ObjectGrowth(r), "");
    ASSERT_GE(r.checkpoints.size(), 2u);
    // The measure sees the blocks themselves (1040 bytes with the allocator's header), give or
    // take what the driver frees at the same time.
    const Checkpoint& first = r.checkpoints.front();
    const Checkpoint& last = r.checkpoints.back();
    EXPECT_GT((last.heapBytes - first.heapBytes) / (last.frame - first.frame), 900);
}

TEST(SoakLeakCheck, TexturePerHundredFramesFails)
{
    const SoakRecord r = RunAndReport(TestPlugin("TextureLeakGlimmark"), kMinFrames);
    ASSERT_EQ(r.fault, "");
    const std::string caught = ObjectGrowth(r);
    std::printf("soak leak check: %s\n", caught.c_str());
    EXPECT_NE(caught, "");
    EXPECT_EQ(HeapGrowth(r), "");
}
