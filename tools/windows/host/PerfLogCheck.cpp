// With FX_PERF set, the performance log lands in the user's documents folder as Windows names it:
// <Documents>\QuarnFX\perf.log, one line per five seconds of frames.
#include "tools/windows/host/Checks.h"
#include "tools/windows/host/Scenarios.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>

namespace winhost
{
namespace
{
std::string Utf8(const std::wstring& w)
{
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring DocumentsFolder()
{
    wchar_t buf[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, buf))) return {};
    return buf;
}

std::string ReadAll(const std::wstring& path)
{
    std::string out;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}
} // namespace

void CheckPerfLog(Report& r, const std::string& plugin)
{
    if (!r.Check(std::getenv("FX_PERF") != nullptr, "perf switch", "FX_PERF set")) return;
    const std::wstring docs = DocumentsFolder();
    if (!r.Check(!docs.empty(), "documents folder", Utf8(docs))) return;
    // The log never creates its folder: the user (here the test) makes it.
    const std::wstring folder = docs + L"\\QuarnFX";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring log = folder + L"\\perf.log";
    DeleteFileW(log.c_str());

    const Scenario& s = Scenarios()[0];
    ffglhost::TestHost host;
    if (!r.Check(host.Start(plugin, s.width, s.height) && host.AddInput(ScenarioInput(s, 0)) >= 0,
                 "perf host", host.Error()))
        return;
    // The first line is due five seconds after logging turns on at the first frame.
    const ULONGLONG start = GetTickCount64();
    std::string text;
    bool ok = true;
    while (ok && GetTickCount64() - start < 9000)
    {
        ok = host.RenderAt(double(GetTickCount64() - start) / 1000.0);
        Sleep(10);
        if (GetTickCount64() - start > 5000 && !(text = ReadAll(log)).empty()) break;
    }
    r.Check(ok, "perf frames", host.Error());
    const std::string line = text.substr(0, text.find('\n'));
    r.Check(!text.empty() && text.back() == '\n', "perf.log written", Utf8(log));
    char size[32];
    std::snprintf(size, sizeof size, "%5dx%-5d", s.width, s.height);
    r.Check(line.find("  Quarni Glimmark   ") != std::string::npos &&
                line.find(size) != std::string::npos &&
                line.find(" scale 100% ") != std::string::npos &&
                line.find('\r') == std::string::npos,
            "perf.log line", line);
    r.Check(host.Violations().empty(), "perf host state",
            host.Violations().empty() ? "unchanged, no GL error" : host.ViolationReport());
}
} // namespace winhost
