// PrepareDebris and ReleaseDebris: programs (started at GL set-up), the canvas slot and the ten
// state and atlas targets.
#include "debris/DebrisSetup.h"

#include "debris/Debris.h"
#include "debris/DebrisDrawText.h"
#include "debris/DebrisPieceBlock.h"
#include "debris/DebrisPieceTiles.h"
#include "debris/DebrisShapePrograms.h"
#include "gpu/ClearTarget.h"
#include "gpu/WarmUp.h"
#include "kit/Scopes.h"

#include <string>

// Builds what a debris frame needs and takes it down again: shader programs, ping-pong state and
// atlas targets, the piece buffer and the shared canvas. Programs may be started in the background
// by PrepareDebrisPrograms and are then polled until linked; PrepareDebris finishes or compiles
// them before it acquires the canvas and the targets. The switches in DebrisState decide which
// programs and targets are required, and the same tests are used for compiling, checking and
// warming up. A compile failure sets d.failed, which stops further attempts until ReleaseDebris
// clears it.
extern const char kQuadVS[];
extern const char kDebrisSimFS[];
extern const char kDebrisDrawFS[];
extern const char kDebrisTileVS[];
extern const char kAtlasFS[];

namespace
{
// Counts only what a frame can't do without. The tile lists and the four-output framebuffers are
// left out, because drawing and simulation have a way to go on without them.
bool AllTargetsExist(const DebrisState& d)
{
    for (const PingPong& p : d.stage)
        if (!p.BothExist()) return false;
    if (!d.piecesFromTextures && !(d.pieceBuffer && d.pieceGeometry.Exists())) return false;
    return d.atlas.BothExist();
}

void ReleaseTargets(DebrisState& d)
{
    // The combined framebuffers go first, since they refer to the stage textures released next.
    ReleaseMultiTarget(d.allStages[0]);
    ReleaseMultiTarget(d.allStages[1]);
    for (PingPong& p : d.stage)
        p.Release();
    d.atlas.Release();
    ReleaseTarget(d.pieceGeometry);
    ReleasePieceBuffer(d);
    ReleasePieceTiles(d);
}

// The drawing program reads the piece block, which the geometry program helps fill, over each
// tile's list, which the tile program writes; unless the tests ask for the state targets or for
// every piece at every pixel.
std::string DrawText(const DebrisState& d)
{
    // Without switches the text is used unchanged, and the program has no piece block to bind.
    if (d.piecesFromTextures) return std::string(kDebrisDrawFS);
    return DebrisDrawText(DebrisDefine("FX_PIECE_BLOCK") +
                          (UsesPieceTiles(d) ? DebrisDefine("FX_PIECE_TILES") : std::string()));
}

// Over the lists the geometry pass also cuts each piece's reach to its shape.
std::string GeometryText(const DebrisState& d)
{
    // looseReach turns the tighter reach off while the lists stay in use.
    const bool shapeReach = UsesPieceTiles(d) && !d.looseReach;
    return DebrisDrawText(DebrisDefine("FX_GEOMETRY_PASS") +
                          (shapeReach ? DebrisDefine("FX_SHAPE_REACH") : std::string()));
}

// Reads the piece block as the drawing program does, so this program needs BindPieceBlock too.
std::string TilesText()
{
    return DebrisDrawText(DebrisDefine("FX_PIECE_BLOCK") + DebrisDefine("FX_TILE_PASS"));
}

std::string CanvasText()
{
    return DebrisDrawText(DebrisDefine("FX_CANVAS_PASS"));
}

// Over the tile lists the drawing program covers the listed tiles, one instance each.
const char* DrawVS(const DebrisState& d)
{
    return UsesPieceTiles(d) ? kDebrisTileVS : kQuadVS;
}

// The geometry program isn't bound here: it produces rows that are later copied into the block and
// doesn't read the block itself.
bool BindPieceBlocks(const DebrisState& d)
{
    if (d.piecesFromTextures) return true;
    return BindPieceBlock(d.draw) && (!UsesPieceTiles(d) || BindPieceBlock(d.tiles));
}

// Stops at the first failure and leaves the programs already built in place; CompileDebrisPrograms
// releases them.
bool CompileDraw(DebrisState& d)
{
    if (!d.piecesFromTextures && !CompileProgram(d.geometry, kQuadVS, GeometryText(d).c_str()))
        return false;
    if (UsesPieceTiles(d) && (!CompileProgram(d.tiles, kQuadVS, TilesText().c_str()) ||
                              !CompileProgram(d.canvasProgram, kQuadVS, CanvasText().c_str())))
        return false;
    return CompileProgram(d.draw, DrawVS(d), DrawText(d).c_str()) && BindPieceBlocks(d);
}

// Also used after a failure, when some programs are linked and others still compiling. The pending
// compiles are cancelled as well, so that Pending() doesn't report work for programs that were
// given up.
void ReleasePrograms(DebrisState& d)
{
    ReleaseProgram(d.sim);
    ReleaseProgram(d.draw);
    ReleaseProgram(d.geometry);
    ReleaseProgram(d.tiles);
    ReleaseProgram(d.canvasProgram);
    ReleaseProgram(d.atlasProgram);
    CancelProgramCompile(d.simCompile);
    CancelProgramCompile(d.drawCompile);
    CancelProgramCompile(d.atlasCompile);
    CancelProgramCompile(d.geometryCompile);
    CancelProgramCompile(d.tilesCompile);
    CancelProgramCompile(d.canvasCompile);
    ReleaseShapePrograms(d);
}

// Polls the compiles in flight: Failed if any failed, Pending while any runs.
CompileState PollPrograms(DebrisState& d)
{
    struct Pair
    {
        ProgramCompile& c;
        Program& p;
    };
    Pair pairs[] = {{d.simCompile, d.sim},
                    {d.drawCompile, d.draw},
                    {d.atlasCompile, d.atlasProgram},
                    {d.geometryCompile, d.geometry},
                    {d.tilesCompile, d.tiles},
                    {d.canvasCompile, d.canvasProgram}};
    CompileState out = CompileState::Ready;
    for (Pair& x : pairs)
    {
        // A compile that was never started, or has already finished, has no say in the result.
        if (!x.c.Pending()) continue;
        CompileState s = PollProgramCompile(x.c, x.p);
        // Block readers are told apart by address. A linked program whose block can't be bound
        // counts as failed, since it would draw from the wrong buffer or none.
        const bool readsBlock = (&x.p == &d.draw && !d.piecesFromTextures) || &x.p == &d.tiles;
        if (s == CompileState::Ready && readsBlock && !BindPieceBlock(x.p))
            s = CompileState::Failed;
        if (s == CompileState::Failed) return CompileState::Failed;
        // The loop goes on after a pending program, so the others still advance in this call and a
        // failure among them is seen at once.
        if (s == CompileState::Pending) out = s;
    }
    return out;
}

bool Pending(const DebrisState& d)
{
    return d.simCompile.Pending() || d.drawCompile.Pending() || d.atlasCompile.Pending() ||
           d.geometryCompile.Pending() || d.tilesCompile.Pending() || d.canvasCompile.Pending();
}

// Changes the viewport and doesn't restore it; the caller saves it around a run of clears.
void Clear(const RenderTarget& t)
{
    FramebufferScope bound(t.framebuffer);
    glViewport(0, 0, t.width, t.height);
    ClearBoundTarget();
}
} // namespace

