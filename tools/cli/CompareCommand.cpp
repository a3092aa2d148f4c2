// ffgl-host compare A B: two folders of rendered PNG frames, file by file, against the viewer's
// tolerance a faster path must hold against its reference path (tools/host/Tolerance.h, on the
// premultiplied channels). Only the frames (frame_*.png) are compared, not the subfolders (a
// render's input/) or the contact sheets. Prints one verdict line naming each rule that failed,
// where and by how much. Exit 0 within the tolerance, 1 outside it or on a missing or unreadable
// frame.
#include "tools/cli/Commands.h"
#include "tools/host/Png.h"
#include "tools/host/Tolerance.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
};
CompareArgs gArgs;

bool CompareFrame(const std::string& a, const std::string& b, int frame, tolerance::Verdict& v,
                  std::string& error)
{
    Image ia, ib;
    if (!ReadPngPremultiplied(a, ia, &error) || !ReadPngPremultiplied(b, ib, &error)) return false;
    if (ia.width != ib.width || ia.height != ib.height)
    {
        error = "sizes differ";
        return false;
    }
    v = tolerance::Judge(ia.rgba, ib.rgba, ia.width, ia.height, frame);
    return true;
}

// The number in frame_NNNN.png.
int FrameNumber(const std::string& name)
{
    return std::atoi(name.c_str() + 6);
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

    tolerance::Verdict run;
    for (const std::string& name : names)
    {
        tolerance::Verdict v;
        std::string error;
        if (!CompareFrame(gArgs.a + "/" + name, gArgs.b + "/" + name, FrameNumber(name), v, error))
            return Fail(name + ": " + error);
        tolerance::Fold(run, v);
    }
    std::printf("%s  %zu frames  %s\n", gArgs.a.c_str(), names.size(),
                tolerance::Describe(run).c_str());
    return run.Within() ? 0 : 1;
}

Registrar
    reg("compare",
        [](CLI::App& app, Command& c)
        {
            CLI::App* sub = app.add_subcommand(
                "compare", "Compare two folders of rendered frames against the viewer's tolerance");
            sub->add_option("a", gArgs.a, "Folder of PNG frames (the path under test)")->required();
            sub->add_option("b", gArgs.b, "Folder with the same frames (the reference path)")
                ->required();
            c.sub = sub;
            c.run = [] { return RunCompare(); };
        });

} // namespace
} // namespace cli
} // namespace ffglhost
