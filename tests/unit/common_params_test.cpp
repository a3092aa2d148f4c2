// The framework's parameter block as effects of different shapes get it, and the flags it sets.
#include "effects/Vimo_Glimmark.h"
#include "framework/FXBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Has no inertia code of its own; it serves the tests that look only at parameters and flags.
const char kPlainSource[] = "void main() { fragColor = srcPM( i_uv / maxUV ); }\n";

// An effect with one parameter of its own, optionally named, and a chosen make3D.
class OneParamEffect : public FXBase
{
public:
    // The effect's own parameter is registered before SetupEffect adds the common block. That puts
    // it at index 0 and lets the block react to its name, which the Motion_Sens test relies on.
    OneParamEffect(const char* name, bool make3D, const char* source = kPlainSource)
    {
        RegisterParam(ffglqs::MakeRangeParam(name, 0.5f, 0.0f, 1.0f));
        SetupEffect(source, make3D ? 1 : 0, 3, 0);
    }
};

// Lists the names in index order, so that two effects can be compared position by position.
std::vector<std::string> Names(const FXBase& fx)
{
    std::vector<std::string> out;
    for (FFUInt32 i = 0; i < fx.GetNumParams(); ++i)
        out.push_back(fx.GetParam(i)->name);
    return out;
}
} // namespace

TEST(CommonParams, GlimmarkShowsTwentyOne)
{
    Vimo_Glimmark fx;
    struct Row
    {
        const char* name;
        FFUInt32 type;
        float def, min, max;
        const char* display;
        int options;
    };
    // A row's place in this table is the parameter index it is checked against, so swapping two
    // parameters fails even if both stay correct. The range of an option ends at its last entry:
    // 12 materials give 0 to 11.
    const Row rows[] = {
        {"Threshold", FF_TYPE_STANDARD, 0.42f, 0, 1, "Threshold", 0},
        {"Softness", FF_TYPE_STANDARD, 0.08f, 0, 0.5f, "Softness", 0},
        {"Hue", FF_TYPE_STANDARD, 0.5f, 0, 1, "Hue", 0},
        {"Dark", FF_TYPE_STANDARD, 0.08f, 0, 0.5f, "Dark", 0},
        {"Volume_3D", FF_TYPE_STANDARD, 0.0f, 0, 1, "Volume 3D", 0},
        {"Mix", FF_TYPE_STANDARD, 1.0f, 0, 1, "Mix", 0},
        {"Motion_Mode", FF_TYPE_OPTION, 0.0f, 0, 1, "Motion Mode", 2},
        {"Motion", FF_TYPE_STANDARD, 1.0f, 0, 1, "Motion", 0},
        {"Motion_Sens", FF_TYPE_STANDARD, 0.6f, 0, 1, "Motion Sens", 0},
        {"Motion_Decay", FF_TYPE_STANDARD, 0.92f, 0, 0.99f, "Motion Decay", 0},
        {"Studio_3D", FF_TYPE_STANDARD, 0.0f, 0, 1, "Studio 3D", 0},
        {"Debris", FF_TYPE_STANDARD, 0.35f, 0, 1, "Debris", 0},
        {"Collide", FF_TYPE_STANDARD, 1.0f, 0, 1, "Collide", 0},
        {"Ground", FF_TYPE_STANDARD, 1.0f, 0, 1, "Ground", 0},
        {"Material", FF_TYPE_OPTION, 0.0f, 0, 11, "Material", 12},
        {"Edge_Smooth", FF_TYPE_STANDARD, 0.8f, 0, 1, "Edge Smooth", 0},
        {"Inertia", FF_TYPE_STANDARD, 1.0f, 0, 2, "Inertia", 0},
        {"Scope", FF_TYPE_OPTION, 0.0f, 0, 1, "Scope", 2},
        {"Mask_Source", FF_TYPE_OPTION, 0.0f, 0, 1, "Mask Source", 2},
        {"Luma_Key", FF_TYPE_STANDARD, 0.12f, 0, 1, "Luma Key", 0},
        {"Render_Scale", FF_TYPE_OPTION, 0.0f, 0, 3, "Render Scale", 4},
    };
    // Must stop the test on failure, since the loop below reads 21 parameters by index.
    ASSERT_EQ(fx.GetNumParams(), 21u);
    for (FFUInt32 i = 0; i < 21; ++i)
    {
        const ffglqs::Param* p = fx.GetParam(i);
        const Row& r = rows[i];
        EXPECT_EQ(p->name, r.name) << i;
        EXPECT_EQ(p->type, r.type) << r.name;
        EXPECT_FLOAT_EQ(p->defaultValue, r.def) << r.name;
        EXPECT_FLOAT_EQ(p->GetMin(), r.min) << r.name;
        EXPECT_FLOAT_EQ(p->GetMax(), r.max) << r.name;
        EXPECT_EQ(p->displayName, r.display) << r.name;
        // The cast gives null for a parameter that is not an option, which then compares as 0
        // options.
        auto* opt = dynamic_cast<const ffglqs::ParamOption*>(p);
        EXPECT_EQ(opt ? int(opt->options.size()) : 0, r.options) << r.name;
    }
    auto* material = dynamic_cast<const ffglqs::ParamOption*>(fx.FindParam("Material"));
    const char* materials[] = {"None",       "Auto",   "Fragment",  "Solid",
                               "Leaf Paper", "Water",  "Viscous",   "Gas Fire",
                               "Light",      "Sparks", "Sand Dust", "Digital"};
    // The value of an entry equals its place in the list. SelectMaterialRow builds on these
    // numbers, so reordering the list would change which debris is chosen.
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(material->options[size_t(i)].name, materials[i]);
        EXPECT_FLOAT_EQ(material->options[size_t(i)].value, float(i));
    }
    EXPECT_TRUE(fx.motionFieldOn);
    EXPECT_TRUE(fx.motionReveal);
    EXPECT_TRUE(fx.genericInertia);
    EXPECT_EQ(fx.autoMaterial, 0);
}

