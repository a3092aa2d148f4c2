// The main pass in tiles against one quad: the walking clip through two in-process instances, one
// drawing the tiles no displacement reaches with the program for inertia off, stays within the
// faster-path tolerance on every path a frame can take (host framebuffer, scaled target, debris
// canvas); frames with the studio look or motion reveal draw one quad. Every pixel the main text
// moves lies in a marked tile (against the displacement field read back). The program for the
// still tiles is compiled in the driver's background with the frame's own, and the mask's unit
// comes back as it was. While a combination compiles, the general program draws in tiles too,
// without what cannot show. The walking clip is cut out, so most tiles are clear and draw with the
// program without the effect (tests/gl/main_tiles_clear_test.cpp for the host's textures).
#include "effects/Vimo_Glimmark.h"
#include "framework/MainSelect.h"
#include "framework/MainVariants.h"
#include "tests/gl/CompileHooks.h"
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"
#include "tests/gl/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>
#include <thread>
#include <vector>

using namespace mainvariant;

namespace
{
const int kFrames = 30;

struct Settings
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
    int programs;         // the most programs a frame's tiles draw with (0: one quad)
    int w = 640, h = 360; // 10 x 6 tiles
};

void PrintTo(const Settings& s, std::ostream* os)
{
    *os << s.name;
}

// The walking clip is cut out: most tiles are clear, and draw with the program for those.
const Settings kCases[] = {
    {"defaults", {}, 3},
    {"odd", {}, 3, 333, 211}, // tiles cut by the right and top edges
    {"tall", {{"Inertia", 2.0f}}, 3, 240, 420},
    {"volume", {{"Volume_3D", 0.6f}, {"Inertia", 2.0f}}, 3},
    {"scaled", {{"Render_Scale", 3.0f}}, 3}, // 50 %: a target of its own, blitted back
    {"debris", {{"Material", 2.0f}, {"Debris", 1.0f}}, 3},
    {"hue", {{"Hue", 0.3f}, {"Softness", 0.3f}}, 3},
    // Displaced or not, with the edge tube or without, and clear: five programs.
    {"person3d", {{"Scope", 1.0f}, {"Studio_3D", 0.8f}}, 5},
    {"person3d_still", {{"Scope", 1.0f}, {"Studio_3D", 0.8f}, {"Inertia", 0.0f}}, 3},
    {"frame3d", {{"Studio_3D", 1.0f}, {"Inertia", 0.0f}}, 3},
    {"reveal", {{"Scope", 1.0f}, {"Motion_Mode", 1.0f}, {"Motion", 0.7f}}, 3},
    {"still", {{"Inertia", 0.0f}}, 2},
};

// How long a driver that compiles on threads of its own may take over a program: generous, for a
// cold shader cache on a busy two-core machine. A test that needs fewer waits no longer.
constexpr std::chrono::seconds kCompileAllowance{180};

// At least `frames` turns, and past those as long as the allowance from `start` lasts.
bool MoreTurns(int k, int frames, std::chrono::steady_clock::time_point start)
{
    return k < frames || std::chrono::steady_clock::now() - start < kCompileAllowance;
}

// The general program's members are compiled in the driver's background at set-up: polled here,
// outside any frame, until the driver has finished the ones this text offers.
// Programs the last frame's tiles were given: the clear tiles' counts when their draw was left
// out (their program writes nothing the target does not already hold).
int TilePrograms(const HostClockGlimmark& fx)
{
    return fx.lastFrame.tilePrograms + (fx.tiles.clearLeftOut ? 1 : 0);
}

