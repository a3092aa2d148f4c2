// Soak verdicts on made-up readings: floors of thirds, exact object counts.
#include "tests/soak/SoakVerdict.h"

#include <gtest/gtest.h>

using namespace soak;

TEST(SoakVerdict, FloorRiseIgnoresPeaksAndSeesSteps)
{
    const struct
    {
        std::vector<long long> series;
        long long rise;
    } cases[] = {
        {{}, 0},
        {{7}, 0},
        {{5, 9}, 4},
        {{10, 10, 10, 10, 10, 10}, 0},
        {{10, 90, 10, 10, 90, 10}, 0},  // peaks in both thirds
        {{10, 10, 10, 10, 10, 400}, 0}, // a peak at the very end
        {{100, 10, 10, 10, 10, 10}, 0}, // a high start
        {{10, 20, 30, 40, 50, 60}, 40}, // a steady climb: 50 - 10
        {{10, 10, 10, 10, 10, 10, 70, 70, 70}, 60},
        {{10, 10, 10, 10, 70, 10}, 0}, // one reading up, the floor not
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloorRise(c.series), c.rise) << ::testing::PrintToString(c.series);
}

TEST(SoakVerdict, ObjectsMustStayExact)
{
    SoakRecord r;
    r.checkpoints.resize(3);
    EXPECT_EQ(ObjectGrowth(r), "");
    r.checkpoints[2].objects.textures = 1;
    r.checkpoints[2].frame = 400;
    EXPECT_EQ(ObjectGrowth(r), "frame 400: " + r.checkpoints[2].objects.Describe());
    r.checkpoints[2].objects.textures = 0;
    r.left.buffers = 1;
    EXPECT_NE(ObjectGrowth(r), "");
}

TEST(SoakVerdict, MemoryBounds)
{
    SoakRecord r;
    for (int i = 0; i < 6; ++i)
    {
        Checkpoint c;
        c.frame = 100 * (i + 1);
        c.heapBytes = 80000000 + (i % 2) * 3000000; // a swing, no rise
        c.residentKiB = 180000;
        r.checkpoints.push_back(c);
    }
    EXPECT_EQ(HeapGrowth(r), "");
    EXPECT_EQ(ResidentGrowth(r), "");
    for (Checkpoint& c : r.checkpoints)
        c.heapBytes += 1024LL * c.frame; // a kilobyte a frame
    EXPECT_NE(HeapGrowth(r), "");
}
