// Shader assembly: wraps an effect's fragment text into the main, pre and state program texts.
#pragma once

#include "kit/ShaderSource.h"

#include <string>

struct AssemblyInputs
{
    std::string effectSource;
    bool genericInertia = false;
    bool make3D = false;
    bool motionReveal = false;
    bool brandKit = false;
    bool preEnabled = false;
    bool stateEnabled = false;
};

// pre and state are empty (no text, no pieces) when not enabled.
struct AssembledShaders
{
    ShaderSource main, pre, state;
};

AssembledShaders AssembleShaders(const AssemblyInputs& in);

// The main text with the studio look taking its relief taps itself instead of reading them from
// studioField; unchanged when the text has no studio look.
ShaderSource WithoutStudioField(ShaderSource main);

// The main text with the generic inertia taking its taps from physField instead of the
// displacement field; unchanged when the text has no generic inertia.
ShaderSource WithoutDisplacementField(ShaderSource main);

// Rewrites calls of smoothstep, normalize, sqrt, pow, atan, log2 and log to their fx versions.
std::string RewriteSafeCalls(const std::string& body);

// True when the text names "bodyVel" or "inertia" (the effect handles inertia itself).
bool SourceNamesInertia(const std::string& effectSource);