// An effect that brings its own Motion_Sens gets none of the four motion parameters, so the common
// block shrinks from 15 to 11, and both motion flags stay off.
TEST(CommonParams, MotionBlockOnlyWithoutOwnMotionSens)
{
    OneParamEffect own("Motion_Sens", true);
    EXPECT_EQ(own.FindParam("Motion_Mode"), nullptr);
    EXPECT_EQ(own.GetNumParams(), 1u + 11u);
    EXPECT_FALSE(own.motionFieldOn);
    EXPECT_FALSE(own.motionReveal);

    // The whole name has to match: Motion_Sens2 only begins with it, so the block stays complete
    // with 1 + 15 parameters.
    OneParamEffect longer("Motion_Sens2", true);
    EXPECT_NE(longer.FindParam("Motion_Mode"), nullptr);
    EXPECT_EQ(longer.GetNumParams(), 1u + 15u);
    EXPECT_TRUE(longer.motionFieldOn && longer.motionReveal);
}

TEST(CommonParams, Make3DFalseShiftsLaterIndices)
{
    OneParamEffect with3D("Amount", true);
    OneParamEffect without3D("Amount", false);
    auto a = Names(with3D);
    auto b = Names(without3D);
    // Index 0 is Amount and 1 to 4 are the motion parameters, so Studio_3D would be at 5. Leaving
    // it out moves each later parameter down by one: Debris goes from 6 to 5.
    ASSERT_EQ(a.size(), b.size() + 1);
    EXPECT_EQ(a[5], "Studio_3D");
    EXPECT_EQ(b[5], "Debris");
    EXPECT_EQ(without3D.FindParam("Studio_3D"), nullptr);
    for (size_t i = 5; i < b.size(); ++i)
        EXPECT_EQ(b[i], a[i + 1]);
}

TEST(CommonParams, DefaultScopeAndAutoMaterial)
{
    struct Case
    {
        int defaultScope;
        float scope, maskSource;
    };
    // Columns are the default scope passed in, then the expected defaults of Scope and
    // Mask_Source. The value 7 lies outside the known choices and acts like 0.
    const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {7, 1, 0}};
    for (const Case& c : cases)
    {
        class E : public FXBase
        {
        public:
            explicit E(int ds) { SetupEffect(kPlainSource, 0, 42, ds); }
        } fx(c.defaultScope);
        EXPECT_FLOAT_EQ(fx.FindParam("Scope")->defaultValue, c.scope) << c.defaultScope;
        EXPECT_FLOAT_EQ(fx.FindParam("Mask_Source")->defaultValue, c.maskSource);
        EXPECT_EQ(fx.autoMaterial, 9); // clamped to 0..9
        // Display names show spaces where the parameter names have underscores, as in "Motion
        // Mode" for Motion_Mode.
        for (FFUInt32 i = 0; i < fx.GetNumParams(); ++i)
            EXPECT_EQ(fx.GetParam(i)->displayName.find('_'), std::string::npos);
    }
}

