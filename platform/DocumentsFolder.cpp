// The user's documents folder: the shell's personal folder on Windows, the XDG one elsewhere.
#include "platform/DocumentsFolder.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#else
#include "platform/Env.h"

#include <cstdio>
#include <cstring>
#endif

namespace platform
{
namespace
{
#ifdef _WIN32
using GetFolderPathW = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
constexpr int kCsidlPersonal = 5;

// Converts in two passes: the first call, given no buffer, returns the byte count, and the second
// fills a string of exactly that size. Since len is passed explicitly, no terminator is counted or
// written. An empty input or a failed pass gives an empty string.
std::string Utf8FromWide(const wchar_t* w, int len)
{
    if (len <= 0) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w, len, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, w, len, &out[0], n, nullptr, nullptr) != n) return {};
    return out;
}

std::string Lookup()
{
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell) return {};
    auto fn = reinterpret_cast<GetFolderPathW>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHGetFolderPathW")));
    std::string out;
    if (fn)
    {
        wchar_t buf[MAX_PATH + 1] = {};
        if (SUCCEEDED(fn(nullptr, kCsidlPersonal, nullptr, 0, buf)))
        {
            // Forces a zero into the last of the MAX_PATH + 1 slots, so wcslen stops inside the
            // buffer.
            buf[MAX_PATH] = L'\0';
            out = Utf8FromWide(buf, int(wcslen(buf)));
        }
    }
    // Must come after the last use of fn, which points into this library.
    FreeLibrary(shell);
    return out;
}
#else
// Strips trailing slashes, keeping a lone "/".
std::string TrimSlashes(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// The XDG_DOCUMENTS_DIR entry of a user-dirs.dirs file, with a leading $HOME expanded.
// Shell quoting is limited to what xdg-user-dirs writes: "$HOME/..." or "/...".
std::string FromUserDirsFile(const std::string& file, const std::string& home)
{
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return {};
    static const char kKey[] = "XDG_DOCUMENTS_DIR=";
    std::string value;
    char line[4096];
    for (int lines = 0; lines < 1000 && std::fgets(line, sizeof line, f); ++lines)
    {
        size_t len = std::strlen(line);
        bool whole = len > 0 && line[len - 1] == '\n';
        // A last line that merely lacks its newline is still parsed, because reading it has
        // already set end of file.
        if (!whole && !std::feof(f))
        {
            // Over-long line: skip its rest.
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n')
            {
            }
            continue;
        }
        while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'))
            line[--len] = '\0';
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (std::strncmp(p, kKey, sizeof kKey - 1) != 0) continue;
        p += sizeof kKey - 1;
        std::string v(p);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With home "/home/u", "$HOME/Docs" becomes "/home/u/Docs". "$HOMEX/Docs" is not expanded,
        // and the check for a leading slash below then drops it.
        if (v.compare(0, 5, "$HOME") == 0 && (v.size() == 5 || v[5] == '/'))
        {
            if (home.empty()) continue;
            v = home + v.substr(5);
        }
        if (v.empty() || v[0] != '/') continue;
        // The loop goes on after a match, so a later valid entry replaces an earlier one, as a
        // repeated assignment in a shell would.
        value = v;
    }
    std::fclose(f);
    return value.empty() ? value : TrimSlashes(value);
}

// Tries the sources in order: the environment variable, the user-dirs file, then Documents under
// HOME. Only the form of the path is checked, not whether the folder exists.
std::string Lookup()
{
    std::string v;
    // Relative values are ignored, as XDG asks: they would follow the host's working directory.
    if (EnvValue("XDG_DOCUMENTS_DIR", v) && !v.empty() && v[0] == '/') return TrimSlashes(v);
    std::string home;
    EnvValue("HOME", home);
    std::string config;
    if (!EnvValue("XDG_CONFIG_HOME", config) || config.empty() || config[0] != '/')
    {
        if (!home.empty()) config = home + "/.config";
    }
    if (!config.empty())
    {
        v = FromUserDirsFile(config + "/user-dirs.dirs", home);
        if (!v.empty()) return v;
    }
    if (home.empty()) return {};
    return TrimSlashes(home) + "/Documents";
}
#endif
} // namespace

std::string LookupDocumentsFolder()
{
    // Turns an exception, such as a failed allocation, into the empty result. If it escaped, the
    // static in DocumentsFolder would stay uninitialised and the next call would run the lookup
    // again.
    try
    {
        return Lookup();
    }
    catch (...)
    {
        return {};
    }
}

const std::string& DocumentsFolder()
{
    static const std::string folder = LookupDocumentsFolder();
    return folder;
}
} // namespace platform
