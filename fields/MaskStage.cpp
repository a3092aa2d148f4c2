// Mask stage: mask pass, horizontal and vertical blur, temporal smoothing into the history pair.
#include "fields/FieldStages.h"
#include "fields/FieldState.h"
#include "fields/MaskBlurs.h"
#include "gpu/FieldPass.h"
#include "gpu/FrameContext.h"

// Turns the input frame into a mask that is steady over time. Each pass reads what the one before
// it wrote, so the order is fixed, and the result ends in m.history.Current().
void RunMaskStage(MaskFieldState& m, const FrameContext& fc, const MaskInputs& in)
{
    {
        FieldPass pass(m.field, m.mask);
        pass.Bind(0, "inputTexture", fc.input.texture);
        SetUniform2f(m.mask, "maxUV", fc.maxU, fc.maxV);
        SetUniform2f(m.mask, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
        SetUniform1f(m.mask, "maskMode", fc.maskMode);
        SetUniform1f(m.mask, "lumaKey", fc.lumaKey);
        DrawQuad(*fc.quad);
    }
    // Leaves its result in m.field again, so curTex below is the blurred mask.
    RunMaskBlurs(m, fc);
    {
        // Next() is written while Current() is sampled, as a texture cannot safely be both at
        // once.
        FieldPass pass(m.history.Next(), m.smooth);
        pass.Bind(0, "curTex", m.field.texture);
        pass.Bind(1, "prevTex", m.history.Current().texture);
        SetUniform1f(m.smooth, "amin", MaskSmoothingAmin(fc.edgeSmooth, in.frameStep));
        SetUniform1f(m.smooth, "warm", WarmValue(m.warm));
        DrawQuad(*fc.quad);
    }
    // After the draw, so this result becomes the next run's prevTex.
    m.history.Flip();
    CountDown(m.warm);
}
