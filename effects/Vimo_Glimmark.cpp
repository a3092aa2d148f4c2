// Glimmark: its six parameters and the framework set-up.
#include "effects/Vimo_Glimmark.h"

#include "effects/GlimmarkSource.h"

using ffglqs::MakeRangeParam;

Vimo_Glimmark::Vimo_Glimmark()
{
    RegisterParam(MakeRangeParam("Threshold", 0.42f, 0.0f, 1.0f));
    RegisterParam(MakeRangeParam("Softness", 0.08f, 0.0f, 0.5f));
    RegisterParam(MakeRangeParam("Hue", 0.5f, 0.0f, 1.0f));
    RegisterParam(MakeRangeParam("Dark", 0.08f, 0.0f, 0.5f));
    RegisterParam(MakeRangeParam("Volume_3D", 0.0f, 0.0f, 1.0f));
    RegisterParam(MakeRangeParam("Mix", 1.0f, 0.0f, 1.0f));
    // finish() weighs the colour by the input's alpha at the pixel's point.
    clearWhereInputClear = true;
    SetupEffect(GlimmarkFragmentSource(), /*make3D*/ 1, /*autoMaterial*/ 0, /*defaultScope*/ 2);
}

Vimo_Glimmark::~Vimo_Glimmark() = default;
