// The framework's common parameter block.
#include "framework/CommonParams.h"

#include "framework/FXBase.h"
#include "framework/ShaderAssembly.h"

using ffglqs::MakeOptionParam;
using ffglqs::MakeRangeParam;

// Gives an effect the framework's parameters and turns underscored names into readable labels.
// Registered names keep their underscores, since FindParam and ParamOr look them up in that form;
// only the label changes. SetupEffect runs the registration before it assembles the shader texts,
// because genericInertia and motionReveal are inputs to that assembly.
std::string DisplayNameOf(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (c == '_') c = ' ';
    return out;
}

void RegisterCommonParams(FXBase& fx, bool make3D, int defaultScope,
                          const std::string& effectSource)
{
    // Effects that bring their own motion sensitivity keep their own motion handling.
    if (!fx.FindParam("Motion_Sens"))
    {
        fx.RegisterOptionParam(MakeOptionParam("Motion_Mode", {"No Motion", "Motion"}, 0));
        fx.RegisterParam(MakeRangeParam("Motion", 1.0f, 0.0f, 1.0f));
        fx.RegisterParam(MakeRangeParam("Motion_Sens", 0.6f, 0.0f, 1.0f));
        fx.RegisterParam(MakeRangeParam("Motion_Decay", 0.92f, 0.0f, 0.99f));
        fx.motionFieldOn = true;
        fx.motionReveal = true;
    }
    // When this is false, PrepareGL compiles no inertia program, yet "Inertia" is still registered
    // below.
    fx.genericInertia = !SourceNamesInertia(effectSource);
    if (make3D) fx.RegisterParam(MakeRangeParam("Studio_3D", 0.0f, 0.0f, 1.0f));
    fx.RegisterParam(MakeRangeParam("Debris", 0.35f, 0.0f, 1.0f));
    fx.RegisterParam(MakeRangeParam("Collide", 1.0f, 0.0f, 1.0f));
    fx.RegisterParam(MakeRangeParam("Ground", 1.0f, 0.0f, 1.0f));
    fx.RegisterOptionParam(
        MakeOptionParam("Material",
                        {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous",
                         "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital"},
                        0));
    fx.RegisterParam(MakeRangeParam("Edge_Smooth", 0.8f, 0.0f, 1.0f));
    fx.RegisterParam(MakeRangeParam("Inertia", 1.0f, 0.0f, 2.0f));
    // A defaultScope of 2 starts as Full Frame with the alpha mask, 1 as Person with Luma Key, and
    // 0 as Person with the alpha mask.
    fx.RegisterOptionParam(
        MakeOptionParam("Scope", {"Full Frame", "Person"}, defaultScope == 2 ? 0 : 1));
    fx.RegisterOptionParam(MakeOptionParam("Mask_Source", {"Alpha (QuarnAlpha)", "Luma Key"},
                                           defaultScope == 1 ? 1 : 0));
    fx.RegisterParam(MakeRangeParam("Luma_Key", 0.12f, 0.0f, 1.0f));
    fx.RegisterOptionParam(MakeOptionParam("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0));

    // Starts at index 0, so the effect's own parameters get labels too; it has to follow the last
    // registration.
    for (FFUInt32 i = 0; i < fx.GetNumParams(); ++i)
        fx.SetDisplayName(i, DisplayNameOf(fx.GetParam(i)->name));
}
