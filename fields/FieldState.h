// Per-instance state of the analysis fields: mask, motion and physics with inertia.
#pragma once

#include "gpu/MultiTarget.h"
#include "gpu/PingPong.h"
#include "kit/Program.h"

struct MaskFieldState
{
    RenderTarget field;   // raw mask, then the vertical blur result
    RenderTarget scratch; // horizontal blur
    PingPong history;     // published (smoothed) mask field = history.Current()
    int warm = 2;
    Program mask, blur, smooth;
    // Both blurs cull the tiles with no non-zero mask texel within their reach: the blur of
    // zeros is zero, which such a tile already holds (fields/MaskBlurs). Each blur is still
    // the one quad of m.blur, so every texel drawn takes its taps where it always did. Off, no
    // culling (the reference path). Read at GL set-up.
    bool blurTiles = true;
    RenderTarget tileMask; // R8, one texel per tile: 1 where the mask pass wrote a non-zero; grows
    Program tileMaskProgram, tileDepthProgram;
    GLuint tileVertexArray = 0;
    // One depth buffer at the field size, with the two blurs' targets as colour: made with them.
    GLuint tileDepth = 0, scratchWithDepth = 0, fieldWithDepth = 0;
    // This frame's tile grid when the blurs were culled, else 0.
    int tilesAcross = 0, tilesDown = 0;
    bool tilePoints = false; // whole tiles drawn as points (asked at GL set-up)
    bool culledOnce = false; // the culled blurs have drawn since the GL set-up
};

struct MotionFieldState
{
    PingPong pair;
    int warm = 0;
    Program program;
};

struct PhysicsFieldState
{
    PingPong physics;  // rg body velocity, ba spring displacement
    PingPong velocity; // rg spring velocity, b mask g, a luma; shares physics.index
    int warm = 0;
    RenderTarget inertia;
    // The spring displacement alone (RG16F, the same half floats as physics.ba), the single
    // draw's third output: the main pass's inertia taps read two channels instead of four.
    RenderTarget displacement;
    // The flow window's samples (signal gradient, temporal change), 3 texels past each edge.
    RenderTarget gradients;
    Program physicsProgram, inertiaProgram;
    Program gradientProgram, physicsFromGradients;
    // The window's signal inputs now and a frame ago in one target (kFlowSignalFS), so that a
    // window sample's centre takes one tap instead of two, and those now alone (RG16F) for the
    // gradient and neighbour taps. Same values, same weights.
    RenderTarget signal, signalNow;
    MultiTarget signalBoth;
    Program signalProgram, physicsFromSignal;
    // velocity.target[k] and physics.target[k] as one pass's two outputs: both stages in one draw.
    MultiTarget both[2];
    bool splitStages = false; // one full pass per stage instead (the reference path of the tests)
    // Off, or with splitStages, the main pass takes its inertia taps from the physics field (the
    // reference path). Read at GL set-up and at target allocation.
    bool displacementTarget = true;
    bool UsesDisplacementTarget() const { return displacementTarget && !splitStages; }
    // Every window sample takes its five signal taps itself. Off, the window reads them from the
    // gradient target: a fraction of the fields' cost and the same values up to float rounding,
    // but a rounding step of the offset can move a hard output edge by a visible fraction of a
    // pixel at 1080p, so the per-tap path ships. Read at GL set-up and at target allocation.
    bool gradientsPerTap = true;
    // Off, every window sample reads the mask and velocity fields itself (the reference path).
    // Read at GL set-up and at target allocation.
    bool signalTarget = true;
    // The physics pass in tiles: where the signal is flat enough that the flow window cannot
    // change a texel, the text without the window draws (fields/PhysicsTiles). Off, one quad with
    // the whole text (the reference path). Read at GL set-up.
    bool quietTiles = true;
    RenderTarget quietMask; // R8, one texel per tile; only grows
    Program quietMaskProgram, physicsQuiet;
    GLuint tileVertexArray = 0;
    int tilesAcross = 0, tilesDown = 0; // this frame's grid, after RunQuietTiles
    int gridWidth = 0, gridHeight = 0;  // the field size it covers
    float tileStepU = 1.0f, tileStepV = 1.0f;
    // Whole tiles are points where the driver draws points of a tile (asked at GL set-up); with
    // tileQuads set, every tile two triangles.
    bool tilePoints = false, tileQuads = false;
    bool drewPoints = false; // the last tiled draw drew its whole tiles as points
};

// Field size the field targets were made at; 0 when they must be made again.
struct FieldSize
{
    int width = 0;
    int height = 0;
};
