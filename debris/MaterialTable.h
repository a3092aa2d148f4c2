// Debris materials: the ten-row constant table, the "Material" option mapping, uniform senders.
#pragma once

#include <cstdint>

struct Program;

// One material, 23 consecutive 32-bit values in column order; mShape is the only integer.
struct MaterialRow
{
    float mG;        // gravity, canvas heights / s^2; [0, 0.5) means near weightless
    float mTau;      // velocity relaxation time
    float mInherit;  // share of the body's velocity taken at spawn
    float mPop;      // outward speed at spawn
    float mSpin;     // spin and tumble at spawn
    float mFlutA;    // flutter amplitude
    float mFlutW;    // flutter angular frequency
    float mStretch;  // stretch along travel per unit of speed
    float mExpand;   // growth over life
    float mTwinkle;  // twinkle depth
    float mAdditive; // glow share of gas pieces
    float mLife;     // base lifetime, seconds
    float mSizeMin;  // smallest typical radius, canvas heights
    float mSizeMax;  // largest typical radius
    float mSpawn;    // spawn rate factor
    float mDrip;     // > 0: slow downward-facing surfaces shed drips
    float mQuant;    // > 0.5: pixel blocks
    float mTurb;     // turbulence
    int32_t mShape;  // shape family 0..8
    float mSizeBy;   // violence -> size
    float mRest;     // restitution
    float mFric;     // contact friction
    float mCollide;  // collision strength; 0 disables every collision
};
static_assert(sizeof(MaterialRow) == 92, "a material row is 23 packed 32-bit values");

constexpr int kMaterialCount = 10;
// Fragment, Solid, Leaf Paper, Water, Viscous, Gas Fire, Light, Sparks, Sand Dust, Digital.
extern const MaterialRow kMaterials[kMaterialCount];

// Row chosen by a "Material" value: -1 for "None" (index 0), the effect's autoMaterial for
// "Auto", k - 2 for k >= 2; the row is clamped to 0..9.
int SelectMaterialRow(float materialValue, int autoMaterial);

// The shape family drawn for a "Material" value: -1 for "None", else its row's mShape.
int SelectMaterialShape(float materialValue, int autoMaterial);

// Simulation uniforms: the row with mCollide x "Collide" and mFloor = "Ground".
void SendSimulationMaterial(Program& p, const MaterialRow& m, float collide, float ground);
// Drawing uniforms: lifetime and the look columns, mShape as an integer.
void SendDrawMaterial(Program& p, const MaterialRow& m);
