// Programs compiled while frames go on: started without waiting, polled without blocking, and
// entered into the per-context program cache once the driver reports them complete.
#pragma once

#include "kit/Program.h"
#include "kit/ShaderSource.h"

// Whether the current context compiles in the background and answers the completion query
// (GL_KHR_parallel_shader_compile or GL_ARB_parallel_shader_compile). Walks the extension list:
// for GL set-up, not for frames.
bool BackgroundCompileAvailable();

// A compile in flight: its GL objects and the texts its cache entry and messages need.
struct ProgramCompile
{
    GLuint vertex = 0, fragment = 0, program = 0;
    ShaderSource vertexText, fragmentText;

    bool Pending() const { return program != 0; }
};

enum class CompileState
{
    Pending, // the driver is still at it; ask again next frame
    Ready,   // the program is in the holder
    Failed,  // reported like CompileProgram's failures; the holder stays empty
};

// Hands the texts to the driver: compile and link, no status query. The identical program
// already in the cache is taken at once (Ready). Failed only when GL objects cannot be made.
CompileState StartProgramCompile(ProgramCompile& c, Program& p, const ShaderSource& vertex,
                                 const ShaderSource& fragment);

// Asks whether the driver is done (a query that never waits); once it is, checks the outcome
// and fills the holder. Nothing in flight: Ready when the holder has a program, else Failed.
CompileState PollProgramCompile(ProgramCompile& c, Program& p);

// Deletes the GL objects of a compile in flight.
void CancelProgramCompile(ProgramCompile& c);

// GL set-up of a program that frames may need later: handed to the driver's background compile
// when `background`, else compiled at once. Failed when it cannot be made.
CompileState PrepareProgram(ProgramCompile& c, Program& p, const char* vertex, const char* fragment,
                            bool background);

// In the frame that needs the program: Ready once it is in the holder, Pending while the driver
// still works on it (never waits). With nothing in flight and no program, compiles at once: a
// holder the set-up did not prepare.
CompileState FinishProgram(ProgramCompile& c, Program& p, const char* vertex, const char* fragment);
