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

// Releases both pairs, resets the size, clears the flags and the history program's failed flag.
void ReleaseStabilisation(FXBase& fx);
