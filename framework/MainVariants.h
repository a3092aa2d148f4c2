// Specialised main-program texts: the general text with the frame's per-frame switches fixed.
#pragma once

#include "kit/ShaderSource.h"

// A software rasteriser runs the body of an `if` on a uniform even when it is false for every
// pixel, so each combination of the framework's switches gets its own program text in which the
// condition is a constant. Every text computes exactly what the general one computes for frames
// whose switches match its key.
namespace mainvariant
{
enum Bit : unsigned
{
    kInertia = 1u,    // "Inertia" > 0 (generic inertia)
    kInertiaPre = 2u, // the low-passed inertia target is bound (fxInertiaPre = 1)
    kStudio3D = 4u,   // "Studio_3D" > 0.001
    kReveal = 8u,     // "Motion_Mode" > 0.5 and "Motion" > 0.001
    kVolume = 16u,    // "Volume_3D" > 0.001 (the Vimo helpers' finishing step)
    // The studio look without its edge tube: only for the tiles of the main pass the tube cannot
    // reach (framework/MainTiles), never a frame's own key.
    kNoRim = 32u,
    // The effect's output stands as transparent black, with the studio look and the inertia
    // block off: only for the tiles where the effect declares its output clear (FXBase::
    // clearWhereInputClear) and the input is clear at every point they may read, never a frame's
    // own key. What the wrapper does after the effect (motion reveal, the input mix) stays.
    kClear = 64u,
};
constexpr int kKeys = 128;

// The general text with only what a frame or a tile may do without fixed off: member bit 1 drops
// the inertia block (as kInertia off does), bit 2 the edge tube (as kNoRim does), bit 4 the volume
// look (as kVolume off does). Every other switch stays a uniform test, so a member serves every
// combination while that combination compiles, wherever the parts it drops cannot show
// (framework/MainSelect).
constexpr int kGeneralMembers = 8;
constexpr int kMemberNoInertia = 1;
constexpr int kMemberNoRim = 2;
constexpr int kMemberNoVolume = 4;

// The member bits `available` can fix; the others leave the text as it is.
int MemberBitsAvailable(unsigned available);

// The general text with the member's parts fixed off.
ShaderSource GeneralMember(const ShaderSource& general, unsigned available, int member);

// The studio look's edge tube as the common library's make3DPM calls it. Its bounds the tiles use
// (framework/MainTiles) follow from these arguments.
extern const char kRimCall[];
// The wrapper's call of the effect's own main, which a clear tile's text replaces.
extern const char kEffectCall[];

// The switches whose conditions occur in the text and can be fixed.
unsigned SwitchesIn(const std::string& text);

// Drops the bits outside `available` and the ones that do not matter (the pre-pass bit without
// inertia, the edge tube without the studio look, the look and inertia of a clear tile), so that
// equal programs get equal keys.
unsigned Canonical(unsigned key, unsigned available);

// The general text with every available switch fixed to its value in `key`. Lines keep their
// numbers, and the pieces their names, so compile errors still point at the right place.
ShaderSource Specialise(const ShaderSource& general, unsigned available, unsigned key);
} // namespace mainvariant
