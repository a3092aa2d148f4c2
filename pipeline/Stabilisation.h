// The "stab" section: input stabilisation and the motion history behind the motion reveal.
#pragma once

#include "kit/GL.h"

class FXBase;
struct FrameContext;
struct StabilisationState;

// GL set-up: the motion-history program, in the driver's background when `background`.
void PrepareHistoryProgram(StabilisationState& s, bool background);

// Decides, (re)allocates and draws; when it runs, fc.input.texture becomes the stabilised picture.
void RunStabilisation(FXBase& fx, FrameContext& fc);

// The current motion-history target, bound as revealField; 0 when it does not exist.
GLuint CurrentRevealField(const FXBase& fx);

// What the main pass binds as revealField: the current motion-history target or, while there is
// none, a 1 x 1 transparent black texture (no motion anywhere) made on first need. 0 only when
// that cannot be made either.
GLuint RevealFieldTexture(FXBase& fx);

// Releases both pairs, resets the size, clears the flags and the history program's failed flag.
void ReleaseStabilisation(FXBase& fx);
