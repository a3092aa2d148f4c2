// The text a host shows next to each ranged parameter: at both ends of the range and in the middle
// it reads the parameter's value in its own units (the README's ranges), not its position in the
// range; an option shows the entry's name.
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace ffglhost;

namespace
{
// Name and range as the README's parameter table gives them.
struct Ranged
{
    const char* name;
    float min, max;
};
const Ranged kRanged[] = {
    {"Threshold", 0.0f, 1.0f}, {"Softness", 0.0f, 0.5f},    {"Hue", 0.0f, 1.0f},
    {"Dark", 0.0f, 0.5f},      {"Volume_3D", 0.0f, 1.0f},   {"Mix", 0.0f, 1.0f},
    {"Motion", 0.0f, 1.0f},    {"Motion_Sens", 0.0f, 1.0f}, {"Motion_Decay", 0.0f, 0.99f},
    {"Studio_3D", 0.0f, 1.0f}, {"Debris", 0.0f, 1.0f},      {"Collide", 0.0f, 1.0f},
    {"Ground", 0.0f, 1.0f},    {"Edge_Smooth", 0.0f, 1.0f}, {"Inertia", 0.0f, 2.0f},
    {"Luma_Key", 0.0f, 1.0f},
};
} // namespace

TEST(ParameterDisplay, RangedParametersShowTheirValueInTheirOwnUnits)
{
    TestHost host;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, 16, 16)) << host.Error();
    for (const Ranged& r : kRanged)
    {
        SCOPED_TRACE(r.name);
        const int index = host.ParamIndex(r.name);
        ASSERT_GE(index, 0);
        float min = 0.0f, max = 0.0f;
        ASSERT_TRUE(host.Plugin().ParameterRange(uint32_t(index), min, max));
        EXPECT_FLOAT_EQ(min, r.min);
        EXPECT_FLOAT_EQ(max, r.max);
        // The ends, the middle, and a point off the middle (so a text of the position fails
        // even where the range is 0..1 at one end).
        for (float value : {r.min, 0.5f * (r.min + r.max), r.min + 0.3f * (r.max - r.min), r.max})
        {
            ASSERT_TRUE(host.SetParam(uint32_t(index), value)) << host.Error();
            EXPECT_NEAR(host.GetParam(uint32_t(index)), value, 1e-6f);
            const auto text = host.Plugin().ParameterDisplay(host.Primary(), uint32_t(index));
            ASSERT_TRUE(text.has_value());
            char* end = nullptr;
            const double shown = std::strtod(text->c_str(), &end);
            ASSERT_NE(end, text->c_str()) << "\"" << *text << "\" is not a number";
            // Two decimals: within half of the last shown digit.
            EXPECT_NEAR(shown, double(value), 0.0051)
                << "value " << value << " shows \"" << *text << "\"";
        }
    }
}

TEST(ParameterDisplay, OptionsShowTheEntryName)
{
    TestHost host;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, 16, 16)) << host.Error();
    const std::pair<const char*, const char*> kEntries[] = {
        {"Motion_Mode", "No Motion"}, {"Motion_Mode", "Motion"},
        {"Material", "None"},         {"Material", "Leaf Paper"},
        {"Material", "Digital"},      {"Scope", "Person"},
        {"Mask_Source", "Luma Key"},  {"Mask_Source", "Alpha (QuarnAlpha)"},
        {"Render_Scale", "75%"},      {"Render_Scale", "Auto"},
    };
    for (const auto& [name, entry] : kEntries)
    {
        ASSERT_TRUE(host.SetOption(name, entry)) << host.Error();
        const auto text =
            host.Plugin().ParameterDisplay(host.Primary(), uint32_t(host.ParamIndex(name)));
        ASSERT_TRUE(text.has_value()) << name;
        EXPECT_EQ(*text, entry) << name;
    }
}
