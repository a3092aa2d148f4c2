// The stabilisation and history passes in tiles: block masks, the tiled draws and their resources.
#include "pipeline/StabTiles.h"

#include "gpu/FrameContext.h"
#include "gpu/InputSampling.h"
#include "gpu/TileDraw.h"
#include "gpu/WarmUp.h"

// Keeps small block masks that say where the stabilisation and history targets may hold something,
// so both passes can skip the blocks where nothing is marked. A frame plans first, draws the
// stabilisation, marks the target just written, flips, then does the same for the history. The
// known bits in StabTileState tie the steps together: bit k says that mask k matches target k, and
// tiles are used only when both bits of a pair are set. Any doubt clears the bits, and the passes
// fall back to one full quad until the masks are rebuilt.
extern const char kQuadVS[];
extern const char kTileInputFS[];
extern const char kStabBlocksFS[];

namespace
{
constexpr int kSide = StabTileState::kTileSide;
constexpr int kBlock = StabTileState::kBlockSide;
constexpr int kFirstMaskUnit = 4; // after the passes' own inputs (units 0 to 2)

// Rounds up, so a partly filled block at the right or top edge still gets its own mask texel: with
// a block side of 16, a side of 100 gives 115 / 16 = 7 blocks.
int Blocks(int side)
{
    return (side + kBlock - 1) / kBlock;
}

bool MasksExist(const StabTileState& t)
{
    return t.inputBlocks.Exists() && t.stabBlocks[0].Exists() && t.stabBlocks[1].Exists() &&
           t.histBlocks[0].Exists() && t.histBlocks[1].Exists();
}

void ReleaseMasks(StabTileState& t)
{
    ReleaseTarget(t.inputBlocks);
    for (int k = 0; k < 2; ++k)
    {
        ReleaseTarget(t.stabBlocks[k]);
        ReleaseTarget(t.histBlocks[k]);
    }
}

// The mask of what `target` holds into `into`: every block read, or with `shortcut` only those
// where one of the marks is set over the block and `dilate` blocks around it (elsewhere the
// target holds nothing by construction).
void Mark(StabTileState& t, const FrameContext& fc, const RenderTarget& target,
          const RenderTarget& into, bool shortcut, const GLuint (&marks)[3], int dilate,
          const float (&channels)[4])
{
    Program& p = t.marksProgram;
    FieldPass pass(into, p);
    pass.Bind(0, "target", target.texture);
    pass.Bind(1, "marksA", marks[0]);
    pass.Bind(2, "marksB", marks[1]);
    pass.Bind(3, "marksC", marks[2]);
    SetUniform1i(p, "shortcut", shortcut ? 1 : 0);
    SetUniform1i(p, "dilate", dilate);
    SetUniform4f(p, "channels", channels[0], channels[1], channels[2], channels[3]);
    DrawQuad(*fc.quad);
}

unsigned Bit(int k)
{
    return 1u << k;
}
} // namespace

bool PrepareStabTiles(StabTileState& t)
{
    t.ready = false;
    GLint vertexUnits = 0;
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexUnits);
    // DrawStabPass binds four masks for the tile vertices to look up, hence four vertex-stage
    // units. On failure everything made so far is released and ready stays false.
    if (vertexUnits < 4 || !CompileProgram(t.inputProgram, kQuadVS, kTileInputFS) ||
        !CompileProgram(t.marksProgram, kQuadVS, kStabBlocksFS))
    {
        ReleaseStabTiles(t);
        return false;
    }
    t.anisotropy = KnowsAnisotropy();
    t.points = DriverDrawsPointsOf(kSide);
    glGenVertexArrays(1, &t.emptyVertexArray);
    t.ready = t.emptyVertexArray != 0;
    if (!t.ready) ReleaseStabTiles(t);
    return t.ready;
}

void ResizeStabTiles(StabTileState& t, int width, int height)
{
    // Forgetting comes before the early return, so even a failed or zero-sized resize cannot leave
    // bits that describe the old targets.
    ForgetStabTiles(t);
    ReleaseMasks(t);
    if (!t.ready || !t.enabled || width <= 0 || height <= 0) return;
    const int w = Blocks(width), h = Blocks(height);
    bool made = CreateTarget(t.inputBlocks, w, h, GL_R8);
    // Once one creation fails, made stops the rest from being tried, and the partial set is then
    // released: the five masks exist together or not at all, and without them planning does not
    // follow.
    for (int k = 0; k < 2; ++k)
        made = made && CreateTarget(t.stabBlocks[k], w, h, GL_R8) &&
               CreateTarget(t.histBlocks[k], w, h, GL_R8);
    if (!made) ReleaseMasks(t);
}