bool WaitForMembers(HostClockGlimmark& fx)
{
    const int bits = MemberBitsAvailable(fx.variants.available);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; MoreTurns(k, 5000, start); ++k)
    {
        CollectMembers(fx.variants);
        bool all = true;
        for (int m = 1; m < kGeneralMembers; ++m)
            all = all && ((m & bits) != m || fx.variants.members[m].Ready());
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::unique_ptr<HostClockGlimmark> Make(const std::vector<std::pair<const char*, float>>& values,
                                        const FFGLViewportStruct& vp, bool tiles)
{
    auto fx = std::make_unique<HostClockGlimmark>();
    for (const auto& [name, value] : values)
        if (!fx->FindParam(name) || !fx->FindParam(name)->SetValue(value)) return nullptr;
    fx->tiles.enabled = tiles;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

// The main text's displacement at every pixel of a w x h pass, worked out from the displacement
// field's half floats: nine bilinear taps (clamped to the edge) at the spiral's offsets, weights 2,
// 1, ..., 1. Returns the length of the mean per pixel, rows bottom-up.
std::vector<double> MeanDisplacement(const std::vector<float>& field, int fw, int fh, int w, int h)
{
    auto texel = [&](int x, int y, int c)
    {
        x = std::min(std::max(x, 0), fw - 1);
        y = std::min(std::max(y, 0), fh - 1);
        return double(field[(size_t(y) * size_t(fw) + size_t(x)) * 4 + size_t(c)]);
    };
    auto tap = [&](double u, double v, int c)
    {
        u = std::min(std::max(u, 0.0), 1.0) * fw - 0.5;
        v = std::min(std::max(v, 0.0), 1.0) * fh - 0.5;
        const int x = int(std::floor(u)), y = int(std::floor(v));
        const double a = u - x, b = v - y;
        return (texel(x, y, c) * (1 - a) + texel(x + 1, y, c) * a) * (1 - b) +
               (texel(x, y + 1, c) * (1 - a) + texel(x + 1, y + 1, c) * a) * b;
    };
    std::vector<double> out(size_t(w) * size_t(h));
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
        {
            const double u = (px + 0.5) / w, v = (py + 0.5) / h;
            double mx = 0.0, my = 0.0;
            for (int k = 0; k < 9; ++k)
            {
                const double an = 2.39996 * k, rr = k == 0 ? 0.0 : 0.04 * std::sqrt(k / 8.0);
                const double ou = std::cos(an) * rr * h / w, ov = std::sin(an) * rr;
                const double wk = k == 0 ? 2.0 : 1.0;
                mx += wk * tap(u + ou, v + ov, 0);
                my += wk * tap(u + ou, v + ov, 1);
            }
            out[size_t(py) * size_t(w) + size_t(px)] = std::hypot(mx, my) / 10.0;
        }
    return out;
}

class MainTiles : public testing::TestWithParam<Settings>
{
};
} // namespace

// Every pixel the main text moves (mean displacement past 0.0015) lies in a marked tile, so the
// program without inertia never draws one; and the walk leaves unmarked tiles.
TEST(MainTilesMask, EveryPixelTheTextMovesIsInAMarkedTile)
{
    const struct
    {
        std::vector<std::pair<const char*, float>> values;
        int w, h;
    } cases[] = {{{}, 640, 360}, {{{"Inertia", 2.0f}}, 333, 211}, {{}, 240, 420}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        InProcessFrame frame;
        ASSERT_TRUE(frame.Start(c.w, c.h));
        auto fx = Make(c.values, frame.Viewport(), true);
        ASSERT_TRUE(fx);
        int moved = 0, unmarked = 0;
        for (int f = 0; f < 24; ++f)
        {
            frame.SetInput(ffglhost::RenderClipFrame(f, c.w, c.h).rgba, c.w, c.h);
            ASSERT_EQ(frame.Frame(*fx, f / 24.0), FF_SUCCESS);
            ASSERT_TRUE(fx->lastFrame.tiled);
            const RenderTarget& d = fx->physics.displacement;
            const std::vector<double> mean =
                MeanDisplacement(InProcessFrame::ReadTexture(d.texture, d.width, d.height), d.width,
                                 d.height, c.w, c.h);
            const MainTileState& t = fx->tiles;
            const std::vector<float> mask =
                InProcessFrame::ReadTexture(t.mask.texture, t.mask.width, t.mask.height);
            auto marked = [&](int tx, int ty)
            { return mask[(size_t(ty) * size_t(t.mask.width) + size_t(tx)) * 4] > 0.5f; };
            for (int py = 0; py < c.h; ++py)
                for (int px = 0; px < c.w; ++px)
                    if (mean[size_t(py) * size_t(c.w) + size_t(px)] > 0.0015)
                    {
                        ++moved;
                        ASSERT_TRUE(
                            marked(px / MainTileState::kTileSide, py / MainTileState::kTileSide))
                            << "frame " << f << ", pixel " << px << "," << py << " moves by "
                            << mean[size_t(py) * size_t(c.w) + size_t(px)];
                    }
            for (int ty = 0; ty < t.down; ++ty)
                for (int tx = 0; tx < t.across; ++tx)
                    unmarked += !marked(tx, ty);
        }
        EXPECT_GT(moved, 0) << "the body moves";
        EXPECT_GT(unmarked, 0) << "and leaves still tiles";
        fx->DeInitGL();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(MainTiles, StayWithinTheToleranceOfOneQuad)
{
    const Settings& s = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(s.w, s.h));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<HostClockGlimmark> tiled = Make(s.values, vp, true),
                                       quad = Make(s.values, vp, false);
    ASSERT_TRUE(tiled && quad);

    int mixedFrames = 0; // frames drawn with more than one program
    int most = 0;
    for (int f = 0; f < kFrames; ++f)
    {
        SCOPED_TRACE(f);
        PathOutputs out;
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *tiled, *quad, f, s.w, s.h, out));
        ASSERT_FALSE(quad->lastFrame.tiled);
        ASSERT_EQ(tiled->lastFrame.tiled, s.programs > 0);
        most = std::max(most, TilePrograms(*tiled));
        if (!s.programs)
        {
            ASSERT_TRUE(tolerance::SameUpToDenormals(out.fast, out.reference)) << "one quad, the same program";
            continue;
        }
        mixedFrames += TilePrograms(*tiled) > 1;
        EXPECT_TRUE(tolerance::ObservablySame(out.fast, out.reference, s.w, s.h));
    }
    if (s.programs)
    {
        EXPECT_GE(mixedFrames, kFrames / 2) << "the walk leaves tiles of more than one class";
        EXPECT_EQ(most, s.programs);
    }
    tiled->DeInitGL();
    quad->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Settings, MainTiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Settings>& i) { return i.param.name; });

