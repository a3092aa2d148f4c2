// File status and append through the C runtime, wide-path calls on Windows.
#include "platform/FileIO.h"

#ifdef _WIN32
#include <windows.h>

#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform
{
#ifdef _WIN32
NativePath ToNativePath(const std::string& path)
{
    // The conversion call takes the length as an int, so a longer path is refused before the cast.
    if (path.empty() || path.size() > size_t(INT_MAX)) return {};
    const int len = int(path.size());
    UINT cp = CP_UTF8;
    // Without this flag bad UTF-8 would be replaced instead of refused, and the fallback to the
    // ANSI code page below would not be reached.
    DWORD flags = MB_ERR_INVALID_CHARS;
    int n = MultiByteToWideChar(cp, flags, path.data(), len, nullptr, 0);
    if (n <= 0)
    {
        cp = CP_ACP;
        flags = 0;
        n = MultiByteToWideChar(cp, flags, path.data(), len, nullptr, 0);
    }
    if (n <= 0) return {};
    std::wstring out(size_t(n), L'\0');
    if (MultiByteToWideChar(cp, flags, path.data(), len, &out[0], n) != n) return {};
    return out;
}

bool FileExists(const NativePath& path)
{
    if (path.empty()) return false;
    struct _stat st;
    return _wstat(path.c_str(), &st) == 0;
}

bool AppendToFile(const std::string& path, const char* data, size_t len)
{
    NativePath w = ToNativePath(path);
    if (w.empty()) return false;
    FILE* f = _wfopen(w.c_str(), L"ab");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, len, f) == len;
    // fclose stands first so that the file is closed even after a short write. It also flushes the
    // buffer, so its failure counts as a failed append.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
#else
NativePath ToNativePath(const std::string& path)
{
    return path;
}

bool FileExists(const NativePath& path)
{
    if (path.empty()) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool AppendToFile(const std::string& path, const char* data, size_t len)
{
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // One write per line keeps lines of several instances whole in the shared file.
    size_t done = 0;
    // A short write continues where it stopped: if 60 of 100 bytes went out, the next call passes
    // the last 40. An interrupted call is repeated, while another error or a zero result ends the
    // loop with done below len.
    while (done < len)
    {
        ssize_t n = ::write(fd, data + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // Closes before comparing, so the descriptor is released after a failed write too. With len 0
    // nothing is written and the result depends on the close alone.
    bool ok = ::close(fd) == 0 && done == len;
    return ok;
}
#endif
} // namespace platform
