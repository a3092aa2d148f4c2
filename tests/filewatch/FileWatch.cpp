// Preloaded into a test process: reports every call that could create, change or remove a file,
// with whether the plugin module was on the call stack, to the descriptor FX_FILEWATCH_FD.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Set while this thread is inside Report. Building a report can itself open files, for example
// when backtrace loads its support library, and those calls come back through the wrappers below;
// without the flag they would recurse. Being per thread, it does not silence reports from other
// threads.
thread_local bool t_inside = false;

// The plugin is on the stack when any frame lies in a module whose path has FX_FILEWATCH_MODULE.
bool FromPlugin()
{
    const char* module = std::getenv("FX_FILEWATCH_MODULE");
    // strstr finds an empty string in every path, so without this check an empty setting would
    // mark calls from anywhere as the plugin's.
    if (!module || !*module) return false;
    void* frames[64];
    // Covers the 64 innermost frames; a plugin frame further out does not count.
    const int n = backtrace(frames, 64);
    for (int i = 0; i < n; ++i)
    {
        Dl_info info;
        if (dladdr(frames[i], &info) && info.dli_fname && std::strstr(info.dli_fname, module))
            return true;
    }
    return false;
}

// Sends one tab-separated line: origin, call, detail, path. A plugin opening /tmp/a for writing
// gives "plugin", "open", "write", "/tmp/a". The wrappers call this before the real function, so
// an attempt is reported even when it then fails, and the errno of that failure is set after the
// calls made here.
void Report(const char* call, const char* path, const char* detail)
{
    if (t_inside) return;
    t_inside = true;
    const char* fdText = std::getenv("FX_FILEWATCH_FD");
    if (fdText)
    {
        char line[16384];
        const int n =
            std::snprintf(line, sizeof line, "%s\t%s\t%s\t%s\n", FromPlugin() ? "plugin" : "other",
                          call, detail, path ? path : "(null)");
        if (n > 0)
        {
            // snprintf returns the length the full line would have had, so a result of 20000 is
            // cut to the 16383 characters really stored. A line cut this way has lost its newline.
            const size_t len = size_t(n) < sizeof line ? size_t(n) : sizeof line - 1;
            ssize_t w = write(std::atoi(fdText), line, len);
            (void)w;
        }
    }
    t_inside = false;
}

// O_RDONLY is zero on Linux and cannot be tested as a bit, so the test looks for the flags that
// write or create. O_CREAT counts even with read-only access.
bool Writes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

// "r" and "rb" are plain reads; "r+", "w" and "a" count as writes, and a null mode does not.
bool Writes(const char* mode)
{
    return mode && (std::strpbrk(mode, "wa+") != nullptr);
}

// RTLD_NEXT searches the libraries after this one and so finds the function that the wrapper
// hides. Calling it by its plain name would enter the wrapper again.
template <typename F> F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t ModeArg(int flags, va_list ap)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
}
} // namespace

// The one macro argument is the wrapper's name, the label in the report and the symbol to forward
// to, so the three cannot drift apart. The mode is forwarded on every call, since the real
// function uses it only when the flags call for one.
#define FX_WATCH_OPEN(name)                                                                        \
    extern "C" int name(const char* path, int flags, ...)                                          \
    {                                                                                              \
        va_list ap;                                                                                \
        va_start(ap, flags);                                                                       \
        const mode_t mode = ModeArg(flags, ap);                                                    \
        va_end(ap);                                                                                \
        if (Writes(flags)) Report(#name, path, "write");                                           \
        return Next<int (*)(const char*, int, ...)>(#name)(path, flags, mode);                     \
    }
// The path is reported as the caller gave it; dir, from which a relative path starts, is forwarded
// but does not appear in the line.
#define FX_WATCH_OPENAT(name)                                                                      \
    extern "C" int name(int dir, const char* path, int flags, ...)                                 \
    {                                                                                              \
        va_list ap;                                                                                \
        va_start(ap, flags);                                                                       \
        const mode_t mode = ModeArg(flags, ap);                                                    \
        va_end(ap);                                                                                \
        if (Writes(flags)) Report(#name, path, "write");                                           \
        return Next<int (*)(int, const char*, int, ...)>(#name)(dir, path, flags, mode);           \
    }
#define FX_WATCH_FOPEN(name)                                                                       \
    extern "C" FILE* name(const char* path, const char* mode)                                      \
    {                                                                                              \
        if (Writes(mode)) Report(#name, path, mode);                                               \
        return Next<FILE* (*)(const char*, const char*)>(#name)(path, mode);                       \
    }

// The names ending in 64 are separate symbols, called by programs built for large files, so they
// need wrappers of their own.
FX_WATCH_OPEN(open)
FX_WATCH_OPEN(open64)
FX_WATCH_OPENAT(openat)
FX_WATCH_OPENAT(openat64)
FX_WATCH_FOPEN(fopen)
FX_WATCH_FOPEN(fopen64)

extern "C" int creat(const char* path, mode_t mode)
{
    Report("creat", path, "write");
    return Next<int (*)(const char*, mode_t)>("creat")(path, mode);
}

extern "C" FILE* freopen(const char* path, const char* mode, FILE* f)
{
    // A null path asks for a new mode on the file already open, and is reported as "(null)".
    if (Writes(mode)) Report("freopen", path, mode);
    return Next<FILE* (*)(const char*, const char*, FILE*)>("freopen")(path, mode, f);
}

extern "C" int mkdir(const char* path, mode_t mode)
{
    Report("mkdir", path, "create");
    return Next<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

extern "C" int mkdirat(int dir, const char* path, mode_t mode)
{
    Report("mkdirat", path, "create");
    return Next<int (*)(int, const char*, mode_t)>("mkdirat")(dir, path, mode);
}

extern "C" int rename(const char* from, const char* to)
{
    // The new name goes into the path column and the old one into the detail, so the line is filed
    // under the path that appears.
    Report("rename", to, from);
    return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

extern "C" int unlink(const char* path)
{
    Report("unlink", path, "remove");
    return Next<int (*)(const char*)>("unlink")(path);
}

extern "C" int rmdir(const char* path)
{
    Report("rmdir", path, "remove");
    return Next<int (*)(const char*)>("rmdir")(path);
}

extern "C" int truncate(const char* path, off_t length)
{
    Report("truncate", path, "write");
    return Next<int (*)(const char*, off_t)>("truncate")(path, length);
}

extern "C" int symlink(const char* target, const char* path)
{
    // The path column holds the link being created; the target is only the text stored in it.
    Report("symlink", path, target);
    return Next<int (*)(const char*, const char*)>("symlink")(target, path);
}

extern "C" int link(const char* target, const char* path)
{
    Report("link", path, target);
    return Next<int (*)(const char*, const char*)>("link")(target, path);
}
