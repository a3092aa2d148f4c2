// The Windows test host: loads Glimmark.dll through the Windows loader and checks it.
//   host.exe info PLUGIN OUT         canonical identity and parameter dump into OUT
//   host.exe test PLUGIN REFDIR      identity, renders, two-context cache (REFDIR: Linux output)
//   host.exe perf PLUGIN             performance log in the documents folder (FX_PERF set)
#include "tools/windows/host/CanonicalDump.h"
#include "tools/windows/host/Checks.h"

#include "tools/host/HeadlessGL.h"

#include <cstdio>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: host.exe info PLUGIN OUT | test PLUGIN REFDIR | perf PLUGIN\n");
    return 2;
}

int Info(const std::string& plugin, const std::string& outPath)
{
    ffglhost::PluginLibrary lib;
    if (!lib.Load(plugin))
    {
        std::fprintf(stderr, "%s\n", lib.Error().c_str());
        return 1;
    }
    const std::string dump = winhost::CanonicalDump(lib);
    FILE* f = std::fopen(outPath.c_str(), "wb");
    if (!f) return 1;
    const bool ok = std::fwrite(dump.data(), 1, dump.size(), f) == dump.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}

// The context every check will get: GL 4.1 core, exactly.
bool CheckContext(winhost::Report& r)
{
    ffglhost::HeadlessGL gl;
    if (!r.Check(gl.Create(), "GL context", gl.Error())) return false;
    const bool exact = ffglhost::HeadlessGL::MajorVersion() == 4 &&
                       ffglhost::HeadlessGL::MinorVersion() == 1 &&
                       ffglhost::HeadlessGL::IsCoreProfile();
    return r.Check(exact, "GL 4.1 core",
                   ffglhost::HeadlessGL::VersionString() + ", " +
                       ffglhost::HeadlessGL::RendererString());
}

int Finish(const winhost::Report& r)
{
    std::printf("%d passed, %d failed\n", r.Passed(), r.Failed());
    return r.Failed() == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    const std::string cmd = argv[1], plugin = argv[2];
    try
    {
        if (cmd == "info" && argc == 4) return Info(plugin, argv[3]);
        winhost::Report r;
        if (cmd == "test" && argc == 4)
        {
            winhost::CheckIdentity(r, plugin, argv[3]);
            if (CheckContext(r))
            {
                winhost::CheckPlatform(r);
                winhost::CheckScenarios(r, plugin, argv[3]);
                winhost::CheckContextCache(r, plugin, argv[3]);
            }
            return Finish(r);
        }
        if (cmd == "perf" && argc == 3)
        {
            if (CheckContext(r)) winhost::CheckPerfLog(r, plugin);
            return Finish(r);
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "host.exe: %s\n", e.what());
        return 1;
    }
    return Usage();
}