// In the foreground all programs are compiled before returning, and the shape program follows only
// if they succeeded. In the background each compile is merely started or taken from the cache, to
// be collected later by CompileDebrisPrograms or WarmUpDebris.
void PrepareDebrisPrograms(DebrisState& d, bool background, int shape)
{
    if (!background)
    {
        if (CompileDebrisPrograms(d)) PrepareShapeProgram(d, shape, false);
        return;
    }
    const std::string draw = DrawText(d);
    // The last three entries start as Ready so that programs the current switches don't need can't
    // hold up or fail the set-up.
    CompileState s[6] = {
        PrepareProgram(d.simCompile, d.sim, kQuadVS, kDebrisSimFS, true),
        PrepareProgram(d.drawCompile, d.draw, DrawVS(d), draw.c_str(), true),
        PrepareProgram(d.atlasCompile, d.atlasProgram, kQuadVS, kAtlasFS, true),
        CompileState::Ready,
        CompileState::Ready,
        CompileState::Ready,
    };
    if (!d.piecesFromTextures)
        s[3] =
            PrepareProgram(d.geometryCompile, d.geometry, kQuadVS, GeometryText(d).c_str(), true);
    if (UsesPieceTiles(d))
    {
        s[4] = PrepareProgram(d.tilesCompile, d.tiles, kQuadVS, TilesText().c_str(), true);
        s[5] =
            PrepareProgram(d.canvasCompile, d.canvasProgram, kQuadVS, CanvasText().c_str(), true);
    }
    // Taken from the cache: the block binding is the program's own state; set it again.
    if (s[1] == CompileState::Ready && !d.piecesFromTextures && !BindPieceBlock(d.draw))
        s[1] = CompileState::Failed;
    if (s[4] == CompileState::Ready && UsesPieceTiles(d) && !BindPieceBlock(d.tiles))
        s[4] = CompileState::Failed;
    // One failure gives up the whole set, including compiles still running, because the section
    // can't draw with part of its programs.
    for (CompileState x : s)
        if (x == CompileState::Failed)
        {
            ReleasePrograms(d);
            d.failed = true;
            return;
        }
    PrepareShapeProgram(d, shape, true);
}

