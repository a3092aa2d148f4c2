// Files: the plugin writes perf.log in its documented folder, only when switched on, and nothing
// else, whatever the environment holds. Each case renders in a child process with the file-call
// watcher preloaded; every call that could create or change a file with the plugin on the stack
// is reported, and the case's sandbox is compared before and after.
#include "tests/gl/ReliabilityKit.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace ffglhost;
namespace fs = std::filesystem;

// The child: renders small frames, cycling a few features, for FX_FILES_SECONDS (longer than
// one five-second log window). Only runs when a parent test starts it.
TEST(FilesChild, DISABLED_RendersForAWhile)
{
    const char* cwd = std::getenv("FX_FILES_CWD");
    if (!cwd || chdir(cwd) != 0) GTEST_SKIP() << "started by ReliabilityFiles only";
    const double seconds = std::atof(std::getenv("FX_FILES_SECONDS"));
    TestHost host;
    ASSERT_TRUE(host.Load(FX_PLUGIN_PATH) && host.CreateContext() >= 0 && host.Initialise() &&
                host.CreateTarget(32, 18))
        << host.Error();
    ASSERT_GE(host.AddInput(RenderClipFrame(10, 32, 18)), 0);
    const GLObjectCounts pristine = host.LiveObjects();
    void* inst = host.Instantiate();
    ASSERT_NE(inst, nullptr) << host.Error();
    const reliability::Features cycle[] = {{}, {3, 1, 1, 1.0f, 2, 1.0f, 2.0f}};
    const auto start = std::chrono::steady_clock::now();
    double t = 0.0;
    // Judged right after a frame, not after the pause: on a busy machine the pause can run long,
    // and the last frame must still end after the log window has closed.
    for (int frame = 0;; ++frame)
    {
        ASSERT_TRUE(reliability::ApplyFeatures(host, cycle[(frame / 8) % 2]));
        ASSERT_TRUE(host.RenderAt(t += 1.0 / 60.0)) << host.Error();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed.count() > seconds) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The log's GPU timer queries go with the instance too.
    ASSERT_TRUE(host.Deinstantiate(inst)) << host.Error();
    const GLObjectCounts left = host.LiveObjects() - pristine;
    EXPECT_EQ(left.Total(), 0) << left.Describe();
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}

namespace
{
struct Case
{
    const char* name;
    std::vector<std::string> env;     // NAME=value; @ stands for the sandbox
    std::vector<std::string> folders; // made in the sandbox before the run
    std::vector<std::string> files;   // made in the sandbox before the run
    std::string expectedLog;          // the perf.log the plugin may write; empty: none
};

std::string Expand(const std::string& s, const std::string& root)
{
    std::string out;
    for (char c : s)
        out += c == '@' ? root : std::string(1, c);
    return out;
}

std::set<std::string> Tree(const fs::path& root)
{
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.insert(e.path().string());
    return out;
}

struct Child
{
    pid_t pid = -1;
    fs::path root;
    fs::path watchLog;
    std::set<std::string> before;
};

Child Spawn(const Case& c, const fs::path& base, double seconds)
{
    Child ch;
    ch.root = base / c.name;
    fs::create_directories(ch.root / "cwd");
    for (const std::string& d : c.folders)
        fs::create_directories(Expand(d, ch.root.string()));
    for (const std::string& f : c.files)
        std::ofstream(Expand(f, ch.root.string())) << "on\n";
    ch.before = Tree(ch.root);
    ch.watchLog = base / (std::string(c.name) + ".watch");
    const int fd = open(ch.watchLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (fd < 0) return ch;

    std::string asan = "verify_asan_link_order=0:detect_leaks=0";
    if (const char* a = std::getenv("ASAN_OPTIONS")) asan = std::string(a) + ":" + asan;
    std::vector<std::string> env = {
        "PATH=/usr/bin:/bin",
        "EGL_PLATFORM=surfaceless",
        "LIBGL_ALWAYS_SOFTWARE=1",
        "GALLIUM_DRIVER=llvmpipe",
        "MESA_SHADER_CACHE_DISABLE=true", // the driver's own cache is not the plugin's file
        "LD_PRELOAD=" FX_FILEWATCH_PATH,
        "FX_FILEWATCH_FD=" + std::to_string(fd),
        "FX_FILEWATCH_MODULE=" + fs::path(FX_PLUGIN_PATH).filename().string(),
        "FX_FILES_CWD=" + (ch.root / "cwd").string(),
        "FX_FILES_SECONDS=" + std::to_string(seconds),
        "ASAN_OPTIONS=" + asan,
    };
    if (const char* u = std::getenv("UBSAN_OPTIONS"))
        env.push_back(std::string("UBSAN_OPTIONS=") + u);
    for (const std::string& e : c.env)
        env.push_back(Expand(e, ch.root.string()));
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=FilesChild.DISABLED_RendersForAWhile";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {&self[0], &filter[0], &disabled[0], nullptr};
    const std::string out = (base / (std::string(c.name) + ".out")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&ch.pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) ch.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    return ch;
}

std::vector<std::string> Lines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}
} // namespace