// The tiles' programs of a combination the set-up did not make are handed to the driver with its
// own program once it has held for three frames; meanwhile the general program and its members
// draw the tiles, and no status query may wait. Once the driver reports them complete, the
// frame draws its own program and the still tiles' one in tiles.
TEST(MainTilesCompile, TheTilesProgramsCompileWithTheFramesProgram)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(320, 180));
    frame.SetInput(ffglhost::RenderClipFrame(6, 320, 180).rgba, 320, 180);
    auto fx = Make({}, frame.Viewport(), true);
    ASSERT_TRUE(fx);
    if (!fx->variants.background) GTEST_SKIP() << "no background compiles on this GL";
    int f = 0;
    ASSERT_EQ(frame.Frame(*fx, f++ / 24.0), FF_SUCCESS);
    ASSERT_TRUE(fx->lastFrame.tiled) << "the set-up made both programs";
    ASSERT_TRUE(WaitForMembers(*fx));

    CompileHooks hooks;
    hooks.Hold(true);
    ASSERT_TRUE(fx->FindParam("Volume_3D")->SetValue(0.6f));
    const int key = int(kInertia | kVolume), still = int(kVolume), clear = int(kClear | kVolume);
    const auto general = [&](const char* when, int k)
    {
        EXPECT_EQ(fx->variants.active, MainVariantState::kGeneral) << when << k;
        EXPECT_TRUE(fx->lastFrame.tiled) << when << k;
        EXPECT_GE(TilePrograms(*fx), 1) << when << k;
    };
    for (int k = 0; k < MainVariantState::kSettleFrames + 3; ++k)
    {
        ASSERT_EQ(frame.Frame(*fx, f++ / 24.0), FF_SUCCESS);
        general("held, frame ", k);
    }
    EXPECT_EQ(fx->variants.compiling, key);
    const int* slots = fx->variants.tileCompiling;
    EXPECT_EQ(std::count(slots, slots + MainVariantState::kTileCompiles, still), 1);
    EXPECT_EQ(std::count(slots, slots + MainVariantState::kTileCompiles, clear), 1);
    EXPECT_EQ(hooks.Counts().links, 3) << "handed over once each, not again while they run";
    // A driver that compiles on a thread of its own reports complete some frames later: wait for
    // it frame by frame (never inside a frame), the general program's members meanwhile.
    hooks.Hold(false);
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; MoreTurns(k, 600, start) && fx->variants.active != key; ++k)
    {
        ASSERT_EQ(frame.Frame(*fx, f++ / 24.0), FF_SUCCESS);
        if (fx->variants.active != key) general("compiling, frame ", k);
    }
    ASSERT_EQ(fx->variants.active, key);
    // The still and clear tiles' programs may report complete a frame or so after the frame's own.
    start = std::chrono::steady_clock::now();
    for (int k = 0; MoreTurns(k, 600, start) && TilePrograms(*fx) < 3; ++k)
        ASSERT_EQ(frame.Frame(*fx, f++ / 24.0), FF_SUCCESS);
    EXPECT_TRUE(fx->lastFrame.tiled);
    EXPECT_EQ(TilePrograms(*fx), 3);
    const CompileCounts c = hooks.Counts();
    EXPECT_EQ(c.links, 3);
    EXPECT_EQ(c.waitingQueries, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fx->DeInitGL();
}

