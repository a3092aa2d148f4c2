// Pass timers: the stderr lines, the 30-collection cadence, one open query, the bench sections.
#include "diagnostics/PassTimers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace
{
// Fake GL: query k has name k + 1 and takes (k + 1) ms; one elapsed query may be open.
struct FakeGL
{
    // These count calls, so gens stays at 1 however many names one call creates.
    int gens = 0, begins = 0, ends = 0, reads = 0, finishes = 0;
    bool open = false;
    double now = 0.0;
} g;

bool FakeGen(int n, uint32_t* ids)
{
    ++g.gens;
    for (int i = 0; i < n; ++i)
        ids[i] = uint32_t(i + 1);
    return true;
}
void FakeBegin(uint32_t)
{
    // GL allows one open elapsed-time query at a time, so the timers must end the running section
    // before beginning the next.
    if (g.open) ADD_FAILURE() << "elapsed query begun while another is open";
    g.open = true;
    ++g.begins;
}
void FakeEnd()
{
    if (!g.open) ADD_FAILURE() << "elapsed query ended while none is open";
    g.open = false;
    ++g.ends;
}
uint64_t FakeResult(uint32_t id)
{
    if (g.open) ADD_FAILURE() << "result read with a query open";
    ++g.reads;
    // Results are in nanoseconds: name 1, which is section 0, gives 1000000, printed as 1.000 ms.
    return uint64_t(id) * 1000000u;
}
void FakeFinish()
{
    ++g.finishes;
}
double FakeNow()
{
    return g.now;
}
const PassTimerOps kFake = {FakeGen, FakeBegin, FakeEnd, FakeResult, FakeFinish, FakeNow};

// Returns the whole file from its start, so a second call repeats the earlier lines. Reading to
// the end also leaves the position where the next print appends.
std::string Drain(FILE* f)
{
    std::string s;
    std::rewind(f);
    int c;
    while ((c = std::fgetc(f)) != EOF)
        s += char(c);
    return s;
}

struct PassTimersTest : ::testing::Test
{
    FILE* out = std::tmpfile();
    PassTimerState s;
    void SetUp() override
    {
        // g is shared by the whole process, so counts from the previous test have to go.
        g = FakeGL{};
        ASSERT_NE(out, nullptr);
        s.ops = &kFake;
        s.out = out;
    }
    void TearDown() override { std::fclose(out); }
    // Plays one frame. No section is ended explicitly: the next PassTimerBegin closes the one
    // before it, and PassTimerCollect closes the last.
    void Frame(std::initializer_list<int> sections)
    {
        for (int k : sections)
            PassTimerBegin(s, k);
        PassTimerCollect(s);
    }
};
} // namespace

TEST(PassTimerLine, EightLabelsInOrderWithThreeDecimals)
{
    const double ms[8] = {0.125, 1, 2.5, 3.0004, 4, 5.6789, 6, 7};
    char line[256];
    size_t n = FormatPassLine(line, sizeof line, ms);
    EXPECT_EQ(std::string(line, n), "passes ms: stab 0.125 fields 1.000 hist 2.500 pre 3.000 "
                                    "state 4.000 main 5.679 blit 6.000 debris 7.000\n");
    n = FormatSectionsLine(line, sizeof line, ms);
    EXPECT_EQ(std::string(line, n), "sections ms: stab 0.125 fields 1.000 hist 2.500 pre 3.000 "
                                    "state 4.000 main 5.679 blit 6.000 debris 7.000\n");
    char tiny[8];
    // A cut line reports the bytes stored, 7 here, not the full length that snprintf would return.
    EXPECT_EQ(FormatPassLine(tiny, sizeof tiny, ms), sizeof tiny - 1);
    EXPECT_STREQ(tiny, "passes ");
}

TEST_F(PassTimersTest, ThirtiethCollectionPrintsAveragesAndStartsNewSums)
{
    s.timing = true;
    for (int i = 0; i < 29; ++i)
        Frame({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(Drain(out), "");
    Frame({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(Drain(out), "passes ms: stab 1.000 fields 2.000 hist 3.000 pre 4.000 state 5.000 "
                          "main 6.000 blit 7.000 debris 8.000\n");
    EXPECT_EQ(g.gens, 1);
    // 30 frames of 8 sections make 240 queries, all using the names generated once.
    EXPECT_EQ(g.begins, 240);
    EXPECT_EQ(g.ends, 240);
    EXPECT_FALSE(g.open);

    // Divisor stays 30: a section begun every other frame shows half its time; one never begun
    // is never read.
    for (int i = 0; i < 30; ++i)
        Frame(i % 2 ? std::initializer_list<int>{0, 7} : std::initializer_list<int>{0});
    // Drain returns the first line too, so the comparison starts after its newline. Section 7 ran
    // in 15 of the 30 frames at 8 ms: 120 / 30 = 4.000.
    std::string two = Drain(out);
    EXPECT_EQ(two.substr(two.find('\n') + 1),
              "passes ms: stab 1.000 fields 0.000 hist 0.000 pre 0.000 state 0.000 main 0.000 "
              "blit 0.000 debris 4.000\n");
    EXPECT_EQ(g.reads, 240 + 45);
}

TEST_F(PassTimersTest, OutOfRangeIndexAndSwitchesOffDoNothing)
{
    s.timing = true;
    for (int k : {-1, 8, INT_MIN, INT_MAX})
        PassTimerBegin(s, k);
    // A rejected index must not even trigger the creation of the query names.
    EXPECT_EQ(g.gens + g.begins + g.ends, 0);
    EXPECT_EQ(s.active, -1);

    s.timing = false;
    for (int i = 0; i < 60; ++i)
        Frame({0, 5, 7});
    EXPECT_EQ(g.gens + g.begins + g.ends + g.reads + g.finishes, 0);
    EXPECT_EQ(Drain(out), "");
}

TEST_F(PassTimersTest, BenchSectionsPrintWallTimePerFrameAfterFinish)
{
    s.sections = true;
    g.now = 10.0;
    PassTimerBegin(s, 0);
    g.now = 10.002;
    PassTimerBegin(s, 5);
    g.now = 10.0055;
    PassTimerBegin(s, 42); // ignored: main runs on
    g.now = 10.0075;
    PassTimerCollect(s);
    // One finish for each accepted begin and one for the collection; index 42 adds none. Main runs
    // from 10.002 to 10.0075, hence 5.500 ms.
    EXPECT_EQ(g.finishes, 3);
    EXPECT_EQ(g.gens, 0) << "no GPU queries without FX_PASS_TIMES";
    g.now = 11.0;
    // The clock stands still within this frame, so section 7 shows 0.000, and the gap since the
    // last collection is charged to no section.
    Frame({7});
    EXPECT_EQ(Drain(out), "sections ms: stab 2.000 fields 0.000 hist 0.000 pre 0.000 state 0.000 "
                          "main 5.500 blit 0.000 debris 0.000\n"
                          "sections ms: stab 0.000 fields 0.000 hist 0.000 pre 0.000 state 0.000 "
                          "main 0.000 blit 0.000 debris 0.000\n");
}

TEST(PassTimesSwitch, ReadOnlyAtLoad)
{
    const bool atLoad = PassTimesEnabled();
    const char* old = std::getenv("FX_PASS_TIMES");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("FX_PASS_TIMES", "", 1);
    EXPECT_EQ(PassTimesEnabled(), atLoad);
    unsetenv("FX_PASS_TIMES");
    EXPECT_EQ(PassTimesEnabled(), atLoad);
    // A variable that was unset at the start is already unset again here.
    if (old) setenv("FX_PASS_TIMES", saved.c_str(), 1);
}
