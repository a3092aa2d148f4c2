// The counters behind CountingHooks.h: replacements of the global allocation functions, of the C
// runtime's file calls (forwarded to the next definition) and of three GLEW entry points.
#include "tests/steady/CountingHooks.h"

#include "kit/GL.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>

namespace
{
// The hooks forward every call whether or not this is set; it only decides if the call is counted.
// Start raises it and Stop lowers it.
bool gOn = false;
steady::Counts gCounts;

// The entry points as GLEW had loaded them when HookGL ran. The Count functions must call through
// these, because the GLEW names lead back to the counters afterwards.
PFNGLCOMPILESHADERPROC gCompile = nullptr;
PFNGLLINKPROGRAMPROC gLink = nullptr;
PFNGLGETUNIFORMLOCATIONPROC gLocation = nullptr;

void GLAPIENTRY CountCompile(GLuint shader)
{
    if (gOn) ++gCounts.compiles;
    gCompile(shader);
}

void GLAPIENTRY CountLink(GLuint program)
{
    if (gOn) ++gCounts.links;
    gLink(program);
}

GLint GLAPIENTRY CountLocation(GLuint program, const GLchar* name)
{
    if (gOn) ++gCounts.locations;
    return gLocation(program, name);
}

// Shared by the throwing forms of operator new. It takes memory from malloc, since a new
// expression in here would call itself.
void* Allocate(size_t n)
{
    if (gOn) ++gCounts.allocations;
    // operator new must not return null for a size of 0, but malloc(0) may, and that would read as
    // out of memory here. So 0 bytes are asked for as 1.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(size_t n, size_t align)
{
    if (gOn) ++gCounts.allocations;
    void* p = nullptr;
    // posix_memalign refuses alignments smaller than a pointer, so an alignment of 4 is raised to
    // 8 on a 64-bit system. Its memory is released with free, like that of malloc.
    if (posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, n ? n : 1) != 0)
        throw std::bad_alloc();
    return p;
}

// The file hooks call this before they forward, so a call that then fails is counted as well.
void NotePath(const char* path, bool status)
{
    if (!gOn) return;
    if (status)
    {
        ++gCounts.statusQueries;
        const size_t n = path ? std::strlen(path) : 0;
        // Only the last seven characters are compared: "/tmp/perf_on" passes as the marker,
        // "perf_on.txt" does not. A null path has length 0 and counts as another path.
        if (n < 7 || std::strcmp(path + n - 7, "perf_on") != 0) ++gCounts.otherStatus;
    }
    else
    {
        ++gCounts.opens;
    }
    std::snprintf(gCounts.lastPath, sizeof gCounts.lastPath, "%s", path ? path : "(null)");
}

// RTLD_NEXT starts the search behind the object that holds this code. A plain lookup could find
// the hook itself, which would then call itself without end.
template <typename Fn> Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
} // namespace

namespace steady
{
void HookGL()
{
    // Each SteadyState case calls this again. Without the check a second call would save the
    // counters as the originals, and CountCompile would end up calling itself.
    if (!gCompile)
    {
        gCompile = glCompileShader;
        gLink = glLinkProgram;
        gLocation = glGetUniformLocation;
        glCompileShader = CountCompile;
        glLinkProgram = CountLink;
        glGetUniformLocation = CountLocation;
    }
}

void Start()
{
    // Cleared before counting is switched on, so totals and lastPath from an earlier run don't
    // leak into this one.
    gCounts = Counts();
    gOn = true;
}

Counts Stop()
{
    gOn = false;
    return gCounts;
}
} // namespace steady

// ---- allocation functions
void* operator new(size_t n)
{
    return Allocate(n);
}
void* operator new[](size_t n)
{
    return Allocate(n);
}
// The nothrow forms don't go through Allocate: its bad_alloc would leave a noexcept function and
// end the process. They return malloc's null instead.
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    if (gOn) ++gCounts.allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    if (gOn) ++gCounts.allocations;
    return std::malloc(n ? n : 1);
}
void* operator new(size_t n, std::align_val_t a)
{
    return AllocateAligned(n, size_t(a));
}
void* operator new[](size_t n, std::align_val_t a)
{
    return AllocateAligned(n, size_t(a));
}
// All forms of delete end in free, which fits both malloc and posix_memalign. Releases are not
// counted.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    std::free(p);
}

// ---- file calls of the C runtime (the plugin's and the driver's alike)
extern "C"
{
    int open(const char* path, int flags, ...)
    {
        va_list ap;
        va_start(ap, flags);
        const unsigned mode = va_arg(ap, unsigned);
        va_end(ap);
        NotePath(path, false);
        // Looked up on the first call and kept, so later calls go straight on to the next
        // definition.
        static auto next = Next<int (*)(const char*, int, ...)>("open");
        return next(path, flags, mode);
    }
    int open64(const char* path, int flags, ...)
    {
        va_list ap;
        va_start(ap, flags);
        const unsigned mode = va_arg(ap, unsigned);
        va_end(ap);
        NotePath(path, false);
        static auto next = Next<int (*)(const char*, int, ...)>("open64");
        return next(path, flags, mode);
    }
    int openat(int dir, const char* path, int flags, ...)
    {
        va_list ap;
        va_start(ap, flags);
        const unsigned mode = va_arg(ap, unsigned);
        va_end(ap);
        NotePath(path, false);
        static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
        return next(dir, path, flags, mode);
    }
    // One fopen should count as one open; SeeAllocationsAndFileCalls checks this with /dev/null.
    FILE* fopen(const char* path, const char* mode)
    {
        NotePath(path, false);
        static auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
        return next(path, mode);
    }
    FILE* fopen64(const char* path, const char* mode)
    {
        NotePath(path, false);
        static auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
        return next(path, mode);
    }
    // The result buffer is only handed on, so its type doesn't matter here.
    int stat(const char* path, void* st)
    {
        NotePath(path, true);
        static auto next = Next<int (*)(const char*, void*)>("stat");
        return next(path, st);
    }
    int lstat(const char* path, void* st)
    {
        NotePath(path, true);
        static auto next = Next<int (*)(const char*, void*)>("lstat");
        return next(path, st);
    }
    int access(const char* path, int mode)
    {
        NotePath(path, true);
        static auto next = Next<int (*)(const char*, int)>("access");
        return next(path, mode);
    }
}
