// File calls of the OS layer: status query and line append, with the path conversion Windows needs.
#pragma once

#include <cstddef>
#include <string>

namespace platform
{
#ifdef _WIN32
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

// A byte path in the form the file calls take. Windows: strict UTF-8, else the ANSI code page,
// to UTF-16; an empty or unconvertible path gives an empty one. Elsewhere: the bytes unchanged.
NativePath ToNativePath(const std::string& path);

// True when a file status query on the path succeeds.
bool FileExists(const NativePath& path);

// Appends the bytes to the file, creating the file (never its folder) when missing. Binary
// mode: no newline translation. False when the file cannot be opened or the write falls short.
bool AppendToFile(const std::string& path, const char* data, size_t len);
} // namespace platform