// True only when all required programs are linked. False has two meanings: with compiles in flight
// it means not yet, and d.failed stays clear so that the next call polls again; otherwise the
// programs were released and d.failed is set.
bool CompileDebrisPrograms(DebrisState& d)
{
    if (d.failed) return false;
    if (Pending(d))
    {
        // A Failed result matches neither return and drops past the else branches to the release
        // at the end.
        const CompileState s = PollPrograms(d);
        if (s == CompileState::Pending) return false;
        if (s == CompileState::Ready) return true;
    }
    else if (d.sim.Ready() && d.draw.Ready() && d.atlasProgram.Ready() &&
             (d.piecesFromTextures || d.geometry.Ready()) &&
             (!UsesPieceTiles(d) || (d.tiles.Ready() && d.canvasProgram.Ready())))
        return true;
    else if (CompileProgram(d.sim, kQuadVS, kDebrisSimFS) && CompileDraw(d) &&
             CompileProgram(d.atlasProgram, kQuadVS, kAtlasFS))
        return true;
    ReleasePrograms(d);
    d.failed = true;
    return false;
}

// Makes one draw per program with textures and targets of the formats the real frames use, so that
// work a driver puts off until first use happens here. Does nothing while a compile is pending; a
// later call can pick it up.
void WarmUpDebris(DebrisState& d, WarmUpKit& kit, int vw, int vh)
{
    if (d.failed || (Pending(d) && PollPrograms(d) != CompileState::Ready)) return;
    // The canvas (RGBA8 at the render size), the fields (RGBA16F, 480 wide), the state targets
    // (96 x 1 RGBA32F), the geometry (96 x 6), the atlas (384 x 256) and the tile lists.
    int tw = 0, th = 0;
    PieceTilesSize(vw, vh, tw, th);
    constexpr int kS = WarmSide(kDebrisPieces), kAw = WarmSide(kAtlasWidth),
                  kAh = WarmSide(kAtlasHeight);
    const WarmSampler canvas{"fxTex", GL_RGBA8}, s0{"s0Tex", GL_RGBA32F, kS, 1},
        s1{"s1Tex", GL_RGBA32F, kS, 1}, s2{"s2Tex", GL_RGBA32F, kS, 1},
        s3{"s3Tex", GL_RGBA32F, kS, 1}, atlas{"atlasTex", GL_RGBA8, kAw, kAh},
        tiles{"tileTex", GL_RGBA32UI, WarmSide(tw), WarmSide(th)};
    // ClaimWarmUp decides per program whether a warm-up is still due, which lets this be called
    // repeatedly.
    if (ClaimWarmUp(d.sim))
    {
        const WarmSampler in[] = {canvas,
                                  s0,
                                  s1,
                                  s2,
                                  {"physTex", GL_RGBA16F},
                                  {"fieldTex", GL_RGBA16F},
                                  {"motionTex", GL_RGBA16F},
                                  s3};
        // The output list follows the way the simulation will draw: one stage per pass, or four
        // stages at once.
        if (d.splitStages)
            WarmUpDraw(kit, d.sim, in, 8, {GLenum(GL_RGBA32F)});
        else
            WarmUpDraw(kit, d.sim, in, 8, {GL_RGBA32F, GL_RGBA32F, GL_RGBA32F, GL_RGBA32F});
    }
    if (ClaimWarmUp(d.atlasProgram))
        WarmUpDraw(kit, d.atlasProgram, {canvas, {"prevAtlas", GL_RGBA8, kAw, kAh}, s0, s2},
                   {GLenum(GL_RGBA8)});
    if (!d.piecesFromTextures && ClaimWarmUp(d.geometry))
        WarmUpDraw(kit, d.geometry, {s0, s1, s2, s3}, {GLenum(GL_RGBA32F)}); // 96 x 6
    if (UsesPieceTiles(d) && ClaimWarmUp(d.tiles))
        WarmUpDraw(kit, d.tiles, {}, {GLenum(GL_RGBA32UI)});
    if (UsesPieceTiles(d) && ClaimWarmUp(d.canvasProgram))
        WarmUpDraw(kit, d.canvasProgram, {canvas}, {kit.hostFormat});
    // The drawing programs: the general one and the set-up material's shape.
    const WarmSampler draw[] = {canvas, atlas, s0, s1, s2, s3, tiles};
    // The tile list sampler stands last in the array, so a count of 6 leaves it out when the
    // drawing program has no lists.
    const int drawn = UsesPieceTiles(d) ? 7 : 6;
    // Over the lists, as a point too: the frames draw whole tiles as points.
    const bool points = UsesPieceTiles(d) && DrawsTilePoints(d);
    if (ClaimWarmUp(d.draw)) WarmUpDraw(kit, d.draw, draw, drawn, {kit.hostFormat}, points);
    for (Program& p : d.shapes.store)
        if (ClaimWarmUp(p)) WarmUpDraw(kit, p, draw, drawn, {kit.hostFormat}, points);
}

