// Debris material table, option mapping and the material uniforms of the debris programs.
#include "debris/MaterialTable.h"

#include "kit/Program.h"

#include <algorithm>
#include <cmath>

// clang-format off
const MaterialRow kMaterials[kMaterialCount] = {
    //  G     Tau   Inher Pop   Spin FlutA FlutW Strch Expnd Twnkl Addtv Life SzMin  SzMax  Spawn Drip Quant Turb  Shp SizeBy Rest  Fric  Coll
    {0.03f, 0.3f, 2.0f, 0.13f, 3.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.8f, 0.012f, 0.034f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0.3f, 0.25f, 0.4f, 1.0f},   // Fragment
    {4.9f, 2.5f, 1.2f, 0.35f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.2f, 0.012f, 0.03f, 1.0f, 0.0f, 0.0f, 0.0f, 1, 1.0f, 0.45f, 0.3f, 1.0f},    // Solid
    {4.9f, 0.09f, 1.4f, 0.2f, 1.5f, 0.28f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.016f, 0.032f, 1.0f, 0.0f, 0.0f, 0.0f, 2, 0.5f, 0.1f, 0.6f, 1.0f},  // Leaf Paper
    {4.9f, 1.5f, 1.3f, 0.45f, 0.0f, 0.0f, 0.0f, 0.12f, 0.0f, 0.0f, 0.0f, 1.4f, 0.004f, 0.012f, 2.2f, 1.0f, 0.0f, 0.0f, 3, -1.0f, 0.05f, 0.25f, 1.0f}, // Water
    {4.9f, 0.9f, 0.9f, 0.15f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 1.6f, 0.008f, 0.022f, 1.0f, 1.0f, 0.0f, 0.0f, 3, -0.5f, 0.0f, 0.9f, 1.0f},  // Viscous
    {-0.9f, 0.45f, 0.8f, 0.1f, 0.8f, 0.0f, 0.0f, 0.0f, 2.2f, 0.0f, 0.5f, 2.0f, 0.02f, 0.045f, 1.2f, 0.0f, 0.0f, 0.25f, 4, 1.0f, 0.0f, 0.05f, 1.0f}, // Gas Fire
    {0.0f, 0.35f, 0.7f, 0.08f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.006f, 0.016f, 1.6f, 0.0f, 0.0f, 0.05f, 5, 0.0f, 0.0f, 0.0f, 0.0f},  // Light
    {2.2f, 0.7f, 1.6f, 0.3f, 0.0f, 0.0f, 0.0f, 0.35f, 0.0f, 0.3f, 1.0f, 0.9f, 0.004f, 0.01f, 2.0f, 0.0f, 0.0f, 0.0f, 6, -0.3f, 0.5f, 0.2f, 1.0f},   // Sparks
    {4.9f, 0.22f, 1.1f, 0.15f, 0.0f, 0.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f, 1.6f, 0.003f, 0.007f, 3.0f, 0.0f, 0.0f, 0.02f, 7, 0.0f, 0.2f, 0.5f, 1.0f}, // Sand Dust
    {3.0f, 0.6f, 1.0f, 0.12f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.2f, 0.008f, 0.02f, 1.2f, 0.0f, 1.0f, 0.0f, 8, 0.5f, 0.3f, 0.3f, 1.0f},    // Digital
};
// clang-format on

int SelectMaterialRow(float materialValue, int autoMaterial)
{
    // Finite values only reach here, but keep the conversion defined for any float.
    const double v = std::isnan(materialValue) ? 0.0 : std::clamp(double(materialValue), -1e6, 1e6);
    const int m = int(std::round(v)); // halves away from zero
    if (m == 0) return -1;
    const int row = m > 1 ? m - 2 : autoMaterial;
    return std::clamp(row, 0, kMaterialCount - 1);
}

int SelectMaterialShape(float materialValue, int autoMaterial)
{
    const int row = SelectMaterialRow(materialValue, autoMaterial);
    return row < 0 ? -1 : kMaterials[row].mShape;
}

void SendSimulationMaterial(Program& p, const MaterialRow& m, float collide, float ground)
{
    SetUniform1f(p, "mG", m.mG);
    SetUniform1f(p, "mTau", m.mTau);
    SetUniform1f(p, "mInherit", m.mInherit);
    SetUniform1f(p, "mPop", m.mPop);
    SetUniform1f(p, "mSpin", m.mSpin);
    SetUniform1f(p, "mLife", m.mLife);
    SetUniform1f(p, "mSizeMin", m.mSizeMin);
    SetUniform1f(p, "mSizeMax", m.mSizeMax);
    SetUniform1f(p, "mSpawn", m.mSpawn);
    SetUniform1f(p, "mDrip", m.mDrip);
    SetUniform1f(p, "mTurb", m.mTurb);
    SetUniform1f(p, "mSizeBy", m.mSizeBy);
    SetUniform1f(p, "mRest", m.mRest);
    SetUniform1f(p, "mFric", m.mFric);
    SetUniform1f(p, "mCollide", m.mCollide * collide);
    SetUniform1f(p, "mFloor", ground);
}

void SendDrawMaterial(Program& p, const MaterialRow& m)
{
    SetUniform1f(p, "mLife", m.mLife);
    SetUniform1f(p, "mStretch", m.mStretch);
    SetUniform1f(p, "mExpand", m.mExpand);
    SetUniform1f(p, "mTwinkle", m.mTwinkle);
    SetUniform1f(p, "mAdditive", m.mAdditive);
    SetUniform1f(p, "mQuant", m.mQuant);
    SetUniform1f(p, "mFlutA", m.mFlutA);
    SetUniform1f(p, "mFlutW", m.mFlutW);
    SetUniform1i(p, "mShape", m.mShape);
}