void ForgetStabTiles(StabTileState& t)
{
    t.stabKnown = t.histKnown = 0;
    t.mode = 0;
}

StabTilePlan PlanStabTiles(StabTileState& t, const FrameContext& fc, int mode, int width,
                           int height)
{
    StabTilePlan plan;
    t.stabTiled = t.histTiled = false;
    const bool follow = mode != 0 && t.ready && t.enabled && MasksExist(t);
    // A frame that is not followed draws without marking, which would leave the bits describing
    // older contents. A change between modes 1 and 2 also starts again from nothing known.
    if (!follow || mode != t.mode) ForgetStabTiles(t);
    if (!follow) return plan;
    t.mode = mode;
    plan.follow = true;
    // The pass reads the input at texel centres only when its base level has the pair's size;
    // a tap there is then the texel itself, whatever the filter.
    InputSampling sampling;
    plan.inputBlocks = fc.input.texture && QueryInput(fc.input.texture, t.anisotropy, sampling) &&
                       sampling.width == width && sampling.height == height;
    if (plan.inputBlocks)
    {
        FieldPass pass(t.inputBlocks, t.inputProgram);
        pass.Bind(0, "inputTex", fc.input.texture);
        DrawQuad(*fc.quad);
    }
    // Both bits are needed: a skipped tile keeps the old texels of the target being written, so
    // that target must be empty there as well as the one being read. From a reset with index 0,
    // the first frame sets bit 1 (value 2), the second sets bit 0 (value 3), and the third is the
    // first to draw in tiles.
    plan.stabTiles = plan.inputBlocks && t.stabKnown == 3u;
    return plan;
}

void DrawStabPass(FieldPass& pass, StabTileState& t, const FrameContext& fc, bool tiles,
                  const GLuint (&masks)[4], int dilate, int width, int height)
{
    Program& p = pass.program;
    static const char* const kNames[4] = {"fxBlocksA", "fxBlocksB", "fxBlocksC", "fxBlocksD"};
    SetUniform1i(p, "fxTiles", tiles ? 1 : 0);
    if (!tiles)
    {
        // The quad points the masks at unit 0, as the set-up's warm-up draws it.
        for (const char* name : kNames)
            SetUniform1i(p, name, 0);
        DrawQuad(*fc.quad);
        return;
    }
    for (int k = 0; k < 4; ++k)
        pass.Bind(kFirstMaskUnit + k, kNames[k], masks[k]);
    SetUniform1i(p, "fxDilate", dilate);
    // One tile's size as a fraction of the target: a tile side of 32 on a width of 640 would give
    // 0.05.
    SetUniform2f(p, "fxTileStep", float(kSide) / float(width), float(kSide) / float(height));
    // The tile draw takes no vertex attributes, yet a core profile still needs a vertex array
    // bound. The previous one is put back for the draws that follow.
    GLint vertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glBindVertexArray(t.emptyVertexArray);
    DrawTiles(p, width, height, kSide, t.points && !t.quads, TileVertices::PerVertex);
    glBindVertexArray(GLuint(vertexArray));
}

