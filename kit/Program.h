// Program holders: compile through the per-context program cache, release, and uniform setters.
#pragma once

#include "kit/GL.h"
#include "kit/NameCache.h"
#include "kit/ShaderSource.h"

#include <string>

struct ProgramCacheEntry;

// A GL program shared through the process-wide cache, plus this holder's uniform locations.
struct Program
{
    GLuint id = 0;
    ProgramCacheEntry* entry = nullptr;

    // Locations looked up by name, cached per holder by the name's address. Names are expected
    // to outlive the holder (string literals, parameter names); a new address with a known text
    // takes that text's location without asking GL again.
    NameCache<GLint, 128> locations;
    // The plugin's parameter uniforms by parameter index, looked up once (a frame sends every
    // parameter to each program it draws with): the first paramsKnown entries are known.
    static constexpr int kParamSlots = 64;
    GLint paramLocations[kParamSlots] = {};
    int paramsKnown = 0;

    bool Ready() const { return id != 0; }
    GLint Location(const char* name);
};

// Compiles and links, or takes the identical program already made in the current GL context.
// Failures print one line per compiler message, prefixed "Vertex Shader error: " or
// "Fragment Shader error: ", naming the piece of the text and the line inside it.
bool CompileProgram(Program& p, const ShaderSource& vertex, const ShaderSource& fragment);
bool CompileProgram(Program& p, const char* vertex, const char* fragment);

// Drops this holder's reference; the GL program is deleted when the last holder lets go.
void ReleaseProgram(Program& p);

// True the first time it is asked for the GL program in p (per context, as the cache shares
// programs): the warm-up draw at GL set-up is made once per program, by its first holder.
bool ClaimWarmUp(Program& p);

// Programs alive in the cache (all contexts). For leak checks.
int LiveCachedPrograms();

// Uniform setters on the given program, which must be current.
void SetUniform1f(Program& p, const char* name, float v);
void SetUniform2f(Program& p, const char* name, float x, float y);
void SetUniform4f(Program& p, const char* name, float x, float y, float z, float w);
void SetUniform1i(Program& p, const char* name, int v);
