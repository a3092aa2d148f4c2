// ffgl-host compare A B: two folders of rendered PNG frames, file by file, against the tolerance
// a faster path must hold against its reference path (premultiplied channels within 2/255, at
// least 99.9 % of the pixels within 1/255). Only the frames (frame_*.png) are compared, not the
// subfolders (a render's input/) or the contact sheets. Exit 0 within the tolerance, 1 outside it
// or on a missing or unreadable frame.
#include "tools/cli/Commands.h"
#include "tools/host/Png.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ffglhost
{
namespace cli
{
namespace
{
namespace fs = std::filesystem;

struct CompareArgs
{
    std::string a, b;
    float within = 2.0f;    // /255, every channel of every pixel
    float fraction = 99.9f; // % of pixels with every channel within 1/255
};
CompareArgs gArgs;

struct FrameDiff
{
    float worst = 0.0f; // /255
    size_t pixels = 0, within1 = 0;
};

bool CompareFrame(const std::string& a, const std::string& b, FrameDiff& d, std::string& error)
{
    Image ia, ib;
    if (!ReadPngPremultiplied(a, ia, &error) || !ReadPngPremultiplied(b, ib, &error)) return false;
    if (ia.width != ib.width || ia.height != ib.height)
    {
        error = "sizes differ";
        return false;
    }
    for (size_t p = 0; p + 3 < ia.rgba.size(); p += 4)
    {
        float w = 0.0f;
        for (size_t c = 0; c < 4; ++c)
            w = std::max(w, std::fabs(ia.rgba[p + c] - ib.rgba[p + c]) * 255.0f);
        d.worst = std::max(d.worst, w);
        d.within1 += w <= 1.0f + 1e-3f;
        ++d.pixels;
    }
    return true;
}

int RunCompare()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(gArgs.a, ec))
    {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && e.path().extension() == ".png" && name.rfind("frame_", 0) == 0)
            names.push_back(name);
    }
    if (ec) return Fail("cannot read " + gArgs.a + ": " + ec.message());
    if (names.empty()) return Fail("no PNG frames in " + gArgs.a);
    std::sort(names.begin(), names.end());

    FrameDiff all;
    double lowest = 100.0;
    std::string worstFrame, lowestFrame;
    for (const std::string& name : names)
    {
        FrameDiff d;
        std::string error;
        if (!CompareFrame(gArgs.a + "/" + name, gArgs.b + "/" + name, d, error))
            return Fail(name + ": " + error);
        const double pct = d.pixels ? 100.0 * double(d.within1) / double(d.pixels) : 100.0;
        if (d.worst > all.worst || worstFrame.empty())
        {
            all.worst = std::max(all.worst, d.worst);
            worstFrame = name;
        }
        if (pct < lowest || lowestFrame.empty())
        {
            lowest = std::min(lowest, pct);
            lowestFrame = name;
        }
    }
    const bool ok = all.worst <= gArgs.within + 1e-3f && lowest >= double(gArgs.fraction);
    std::printf("%s  %zu frames  largest difference %.2f/255 (%s)  lowest within 1/255 %.3f %% (%s)"
                "  %s\n",
                gArgs.a.c_str(), names.size(), double(all.worst), worstFrame.c_str(), lowest,
                lowestFrame.c_str(), ok ? "within" : "OUTSIDE");
    return ok ? 0 : 1;
}

Registrar reg(
    "compare",
    [](CLI::App& app, Command& c)
    {
        CLI::App* sub = app.add_subcommand(
            "compare", "Compare two folders of rendered frames against the faster-path tolerance");
        sub->add_option("a", gArgs.a, "Folder of PNG frames (the path under test)")->required();
        sub->add_option("b", gArgs.b, "Folder with the same frames (the reference path)")
            ->required();
        sub->add_option("--within", gArgs.within, "Largest channel difference allowed, in 1/255");
        sub->add_option("--fraction", gArgs.fraction,
                        "Smallest % of pixels whose channels are all within 1/255");
        c.sub = sub;
        c.run = [] { return RunCompare(); };
    });

} // namespace
} // namespace cli
} // namespace ffglhost
