// The studio look's relief gradients, once per analysis-field texel, for the main pass.
#pragma once

#include "kit/GL.h"
#include "pipeline/StudioFieldState.h"

struct FrameContext;
struct WarmUpKit;

// GL set-up: compiles the program. False when it cannot be made (the look then draws flat).
bool PrepareStudioField(StudioFieldState& s);

// What the main pass binds as studioField and studioWide.
struct StudioFieldTextures
{
    GLuint gradients = 0, wide = 0;
};

// Draws the gradients and the wide blur of `maskField` (fc.fieldW x fc.fieldH) into their
// targets, (re)made at that size. When they cannot run, both are a 1 x 1 target of zeros (a flat
// look without tube or shadow), made on first need; 0 only when that cannot be made either.
StudioFieldTextures RunStudioField(StudioFieldState& s, const FrameContext& fc, GLuint maskField);

// GL set-up: both programs drawn once with the formats of a frame (see gpu/WarmUp.h).
void WarmUpStudioField(StudioFieldState& s, WarmUpKit& kit);

void ReleaseStudioField(StudioFieldState& s);
