// Per-instance state of input stabilisation and motion history.
#pragma once

#include "gpu/MultiTarget.h"
#include "gpu/PingPong.h"
#include "kit/Program.h"
#include "kit/ProgramCompile.h"

// The two passes in tiles (pipeline/StabTiles). A mask per target, one texel per 16x16 texels,
// says where the target may hold something; a tile where this frame's input is transparent and
// both targets of the pair hold nothing would be drawn as it stands, and is left out. The masks
// follow every draw; a frame that cannot keep them up makes them unknown, and two frames of whole
// draws make them known again.
struct StabTileState
{
    static constexpr int kTileSide = 64;       // texels per tile side (kStabTilesVS)
    static constexpr int kBlockSide = 16;      // texels per mask texel
    bool enabled = true;                       // off: one quad per pass (the reference path)
    bool ready = false;                        // programs and vertex array made at GL set-up
    Program inputProgram;                      // the input's alpha per block (gpu kTileInputFS)
    Program marksProgram;                      // a target's contents per block (kStabBlocksFS)
    RenderTarget inputBlocks;                  // R8: this frame's input
    RenderTarget stabBlocks[2], histBlocks[2]; // R8: what stab.target[k], history.target[k] hold
    unsigned stabKnown = 0, histKnown = 0;     // bit k: the mask of target k is up to date
    int mode = 0; // 1 stabilisation alone, 2 with the history: what the masks follow
    GLuint emptyVertexArray = 0;
    bool anisotropy = false; // the driver has the anisotropy parameter (QueryInput)
    bool points = false;     // whole tiles as points (the driver draws points of a tile)
    bool quads = false;      // every tile two triangles (tests)
    bool stabTiled = false, histTiled = false; // this frame's draws were in tiles
};

struct StabilisationState
{
    bool active = false;        // stabilisation requested in the previous frame
    bool historyActive = false; // motion history requested in the previous frame
    PingPong stab;
    int width = 0, height = 0; // stabilisation size
    int stabWarm = 2;
    PingPong history;
    int historyWarm = 2;
    RenderTarget noHistory; // 3 x 3 transparent black: revealField while no history target exists
    Program stabProgram;
    Program historyProgram;
    ProgramCompile historyCompile; // started at GL set-up, taken by the first history frame
    bool historyProgramFailed = false;

    // The history in two draws: this frame's raw motion once per texel into its own target, then
    // the trail counting it by texel (23 filtered taps per texel down to 14 texel reads).
    // On: one pass evaluates the raw motion at all nine taps (tests compare the two; the pixels
    // are the same).
    bool historyInOnePass = false;
    RenderTarget motionRaw;
    Program rawProgram; // the stabilisation with the raw motion, or the raw motion alone
    ProgramCompile rawCompile;

    // The two-draw history's raw motion comes out of the stabilisation draw as a second target
    // (stabRaw[k] writes stab target k and motionRaw), one full-size draw fewer. On: the raw
    // motion in a draw of its own, reading both stabilisation targets (the pixels are the same).
    bool rawInOwnPass = false;
    MultiTarget stabRaw[2];

    StabTileState tiles;
};
