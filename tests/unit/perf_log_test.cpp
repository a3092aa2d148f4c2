// Performance log: the line, the measuring window, the GPU ring, the switch and its folders.
#include "diagnostics/PerfLog.h"
#include "kit/FFGLTypes.h"
#include "platform/DocumentsFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Fake clock and GPU: a timestamp query records gpuNs when stamped; results are available
// while `ready` holds, or, with `lag` set, once the query is lag[id % 2] frames old and every
// query stamped before it is available too (a GPU finishes its commands in order, each in its own
// time). Reading a result that is not available is a wait.
struct Fake
{
    double now = 0.0;
    uint64_t gpuNs = 0;
    bool ready = true;
    int lag[2] = {-1, -1};
    int frame = 0;
    int stampedAt[64] = {};
    int sequence[64] = {}; // order of the stamps, from 1; 0: never stamped
    int stampsSoFar = 0;
    int waits = 0, reads = 0;
    uint64_t stamped[64] = {};
    uint32_t nextId = 1;
    int creates = 0, destroys = 0, stamps = 0;
    PluginInfoStruct info{};
    const PluginInfoStruct* infoPtr = nullptr;
    std::string docs;
} f;

bool FakeCreate(int n, uint32_t* ids)
{
    ++f.creates;
    for (int i = 0; i < n; ++i)
        ids[i] = f.nextId++ % 64;
    return true;
}
void FakeDestroy(int, const uint32_t*)
{
    ++f.destroys;
}
void FakeStamp(uint32_t id)
{
    ++f.stamps;
    f.stamped[id % 64] = f.gpuNs;
    f.stampedAt[id % 64] = f.frame;
    f.sequence[id % 64] = ++f.stampsSoFar;
}
bool FakeReady(uint32_t id)
{
    if (f.lag[0] < 0) return f.ready;
    const int seq = f.sequence[id % 64];
    for (int j = 0; j < 64; ++j)
        if (f.sequence[j] != 0 && f.sequence[j] <= seq && f.frame - f.stampedAt[j] < f.lag[j % 2])
            return false;
    return seq != 0;
}
uint64_t FakeRead(uint32_t id)
{
    ++f.reads;
    if (!FakeReady(id)) ++f.waits;
    return f.stamped[id % 64];
}
double FakeNow()
{
    return f.now;
}
bool FakeStampText(char* out, size_t cap)
{
    std::snprintf(out, cap, "2024-05-06 21:14:03");
    return true;
}
const PluginInfoStruct* FakeInfo()
{
    return f.infoPtr;
}
// Uncached, so each test's environment decides.
const std::string& FakeDocs()
{
    f.docs = platform::LookupDocumentsFolder();
    return f.docs;
}
const PerfSources kFake = {FakeNow,
                           FakeStampText,
                           FakeInfo,
                           FakeDocs,
                           {FakeCreate, FakeDestroy, FakeStamp, FakeReady, FakeRead}};

const char* const kEnvNames[] = {
    "HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "OneDrive", "USERPROFILE", "PUBLIC", "FX_PERF"};

std::vector<std::string> Lines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream ss(all);
    for (std::string l; std::getline(ss, l);)
        lines.push_back(l + "\n");
    return lines;
}

std::set<std::string> FilesUnder(const fs::path& root)
{
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::end(it); it.increment(ec))
        if (!it->is_directory()) out.insert(it->path().string());
    return out;
}

struct PerfLogTest : ::testing::Test
{
    fs::path root;
    fs::path oldCwd = fs::current_path();
    std::vector<std::pair<std::string, const char*>> savedEnv;
    std::vector<std::string> savedValues;
    PerfLogState s;

    void SetUp() override
    {
        f = Fake{};
        f.now = 100.0;
        char tmpl[] = "/tmp/perflogXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        for (const char* n : kEnvNames)
        {
            const char* v = std::getenv(n);
            savedValues.push_back(v ? v : "");
            savedEnv.push_back({n, v ? "set" : nullptr});
            unsetenv(n);
        }
        setenv("HOME", root.c_str(), 1);
        fs::current_path(root); // a relative folder must not land in the build tree
        SetPerfSources(&kFake);
        ResetPerfProcessState();
    }
    void TearDown() override
    {
        PerfReleaseGL(s);
        SetPerfSources(nullptr);
        ResetPerfProcessState();
        fs::current_path(oldCwd);
        for (size_t i = 0; i < savedEnv.size(); ++i)
        {
            if (savedEnv[i].second)
                setenv(savedEnv[i].first.c_str(), savedValues[i].c_str(), 1);
            else
                unsetenv(savedEnv[i].first.c_str());
        }
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // One frame of `len` seconds: check, GPU work of gpuMs, record.
    void Frame(double len, int vpW = 640, int vpH = 360, float scale = 1.0f, double gpuMs = 2.0)
    {
        f.gpuNs = uint64_t(f.now * 1e9);
        PerfFrameCheck(s);
        f.now += len;
        f.gpuNs += uint64_t(gpuMs * 1e6);
        PerfFrameRecord(s, vpW, vpH, scale);
        ++f.frame;
    }
    // Frames of `len` seconds until the clock passes `until`.
    void RunUntil(double until, double len = 0.1)
    {
        while (f.now < until)
            Frame(len);
    }
    fs::path Folder(const std::string& rel)
    {
        fs::path p = root / rel;
        fs::create_directories(p);
        return p;
    }
};
} // namespace

