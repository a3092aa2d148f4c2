// Watches and steers the GL compile calls made through GLEW while an instance lives: counts
// compiles, links and status queries, can hold the completion query at "not yet" and can hide
// the background-compile extensions from the extension list.
#pragma once

#include "kit/GL.h"

struct CompileCounts
{
    int compiles = 0;          // glCompileShader
    int links = 0;             // glLinkProgram
    int completionQueries = 0; // GL_COMPLETION_STATUS_KHR
    int statusQueries = 0;     // GL_COMPILE_STATUS or GL_LINK_STATUS
    // Status queries made while the last compile or link had not been reported complete: the
    // ones that may wait for the compiler.
    int waitingQueries = 0;
};

class CompileHooks
{
public:
    CompileHooks(); // routes the GLEW entry points through the hooks; GLEW must be initialised
    ~CompileHooks();
    CompileHooks(const CompileHooks&) = delete;
    CompileHooks& operator=(const CompileHooks&) = delete;

    // Completion queries answer "not complete" while held.
    void Hold(bool on);
    // The extension list leaves out GL_KHR_ and GL_ARB_parallel_shader_compile.
    void HideBackgroundCompile(bool on);

    void Reset();
    CompileCounts Counts() const;
};