void MarkStabilised(StabilisationState& s, const FrameContext& fc, const StabTilePlan& plan)
{
    StabTileState& t = s.tiles;
    if (!plan.follow) return;
    // Runs before the flip, so index still names the target the draw read and next the one it
    // wrote.
    const int cur = s.stab.index, next = cur ^ 1;
    // Where the input is transparent and the texel held nothing, the pass writes nothing.
    const bool shortcut = plan.inputBlocks && (t.stabKnown & Bit(cur));
    // Only two masks matter here; the current one is repeated to fill the third slot.
    const GLuint marks[3] = {t.inputBlocks.texture, t.stabBlocks[cur].texture,
                             t.stabBlocks[cur].texture};
    static const float kAlpha[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Mark(t, fc, s.stab.target[next], t.stabBlocks[next], shortcut, marks, 0, kAlpha);
    t.stabKnown |= Bit(next);
    t.stabTiled = plan.stabTiles;
}

GLuint StabilisedBlocks(const StabTileState& t, int k)
{
    return (t.stabKnown & Bit(k)) ? t.stabBlocks[k].texture : 0;
}

bool HistoryTiles(const StabilisationState& s, const StabTilePlan& plan)
{
    const StabTileState& t = s.tiles;
    // Called after MarkStabilised, so stabKnown already includes this frame's draw. histKnown must
    // cover both history targets, since skipped tiles keep what the written one held.
    return plan.follow && t.mode == 2 && t.stabKnown == 3u && t.histKnown == 3u;
}

void MarkHistory(StabilisationState& s, const FrameContext& fc, const StabTilePlan& plan)
{
    StabTileState& t = s.tiles;
    if (!plan.follow || t.mode != 2) return;
    const int cur = s.history.index, next = cur ^ 1;
    // The raw motion is 0 where neither stabilised target holds anything; the count reads one
    // texel around, the trail two: a block's neighbours cover both.
    const bool shortcut = t.stabKnown == 3u && (t.histKnown & Bit(cur));
    const GLuint marks[3] = {t.stabBlocks[0].texture, t.stabBlocks[1].texture,
                             t.histBlocks[cur].texture};
    // Selects the first two channels, trail and motion, so a block counts as holding something if
    // either does.
    static const float kTrailAndMotion[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    Mark(t, fc, s.history.target[next], t.histBlocks[next], shortcut, marks, 1, kTrailAndMotion);
    t.histKnown |= Bit(next);
}

TileWarmUp StabTilesWarmUp(const StabTileState& t, int width, int height)
{
    TileWarmUp w;
    w.on = t.ready && t.enabled;
    w.points = t.points && !t.quads;
    w.side[0] = WarmSide(Blocks(width));
    w.side[1] = WarmSide(Blocks(height));
    return w;
}

void WarmUpStabPass(WarmUpKit& kit, Program& p, const TileWarmUp& tiles,
                    std::initializer_list<WarmSampler> samplers, int outputs)
{
    WarmSampler all[8] = {};
    int n = 0;
    // Takes at most four of the pass's own samplers, leaving room in the array of eight for the
    // four masks added below.
    for (const WarmSampler& s : samplers)
        if (n < 4) all[n++] = s;
    // Named lists keep their backing arrays alive across both draws.
    const std::initializer_list<GLenum> one = {GL_RGBA8}, two = {GL_RGBA8, GL_RGBA8};
    WarmUpDraw(kit, p, all, n, outputs == 2 ? two : one);
    if (!tiles.on) return;
    static const char* const kNames[4] = {"fxBlocksA", "fxBlocksB", "fxBlocksC", "fxBlocksD"};
    for (const char* name : kNames)
        all[n++] = {name, GL_R8, tiles.side[0], tiles.side[1]};
    WarmUpDraw(kit, p, all, n, outputs == 2 ? two : one, tiles.points);
}

void WarmUpStabTiles(StabTileState& t, WarmUpKit& kit, int width, int height)
{
    if (!t.ready || !t.enabled) return;
    const int bw = WarmSide(Blocks(width)), bh = WarmSide(Blocks(height));
    if (ClaimWarmUp(t.inputProgram))
        WarmUpDraw(kit, t.inputProgram, {{"inputTex", GL_RGBA8}}, {GLenum(GL_R8)});
    if (ClaimWarmUp(t.marksProgram))
        WarmUpDraw(kit, t.marksProgram,
                   {{"target", GL_RGBA8},
                    {"marksA", GL_R8, bw, bh},
                    {"marksB", GL_R8, bw, bh},
                    {"marksC", GL_R8, bw, bh}},
                   {GLenum(GL_R8)});
}

void ReleaseStabTiles(StabTileState& t)
{
    ReleaseProgram(t.inputProgram);
    ReleaseProgram(t.marksProgram);
    ReleaseMasks(t);
    // The handle is tested and then zeroed, so this also works after a set-up that failed halfway
    // and when called twice.
    if (t.emptyVertexArray) glDeleteVertexArrays(1, &t.emptyVertexArray);
    t.emptyVertexArray = 0;
    t.ready = false;
    ForgetStabTiles(t);
}