// A combination turned on after the set-up, on a GL that compiles nothing after it: the general
// program serves every frame, and its members (without the inertia block, the edge tube or both)
// draw the tiles where those cannot show. Against the general program in one quad, with every
// program drawn that the classes ask for.
TEST(MainTilesGeneral, MembersDrawLikeTheGeneralProgramInOneQuad)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
        int programs;
    } cases[] = {
        // Displaced or not, tube or not: the general program and three members.
        {"person3d", {{"Scope", 1.0f}, {"Studio_3D", 0.8f}}, 4},
        // The look off: no tube anywhere, inertia only where it moves.
        {"volume", {{"Volume_3D", 0.6f}, {"Motion_Mode", 1.0f}, {"Motion", 0.7f}}, 2},
        // Inertia off: the tube only near the contour.
        {"frame3d", {{"Studio_3D", 1.0f}, {"Inertia", 0.0f}}, 2},
    };
    const int w = 640, h = 360;
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(w, h));
    const FFGLViewportStruct vp = frame.Viewport();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<HostClockGlimmark> tiled = Make({}, vp, true);
        auto general = std::make_unique<HostClockGlimmark>();
        general->variants.enabled = false;
        general->tiles.enabled = false;
        ASSERT_TRUE(tiled && general->InitGL(&vp) == FF_SUCCESS);
        ASSERT_TRUE(WaitForMembers(*tiled));
        tiled->variants.background = false; // nothing compiles after the set-up
        for (const auto& [name, value] : c.values)
        {
            ASSERT_TRUE(tiled->FindParam(name)->SetValue(value));
            ASSERT_TRUE(general->FindParam(name)->SetValue(value));
        }
        int most = 0;
        for (int f = 0; f < 24; ++f)
        {
            SCOPED_TRACE(f);
            PathOutputs out;
            ASSERT_TRUE(DrawClipFrameBothWays(frame, *tiled, *general, f, w, h, out));
            ASSERT_EQ(tiled->variants.active, MainVariantState::kGeneral);
            ASSERT_TRUE(tiled->lastFrame.tiled);
            most = std::max(most, TilePrograms(*tiled));
            EXPECT_TRUE(tolerance::ObservablySame(out.fast, out.reference, w, h));
        }
        EXPECT_EQ(most, c.programs);
        tiled->DeInitGL();
        general->DeInitGL();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The tile mask is read by the vertex text on a unit past the 16 the host state guard restores:
// a host's texture there is still bound after a tiled frame, on the host's active unit.
TEST(MainTilesCompile, TheMaskUnitComesBackAsItWas)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(320, 180));
    frame.SetInput(ffglhost::RenderClipFrame(6, 320, 180).rgba, 320, 180);
    auto fx = Make({}, frame.Viewport(), true);
    ASSERT_TRUE(fx);
    GLuint hostTexture = 0;
    glGenTextures(1, &hostTexture);
    glActiveTexture(GL_TEXTURE0 + MainTileState::kMaskUnit);
    glBindTexture(GL_TEXTURE_2D, hostTexture);
    glActiveTexture(GL_TEXTURE3);
    ASSERT_EQ(frame.Frame(*fx, 0.0), FF_SUCCESS);
    ASSERT_TRUE(fx->lastFrame.tiled);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + MainTileState::kMaskUnit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(active, GL_TEXTURE3);
    EXPECT_EQ(GLuint(bound), hostTexture);
    glDeleteTextures(1, &hostTexture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fx->DeInitGL();
}

