// Diagnostics through the real plugin, each test on a fresh load (a copy of the library), so the
// switches read at load and the per-process folder lookup see this test's environment.
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A private temp folder with a copy of the plugin in it.
struct FreshPlugin
{
    fs::path root;
    fs::path plugin;
    FreshPlugin()
    {
        char tmpl[] = "/tmp/diagloadXXXXXX";
        if (!mkdtemp(tmpl)) return;
        root = tmpl;
        plugin = root / "Glimmark.so";
        fs::copy_file(FX_PLUGIN_PATH, plugin);
    }
    ~FreshPlugin()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Captures what is written to file descriptor 2 while alive.
class StderrCapture
{
public:
    explicit StderrCapture(const fs::path& file) : file_(file)
    {
        std::fflush(stderr);
        saved_ = dup(2);
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    std::string Stop()
    {
        if (saved_ >= 0)
        {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
        std::ifstream in(file_);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    ~StderrCapture() { Stop(); }

private:
    fs::path file_;
    int saved_ = -1;
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// Sets or clears one variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { had_ ? setenv(name_.c_str(), old_.c_str(), 1) : unsetenv(name_.c_str()); }

private:
    std::string name_, old_;
    bool had_ = false;
};

ffglhost::Image Grey(int w, int h)
{
    ffglhost::Image img(w, h);
    img.Fill(0.5f, 0.5f, 0.5f, 1.0f);
    return img;
}
} // namespace

TEST(PassTimesLoad, SetAfterLoadDoesNothing)
{
    FreshPlugin p;
    ASSERT_FALSE(p.root.empty());
    ScopedEnv off("FX_PASS_TIMES", nullptr);
    ffglhost::TestHost host;
    ASSERT_TRUE(host.Start(p.plugin.string(), 64, 36)) << host.Error();
    ASSERT_GE(host.AddInput(Grey(64, 36)), 0);
    ScopedEnv on("FX_PASS_TIMES", "");
    StderrCapture cap(p.root / "stderr.txt");
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(host.Process()) << host.Error();
    EXPECT_EQ(Count(cap.Stop(), "passes ms:"), 0u);
}

TEST(PassTimesLoad, EmptyValueAtLoadPrintsEveryThirtyFrames)
{
    FreshPlugin p;
    ASSERT_FALSE(p.root.empty());
    ScopedEnv on("FX_PASS_TIMES", "");
    ffglhost::TestHost host;
    ASSERT_TRUE(host.Start(p.plugin.string(), 64, 36)) << host.Error();
    ASSERT_GE(host.AddInput(Grey(64, 36)), 0);
    StderrCapture cap(p.root / "stderr.txt");
    for (int i = 0; i < 29; ++i)
        ASSERT_TRUE(host.Process()) << host.Error();
    std::fflush(stderr);
    {
        std::ifstream in(p.root / "stderr.txt");
        std::string sofar((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Count(sofar, "passes ms:"), 0u);
    }
    ASSERT_TRUE(host.Process()) << host.Error();
    const std::string text = cap.Stop();
    ASSERT_EQ(Count(text, "passes ms: stab "), 1u) << text;
    const std::string line = text.substr(text.find("passes ms:"));
    double v[8];
    EXPECT_EQ(std::sscanf(line.c_str(),
                          "passes ms: stab %lf fields %lf hist %lf pre %lf state %lf main %lf "
                          "blit %lf debris %lf",
                          &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]),
              8)
        << line;
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}

// FX_PERF with a documents folder from XDG: two instances each append their own line; the GL
// release of one and its re-creation keep the host state clean.
TEST(PerfLogLoad, TwoInstancesLogTheirOwnViewports)
{
    FreshPlugin p;
    ASSERT_FALSE(p.root.empty());
    const fs::path docs = p.root / "docs";
    fs::create_directories(docs / "QuarnFX");
    ScopedEnv perf("FX_PERF", "1");
    ScopedEnv xdg("XDG_DOCUMENTS_DIR", docs.c_str());
    ffglhost::TestHost host;
    ASSERT_TRUE(host.Start(p.plugin.string(), 64, 36)) << host.Error();
    ASSERT_GE(host.AddInput(Grey(64, 36)), 0);
    void* second = host.Instantiate(ffglhost::abi::Viewport{0, 0, 32, 18});
    ASSERT_NE(second, nullptr) << host.Error();

    // Each instance writes about every 5 s from its own first frame; on a loaded machine the
    // frames are slow, so wait (within a generous deadline) until both have written a line.
    auto readLines = [&]
    {
        std::ifstream in(docs / "QuarnFX/perf.log");
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    };
    auto count = [](const std::vector<std::string>& ls, const char* what)
    {
        size_t n = 0;
        for (const std::string& l : ls)
            n += l.find(what) != std::string::npos;
        return n;
    };
    const char* kBig = "     64x36    scale 100%";
    const char* kSmall = "     32x18    scale 100%";
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int frames = 0;
    std::vector<std::string> lines;
    while (Clock::now() - start < std::chrono::seconds(90))
    {
        ASSERT_TRUE(host.Process()) << host.Error();
        ASSERT_TRUE(host.Process(second)) << host.Error();
        if (++frames == 10)
        {
            ASSERT_TRUE(host.Deinstantiate(second)) << host.Error();
            second = host.Instantiate(ffglhost::abi::Viewport{0, 0, 32, 18});
            ASSERT_NE(second, nullptr) << host.Error();
        }
        lines = readLines();
        if (frames > 10 && count(lines, kBig) >= 1 && count(lines, kSmall) >= 1) break;
    }
    ASSERT_GE(count(lines, kBig), 1u);
    ASSERT_GE(count(lines, kSmall), 1u);
    for (const std::string& l : lines)
        EXPECT_NE(l.find("  Quarni Glimmark   "), std::string::npos) << l;
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
