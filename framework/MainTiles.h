// The main pass in tiles: where no displacement reaches, the main program without inertia draws.
#pragma once

#include "framework/MainTileState.h"
#include "gpu/FrameContext.h"

// The main pass takes nine taps of the displacement field at every pixel, and below 0.0015 the
// displacement moves nothing. A tile whose taps can only read shorter ones draws the same pixels
// with the program for inertia off; on a software rasteriser that halves the main pass where the
// picture is still. Likewise the studio look's edge tube shows only where the mask field's wide
// blur lies near its contour value, and a tile that cannot reach that band draws with the look
// without the tube. And an effect whose output is transparent black where the input is leaves
// the tiles where the input is clear at every point they may read to a program without it, the
// look and inertia: with a cut-out picture, most of the frame.

// GL set-up: compiles the two small programs and makes the vertex array. False leaves tiles off.
bool PrepareMainTiles(MainTileState& t);

// What a frame's tile passes read.
struct TileInputs
{
    GLuint displacement = 0; // the displacement field, or 0 (then no tile counts as displaced)
    bool allMoved = false;   // every tile counts as displaced (inertia from the low-passed target)
    GLuint maskField = 0;    // the mask field (b: the wide blur the edge tube follows)
    float studio3D = 0.0f;   // "Studio_3D"; at or below 0.001 the look is off
    int width = 0, height = 0;
    float resolutionX = 0.0f, resolutionY = 0.0f; // the main program's `resolution`
    // Clear tiles: the effect's output is transparent black where the input's alpha is 0 at the
    // point it reads, and the frame has a program for them. `input` is what the main pass reads
    // there (maxU, maxV the part of it), `reach` the longest move of a point by the inertia
    // block, in uv. Only a base level read without mipmaps or anisotropy qualifies.
    bool clear = false;
    GLuint input = 0;
    float inputMaxU = 1.0f, inputMaxV = 1.0f;
    float reach = 0.0f;
    // The input's alpha per 16x16 texels when a section already has it (FrameContext::inputBlocks),
    // else 0 and the tiles' own pass works it out.
    GLuint inputBlocks = 0;
};

// Sorts the tiles of a width x height main pass into classes (framework/MainSelect.h). The
// displacement taps reach 0.04 of the height, scaled by height over width across. Binds its own
// targets; the caller restores the viewport. False when the grid cannot be made: the frame then
// draws one quad.
bool RunMainTiles(MainTileState& t, const FrameContext& fc, const TileInputs& in);

// Sets the vertex text's uniforms on the current program p: classes 0 draws the quad, else the
// tiles of each class whose bit is set.
void SetTileUniforms(const MainTileState& t, Program& p, unsigned classes);

// The frame's tile mask on MainTileState::kMaskUnit and the tiles' empty vertex array bound for
// the scope's life, for programs whose vertex text reads the mask; the active unit, that unit's
// texture and the vertex array as they were found afterwards.
class TileMaskBinding
{
public:
    explicit TileMaskBinding(const MainTileState& t);
    ~TileMaskBinding();
    TileMaskBinding(const TileMaskBinding&) = delete;
    TileMaskBinding& operator=(const TileMaskBinding&) = delete;

private:
    GLint activeUnit = GL_TEXTURE0, vertexArray = 0, texture = 0;
};

// Draws the tiles of the classes set on the current program p: each whole tile one point where
// the driver draws points of a tile's size, else (and the part tiles of the last column and row)
// two triangles. Restores the vertex array, the texture of the mask unit and the program point
// size switch.
void DrawMainTiles(MainTileState& t, Program& p);

// GL set-up: draws the block and tile programs once (gpu/WarmUp).
struct WarmUpKit;
void WarmUpMainTiles(MainTileState& t, WarmUpKit& kit);

void ReleaseMainTiles(MainTileState& t);
