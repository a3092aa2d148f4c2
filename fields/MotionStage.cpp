// Motion stage: this frame's luma change against the previous field, and its fading trail.
#include "fields/FieldStages.h"
#include "framework/FXBase.h"
#include "gpu/FieldPass.h"

void RunMotionStage(FXBase& fx, const FrameContext& fc)
{
    MotionFieldState& s = fx.motion;
    {
        FieldPass pass(s.pair.Next(), s.program);
        pass.Bind(0, "inputTexture", fc.input.texture);
        pass.Bind(1, "prevTex", s.pair.Current().texture);
        SetUniform2f(s.program, "maxUV", fc.maxU, fc.maxV);
        SetUniform2f(s.program, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
        SetUniform1f(s.program, "sens", fx.ParamOr("Motion_Sens", 0.6f));
        SetUniform1f(s.program, "decay",
                     DecayPerStep(fx.ParamOr("Motion_Decay", 0.92f), fx.clock.frameStep));
        SetUniform1f(s.program, "warm", WarmValue(s.warm));
        DrawQuad(fx.quad);
    }
    s.pair.Flip();
    CountDown(s.warm);
}