// The edge tube's bound at its edge: a picture of uniform coverage puts the mask's wide blur
// everywhere just past the tube's half width from its contour value, where only the tube's noise
// lifts it into view, in patches. The tiles must keep the tube wherever the noise can reach, so
// the tiled frames equal one quad's, and the tube does show.
TEST(MainTilesRim, TheTubesNoiseKeepsItsTiles)
{
    const int w = 320, h = 180;
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(w, h));
    // Contour value 0.57, half width 0.134 at "Studio_3D" 1; the noise reaches a third past it.
    for (const float coverage : {0.415f, 0.725f})
    {
        SCOPED_TRACE(coverage);
        std::vector<float> px(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < px.size(); i += 4)
        {
            px[i] = 0.6f * coverage;
            px[i + 1] = 0.4f * coverage;
            px[i + 2] = 0.2f * coverage;
            px[i + 3] = coverage;
        }
        const std::vector<std::pair<const char*, float>> values = {
            {"Scope", 1.0f}, {"Studio_3D", 1.0f}, {"Inertia", 0.0f}};
        std::unique_ptr<HostClockGlimmark> tiled = Make(values, frame.Viewport(), true),
                                           quad = Make(values, frame.Viewport(), false);
        ASSERT_TRUE(tiled && quad);
        int tiledFrames = 0;
        std::vector<float> a, b;
        for (int f = 0; f < 12; ++f)
        {
            frame.SetInput(px, w, h);
            ASSERT_EQ(frame.Frame(*tiled, f / 24.0), FF_SUCCESS);
            a = frame.Read();
            ASSERT_EQ(frame.Frame(*quad, f / 24.0), FF_SUCCESS);
            b = frame.Read();
            tiledFrames += TilePrograms(*tiled) > 0;
            ASSERT_TRUE(tolerance::SameUpToDenormals(a, b)) << "frame " << f;
        }
        EXPECT_GT(tiledFrames, 0) << "the tiles were drawn";
        // The tube shows: the last frame is not the same everywhere.
        bool varies = false;
        for (size_t i = 4; i < b.size() && !varies; ++i)
            varies = std::fabs(b[i] - b[i % 4]) > 2.0f / 255.0f;
        EXPECT_TRUE(varies) << "the noise lifts the tube into view in patches";
        tiled->DeInitGL();
        quad->DeInitGL();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
// Small outputs: the field keeps its size, so one tile covers much of it. The tile mask must not
// walk so many blocks that a driver cuts its loops short (llvmpipe stops an invocation's loops
// after 65535 turns in all), which marked tiles of the person still and without the tube.
TEST(MainTilesMask, SmallOutputsKeepTheirLook)
{
    for (const auto& [w, h] : {std::pair{64, 72}, std::pair{100, 72}, std::pair{200, 120}})
    {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        InProcessFrame frame;
        ASSERT_TRUE(frame.Start(w, h));
        const std::vector<std::pair<const char*, float>> values = {{"Scope", 1.0f},
                                                                   {"Studio_3D", 1.0f}};
        auto tiled = Make(values, frame.Viewport(), true),
             quad = Make(values, frame.Viewport(), false);
        ASSERT_TRUE(tiled && quad);
        for (int f = 0; f < 8; ++f)
        {
            SCOPED_TRACE(f);
            PathOutputs out;
            ASSERT_TRUE(DrawClipFrameBothWays(frame, *tiled, *quad, f, w, h, out));
            ASSERT_TRUE(tiled->lastFrame.tiled);
            EXPECT_TRUE(tolerance::ObservablySame(out.fast, out.reference, w, h));
        }
        tiled->DeInitGL();
        quad->DeInitGL();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
