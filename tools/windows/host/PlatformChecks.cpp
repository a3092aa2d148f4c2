// The OS layer's Windows side, from the same source as the DLL, run under the Windows runtime:
// path conversion, wide-path file calls, the documents folder and the GL context key.
#include "platform/DocumentsFolder.h"
#include "platform/FileIO.h"
#include "platform/GLContextKey.h"
#include "tools/host/HeadlessGL.h"
#include "tools/windows/host/Checks.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>

namespace winhost
{
namespace
{
// Runs the platform functions against answers obtained directly from Windows or written out by
// hand. The helpers convert and read through Win32 and the C runtime, so they do not depend on the
// code under test. CheckPlatform runs the four groups in turn, and a failure in one does not stop
// the next.
std::string Utf8(const std::wstring& w)
{
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FromAnsi(const std::string& s)
{
    // CP_ACP is the code page of the running system, so the expected text follows the machine's
    // setting.
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), &out[0], n);
    return out;
}

std::string ReadAll(const std::wstring& path)
{
    std::string out;
    // Binary mode shows the bytes really on disk, which the newline check relies on.
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

void CheckPaths(Report& r)
{
    const std::string utf8 = "C:\\x\\Dok\xC3\xBCmente\\perf.log"; // u with diaeresis, UTF-8
    r.Check(platform::ToNativePath(utf8) == L"C:\\x\\Dok\u00FCmente\\perf.log", "path from UTF-8",
            utf8);
    // The byte FC cannot occur in UTF-8, so the conversion has to fall back to the ANSI code page.
    const std::string ansi = "C:\\x\\Dok\xFCmente\\perf.log"; // not valid UTF-8
    const std::wstring got = platform::ToNativePath(ansi);
    r.Check(!got.empty() && got == FromAnsi(ansi), "path from the ANSI code page", Utf8(got));
    r.Check(platform::ToNativePath("").empty(), "empty path stays empty");
}

void CheckWideFiles(Report& r)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    // The name mixes Latin and Japanese letters, which a narrow path in a Western code page could
    // not hold.
    const std::wstring folder = std::wstring(temp) + L"fx \u00DCbung \u65E5\u672C";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"\\perf.log";
    // Removes a file left by an earlier run, which would break both the missing-file check and the
    // exact content check.
    DeleteFileW(file.c_str());
    const std::string path = Utf8(file);
    r.Check(!platform::FileExists(platform::ToNativePath(path)), "file status: missing", path);
    const bool appended =
        platform::AppendToFile(path, "one\n", 4) && platform::AppendToFile(path, "two\n", 4);
    r.Check(appended && platform::FileExists(platform::ToNativePath(path)),
            "append to a wide path");
    // Eight bytes are expected; text mode would have written ten, with a carriage return before
    // each newline.
    r.Check(ReadAll(file) == "one\ntwo\n", "append without newline translation");
    r.Check(!platform::AppendToFile(Utf8(folder + L"\\missing\\perf.log"), "x\n", 2),
            "append never creates a folder");
    // The file goes first because RemoveDirectoryW only removes an empty folder.
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

void CheckDocuments(Report& r)
{
    wchar_t buf[MAX_PATH + 1] = {};
    const bool found = SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, buf));
    const std::string want = Utf8(buf);
    r.Check(found && !want.empty() && platform::DocumentsFolder() == want,
            "documents folder lookup", platform::DocumentsFolder());
}

void CheckContextKey(Report& r)
{
    ffglhost::HeadlessGL a, b;
    if (!r.Check(a.Create() && b.Create(), "context key contexts", a.Error() + b.Error())) return;
    // Needed because b.Create() left the context of `b` current.
    a.MakeCurrent();
    void* ka = platform::CurrentGLContextKey();
    const bool aIsWgl = ka == reinterpret_cast<void*>(wglGetCurrentContext());
    b.MakeCurrent();
    void* kb = platform::CurrentGLContextKey();
    const bool bIsWgl = kb == reinterpret_cast<void*>(wglGetCurrentContext());
    // With nothing current the key must be null, which the last check tests through `none`.
    ffglhost::HeadlessGL::ReleaseCurrent();
    void* none = platform::CurrentGLContextKey();
    r.Check(ka && kb && ka != kb && aIsWgl && bIsWgl && !none, "context key is the WGL context");
}
} // namespace

void CheckPlatform(Report& r)
{
    CheckPaths(r);
    CheckWideFiles(r);
    CheckDocuments(r);
    CheckContextKey(r);
}
} // namespace winhost
