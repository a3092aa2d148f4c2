// PrepareDebris and ReleaseDebris: programs, the canvas slot and the ten state and atlas targets.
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
bool CompileDraw(DebrisState& d)
{
    if (d.piecesFromTextures) return CompileProgram(d.draw, kQuadVS, kDebrisDrawFS);
    if (!CompileProgram(d.geometry, kQuadVS, DrawTextWith("FX_GEOMETRY_PASS").c_str()) ||
        !CompileProgram(d.draw, kQuadVS, DrawTextWith("FX_PIECE_BLOCK").c_str()))
        return false;
    const GLuint block = glGetUniformBlockIndex(d.draw.id, "DebrisPieces");
    if (block == GL_INVALID_INDEX) return false;
    glUniformBlockBinding(d.draw.id, block, kPieceBlockBinding);
    return true;
}

void Clear(const RenderTarget& t)
{
    FramebufferScope bound(t.framebuffer);
    glViewport(0, 0, t.width, t.height);
    ClearBoundTarget();
}
} // namespace

bool CompileDebrisPrograms(DebrisState& d)
{
    if (d.sim.Ready() && d.draw.Ready() && d.atlasProgram.Ready() &&
        (d.piecesFromTextures || d.geometry.Ready()))
        return true;
    if (d.failed) return false;
    if (CompileProgram(d.sim, kQuadVS, kDebrisSimFS) && CompileDraw(d) &&
        CompileProgram(d.atlasProgram, kQuadVS, kAtlasFS))
        return true;
    ReleaseProgram(d.sim);
    ReleaseProgram(d.draw);
    ReleaseProgram(d.geometry);
    ReleaseProgram(d.atlasProgram);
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
    ReleaseProgram(d.sim);
    ReleaseProgram(d.draw);
    ReleaseProgram(d.geometry);
    ReleaseProgram(d.atlasProgram);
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
