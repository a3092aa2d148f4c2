// Per-shape drawing programs: set-up compile, the settled-shape background compile, selection.
#include "debris/DebrisShapePrograms.h"

#include "debris/DebrisDrawText.h"
#include "debris/DebrisPieceBlock.h"
#include "debris/DebrisPieceTiles.h"
#include "debris/DebrisState.h"

// Picks the drawing program made for a material's shape and falls back to the general d.draw while
// that one is not ready, so drawing need not wait for a background compile. All shapes share one
// compile slot: Start fills it, Collect polls it from DrawProgramFor, and Settle binds the piece
// block or records the failure. A failed shape is not tried again until ReleaseShapePrograms
// clears its mark.
extern const char kDebrisTileVS[];

namespace
{
ShaderSource Text(const char* name, const std::string& text)
{
    ShaderSource s;
    s.Append(name, text);
    return s;
}

ShaderSource FragmentText(int shape)
{
    return Text("debris drawing text",
                DebrisDrawText(DebrisDefine("FX_PIECE_BLOCK") + DebrisDefine("FX_PIECE_TILES") +
                               DebrisDefine("FX_SHAPE", shape)));
}

bool Valid(int shape)
{
    return shape >= 0 && shape < kDebrisShapes;
}

// A program taken from the driver or the cache: its block to the block's binding point.
void Settle(ShapeDrawPrograms& s, int shape, CompileState state)
{
    // A program without the piece block is released, so its slot does not read as ready and
    // DrawProgramFor cannot choose it.
    if (state == CompileState::Ready && !BindPieceBlock(s.store[shape]))
    {
        ReleaseProgram(s.store[shape]);
        state = CompileState::Failed;
    }
    if (state == CompileState::Failed) s.failed[shape] = true;
}

void Start(ShapeDrawPrograms& s, int shape)
{
    const CompileState state =
        StartProgramCompile(s.compile, s.store[shape],
                            Text("debris tile vertex text", kDebrisTileVS), FragmentText(shape));
    // Only a compile still running takes the slot; one that finished at once is settled here.
    if (state == CompileState::Pending)
        s.compiling = shape;
    else
        Settle(s, shape, state);
}

// Takes the compile in flight once the driver reports it complete.
void Collect(ShapeDrawPrograms& s)
{
    if (s.compiling < 0) return;
    const CompileState state = PollProgramCompile(s.compile, s.store[s.compiling]);
    if (state == CompileState::Pending) return;
    Settle(s, s.compiling, state);
    // Freed last, because Settle still needs the shape's index.
    s.compiling = -1;
}
} // namespace

bool UsesShapePrograms(const DebrisState& d)
{
    return UsesPieceTiles(d) && !d.oneDrawProgram;
}

void PrepareShapeProgram(DebrisState& d, int shape, bool background)
{
    ShapeDrawPrograms& s = d.shapes;
    // Set before the early return, so shapes met later can compile in the background even if none
    // was named at set-up.
    s.background = background;
    if (!UsesShapePrograms(d) || !Valid(shape) || s.store[shape].Ready() || s.failed[shape]) return;
    if (background)
    {
        if (s.compiling < 0) Start(s, shape);
        return;
    }
    const bool ok = CompileProgram(s.store[shape], Text("debris tile vertex text", kDebrisTileVS),
                                   FragmentText(shape));
    Settle(s, shape, ok ? CompileState::Ready : CompileState::Failed);
}

Program& DrawProgramFor(DebrisState& d, int shape)
{
    ShapeDrawPrograms& s = d.shapes;
    if (!UsesShapePrograms(d) || !Valid(shape)) return d.draw;
    Collect(s);
    const bool ready = s.store[shape].Ready();
    // Counted over consecutive frames only: shapes that come and go never add up to a compile.
    s.pendingFrames = ready ? 0 : shape == s.pending ? s.pendingFrames + 1 : 1;
    // Updated after the count, which compares with the previous call's shape: shapes 2, 2, 0, 2
    // count 1, 2, 1, 1.
    s.pending = shape;
    if (ready) return s.store[shape];
    if (s.background && !s.failed[shape] && s.compiling < 0 &&
        s.pendingFrames >= ShapeDrawPrograms::kShapeSettleFrames)
    {
        Start(s, shape);
        // A compile that finished at once serves this same frame.
        if (s.store[shape].Ready()) return s.store[shape];
    }
    return d.draw;
}

void ReleaseShapePrograms(DebrisState& d)
{
    ShapeDrawPrograms& s = d.shapes;
    CancelProgramCompile(s.compile);
    for (Program& p : s.store)
        ReleaseProgram(p);
    for (bool& f : s.failed)
        f = false;
    s.compiling = s.pending = -1;
    s.pendingFrames = 0;
}
