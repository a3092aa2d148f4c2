// The per-context program cache behind Program holders, for the kit's own compile paths.
#pragma once

#include "kit/Program.h"

#include <string>

// Takes the identical program already made in the current context, if any (a reference more).
bool TakeCachedProgram(Program& p, const std::string& vertex, const std::string& fragment);

// Enters a linked program into the cache as p's. When the same texts were entered meanwhile, p
// shares that program and this one is deleted.
void AdoptProgram(Program& p, const std::string& vertex, const std::string& fragment,
                  GLuint program);

// One line per compiler or linker message, as CompileProgram reports them.
void ReportShaderLog(const char* prefix, GLuint shader, const ShaderSource& src);
void ReportProgramLog(GLuint program);
