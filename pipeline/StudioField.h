// The studio look's relief gradients, once per analysis-field texel, for the main pass.
#pragma once

#include "kit/GL.h"
#include "pipeline/StudioFieldState.h"

struct FrameContext;

// GL set-up: compiles the program. False when it cannot be made (the look then draws flat).
bool PrepareStudioField(StudioFieldState& s);

// Draws the gradients of `maskField` (fc.fieldW x fc.fieldH) into the target, (re)made at that
// size, and returns it for the main pass. When it cannot run: a 1 x 1 target of zero gradients
// (a flat look), made on first need; 0 only when that cannot be made either.
GLuint RunStudioField(StudioFieldState& s, const FrameContext& fc, GLuint maskField);

void ReleaseStudioField(StudioFieldState& s);
