// Per-instance state of the specialised main programs: the programs, which one is in use, and
// the combination waiting to be compiled.
#pragma once

#include "framework/MainVariants.h"
#include "kit/Params.h"
#include "kit/Program.h"
#include "kit/ProgramCompile.h"

struct MainVariantState
{
    // Slots 0..127 hold specialised programs by key; the last slot holds the general program
    // while a specialised one is in use. The program in use always sits in the kit's
    // `mainProgram` (so hooks that set uniforms on it keep working) and its own slot is empty.
    static constexpr int kGeneral = mainvariant::kKeys;
    Program store[mainvariant::kKeys + 1];
    int active = kGeneral;
    bool failed[mainvariant::kKeys] = {};
    // The general text without any of the inertia block, the edge tube and the volume look
    // (mainvariant::GeneralMember; slot 0 stays empty): made at GL set-up for the main pass in
    // tiles, they draw the tiles and frames where those cannot show while the general program
    // serves the frame.
    Program members[mainvariant::kGeneralMembers];
    // Handed to the driver's background compile at set-up where it can, so a host's GL set-up
    // does not wait for them; a member still compiling leaves its tiles to the general program.
    ProgramCompile memberCompile[mainvariant::kGeneralMembers];

    // Switches this effect's text and capabilities allow fixing; 0 means the general program
    // serves every frame.
    unsigned available = 0;
    const ffglqs::Param* inertia = nullptr;
    const ffglqs::Param* studio3D = nullptr;
    const ffglqs::Param* motionMode = nullptr;
    const ffglqs::Param* motion = nullptr;
    const ffglqs::Param* volume = nullptr;
    // The clear tiles' text writes transparent black at every pixel where the wrapper's blend
    // with the host's input (FX_INPUT_MIX) is absent, or at the effect's end (its parameter at
    // 1), and no brand is drawn: then those tiles need no draw where the target already holds
    // it or a clear writes the same.
    bool clearWritesNothing = false;
    const ffglqs::Param* inputMix = nullptr; // the blend's parameter, when the text has one

    // A combination not compiled yet is compiled once it has held for kSettleFrames frames, so
    // combinations a host only passes through while it ramps several parameters cost nothing.
    // Compiled programs stay until the GL release, so an instance compiles at most 40.
    static constexpr int kSettleFrames = 3;
    int pending = -1;      // the previous frame's combination
    int pendingFrames = 0; // consecutive frames it has been asked for without a program

    // After GL set-up a frame never waits for the compiler: combinations are compiled in the
    // driver's background, one at a time with the programs of its tiles, and used from the first
    // frame that finds them complete. Without background compiles only the set-up's combination is
    // specialised.
    bool background = false;
    ProgramCompile compile;
    int compiling = -1; // the key of the compile in flight
    // The tiles' programs of that combination (or of the one in use) are handed over with it, so
    // that its first frame draws in tiles too.
    static constexpr int kTileCompiles = 4;
    ProgramCompile tileCompile[kTileCompiles];
    int tileCompiling[kTileCompiles] = {-1, -1, -1, -1};

    // Off: the general program draws every frame (tests compare the two).
    bool enabled = true;
};
