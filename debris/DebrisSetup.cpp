// PrepareDebris and ReleaseDebris: programs (started at GL set-up), the canvas slot and the ten
// state and atlas targets.
#include "debris/DebrisSetup.h"

#include "debris/Debris.h"
#include "debris/DebrisPieceBlock.h"
#include "gpu/ClearTarget.h"
#include "kit/Scopes.h"

#include <string>

extern const char kQuadVS[];
extern const char kDebrisSimFS[];
extern const char kDebrisDrawFS[];
extern const char kAtlasFS[];

namespace
{
bool AllTargetsExist(const DebrisState& d)
{
    for (const PingPong& p : d.stage)
        if (!p.BothExist()) return false;
    if (!d.piecesFromTextures && !(d.pieceBuffer && d.pieceGeometry.Exists())) return false;
    return d.atlas.BothExist();
}

void ReleaseTargets(DebrisState& d)
{
    ReleaseMultiTarget(d.allStages[0]);
    ReleaseMultiTarget(d.allStages[1]);
    for (PingPong& p : d.stage)
        p.Release();
    d.atlas.Release();
    ReleaseTarget(d.pieceGeometry);
    ReleasePieceBuffer(d);
}

// The drawing text with one switch defined after its version line.
std::string DrawTextWith(const char* define)
{
    std::string text = kDebrisDrawFS;
    const size_t firstLineEnd = text.find('\n');
    text.insert(firstLineEnd == std::string::npos ? text.size() : firstLineEnd + 1,
                std::string("#define ") + define + " 1\n");
    return text;
}

// The drawing program reads the piece block, which the geometry program helps fill, unless the
// tests ask for the state targets.
std::string DrawText(const DebrisState& d)
{
    return d.piecesFromTextures ? std::string(kDebrisDrawFS) : DrawTextWith("FX_PIECE_BLOCK");
}

// Once the drawing program is linked: its piece block to the block's binding point.
bool BindPieceBlock(const DebrisState& d)
{
    if (d.piecesFromTextures) return true;
    const GLuint block = glGetUniformBlockIndex(d.draw.id, "DebrisPieces");
    if (block == GL_INVALID_INDEX) return false;
    glUniformBlockBinding(d.draw.id, block, kPieceBlockBinding);
    return true;
}

bool CompileDraw(DebrisState& d)
{
    if (!d.piecesFromTextures &&
        !CompileProgram(d.geometry, kQuadVS, DrawTextWith("FX_GEOMETRY_PASS").c_str()))
        return false;
    return CompileProgram(d.draw, kQuadVS, DrawText(d).c_str()) && BindPieceBlock(d);
}

void ReleasePrograms(DebrisState& d)
{
    ReleaseProgram(d.sim);
    ReleaseProgram(d.draw);
    ReleaseProgram(d.geometry);
    ReleaseProgram(d.atlasProgram);
    CancelProgramCompile(d.simCompile);
    CancelProgramCompile(d.drawCompile);
    CancelProgramCompile(d.atlasCompile);
    CancelProgramCompile(d.geometryCompile);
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
                    {d.geometryCompile, d.geometry}};
    CompileState out = CompileState::Ready;
    for (Pair& x : pairs)
    {
        if (!x.c.Pending()) continue;
        CompileState s = PollProgramCompile(x.c, x.p);
        if (s == CompileState::Ready && &x.p == &d.draw && !BindPieceBlock(d))
            s = CompileState::Failed;
        if (s == CompileState::Failed) return CompileState::Failed;
        if (s == CompileState::Pending) out = s;
    }
    return out;
}

bool Pending(const DebrisState& d)
{
    return d.simCompile.Pending() || d.drawCompile.Pending() || d.atlasCompile.Pending() ||
           d.geometryCompile.Pending();
}

void Clear(const RenderTarget& t)
{
    FramebufferScope bound(t.framebuffer);
    glViewport(0, 0, t.width, t.height);
    ClearBoundTarget();
}
} // namespace

void PrepareDebrisPrograms(DebrisState& d, bool background)
{
    if (!background)
    {
        CompileDebrisPrograms(d);
        return;
    }
    const std::string draw = DrawText(d);
    CompileState s[4] = {
        PrepareProgram(d.simCompile, d.sim, kQuadVS, kDebrisSimFS, true),
        PrepareProgram(d.drawCompile, d.draw, kQuadVS, draw.c_str(), true),
        PrepareProgram(d.atlasCompile, d.atlasProgram, kQuadVS, kAtlasFS, true),
        CompileState::Ready,
    };
    if (!d.piecesFromTextures)
        s[3] = PrepareProgram(d.geometryCompile, d.geometry, kQuadVS,
                              DrawTextWith("FX_GEOMETRY_PASS").c_str(), true);
    // Taken from the cache: the block binding is the drawing program's own state; set it again.
    if (s[1] == CompileState::Ready && !BindPieceBlock(d)) s[1] = CompileState::Failed;
    for (CompileState x : s)
        if (x == CompileState::Failed)
        {
            ReleasePrograms(d);
            d.failed = true;
            return;
        }
}

bool CompileDebrisPrograms(DebrisState& d)
{
    if (d.failed) return false;
    if (Pending(d))
    {
        const CompileState s = PollPrograms(d);
        if (s == CompileState::Pending) return false;
        if (s == CompileState::Ready) return true;
    }
    else if (d.sim.Ready() && d.draw.Ready() && d.atlasProgram.Ready() &&
             (d.piecesFromTextures || d.geometry.Ready()))
        return true;
    else if (CompileProgram(d.sim, kQuadVS, kDebrisSimFS) && CompileDraw(d) &&
             CompileProgram(d.atlasProgram, kQuadVS, kAtlasFS))
        return true;
    ReleasePrograms(d);
    d.failed = true;
    return false;
}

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
        (!CreatePieceBuffer(d) || !CreateTarget(d.pieceGeometry, kDebrisPieces, 2, GL_RGBA32F)))
        return false;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int k = 0; k < 2; ++k)
    {
        for (const PingPong& p : d.stage)
            Clear(p.target[k]);
        Clear(d.atlas.target[k]);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Optional: without them the simulation draws its four passes.
    for (int k = 0; k < 2; ++k)
    {
        const RenderTarget* outputs[4] = {&d.stage[0].target[k], &d.stage[1].target[k],
                                          &d.stage[2].target[k], &d.stage[3].target[k]};
        CreateMultiTarget(d.allStages[k], outputs, 4);
    }
    return true;
}

void ReleaseDebrisResources(DebrisState& d)
{
    ReleasePrograms(d);
    ReleaseTargets(d);
}

bool PrepareDebris(DebrisState& d, int rW, int rH)
{
    if (rW <= 0 || rH <= 0) return false;
    if (!CompileDebrisPrograms(d)) return false;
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
    d.failed = false;
}
