// dlopen, dlsym, dlclose and dlerror over LoadLibrary for the Windows build of the host library.
#pragma once

#include <windows.h>

#include <string>

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x0
#define RTLD_GLOBAL 0x100

namespace winhost_dl
{
inline std::string& LastError()
{
    static std::string error;
    return error;
}

inline void SetError(const char* what)
{
    LastError() = std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}
} // namespace winhost_dl

inline void* dlopen(const char* path, int)
{
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '/') c = '\\';
    HMODULE m = LoadLibraryA(p.c_str());
    if (!m) winhost_dl::SetError(("LoadLibrary " + p).c_str());
    return reinterpret_cast<void*>(m);
}

inline void* dlsym(void* handle, const char* name)
{
    FARPROC f = GetProcAddress(reinterpret_cast<HMODULE>(handle), name);
    if (!f) winhost_dl::SetError(("GetProcAddress " + std::string(name)).c_str());
    return reinterpret_cast<void*>(f);
}

inline int dlclose(void* handle)
{
    return FreeLibrary(reinterpret_cast<HMODULE>(handle)) ? 0 : -1;
}

// The last error since the previous call, then cleared; null when there was none.
inline const char* dlerror()
{
    static std::string shown;
    shown = winhost_dl::LastError();
    winhost_dl::LastError().clear();
    return shown.empty() ? nullptr : shown.c_str();
}
