// The program check of the Windows step: the scenes of tests/gl/ProgramScenes.h on this platform's
// GL, every shader compiled and every program linked, and the programs the same as the Linux
// build makes, scene by scene (tools/windows/run-tests.sh writes the Linux list, then checks it
// under Wine).
//   program_check write FILE    each scene's programs, as digests of their texts, into FILE
//   program_check check FILE    one line per scene of FILE: each of its programs made, compiled
//                               and linked here, and no program FILE does not list
#include "tests/gl/ProgramScenes.h"
#include "tests/gl/ProgramTexts.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using Digests = std::set<std::string>;

// FNV-1a over both stages' texts, as 16 hex digits.
std::string Digest(const LinkedProgram& p)
{
    uint64_t h = 14695981039346656037ull;
    for (const std::string* t : {&p.vertex, &p.fragment})
    {
        for (unsigned char c : *t)
            h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xffu) * 1099511628211ull; // between and after the stages
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
    return buf;
}

struct Run
{
    std::vector<std::string> order; // scenes as run
    std::map<std::string, Digests> programs;
    std::map<std::string, std::vector<std::string>> failures; // by scene
    std::vector<std::string> other;                           // failures outside any scene
};

bool StartsWithScene(const std::string& line, const std::string& scene)
{
    return line.compare(0, scene.size() + 2, scene + ": ") == 0;
}

Run RunScenes()
{
    Run run;
    InProcessFrame frame;
    if (!frame.Start(kProgramSceneWidth, kProgramSceneHeight))
    {
        run.other.push_back("no GL context or framebuffer");
        return run;
    }
    ProgramTexts texts;
    std::vector<std::string> failures =
        RunProgramScenes(frame, [&](const std::string& scene) { texts.Enter(scene); });
    for (const std::string& f : texts.Failures())
        failures.push_back(f);
    const std::vector<LinkedProgram> programs = texts.Programs();
    for (const SceneLinks& s : texts.Scenes())
    {
        run.order.push_back(s.name);
        Digests& d = run.programs[s.name];
        for (size_t i : s.programs)
            if (programs[i].linked) d.insert(Digest(programs[i]));
    }
    for (const std::string& f : failures)
    {
        bool filed = false;
        for (const std::string& scene : run.order)
            if (!filed && StartsWithScene(f, scene))
            {
                run.failures[scene].push_back(f.substr(scene.size() + 2));
                filed = true;
            }
        if (!filed) run.other.push_back(f);
    }
    return run;
}

// The first few items of a list, and how many more there are.
std::string Few(const std::vector<std::string>& items, const char* sep)
{
    std::string out;
    for (size_t i = 0; i < items.size() && i < 3; ++i)
        out += (i ? sep : "") + items[i];
    if (items.size() > 3) out += sep + ("and " + std::to_string(items.size() - 3) + " more");
    return out;
}

bool Line(bool ok, const std::string& name, const std::string& detail)
{
    std::printf("%-5s %-36s %s\n", ok ? "ok" : "FAIL", name.c_str(), detail.c_str());
    std::fflush(stdout);
    return ok;
}

int Write(const std::string& path)
{
    const Run run = RunScenes();
    bool ok = run.other.empty();
    for (const std::string& f : run.other)
        Line(false, "programs", f);
    std::ofstream out(path, std::ios::binary);
    size_t count = 0;
    for (const std::string& scene : run.order)
    {
        for (const std::string& f :
             run.failures.count(scene) ? run.failures.at(scene) : std::vector<std::string>())
            ok = Line(false, "programs: " + scene, f);
        for (const std::string& d : run.programs.at(scene))
            out << d << '\t' << scene << '\n';
        count += run.programs.at(scene).size();
    }
    out.close();
    if (!out || run.order.empty()) return 1;
    std::printf("%zu programs in %zu scenes written to %s\n", count, run.order.size(),
                path.c_str());
    return ok ? 0 : 1;
}

int Check(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> order;
    std::map<std::string, Digests> expected;
    std::string line;
    while (std::getline(in, line))
    {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string scene = line.substr(tab + 1);
        if (!expected.count(scene)) order.push_back(scene);
        expected[scene].insert(line.substr(0, tab));
    }
    if (!Line(!order.empty(), "programs: Linux list", path)) return 1;

    const Run run = RunScenes();
    int failed = 0;
    for (const std::string& f : run.other)
        failed += !Line(false, "programs", f);
    for (const std::string& scene : order)
    {
        const Digests& want = expected[scene];
        const Digests got = run.programs.count(scene) ? run.programs.at(scene) : Digests();
        std::vector<std::string> missing, extra;
        for (const std::string& d : want)
            if (!got.count(d)) missing.push_back(d);
        for (const std::string& d : got)
            if (!want.count(d)) extra.push_back(d);
        std::string detail = std::to_string(want.size() - missing.size()) + " of " +
                             std::to_string(want.size()) + " made, compiled and linked";
        const std::vector<std::string> faults =
            run.failures.count(scene) ? run.failures.at(scene) : std::vector<std::string>();
        if (!missing.empty()) detail += "; not made: " + Few(missing, " ");
        if (!extra.empty()) detail += "; not on Linux: " + Few(extra, " ");
        if (!faults.empty()) detail += "; " + Few(faults, "; ");
        failed +=
            !Line(missing.empty() && extra.empty() && faults.empty(), "programs: " + scene, detail);
    }
    for (const std::string& scene : run.order)
        if (!expected.count(scene)) failed += !Line(false, "programs: " + scene, "not on Linux");
    return failed == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string cmd = argc == 3 ? argv[1] : "";
    if (cmd == "write") return Write(argv[2]);
    if (cmd == "check") return Check(argv[2]);
    std::fprintf(stderr, "usage: program_check write FILE | program_check check FILE\n");
    return 2;
}