TEST(ReliabilityFiles, OnlyTheDocumentedPerfLogAndOnlyWhenOn)
{
    const std::string longPath = "@/" + std::string(5000, 'x');
    const std::string invalidUtf8 = "@/bad\xff\xfe\xc0\xaf";
    const Case cases[] = {
        {"off", {"HOME=@/home"}, {"@/home/Documents/QuarnFX"}, {}, ""},
        {"env-switch",
         {"HOME=@/home", "FX_PERF=1"},
         {"@/home/Documents/QuarnFX"},
         {},
         "@/home/Documents/QuarnFX/perf.log"},
        {"marker-third",
         {"HOME=@/home", "OneDrive=@/one", "USERPROFILE=@/user"},
         {"@/home/Documents/QuarnFX", "@/one/Documents/QuarnFX", "@/user/Documents/QuarnFX"},
         {"@/user/Documents/QuarnFX/perf_on"},
         "@/user/Documents/QuarnFX/perf.log"},
        // Folders that are too long, not UTF-8 or missing: nothing is created.
        {"hostile",
         {"FX_PERF=1", "XDG_DOCUMENTS_DIR=" + longPath, "OneDrive=" + invalidUtf8,
          "USERPROFILE=@/no/such/folder", "PUBLIC=" + longPath + "/Documents"},
         {},
         {},
         ""},
        {"hostile-relative",
         {"FX_PERF=1", "HOME=@/missing", "XDG_DOCUMENTS_DIR=relative/docs", "XDG_CONFIG_HOME=@/cfg",
          "OneDrive=" + invalidUtf8},
         {"@/cfg", "@/cwd/relative/docs/QuarnFX"},
         {"@/cfg/user-dirs.dirs"},
         ""},
        // A byte path that is not UTF-8 but exists is still the documented folder.
        {"non-utf8-folder",
         {"FX_PERF=1", "XDG_DOCUMENTS_DIR=" + invalidUtf8},
         {invalidUtf8 + "/QuarnFX"},
         {},
         invalidUtf8 + "/QuarnFX/perf.log"},
        // No candidate at all: perf.log in the host's working folder, as documented.
        {"no-candidates", {"FX_PERF=1"}, {}, {}, "@/cwd/perf.log"},
    };
    const fs::path base = fs::path(FX_BINARY_DIR) / "files-test";
    fs::remove_all(base);
    fs::create_directories(base);

    std::vector<Child> children;
    for (const Case& c : cases)
        children.push_back(Spawn(c, base, 6.5));
    for (size_t i = 0; i < children.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        ASSERT_GT(children[i].pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(children[i].pid, &status, 0), children[i].pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }

    int writes = 0;
    for (size_t i = 0; i < children.size(); ++i)
    {
        const Case& c = cases[i];
        const Child& ch = children[i];
        SCOPED_TRACE(c.name);
        const std::string expected = Expand(c.expectedLog, ch.root.string());
        // Every file call made with the plugin on the stack: appends to the expected log only.
        int logOpens = 0;
        for (const std::string& line : Lines(ch.watchLog))
        {
            if (line.rfind("plugin\t", 0) != 0) continue;
            ++writes;
            fs::path path = line.substr(line.rfind('\t') + 1);
            if (path.is_relative()) path = ch.root / "cwd" / path;
            const bool isLog =
                line.rfind("plugin\topen\twrite\t", 0) == 0 && path.filename() == "perf.log";
            EXPECT_TRUE(isLog) << line;
            if (!expected.empty())
            {
                EXPECT_EQ(path.string(), expected) << line;
            }
            logOpens += isLog ? 1 : 0;
        }
        // The sandbox gains the log and nothing else.
        std::set<std::string> after = Tree(ch.root);
        std::set<std::string> want = ch.before;
        if (!expected.empty()) want.insert(expected);
        EXPECT_EQ(after, want);
        if (!expected.empty())
        {
            EXPECT_GE(logOpens, 1);
            const std::vector<std::string> log = Lines(expected);
            ASSERT_FALSE(log.empty());
            EXPECT_NE(log[0].find("Quarni Glimmark"), std::string::npos) << log[0];
            EXPECT_NE(log[0].find("32x18"), std::string::npos) << log[0];
        }
    }
    std::printf("files: %zu environments, %d plugin file writes, all to the documented perf.log\n",
                children.size(), writes);
    if (!HasFailure()) fs::remove_all(base);
}
