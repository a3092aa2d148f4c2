// The "stab" section: input stabilisation and the motion history behind the motion reveal.
#pragma once

#include "kit/GL.h"
#include "pipeline/StabilisationState.h"

struct FrameContext;
struct StabilisationState;
struct WarmUpKit;

// GL set-up: the stabilisation program and its tiles' programs. False when the program fails.
bool PrepareStabilisation(StabilisationState& s);

// GL set-up: the motion-history program, in the driver's background when `background`.
void PrepareHistoryProgram(StabilisationState& s, bool background);

// What the motion-history pass reads besides the frame context.
struct StabilisationInputs
{
    float motionSens = 0.6f;        // "Motion_Sens"
    float motionDecay = 0.92f;      // "Motion_Decay", per 1/60 s
    float frameStep = 1.0f / 60.0f; // the previous frame's step
};

// Decides, (re)allocates and draws; when it runs, fc.input.texture becomes the stabilised picture.
void RunStabilisation(StabilisationState& s, FrameContext& fc, const StabilisationInputs& in);

// The current motion-history target, bound as revealField; 0 when it does not exist.
GLuint CurrentRevealField(const StabilisationState& s);

// What the main pass binds as revealField: the current motion-history target or, while there is
// none, a 3 x 3 transparent black texture (no motion anywhere) made on first need. 0 only when
// that cannot be made either.
GLuint RevealFieldTexture(StabilisationState& s);

// GL set-up: the stabilisation, raw-motion and history programs drawn once with the formats of a
// frame (see gpu/WarmUp.h), as one quad and in tiles, for an input of width x height (the
// viewport's). A program the driver is still compiling is left alone.
void WarmUpStabilisation(StabilisationState& s, WarmUpKit& kit, int width, int height);

// Releases the programs and both pairs, resets the size, clears the flags and the history program's
// failed flag.
void ReleaseStabilisation(StabilisationState& s);
