// Afterglow, the shortest complete effect on FXBase (docs/new-effect.md quotes it): one
// parameter, the echo ring, its fragment text in kAfterglowMain.glsl, and its registration.
#include "framework/FXBase.h"
#include "kit/PluginInfo.h"

extern const char kAfterglowMain[];

class Vimo_Afterglow : public FXBase
{
public:
    Vimo_Afterglow()
    {
        RegisterParam(ffglqs::MakeRangeParam("Glow", 0.8f, 0.0f, 1.0f));
        EnableHistory(/*count*/ 1, /*scale*/ 0.5f, /*interval*/ 0.25f);
        SetupEffect(kAfterglowMain, /*make3D*/ 0, /*autoMaterial*/ 0, /*defaultScope*/ 2);
    }
};

namespace
{
FFResult CreateAfterglow(CFFGLPluginManager** out)
{
    *out = new Vimo_Afterglow();
    return FF_SUCCESS;
}

const CFFGLPluginInfo s_registration(CreateAfterglow, "QAG1", "Afterglow", 2, 1, 1, 0, FF_EFFECT,
                                     "", "");
} // namespace
