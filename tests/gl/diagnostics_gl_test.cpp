// Diagnostics on a real driver: timestamp ring and pass timers raise no GL error, the perf queries
// live from the first check to the GL release and come back afterwards.
#include "diagnostics/PassTimers.h"
#include "diagnostics/PerfLog.h"
#include "kit/GL.h"
#include "kit/GlewInit.h"
#include "tools/host/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// A clock the test moves by hand, which makes the frame rate in the log an exact number instead of
// a measured one.
double gNow = 0.0;
double FakeNow()
{
    return gNow;
}
// At namespace scope because FakeDocs returns a reference to it.
std::string gDocs;
const std::string& FakeDocs()
{
    return gDocs;
}

struct DiagnosticsGL : ::testing::Test
{
    ffglhost::HeadlessGL gl;
    void SetUp() override
    {
        ffglhost::RequireContext(gl);
        const char* reason = "";
        ASSERT_TRUE(EnsureGlew(&reason)) << reason;
        // GLEW's start-up can leave GL errors behind, and glGetError hands out one flag per call,
        // so the loop empties them before a test checks for its own.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }
};

// Reads a whole stream written through a FILE*.
std::string Drain(FILE* f)
{
    std::string s;
    std::rewind(f);
    // c is an int because fgetc's EOF lies outside the range of a character; a char could confuse
    // the two.
    for (int c; (c = std::fgetc(f)) != EOF;)
        s += char(c);
    return s;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}
} // namespace

TEST_F(DiagnosticsGL, PerfQueriesFromCheckToReleaseAndBack)
{
    char tmpl[] = "/tmp/perfglXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    fs::create_directories(root / "QuarnFX");
    gDocs = root.string();
    PerfSources src = DefaultPerfSources();
    src.now = FakeNow;
    src.documentsFolder = FakeDocs;
    // src is a local, so the end of the test sets the sources back to null before it goes out of
    // scope.
    SetPerfSources(&src);
    ResetPerfProcessState();
    const char* oldPerf = std::getenv("FX_PERF");
    setenv("FX_PERF", "", 1);

    PerfLogState s;
    gNow = 50.0;
    auto frame = [&]
    {
        PerfFrameCheck(s);
        // Waiting for the GPU here and after the record makes the timestamps ready by the next
        // frame, which the check for real gpu values in the log depends on.
        glFinish();
        gNow += 0.25;
        PerfFrameRecord(s, 64, 36, 1.0f);
        glFinish();
    };
    for (int i = 0; i < 4; ++i)
        frame();
    ASSERT_TRUE(s.queriesMade);
    // A name from glGenQueries counts as a query object only once it has been used, so this also
    // shows that four frames were enough to use each one.
    for (uint32_t q : s.queries)
        EXPECT_TRUE(glIsQuery(q)) << q;
    // The names are copied before the release, so the old objects can still be asked about
    // whatever the release does to s.queries.
    const uint32_t first[8] = {s.queries[0], s.queries[1], s.queries[2], s.queries[3],
                               s.queries[4], s.queries[5], s.queries[6], s.queries[7]};
    // Each frame adds 0.25 s, hence the 4.0 fps expected in the line. The clock goes from 50 to
    // 55.5 in 22 frames, long enough for a log line to be due.
    while (gNow < 55.5)
        frame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    std::ifstream in(root / "QuarnFX/perf.log");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find("     64x36    scale 100%    4.0 fps  gpu "), std::string::npos) << line;
    EXPECT_EQ(line.find("gpu  -1.00"), std::string::npos) << "finished GPU samples are read";

    PerfReleaseGL(s);
    EXPECT_FALSE(s.queriesMade);
    for (uint32_t q : first)
        EXPECT_FALSE(glIsQuery(q)) << q;
    PerfReleaseGL(s); // twice is harmless
    // One more frame after the release must create the queries again, as when a host sets GL up a
    // second time.
    frame();
    EXPECT_TRUE(s.queriesMade);
    EXPECT_TRUE(glIsQuery(s.queries[0]));
    PerfReleaseGL(s);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    oldPerf ? setenv("FX_PERF", oldPerf, 1) : unsetenv("FX_PERF");
    SetPerfSources(nullptr);
    ResetPerfProcessState();
    fs::remove_all(root);
}

// Feeds all pass timers in order for 30 frames and counts the text written: a sections line per
// frame, but a single passes line for the whole run.
TEST_F(DiagnosticsGL, PassTimersOnTheDriver)
{
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    PassTimerState s;
    s.timing = true;
    s.sections = true;
    s.ops = &GLPassTimerOps();
    s.out = out;
    for (int frame = 0; frame < 30; ++frame)
    {
        for (int k = 0; k < kPassTimerCount; ++k)
            PassTimerBegin(s, k);
        PassTimerCollect(s);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_TRUE(s.queriesMade);
    for (uint32_t q : s.queries)
        EXPECT_TRUE(glIsQuery(q));
    const std::string text = Drain(out);
    EXPECT_EQ(Count(text, "sections ms: stab "), 30u);
    EXPECT_EQ(Count(text, "passes ms: stab "), 1u);
    std::fclose(out);
    // The test filled in the state by hand and so deletes the queries itself.
    glDeleteQueries(kPassTimerCount, s.queries);
}
