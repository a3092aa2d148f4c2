// Debris material choice from the "Material" option and the simulation seed sequence.
#include "debris/DebrisPasses.h"
#include "debris/MaterialTable.h"
#include "effects/Vimo_Glimmark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

namespace
{
// The option value is rounded first: 0 gives no debris (-1), 1 takes the effect's own row, and
// from 2 on the row is the value minus 2.
TEST(DebrisMaterial, OptionValueToRow)
{
    struct Case
    {
        float value;
        int autoMaterial;
        int row; // -1: "None"
    };
    // Rounding decides between neighbours: 1.4 becomes 1 and takes auto row 5, while 1.5 becomes 2
    // and gives row 0 whatever the auto row is. 7 gives row 5, and 12 would give row 10, so it is
    // held at 9.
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
    // Option values are found by name, not by position. The -1 stays if a name is missing, and the
    // assertions below then stop the test.
    float autoValue = -1.0f, fragment = -1.0f;
    for (const auto& o : material->options)
    {
        if (o.name == "Auto") autoValue = o.value;
        if (o.name == "Fragment") fragment = o.value;
    }
    ASSERT_GE(autoValue, 0.0f);
    ASSERT_GE(fragment, 0.0f);
    // Glimmark's autoMaterial is 0, the Fragment row, so both options have to lead to the same
    // debris.
    EXPECT_EQ(SelectMaterialRow(autoValue, fx.autoMaterial), 0);
    EXPECT_EQ(SelectMaterialRow(fragment, fx.autoMaterial), 0);
}

TEST(DebrisMaterial, TableHoldsTheTenMaterials)
{
    // Column by column as the material sheet gives them; mShape (column 18) is an integer.
    const char* const materials[kMaterialCount] = {"Fragment",  "Solid",    "Leaf Paper", "Water",
                                                   "Viscous",   "Gas Fire", "Light",      "Sparks",
                                                   "Sand Dust", "Digital"};
    // One column holds one property for all ten materials, so the table is read as
    // columns[col].value[row], while kMaterials is stored material by material.
    struct Column
    {
        const char* name;
        float value[kMaterialCount];
    };
    // clang-format off
    const Column columns[23] = {
        //            Fragment Solid  Leaf   Water  Viscous Gas    Light  Sparks Sand   Digital
        {"mG",        {0.03f,  4.9f,  4.9f,  4.9f,  4.9f,   -0.9f, 0.0f,  2.2f,  4.9f,  3.0f}},
        {"mTau",      {0.3f,   2.5f,  0.09f, 1.5f,  0.9f,   0.45f, 0.35f, 0.7f,  0.22f, 0.6f}},
        {"mInherit",  {2.0f,   1.2f,  1.4f,  1.3f,  0.9f,   0.8f,  0.7f,  1.6f,  1.1f,  1.0f}},
        {"mPop",      {0.13f,  0.35f, 0.2f,  0.45f, 0.15f,  0.1f,  0.08f, 0.3f,  0.15f, 0.12f}},
        {"mSpin",     {3.5f,   6.0f,  1.5f,  0.0f,  0.0f,   0.8f,  0.0f,  0.0f,  0.0f,  0.0f}},
        {"mFlutA",    {0.0f,   0.0f,  0.28f, 0.0f,  0.0f,   0.0f,  0.0f,  0.0f,  0.0f,  0.0f}},
        {"mFlutW",    {0.0f,   0.0f,  5.0f,  0.0f,  0.0f,   0.0f,  0.0f,  0.0f,  0.0f,  0.0f}},
        {"mStretch",  {0.0f,   0.0f,  0.0f,  0.12f, 0.25f,  0.0f,  0.0f,  0.35f, 0.05f, 0.0f}},
        {"mExpand",   {0.0f,   0.0f,  0.0f,  0.0f,  0.0f,   2.2f,  0.0f,  0.0f,  0.0f,  0.0f}},
        {"mTwinkle",  {0.0f,   0.0f,  0.0f,  0.0f,  0.0f,   0.0f,  1.0f,  0.3f,  0.0f,  0.0f}},
        {"mAdditive", {0.0f,   0.0f,  0.0f,  0.0f,  0.0f,   0.5f,  1.0f,  1.0f,  0.0f,  0.0f}},
        {"mLife",     {1.8f,   2.2f,  3.0f,  1.4f,  1.6f,   2.0f,  1.0f,  0.9f,  1.6f,  1.2f}},
        {"mSizeMin",  {0.012f, 0.012f,0.016f,0.004f,0.008f, 0.02f, 0.006f,0.004f,0.003f,0.008f}},
        {"mSizeMax",  {0.034f, 0.03f, 0.032f,0.012f,0.022f, 0.045f,0.016f,0.01f, 0.007f,0.02f}},
        {"mSpawn",    {1.0f,   1.0f,  1.0f,  2.2f,  1.0f,   1.2f,  1.6f,  2.0f,  3.0f,  1.2f}},
        {"mDrip",     {0.0f,   0.0f,  0.0f,  1.0f,  1.0f,   0.0f,  0.0f,  0.0f,  0.0f,  0.0f}},
        {"mQuant",    {0.0f,   0.0f,  0.0f,  0.0f,  0.0f,   0.0f,  0.0f,  0.0f,  0.0f,  1.0f}},
        {"mTurb",     {0.0f,   0.0f,  0.0f,  0.0f,  0.0f,   0.25f, 0.05f, 0.0f,  0.02f, 0.0f}},
        {"mShape",    {0.0f,   1.0f,  2.0f,  3.0f,  3.0f,   4.0f,  5.0f,  6.0f,  7.0f,  8.0f}},
        {"mSizeBy",   {0.3f,   1.0f,  0.5f,  -1.0f, -0.5f,  1.0f,  0.0f,  -0.3f, 0.0f,  0.5f}},
        {"mRest",     {0.25f,  0.45f, 0.1f,  0.05f, 0.0f,   0.0f,  0.0f,  0.5f,  0.2f,  0.3f}},
        {"mFric",     {0.4f,   0.3f,  0.6f,  0.25f, 0.9f,   0.05f, 0.0f,  0.2f,  0.5f,  0.3f}},
        {"mCollide",  {1.0f,   1.0f,  1.0f,  1.0f,  1.0f,   1.0f,  0.0f,  1.0f,  1.0f,  1.0f}},
    };
    // clang-format on
    for (int row = 0; row < kMaterialCount; ++row)
    {
        // The row as the 23 packed 32-bit values the programs' uniforms are sent from.
        uint32_t words[23];
        // Copies the first 92 bytes of the row, so the columns above must follow the member order
        // of MaterialRow. MaterialRowIsPacked checks the size and two of the offsets this depends
        // on.
        std::memcpy(words, &kMaterials[row], sizeof words);
        for (int col = 0; col < 23; ++col)
        {
            const float want = columns[col].value[row];
            // mShape is stored as an integer, and its bits read as a float would be a meaningless
            // tiny number. The expected value is converted instead: 3.0 for Water becomes 3.
            if (col == 18)
            {
                int32_t shape;
                std::memcpy(&shape, &words[col], 4);
                EXPECT_EQ(shape, int32_t(want)) << materials[row] << " " << columns[col].name;
                continue;
            }
            float got;
            std::memcpy(&got, &words[col], 4);
            // Compared exactly, without a tolerance, because both sides should come from the same
            // decimal constants.
            EXPECT_EQ(got, want) << materials[row] << " " << columns[col].name;
        }
    }
}

TEST(DebrisMaterial, MaterialRowIsPacked)
{
    // 23 values of 4 bytes make 92. mCollide, the last one, starts at 88 and ends at 92, which
    // leaves no room for padding.
    EXPECT_EQ(sizeof(MaterialRow), 92u);
    EXPECT_EQ(offsetof(MaterialRow, mShape), 18u * 4u);
    EXPECT_EQ(offsetof(MaterialRow, mCollide), 22u * 4u);
}

// The seed depends on the frame number modulo 9973, and within one period no two frames may share
// a seed.
TEST(DebrisSeed, RepeatsEvery9973FramesAndNotBefore)
{
    std::set<float> seen;
    for (uint32_t n = 0; n < 9973u; ++n)
    {
        ASSERT_EQ(DebrisSeed(n), DebrisSeed(n + 9973u)) << n;
        // insert reports false for a value already in the set, so the first repeated seed stops
        // the test and names its frame.
        ASSERT_TRUE(seen.insert(DebrisSeed(n)).second) << n;
    }
    EXPECT_FLOAT_EQ(DebrisSeed(1), 1.61803f);
    // Frame 9973 starts the sequence again, so this is the seed of frame 0 as well.
    EXPECT_EQ(DebrisSeed(9973u), 1.0f);
    // The largest 32-bit frame number is 430659 * 9973 + 5088, so it must give the seed of frame
    // 5088. Converting to float before the modulo would round it to 4294967296 and miss that.
    EXPECT_EQ(DebrisSeed(4294967295u), DebrisSeed(4294967295u % 9973u));
}
} // namespace
