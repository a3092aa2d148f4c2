// Debris material choice from the "Material" option and the simulation seed sequence.
#include "debris/DebrisPasses.h"
#include "debris/MaterialTable.h"
#include "effects/Vimo_Glimmark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <set>

namespace
{
TEST(DebrisMaterial, OptionValueToRow)
{
    struct Case
    {
        float value;
        int autoMaterial;
        int row; // -1: "None"
    };
    const Case cases[] = {
        {0.0f, 0, -1}, {0.49f, 3, -1}, {-0.4f, 3, -1}, // "None"
        {1.0f, 3, 3},  {1.4f, 5, 5},   {0.5f, 7, 7},   // "Auto" (nearest, halves away from 0)
        {1.5f, 5, 0},  {2.0f, 5, 0},   {7.0f, 0, 5},   // "Fragment", "Gas Fire"
        {11.0f, 0, 9}, {12.0f, 0, 9},  {1e30f, 0, 9},  // "Digital", clamped beyond
        {1.0f, 42, 9}, {1.0f, -2, 0},  {NAN, 0, -1},   // clamped auto rows; NaN reads as "None"
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectMaterialRow(c.value, c.autoMaterial), c.row)
            << c.value << " auto " << c.autoMaterial;
}

TEST(DebrisMaterial, AutoOnGlimmarkIsFragment)
{
    Vimo_Glimmark fx;
    const auto* material = dynamic_cast<const ffglqs::ParamOption*>(fx.FindParam("Material"));
    ASSERT_NE(material, nullptr);
    float autoValue = -1.0f, fragment = -1.0f;
    for (const auto& o : material->options)
    {
        if (o.name == "Auto") autoValue = o.value;
        if (o.name == "Fragment") fragment = o.value;
    }
    ASSERT_GE(autoValue, 0.0f);
    ASSERT_GE(fragment, 0.0f);
    EXPECT_EQ(SelectMaterialRow(autoValue, fx.autoMaterial), 0);
    EXPECT_EQ(SelectMaterialRow(fragment, fx.autoMaterial), 0);
}

TEST(DebrisMaterial, MaterialRowIsPacked)
{
    EXPECT_EQ(sizeof(MaterialRow), 92u);
    EXPECT_EQ(offsetof(MaterialRow, mShape), 18u * 4u);
    EXPECT_EQ(offsetof(MaterialRow, mCollide), 22u * 4u);
}

TEST(DebrisSeed, RepeatsEvery9973FramesAndNotBefore)
{
    std::set<float> seen;
    for (uint32_t n = 0; n < 9973u; ++n)
    {
        ASSERT_EQ(DebrisSeed(n), DebrisSeed(n + 9973u)) << n;
        ASSERT_TRUE(seen.insert(DebrisSeed(n)).second) << n;
    }
    EXPECT_FLOAT_EQ(DebrisSeed(1), 1.61803f);
    EXPECT_EQ(DebrisSeed(9973u), 1.0f);
    EXPECT_EQ(DebrisSeed(4294967295u), DebrisSeed(4294967295u % 9973u));
}
} // namespace
