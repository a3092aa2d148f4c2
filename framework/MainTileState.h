// Per-instance state of the main pass in tiles: the targets that mark the tiles a displacement
// may reach, their programs and the vertex array the tiles are drawn with.
#pragma once

#include "kit/Program.h"
#include "kit/RenderTarget.h"

struct MainTileState
{
    // Output pixels per tile side.
    static constexpr int kTileSide = 64;
    // The texture unit the main program's vertex text reads the tile mask from: past the 16 the
    // fragment text may use, saved and restored around the draws.
    static constexpr int kMaskUnit = 16;

    // Targets that only grow; a frame uses their lower left corner.
    RenderTarget blocks;      // RGBA32F, one texel per 4x4 field texels
    RenderTarget inputBlocks; // R8, one texel per 16x16 input texels: 1 where any alpha is not 0
    RenderTarget mask;        // RGBA8, one texel per tile: its class
    Program blockProgram;
    Program inputProgram;
    Program maskProgram;
    bool anisotropy = false; // the GL knows a texture's anisotropy (an extension or 4.6)
    bool points = false;     // the driver draws points of kTileSide pixels (asked at GL set-up)
    GLuint emptyVertexArray = 0;
    bool ready = false; // programs and vertex array made at GL set-up

    // This frame's grid, valid after a successful RunMainTiles, over a width x height pass.
    int across = 0, down = 0;
    int width = 0, height = 0;
    float stepU = 1.0f, stepV = 1.0f;

    // Off: every frame draws one quad with one program (tests compare the two).
    bool enabled = true;
    // Whole tiles are points where the driver allows; with this set, every tile two triangles.
    bool quads = false;
    bool drewPoints = false; // the last tile draw drew its whole tiles as points
    // Clear tiles whose program writes transparent black are not drawn where the target already
    // is (an off-screen target, cleared), the host's blending keeps what is there, or a clear
    // writes the same; with this set they are.
    bool drawClear = false;
    bool clearLeftOut = false; // the last frame did not draw its clear tiles
};