TEST(PerfLine, WorkedExample)
{
    PerfLineFields l;
    l.stamp = "2024-05-06 21:14:03";
    std::strcpy(l.name, "Quarni Glimmark");
    l.vpW = 1920;
    l.vpH = 1080;
    l.scale = 0.75f;
    l.frames = 299;
    l.window = 4.99;
    l.gpuSamples = 10;
    l.gpuTotal = 23.14;
    l.gpuMax = 3.0;
    l.cpuTotal = 1.204 * 299;
    l.cpuMax = 2.5;
    char line[512];
    size_t n = FormatPerfLine(line, sizeof line, l);
    EXPECT_EQ(std::string(line, n),
              "2024-05-06 21:14:03  Quarni Glimmark    1920x1080  scale  75%   59.9 fps  gpu   "
              "2.31 ms (max   3.00)  cpu  1.20 ms (max  2.50)\n");

    l.gpuSamples = 0;
    l.gpuTotal = l.gpuMax = 0.0;
    n = FormatPerfLine(line, sizeof line, l);
    EXPECT_NE(std::string(line, n).find("  gpu  -1.00 ms (max   0.00)  cpu"), std::string::npos);

    l.scale = 3e38f; // absurd values are cut, never overrun
    l.window = 1e-300;
    char small[40];
    EXPECT_EQ(FormatPerfLine(small, sizeof small, l), sizeof small - 1);
    EXPECT_LT(FormatPerfLine(line, sizeof line, l), sizeof line);
}

TEST(PerfLine, NameFieldWithoutTerminator)
{
    PluginInfoStruct info{};
    std::memcpy(info.PluginName, "ABCDEFGHIJKLMNOP", 16);
    info.PluginType = 0x41414141u; // "AAAA" right after the field must not leak in
    char name[17];
    PerfNameFromInfo(&info, name);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNOP");
    PerfNameFromInfo(nullptr, name);
    EXPECT_STREQ(name, "");
}

// One frame record 5.2 s after the window opened; 16-character name; no GPU result yet.
TEST_F(PerfLogTest, FirstLineOfASlowFrameAtFullScale)
{
    Folder("Documents/QuarnFX");
    setenv("FX_PERF", "", 1);
    std::memcpy(f.info.PluginName, "ABCDEFGHIJKLMNOP", 16);
    f.info.PluginType = 0x41414141u;
    f.infoPtr = &f.info;
    f.ready = false;
    Frame(5.2);
    EXPECT_EQ(Lines(root / "Documents/QuarnFX/perf.log"),
              std::vector<std::string>{"2024-05-06 21:14:03  ABCDEFGHIJKLMNOP    640x360   scale "
                                       "100%    0.2 fps  gpu  -1.00 ms (max   0.00)  cpu 5200.00 "
                                       "ms (max 5200.00)\n"});
}

TEST_F(PerfLogTest, WindowAveragesAndGpuRing)
{
    Folder("Documents/QuarnFX");
    setenv("FX_PERF", "1", 1);
    // 1/16 s frames from t = 100: the record at 105.001 is the first due (81 frames, 80 GPU
    // samples of 2 ms, each read one frame later).
    for (int i = 0; i < 81; ++i)
    {
        f.now = 100.0 + i * 0.0625;
        Frame(0.001, 1920, 1080, 0.75f);
    }
    auto lines = Lines(root / "Documents/QuarnFX/perf.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "2024-05-06 21:14:03" + std::string(21, ' ') +
                            "1920x1080  scale  75%   16.2 fps  "
                            "gpu   2.00 ms (max   2.00)  cpu  1.00 ms (max  1.00)\n");

    // The next window starts afresh; a slow GPU result stays pending and is read when ready.
    f.ready = false;
    for (int i = 1; i <= 80; ++i)
    {
        f.now = 105.001 + i * 0.0625;
        Frame(0.004, 1920, 1080, 0.75f, i == 1 ? 7.0 : 2.0);
        if (i == 20) f.ready = true;
    }
    lines = Lines(root / "Documents/QuarnFX/perf.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("gpu   2.08 ms (max   7.00)  cpu  4.00 ms (max  4.00)"),
              std::string::npos)
        << lines[1];
}

