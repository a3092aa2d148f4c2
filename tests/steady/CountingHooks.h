// Process-wide counters for the steady-state checks: every global operator new, the C runtime's
// file opens and status queries, and the GL shader compiles, program links and uniform location
// queries made through GLEW.
// Counting runs only between Start and Stop; nothing here allocates.
#pragma once

#include <cstddef>

namespace steady
{
struct Counts
{
    size_t allocations = 0;
    size_t opens = 0;         // open, openat, fopen and their 64-bit forms
    size_t statusQueries = 0; // stat, lstat, access
    size_t otherStatus = 0;   // status queries of anything but a "perf_on" marker
    size_t compiles = 0;      // glCompileShader
    size_t links = 0;         // glLinkProgram
    size_t locations = 0;     // glGetUniformLocation
    char lastPath[256] = {};  // the last path opened or queried
};

// Routes glCompileShader, glLinkProgram and glGetUniformLocation through counters; call once
// GLEW is initialised.
void HookGL();
void Start();
Counts Stop();
} // namespace steady
