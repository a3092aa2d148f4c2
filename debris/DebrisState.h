// Per-instance state of the debris system: state and atlas targets, canvas slot, programs.
#pragma once

#include "gpu/MultiTarget.h"
#include "gpu/PingPong.h"
#include "gpu/SharedTargetCache.h"
#include "kit/Program.h"
#include "kit/ProgramCompile.h"

#include <cstdint>

constexpr int kDebrisShapes = 9; // shape families of the material table

// The drawing programs with one shape family each, and the compile that makes them.
struct ShapeDrawPrograms
{
    static constexpr int kShapeSettleFrames = 3; // a material a host passes through costs nothing
    Program store[kDebrisShapes];
    bool failed[kDebrisShapes] = {};
    bool background = false; // compiles after set-up go to the driver's background, else none
    ProgramCompile compile;
    int compiling = -1;    // the shape of the compile in flight
    int pending = -1;      // the previous frame's shape
    int pendingFrames = 0; // consecutive frames it has been drawn without its program
};

struct DebrisState
{
    PingPong stage[4]; // 96 x 1 RGBA32F; every pair follows `index` below, not its own
    PingPong atlas;    // 384 x 256 RGBA8; follows `index` too
    int index = 0;
    SharedSlot canvas;
    int width = 0, height = 0; // debris size: the canvas size, 0 until the first success
    bool failed = false;       // a debris program failed to compile
    uint32_t frameCounter = 0;
    float clock = 0.0f;
    Program sim, draw, atlasProgram;
    // stage[0..3].target[k] as one pass's four outputs: the whole update in one draw.
    MultiTarget allStages[2];
    bool splitStages = false; // one full pass per stage instead (the reference path of the tests)
    // The latest piece state and each piece's geometry and per-piece shading (a 96 x 6 target the
    // geometry pass fills) copied into one buffer, read by the drawing pass as a uniform block.
    GLuint pieceBuffer = 0;
    RenderTarget pieceGeometry;
    Program geometry;
    // The six programs' compiles, started at GL set-up and taken by the first debris frame.
    ProgramCompile simCompile, drawCompile, atlasCompile, geometryCompile;
    bool piecesFromTextures = false; // the drawing pass reads the targets (the tests' reference)
    // Per screen tile, the pieces that can reach or shadow it, listed once per frame from the
    // piece block, so each pixel tests only its tile's pieces (RGBA32UI, DebrisPieceTiles.h).
    // The drawing program then covers only the listed tiles; the canvas program the others.
    RenderTarget pieceTiles;
    Program tiles, canvasProgram;
    ProgramCompile tilesCompile, canvasCompile;
    int tilesFailedW = 0, tilesFailedH = 0; // the viewport whose list target could not be made
    // Where no tile is listed, the canvas is copied into an 8-bit host target of its size
    // (DebrisDraw.cpp says when); with this set, the canvas program always draws it.
    bool canvasByDraw = false;
    bool canvasCopied = false;           // the last drawing took the copy
    bool everyPieceAtEveryPixel = false; // no lists: all 96 at every pixel (the tests' reference)
    // Whole tiles drawn as single points of kPieceTile pixels where the driver draws points that
    // large (the rest as two triangles); with tileQuads set, every tile as two triangles.
    bool tileQuads = false;
    int pointsAsked = -1;         // the driver draws points of a tile: 1 yes, 0 no, -1 not asked
    bool tilePointsDrawn = false; // the last drawing drew its whole tiles as points
    // The shadow lists leave out a contact shadow that stays below kFaintShadow at every pixel of
    // a tile (at most that much off in any channel); with this set, only one that is exactly 0.
    bool shadowsToZero = false;
    // Over the lists, each piece's reach is cut to where its shape can still draw (the geometry
    // pass works it out), and the drawing program has the shape as a constant.
    ShapeDrawPrograms shapes;
    bool looseReach = false;     // the reach from size and speed alone (the tests' reference)
    bool oneDrawProgram = false; // the general drawing program for every shape (the reference)

    // Latest content (read side) and the side the next simulation writes.
    RenderTarget& Stage(int s) { return stage[s].target[index]; }
    RenderTarget& NextStage(int s) { return stage[s].target[index ^ 1]; }
    RenderTarget& Atlas() { return atlas.target[index]; }
    RenderTarget& NextAtlas() { return atlas.target[index ^ 1]; }
};

constexpr int kDebrisPieces = 96;
constexpr float kFaintShadow = 1.0f / 4096.0f; // a sixteenth of an 8-bit step
constexpr int kPieceBlockBinding = 0;          // uniform buffer binding point of the piece block
constexpr int kPieceGeometryRows = 6;          // geometry 2, look 4
constexpr GLsizeiptr kPieceBlockBytes =
    (4 + kPieceGeometryRows) * kDebrisPieces * 16;   // RGBA32F rows
constexpr int kAtlasWidth = 384, kAtlasHeight = 256; // 12 x 8 tiles of 32 x 32