TEST_F(PerfLogTest, GlReleaseDeletesQueriesAndTheNextCheckRemakesThem)
{
    PerfReleaseGL(s);
    EXPECT_EQ(f.destroys, 0) << "nothing to delete before the first check";
    setenv("FX_PERF", "", 1);
    Frame(0.01);
    Frame(0.01);
    EXPECT_EQ(f.creates, 1);
    EXPECT_TRUE(s.slotPending[1]);
    PerfReleaseGL(s);
    EXPECT_EQ(f.destroys, 1);
    EXPECT_FALSE(s.queriesMade);
    for (bool p : s.slotPending)
        EXPECT_FALSE(p);
    const int stamps = f.stamps;
    PerfFrameRecord(s, 640, 360, 1.0f); // a record without queries stamps nothing
    EXPECT_EQ(f.stamps, stamps);
    Frame(0.01);
    EXPECT_EQ(f.creates, 2);
    EXPECT_TRUE(s.queriesMade);
    EXPECT_EQ(s.ringPos, 1);
}

// FX_PERF without any perf_on: the first candidate, the documents folder, gets the lines.
TEST_F(PerfLogTest, EnvironmentSwitchWritesToFirstCandidate)
{
    for (const char* var : {"OneDrive", "USERPROFILE", "PUBLIC"})
    {
        fs::path r = Folder(var);
        Folder(std::string(var) + "/Documents/QuarnFX");
        setenv(var, r.c_str(), 1);
    }
    Folder("Documents/QuarnFX");
    setenv("FX_PERF", "1", 1);
    RunUntil(111.0);
    EXPECT_EQ(Lines(root / "Documents/QuarnFX/perf.log").size(), 2u);
    for (const char* var : {"OneDrive", "USERPROFILE", "PUBLIC"})
        EXPECT_FALSE(fs::exists(root / var / "Documents/QuarnFX/perf.log")) << var;
}

// perf_on in the third candidate switches on without FX_PERF; removing it stops the lines
// within 3 to 6 s.
TEST_F(PerfLogTest, MarkerFileSwitchesOnAndOff)
{
    Folder("Documents/QuarnFX");
    for (const char* var : {"OneDrive", "USERPROFILE", "PUBLIC"})
    {
        Folder(std::string(var) + "/Documents/QuarnFX");
        setenv(var, (root / var).c_str(), 1);
    }
    const fs::path third = root / "USERPROFILE/Documents/QuarnFX";
    RunUntil(104.0);
    EXPECT_FALSE(s.loggingOn);
    std::ofstream(third / "perf_on").put('\n');
    RunUntil(130.0);
    EXPECT_TRUE(s.loggingOn);
    const size_t written = Lines(third / "perf.log").size();
    EXPECT_GE(written, 4u);
    EXPECT_FALSE(fs::exists(root / "Documents/QuarnFX/perf.log"));

    fs::remove(third / "perf_on");
    const double removed = f.now;
    while (s.loggingOn && f.now < removed + 20.0)
        Frame(0.1);
    EXPECT_GT(f.now - removed, 0.0);
    EXPECT_LE(f.now - removed, 6.0 + 0.2);
    RunUntil(removed + 30.0);
    EXPECT_LE(Lines(third / "perf.log").size(), written + 1);
    EXPECT_FALSE(s.loggingOn);
}