// The sizes here are fixed and don't depend on the render size, so existing targets are kept with
// their contents. A failure part way leaves some targets behind; the next call finds the set
// incomplete and releases them before starting over.
bool EnsureDebrisTargets(DebrisState& d)
{
    if (AllTargetsExist(d)) return true;
    ReleaseTargets(d);
    for (int k = 0; k < 2; ++k)
    {
        for (PingPong& p : d.stage)
            if (!CreateTarget(p.target[k], kDebrisPieces, 1, GL_RGBA32F)) return false;
        if (!CreateTarget(d.atlas.target[k], kAtlasWidth, kAtlasHeight, GL_RGBA8)) return false;
    }
    if (!d.piecesFromTextures &&
        (!CreatePieceBuffer(d) ||
         !CreateTarget(d.pieceGeometry, kDebrisPieces, kPieceGeometryRows, GL_RGBA32F)))
        return false;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Both sides are cleared because the first simulation and atlas passes read a previous side
    // that no pass has written yet.
    for (int k = 0; k < 2; ++k)
    {
        for (const PingPong& p : d.stage)
            Clear(p.target[k]);
        Clear(d.atlas.target[k]);
    }
    if (d.pieceGeometry.Exists()) Clear(d.pieceGeometry); // drawn with the host's blending
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Optional: without them the simulation draws its four passes.
    for (int k = 0; k < 2; ++k)
    {
        // Set k joins side k of all four stages, so one index selects the same side whether the
        // stages are drawn together or singly.
        const RenderTarget* outputs[4] = {&d.stage[0].target[k], &d.stage[1].target[k],
                                          &d.stage[2].target[k], &d.stage[3].target[k]};
        CreateMultiTarget(d.allStages[k], outputs, 4);
    }
    return true;
}

// Leaves the canvas slot, the recorded size and d.failed as they are; ReleaseDebris resets those.
void ReleaseDebrisResources(DebrisState& d)
{
    ReleasePrograms(d);
    ReleaseTargets(d);
}

// Programs come first, so a frame that is still waiting for a compile takes no canvas and no
// targets. Any false can be followed by another call, though after a compile failure the answer
// stays false until ReleaseDebris.
bool PrepareDebris(DebrisState& d, int rW, int rH)
{
    if (rW <= 0 || rH <= 0) return false;
    if (!CompileDebrisPrograms(d)) return false;
    // Only the canvas follows the render size. After a resize the state and atlas targets stay,
    // and the pieces in flight carry on.
    if (!AcquireSharedTarget(d.canvas, rW, rH)) return false;
    if (rW == d.width && rH == d.height && AllTargetsExist(d)) return true;
    if (!EnsureDebrisTargets(d)) return false;
    d.width = rW;
    d.height = rH;
    return true;
}

void ReleaseDebris(DebrisState& d)
{
    ReleaseDebrisResources(d);
    ReleaseSharedTarget(d.canvas);
    d.width = d.height = 0;
    // Clearing the flag lets the next PrepareDebris compile again, and -1 makes DrawsTilePoints
    // ask the driver anew, which matters if the GL context has changed in between.
    d.failed = false;
    d.pointsAsked = -1;
}