TEST(CommonParams, GenericInertiaFollowsTheSource)
{
    struct Case
    {
        const char* source;
        bool generic;
    };
    // The choice is made from the raw source text and depends on case. Reading the Inertia uniform
    // keeps the generic handling, while inertiaD, bodyVel or a lower-case "inertia", even inside a
    // comment, turns it off.
    const Case cases[] = {
        {"void main() { fragColor = vec4(Inertia); }\n", true},
        {"void main() { vec2 d = inertiaD( i_uv ); fragColor = vec4(d, 0, 1); }\n", false},
        {"// inertia handled here\nvoid main() { fragColor = vec4(0); }\n", false},
        {"void main() { fragColor = vec4(bodyVel( i_uv ), 0, 1); }\n", false},
    };
    for (const Case& c : cases)
    {
        OneParamEffect fx("Amount", true, c.source);
        EXPECT_EQ(fx.genericInertia, c.generic) << c.source;
    }
}

TEST(CommonParams, OptionValuesSnapToTheNearestEntryInsideTheList)
{
    Vimo_Glimmark fx;
    ffglqs::Param* scale = fx.FindParam("Render_Scale");
    // The nearest whole number is 4, but the last entry is 3, so the result is held there. The
    // call still reports success.
    EXPECT_TRUE(scale->SetValue(3.7f));
    EXPECT_FLOAT_EQ(scale->value, 3.0f);
    EXPECT_TRUE(scale->SetValue(4.0f)); // past the last entry
    EXPECT_FLOAT_EQ(scale->value, 3.0f);
    // A value halfway between two entries goes to the upper one.
    EXPECT_TRUE(scale->SetValue(1.5f));
    EXPECT_FLOAT_EQ(scale->value, 2.0f);
    // This is the float just below one half. Adding 0.5 in float arithmetic gives exactly 1.0, so
    // rounding by adding and truncating would pick entry 1 instead of 0.
    EXPECT_TRUE(scale->SetValue(0.49999997f));
    EXPECT_FLOAT_EQ(scale->value, 0.0f);
    EXPECT_TRUE(scale->SetValue(-0.5f)); // below the first entry
    EXPECT_FLOAT_EQ(scale->value, 0.0f);
    // Values that are not finite are refused rather than clamped: SetValue returns false and the
    // old value stays, here 0 and below the default hue of 0.5.
    EXPECT_FALSE(scale->SetValue(NAN));
    EXPECT_FLOAT_EQ(scale->value, 0.0f);
    ffglqs::Param* hue = fx.FindParam("Hue");
    EXPECT_FALSE(hue->SetValue(INFINITY));
    EXPECT_FLOAT_EQ(hue->value, 0.5f);
}

TEST(CommonParams, RangedValuesAreHeldInsideTheirRange)
{
    Vimo_Glimmark fx;
    ffglqs::Param* soft = fx.FindParam("Softness"); // 0 .. 0.5
    // A value outside the range is accepted and clamped, so SetValue returns true; only the stored
    // value shows the limit.
    EXPECT_TRUE(soft->SetValue(5.5f));
    EXPECT_FLOAT_EQ(soft->value, 0.5f);
    EXPECT_TRUE(soft->SetValue(-1.0f));
    EXPECT_FLOAT_EQ(soft->value, 0.0f);
    EXPECT_TRUE(soft->SetValue(0.3f));
    EXPECT_FLOAT_EQ(soft->value, 0.3f);
    ffglqs::Param* inertia = fx.FindParam("Inertia"); // 0 .. 2
    EXPECT_TRUE(inertia->SetValue(1e30f));
    EXPECT_FLOAT_EQ(inertia->value, 2.0f);
}