// Hostile or missing folders: nothing fails, and no file other than perf.log ever appears.
TEST_F(PerfLogTest, HostileEnvironmentCreatesNothingElse)
{
    const std::string longPath = (root / std::string(5000, 'x')).string();
    const std::string bad = (root / "bad\xff\xfe\xc3(").string();
    struct Case
    {
        const char* xdgDocs;
        const char* oneDrive;
        const char* userProfile;
        const char* pub;
    } cases[] = {
        {"/nonexistent/docs", nullptr, nullptr, nullptr}, // first candidate missing
        {longPath.c_str(), longPath.c_str(), longPath.c_str(), longPath.c_str()},
        {bad.c_str(), bad.c_str(), "", "relative/dir"},
        {"", "%s%n%s", "../../..", "\\"},
    };
    const auto before = FilesUnder(root);
    for (const Case& c : cases)
    {
        ResetPerfProcessState();
        s = PerfLogState{};
        const std::pair<const char*, const char*> vars[] = {{"XDG_DOCUMENTS_DIR", c.xdgDocs},
                                                            {"OneDrive", c.oneDrive},
                                                            {"USERPROFILE", c.userProfile},
                                                            {"PUBLIC", c.pub}};
        for (auto& [n, v] : vars)
            v ? setenv(n, v, 1) : unsetenv(n);
        setenv("FX_PERF", "", 1);
        RunUntil(f.now + 12.0);
        EXPECT_TRUE(s.loggingOn);
    }
    for (const std::string& p : FilesUnder(root))
    {
        if (!before.count(p))
        {
            EXPECT_EQ(fs::path(p).filename(), "perf.log") << p;
        }
    }
    EXPECT_FALSE(fs::exists(root / "relative"));
}

TEST_F(PerfLogTest, CandidateFoldersInOrder)
{
    setenv("XDG_DOCUMENTS_DIR", "/d/docs/", 1);
    setenv("USERPROFILE", "/u", 1);
    setenv("PUBLIC", "/p", 1);
    const std::string* want[] = {PerfCandidateFolder(0), PerfCandidateFolder(1),
                                 PerfCandidateFolder(2), PerfCandidateFolder(3)};
    ASSERT_TRUE(want[0] && want[1] && want[2]);
    EXPECT_EQ(*want[0], "/d/docs/QuarnFX/");
    EXPECT_EQ(*want[1], "/u/Documents/QuarnFX/");
    EXPECT_EQ(*want[2], "/p/Documents/QuarnFX/");
    EXPECT_EQ(want[3], nullptr);
}

// The documents folder on Linux: XDG variable, then the user-dirs file, then ~/Documents.
TEST_F(PerfLogTest, DocumentsFolderLookup)
{
    const std::string home = root.string();
    const std::string cfg = (root / "cfg").string(), none = (root / "none").string();
    Folder(".config");
    Folder("cfg");
    std::ofstream(root / ".config/user-dirs.dirs")
        << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  "
           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n";
    std::ofstream(root / "cfg/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/abs/docs\"";
    struct Case
    {
        const char* xdgDocs;
        const char* configHome;
        const char* home;
        std::string want;
    } cases[] = {
        {"/x/docs//", nullptr, home.c_str(), "/x/docs"},
        {"relative/docs", nullptr, home.c_str(), home + "/Dokumente"},
        {nullptr, nullptr, home.c_str(), home + "/Dokumente"},
        {nullptr, cfg.c_str(), home.c_str(), "/abs/docs"},
        {nullptr, none.c_str(), home.c_str(), home + "/Documents"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        c.xdgDocs ? setenv("XDG_DOCUMENTS_DIR", c.xdgDocs, 1) : unsetenv("XDG_DOCUMENTS_DIR");
        c.configHome ? setenv("XDG_CONFIG_HOME", c.configHome, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(platform::LookupDocumentsFolder(), c.want);
    }
}

// The log never waits on the GPU: each query's result is read only once that query reports it
// ready, whichever of a sample's two stamps finishes first and however many frames late, and
// the samples still reach the log.
TEST_F(PerfLogTest, NoFrameWaitsOnAQueryThatIsNotReady)
{
    Folder("Documents/QuarnFX");
    setenv("FX_PERF", "1", 1);
    const int lags[][2] = {{2, 5}, {5, 2}, {4, 4}};
    for (const auto& lag : lags)
    {
        SCOPED_TRACE(testing::Message() << "lags " << lag[0] << ", " << lag[1]);
        PerfReleaseGL(s);
        s = PerfLogState{};
        ResetPerfProcessState();
        fs::remove(root / "Documents/QuarnFX/perf.log");
        f.lag[0] = lag[0];
        f.lag[1] = lag[1];
        f.waits = f.reads = 0;
        const double start = f.now;
        for (int i = 0; i < 100; ++i)
        {
            f.now = start + i * 0.0625;
            Frame(0.001);
            ASSERT_EQ(f.waits, 0) << "frame " << i << " waits on a query that is not ready";
        }
        EXPECT_GT(f.reads, 0);
        const auto lines = Lines(root / "Documents/QuarnFX/perf.log");
        ASSERT_GE(lines.size(), 1u);
        EXPECT_NE(lines[0].find("gpu   2.00 ms"), std::string::npos) << lines[0];
    }
}
