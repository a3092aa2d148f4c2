// Motion stage: this frame's luma change against the previous field, and its fading trail.
#include "fields/FieldStages.h"
#include "fields/FieldState.h"
#include "gpu/FieldPass.h"
#include "gpu/FrameContext.h"

// Draws the input and the previous motion field into the pair's other half, then flips, so that
// CurrentMotionField returns the new result and the next frame reads it as its trail.
void RunMotionStage(MotionFieldState& s, const FrameContext& fc, const MotionInputs& in)
{
    {
        FieldPass pass(s.pair.Next(), s.program);
        pass.Bind(0, "inputTexture", fc.input.texture);
        pass.Bind(1, "prevTex", s.pair.Current().texture);
        SetUniform2f(s.program, "maxUV", fc.maxU, fc.maxV);
        SetUniform2f(s.program, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
        SetUniform1f(s.program, "sens", in.sens);
        // The decay setting is per 1/60 s, so it is converted to the given step.
        SetUniform1f(s.program, "decay", DecayPerStep(in.decay, in.frameStep));
        SetUniform1f(s.program, "warm", WarmValue(s.warm));
        DrawQuad(*fc.quad);
    }
    s.pair.Flip();
    CountDown(s.warm);
}
