// Debris simulation on the GPU: spawning, collisions, floor, walls and the area, read back from
// hand-made state and synthetic fields, with a CPU reference of free flight.
#include "tests/gl/DebrisRig.h"
#include "tools/host/GLState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// These numbers index kMaterials and also label the cases in SheetRow, so reordering the material
// table means changing them here as well. The gaps are rows these tests do not use.
enum Row
{
    Fragment = 0,
    Solid = 1,
    Water = 3,
    Light = 6,
    Sparks = 7,
    SandDust = 8,
};

// Spawnable hands this step to the simulation and FreeFlight integrates over it; the reference
// matches the GPU result just as long as both use the same value.
const float kDt = 1.0f / 60.0f;

struct DebrisSimulation : ::testing::Test
{
    DebrisRig rig;
    // googletest builds a new fixture for each test, so no state texture carries over. A failed
    // ASSERT in SetUp keeps the test body from running on a rig that did not start.
    void SetUp() override { ASSERT_TRUE(rig.Start()); }

    // Inputs that let every candidate point spawn: visible output, moving body edge, motion.
    DebrisSimInputs Spawnable(int row, float amount)
    {
        DebrisSimInputs in;
        in.canvas = rig.Solid({0.5f, 0.5f, 0.5f, 1.0f});
        // The simulation multiplies r by 1.6, so this edge moves at 0.48, well past the limit that
        // the edge test brackets between 0.144 and 0.16.
        in.physics = rig.Solid({0.3f, 0.0f, 0.0f, 0.0f});
        // A constant b has no slope, so the surface faces neither up nor down. Tests about drips
        // or body bounces replace this texture with a sloped one.
        in.field = rig.Solid({0.0f, 0.0f, 0.5f, 0.0f});
        in.motion = rig.Solid({1.0f, 0.0f, 0.0f, 0.0f});
        in.useMotion = true;
        in.dt = kDt;
        in.amount = amount;
        in.aspect = 1.0f;
        in.material = &kMaterials[row];
        return in;
    }

    // Runs `frames` debris frames from an all-dead state; returns the fraction of slots spawned.
    float SpawnFraction(const DebrisSimInputs& base, int frames)
    {
        int spawned = 0;
        for (int n = 1; n <= frames; ++n)
        {
            DebrisSimInputs in = base;
            // The seed changes with n, so the frames are separate random draws, yet a rerun
            // repeats the same ones and the measured fraction does not flicker.
            in.seed = DebrisSeed(uint32_t(n));
            // Cleared inside the loop: a piece left from the previous frame would occupy its slot,
            // and the fraction would no longer be the chance of a dead slot.
            rig.ClearState();
            rig.Simulate(in);
            // A slot counts when s[2][2] is 1, the mark of a piece spawned in this step, and its
            // life is still the full 1.
            for (const Piece& p : rig.ReadState())
                if (p.s[2][2] == 1.0f && p.Life() == 1.0f) ++spawned;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return float(spawned) / float(frames * kDebrisPieces);
    }
};

// Measures the chance by counting: 80 frames of 96 slots give 7680 draws. At a chance of 0.21 the
// standard deviation is about 0.005, so the tolerance of 0.03 leaves room for chance but still
// shows a wrong rate.
TEST_F(DebrisSimulation, DeadSlotSpawnsWithAmountTimesRateCappedAt95Percent)
{
    struct Case
    {
        int row;
        float amount;
        float chance;
    };
    // Chance divided by amount gives the row's rate: 0.21 / 0.35 = 0.6 for Fragment, 0.66 / 0.5 =
    // 1.32 for Water, 0.72 / 0.6 = 1.2 for Sparks. SandDust's 1.8 at amount 1 runs into the cap.
    const Case cases[] = {
        {Fragment, 0.35f, 0.21f}, // the default amount
        {Water, 0.5f, 0.66f},     {Sparks, 0.6f, 0.72f}, {SandDust, 1.0f, 0.95f}, // 1.8 uncapped
        {Fragment, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SpawnFraction(Spawnable(c.row, c.amount), 80), c.chance, 0.03)
            << "row " << c.row << " amount " << c.amount;
}

// Each case starts from inputs that spawn and changes what its name says, so a failure points at
// one condition. Amount is 1 to make the spawning cases as frequent as the row allows.
TEST_F(DebrisSimulation, SpawnsOnlyAtTheMovingEdgeOfVisibleOutput)
{
    // b rising with height: the body lies above, its surface faces down.
    const auto downward = [](float, float v) {
        // b runs from 0.35 at the bottom to 0.65 at the top. The upward variant swaps the two
        // ends, which leaves the direction of the slope as the sole difference.
        return Vec4{0.0f, 0.0f, 0.5f + 0.3f * (v - 0.5f), 0.0f};
    };
    const auto upward = [](float, float v) {
        return Vec4{0.0f, 0.0f, 0.5f - 0.3f * (v - 0.5f), 0.0f};
    };
    struct Case
    {
        const char* name;
        int row;
        float speed; // physics field r, before the factor 1.6
        float alpha;
        float motion;
        bool useMotion;
        int surface; // 0 flat, 1 facing down, 2 facing up
        bool spawns;
    };
    // The two speed rows stand on either side of the limit: 0.09 * 1.6 = 0.144 must not spawn and
    // 0.1 * 1.6 = 0.16 must. The two drip rows with Water have speed 0, so the surface's direction
    // alone decides them.
    const Case cases[] = {
        {"moving visible edge", Fragment, 0.3f, 1.0f, 1.0f, true, 0, true},
        {"still subject", Fragment, 0.0f, 1.0f, 1.0f, true, 0, false},
        {"speed 0.144 is still", Fragment, 0.09f, 1.0f, 1.0f, true, 0, false},
        {"speed 0.16 moves", Fragment, 0.1f, 1.0f, 1.0f, true, 0, true},
        {"output alpha below 0.6", Fragment, 0.3f, 0.55f, 1.0f, true, 0, false},
        {"motion history below 0.3", Fragment, 0.3f, 1.0f, 0.25f, true, 0, false},
        {"motion ignored without the capability", Fragment, 0.3f, 1.0f, 0.25f, false, 0, true},
        {"drips from a still downward-facing surface", Water, 0.0f, 1.0f, 1.0f, true, 1, true},
        {"no drip from an upward-facing surface", Water, 0.0f, 1.0f, 1.0f, true, 2, false},
        {"non-drip material on a downward surface", Fragment, 0.0f, 1.0f, 1.0f, true, 1, false},
    };
    for (const Case& c : cases)
    {
        DebrisSimInputs in = Spawnable(c.row, 1.0f);
        in.physics = rig.Solid({c.speed, 0.0f, 0.0f, 0.0f});
        in.canvas = rig.Solid({0.5f, 0.5f, 0.5f, c.alpha});
        in.motion = rig.Solid({c.motion, 0.0f, 0.0f, 0.0f});
        in.useMotion = c.useMotion;
        if (c.surface == 1) in.field = rig.Texture(downward);
        if (c.surface == 2) in.field = rig.Texture(upward);
        // 20 frames give 1920 slots. A spawning case needs more than 38 of them, while a blocked
        // case must show exactly none, since one stray spawn means the condition leaks.
        const float fraction = SpawnFraction(in, 20);
        if (c.spawns)
            EXPECT_GT(fraction, 0.02f) << c.name;
        else
            EXPECT_EQ(fraction, 0.0f) << c.name;
    }
}

// The canvas stores its own coordinates as red and green, so the colour found in a tile tells
// where it was copied from and can be compared with the piece's position.
TEST_F(DebrisSimulation, SpawnedPieceTakesTheOutputUnderItIntoItsTile)
{
    DebrisSimInputs in = Spawnable(SandDust, 1.0f);
    in.canvas = rig.Texture([](float u, float v) { return Vec4{u, v, 0.5f, 1.0f}; });
    in.seed = DebrisSeed(7);
    rig.ClearState();
    const Vec4 old = {0.2f, 0.4f, 0.6f, 1.0f};
    // The atlas starts in one known colour, so a tile written for a slot that did not spawn shows
    // up as a difference from it.
    rig.FillAtlas(old);
    rig.Simulate(in);
    const std::vector<Piece> pieces = rig.ReadState();
    const std::vector<float> atlas = rig.ReadAtlas();
    int spawned = 0;
    for (int i = 0; i < kDebrisPieces; ++i)
    {
        // Tiles are 32 texels square, twelve to a row, and the middle texel is read. Piece 13 sits
        // in column 1, row 1, so x and y are both 32 + 16 = 48.
        const size_t x = size_t(i % 12) * 32 + 16, y = size_t(i / 12) * 32 + 16;
        const float* t = &atlas[(y * kAtlasWidth + x) * 4];
        const bool fresh = pieces[size_t(i)].s[2][2] == 1.0f;
        spawned += fresh;
        const Vec4 want =
            fresh ? Vec4{pieces[size_t(i)].s[0][0], pieces[size_t(i)].s[0][1], 0.5f, 1.0f} : old;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(t[k], want[size_t(k)], 0.02f) << "piece " << i << " channel " << k;
    }
    // Without this the loop could pass with no spawn at all. At SandDust's capped chance of 0.95
    // about 91 of the 96 slots are expected.
    EXPECT_GT(spawned, 60);
}

// ---- live pieces

Piece MakePiece(float x, float y, float vx, float vy, float life, float gravity)
{
    Piece p;
    // Position and velocity share the first vector; the second starts with remaining life, from 1
    // down to 0, and the piece's own gravity.
    p.s[0] = {x, y, vx, vy};
    p.s[1] = {life, gravity, 0.0f, 0.0f};
    // Size 0.02 feeds the drag time and the floor height. The third value 0 says the piece is not
    // freshly spawned, and the last, 1, leaves the material's lifetime unscaled in FreeFlight.
    p.s[2] = {0.02f, 10.0f, 0.0f, 1.0f};
    return p;
}

// One step without any collision: exact relaxation, position integral, ageing.
// The columns the expectations use, as the material sheet gives them (not the code's table).
struct Sheet
{
    float tau, sizeMin, sizeMax, life, turb, rest;
};
// Keeping a second copy of the numbers is deliberate: reading kMaterials would let a wrong table
// entry agree with itself. A test on another row has to add its case here first.
Sheet SheetRow(int row)
{
    switch (row)
    {
    case Fragment:
        return {0.3f, 0.012f, 0.034f, 1.8f, 0.0f, 0.25f};
    case Solid:
        return {2.5f, 0.012f, 0.03f, 2.2f, 0.0f, 0.45f};
    case Light:
        return {0.35f, 0.006f, 0.016f, 1.0f, 0.05f, 0.0f};
    default:
        ADD_FAILURE() << "no sheet row " << row;
        // ADD_FAILURE does not leave the function, so usable numbers follow it; the non-zero tau
        // and life keep FreeFlight from dividing by zero.
        return {1.0f, 0.01f, 0.01f, 1.0f, 0.0f, 0.0f};
    }
}

// Solves the drag equation exactly over one step, so velocity relaxes towards the falling speed
// gvy and position is the integral of that curve. An Euler step would differ from it by more than
// the tolerances allow for fast pieces.
Piece FreeFlight(const Piece& p, const Sheet& m)
{
    Piece q = p;
    const float sizeMid = (m.sizeMin + m.sizeMax) * 0.5f;
    // Larger pieces take longer to slow down, within the clamp. For Fragment the middle size is
    // 0.023, so a piece of 0.02 gets 0.3 * 0.87 = 0.261 seconds and keeps k = 0.938 of its speed
    // over one step.
    const float tau = m.tau * std::clamp(p.s[2][0] / std::max(sizeMid, 1e-4f), 0.35f, 2.8f);
    const float k = std::exp(-kDt / tau);
    const float gvy = -p.s[1][1] * tau;
    const float vx = p.s[0][2], vy = p.s[0][3];
    q.s[0] = {p.s[0][0] + vx * tau * (1.0f - k),
              p.s[0][1] + gvy * kDt + (vy - gvy) * tau * (1.0f - k), vx * k, gvy + (vy - gvy) * k};
    // Life is a fraction, so the step is divided by the lifetime in seconds: a Fragment piece goes
    // from 0.9 to 0.9 - 0.0167 / 1.8 = 0.8907. It stops at 0, which is the value of a dead piece.
    q.s[1][0] = std::max(0.0f, p.Life() - kDt / (m.life * p.s[2][3]));
    return q;
}

enum class Expect
{
    FreeFlight,
    BodyBounce,
    FloorSettles,
    FloorBounces,
    WallBounce,
    Dies,
};

// Runs one piece for one step per case and compares it with FreeFlight, which knows no obstacles.
// Cases that switch an obstacle off expect the plain reference, and bounces are checked against
// the velocity the reference has after drag and gravity.
TEST_F(DebrisSimulation, CollisionsFloorWallsAndArea)
{
    struct Case
    {
        const char* name;
        int row;
        float collide, ground;
        bool body; // mask everywhere, large blur rising to the right
        Piece piece;
        Expect expect;
    };
    // Age is the life used up times the lifetime: 0.1 * 1.8 = 0.18 seconds here, 0.0388 * 1.8 =
    // 0.07 for the young piece. Position and velocity are the same, so age alone separates passing
    // from bouncing.
    const Piece intoBody = MakePiece(0.5f, 0.5f, 0.5f, 0.0f, 0.9f, 0.03f);         // age 0.18
    const Piece youngIntoBody = MakePiece(0.5f, 0.5f, 0.5f, 0.0f, 0.9612f, 0.03f); // age 0.07
    // After the step the slow piece falls at 0.116 and would rebound with 0.45 * 0.116 = 0.052,
    // which counts as rest. The fast one rebounds with about 0.90, clear of the 0.06 checked
    // below.
    const Piece slowFloor = MakePiece(0.5f, 0.02f, 0.0f, -0.1f, 0.5f, 1.0f);
    const Piece fastFloor = MakePiece(0.5f, 0.02f, 0.0f, -2.0f, 0.5f, 1.0f);
    const Piece lightFloor = MakePiece(0.5f, 0.02f, 0.0f, -2.0f, 0.5f, 0.05f);
    const Piece wall = MakePiece(-0.01f, 0.5f, -0.3f, 0.0f, 0.5f, 0.03f);
    // Already beyond the area's edge at -0.2. Fragment must come back to the wall alive, so the
    // wall has to act before the area check; Light ignores walls and dies from the same start.
    const Piece farWall = MakePiece(-0.25f, 0.5f, -0.1f, 0.0f, 0.5f, 0.03f);
    const Case cases[] = {
        {"young piece passes into the body", Fragment, 1, 1, true, youngIntoBody,
         Expect::FreeFlight},
        {"older piece bounces off the body", Fragment, 1, 1, true, intoBody, Expect::BodyBounce},
        {"Collide 0: through the body", Fragment, 0, 1, true, intoBody, Expect::FreeFlight},
        {"Light: through the body", Light, 1, 1, true, intoBody, Expect::FreeFlight},
        {"slow floor bounce settles", Solid, 1, 1, false, slowFloor, Expect::FloorSettles},
        {"fast floor bounce", Solid, 1, 1, false, fastFloor, Expect::FloorBounces},
        {"gravity 0.05 never meets the floor", Solid, 1, 1, false, lightFloor, Expect::FreeFlight},
        {"Ground 0.5 removes the floor", Solid, 1, 0.5f, false, fastFloor, Expect::FreeFlight},
        {"Ground 0.5 keeps the body", Fragment, 1, 0.5f, true, intoBody, Expect::BodyBounce},
        {"Ground 0.5 keeps the walls", Solid, 1, 0.5f, false, wall, Expect::WallBounce},
        {"Collide 0: no floor", Solid, 0, 1, false, fastFloor, Expect::FreeFlight},
        {"Collide 0: no walls", Solid, 0, 1, false, wall, Expect::FreeFlight},
        {"Light: no floor", Light, 1, 1, false, fastFloor, Expect::FreeFlight},
        {"Light: no walls", Light, 1, 1, false, wall, Expect::FreeFlight},
        {"walls keep a piece in", Fragment, 1, 1, false, farWall, Expect::WallBounce},
        {"dies left of -0.2", Light, 1, 1, false, farWall, Expect::Dies},
        {"dies right of 1.2", Light, 1, 1, false, MakePiece(1.25f, 0.5f, 0, 0, 0.5f, 0.03f),
         Expect::Dies},
        {"dies below -0.2", Light, 1, 1, false, MakePiece(0.5f, -0.25f, 0, 0, 0.5f, 0.03f),
         Expect::Dies},
        {"dies above 1.35", Light, 1, 1, false, MakePiece(0.5f, 1.4f, 0, 0, 0.5f, 0.03f),
         Expect::Dies},
        {"lives at 1.3", Light, 1, 1, false, MakePiece(0.5f, 1.3f, 0, 0, 0.5f, 0.03f),
         Expect::FreeFlight},
        {"lives at -0.15", Light, 1, 1, false, MakePiece(-0.15f, 0.5f, 0, 0, 0.5f, 0.03f),
         Expect::FreeFlight},
    };
    // The mask is 1 everywhere, so the piece is inside the body wherever it goes. b rises to the
    // right, which makes left the way out.
    const GLuint body = rig.Texture(
        [](float u, float) {
            return Vec4{1.0f, 0.6f, 0.2f + 0.6f * u, 0.0f};
        });
    const GLuint empty = rig.Solid({0.0f, 0.0f, 0.0f, 0.0f});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Sheet m = SheetRow(c.row);
        DebrisSimInputs in = Spawnable(c.row, 0.0f); // amount 0: nothing spawns
        in.physics = empty;
        in.field = c.body ? body : empty;
        in.collide = c.collide;
        in.ground = c.ground;
        in.seed = DebrisSeed(3);
        rig.WriteState({c.piece});
        rig.Simulate(in);
        const Piece got = rig.ReadState()[0];
        const Piece ref = FreeFlight(c.piece, m);
        // Turbulence adds a random velocity, so the reference can be met just within a band. Light
        // gets 0.5 * 0.05 * 0.129 * 4 + 0.0001 = 0.013; rows with turb 0 keep the bare 0.0001.
        const float kick = 0.5f * m.turb * std::sqrt(kDt) * 4.0f + 1e-4f;
        const float fy = 0.03f + c.piece.s[2][0] * 0.5f;
        switch (c.expect)
        {
        case Expect::FreeFlight:
            EXPECT_NEAR(got.s[0][0], ref.s[0][0], 1e-4f);
            EXPECT_NEAR(got.s[0][1], ref.s[0][1], 1e-4f);
            EXPECT_NEAR(got.s[0][2], ref.s[0][2], kick);
            EXPECT_NEAR(got.s[0][3], ref.s[0][3], kick);
            EXPECT_NEAR(got.Life(), ref.Life(), 1e-5f);
            break;
        case Expect::BodyBounce:
            EXPECT_LT(got.s[0][2], 0.0f) << "velocity turned away from the body";
            // Turning the velocity alone is not enough, the piece must also be moved. Free flight
            // would reach x = 0.5081, so this demands less than 0.5051.
            EXPECT_LT(got.s[0][0], ref.s[0][0] - 0.003f) << "pushed out along the outward normal";
            break;
        case Expect::FloorSettles:
            EXPECT_FLOAT_EQ(got.s[0][1], fy);
            EXPECT_EQ(got.s[0][3], 0.0f);
            break;
        case Expect::FloorBounces:
            EXPECT_FLOAT_EQ(got.s[0][1], fy);
            EXPECT_NEAR(got.s[0][3], -ref.s[0][3] * m.rest, 1e-4f);
            EXPECT_GT(got.s[0][3], 0.06f);
            break;
        case Expect::WallBounce:
            EXPECT_EQ(got.s[0][0], 0.0f);
            EXPECT_NEAR(got.s[0][2], -ref.s[0][2] * m.rest, 1e-4f);
            EXPECT_GT(got.Life(), 0.0f);
            break;
        case Expect::Dies:
            EXPECT_EQ(got.Life(), 0.0f);
            break;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A host shares its GL context with the effect, so a binding left changed would alter the host's
// own drawing.
TEST_F(DebrisSimulation, PassesLeaveTheGLStateAsTheyFoundIt)
{
    DebrisSimInputs in = Spawnable(Fragment, 1.0f);
    DebrisDrawInputs draw;
    draw.canvas = in.canvas;
    draw.material = in.material;
    rig.Draw(draw); // makes the output framebuffer

    // Some non-default state a host might leave bound.
    const GLuint bait = rig.Solid({0.0f, 0.0f, 0.0f, 0.0f});
    glBindFramebuffer(GL_FRAMEBUFFER, rig.fbo);
    glViewport(3, 5, 40, 30);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, bait);
    // Unit 5 is made active after the bait went to unit 2, so a pass that resets the active unit
    // to either 0 or 2 is noticed, as is one that replaces the bait.
    glActiveTexture(GL_TEXTURE5);
    const ffglhost::GLStateSnapshot before = ffglhost::GLStateSnapshot::Capture();
    rig.Simulate(in);
    EXPECT_EQ(ffglhost::DiffGLState(before, ffglhost::GLStateSnapshot::Capture()), "");
    // Compared with the same snapshot as the simulation, taken before both passes, so the drawing
    // has to end in the host's state and not merely in the one it was handed.
    DrawDebris(rig.d, rig.quad, draw);
    EXPECT_EQ(ffglhost::DiffGLState(before, ffglhost::GLStateSnapshot::Capture()), "");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace

// Left and right from one table: every row runs as written and mirrored across the picture's
// middle (x to 1 - x, the x velocity and the body's slope turned round), and the mirrored piece
// must end where the mirror of the first one does: walls, body bounces and the area's edges on
// both sides.
TEST_F(DebrisSimulation, BothSidesOfEveryWallBodyAndAreaEdge)
{
    struct Row2
    {
        const char* name;
        int row;
        bool body;
        Piece piece;
    };
    // The names give the outcome, but this test asserts just that the two sides agree; the
    // outcomes themselves are checked in CollisionsFloorWallsAndArea.
    const Row2 rows[] = {
        {"wall bounce", Solid, false, MakePiece(-0.01f, 0.5f, -0.3f, 0.0f, 0.5f, 0.03f)},
        {"walls keep a piece in", Fragment, false,
         MakePiece(-0.25f, 0.5f, -0.1f, 0.0f, 0.5f, 0.03f)},
        {"bounce off the body", Fragment, true, MakePiece(0.5f, 0.5f, 0.5f, 0.0f, 0.9f, 0.03f)},
        {"dies past the side", Light, false, MakePiece(-0.25f, 0.5f, -0.1f, 0.0f, 0.5f, 0.03f)},
        {"lives near the side", Light, false, MakePiece(-0.15f, 0.5f, 0.0f, 0.0f, 0.5f, 0.03f)},
        {"free flight", Solid, false, MakePiece(0.2f, 0.6f, -0.4f, 0.1f, 0.5f, 0.03f)},
    };
    // The second slope is the first read at 1 - u: 0.8 - 0.6 * (1 - u) = 0.2 + 0.6 * u. Mirrored
    // pieces therefore meet the same b value with the slope reversed.
    const GLuint bodies[2] = {rig.Texture(
                                  [](float u, float) {
                                      return Vec4{1.0f, 0.6f, 0.2f + 0.6f * u, 0.0f};
                                  }),
                              rig.Texture(
                                  [](float u, float) {
                                      return Vec4{1.0f, 0.6f, 0.8f - 0.6f * u, 0.0f};
                                  })};
    const GLuint empty = rig.Solid({0.0f, 0.0f, 0.0f, 0.0f});
    for (const Row2& r : rows)
    {
        SCOPED_TRACE(r.name);
        Piece got[2];
        for (int side = 0; side < 2; ++side)
        {
            Piece p = r.piece;
            if (side == 1)
            {
                // Mirroring takes -0.25 to 1.25 and -0.15 to 1.15, so the same row tests the edge
                // at -0.2 and the one at 1.2.
                p.s[0][0] = 1.0f - p.s[0][0];
                p.s[0][2] = -p.s[0][2];
            }
            DebrisSimInputs in = Spawnable(r.row, 0.0f);
            in.physics = empty;
            in.field = r.body ? bodies[side] : empty;
            in.seed = DebrisSeed(3);
            rig.WriteState({p});
            rig.Simulate(in);
            got[side] = rig.ReadState()[0];
        }
        const Sheet m = SheetRow(r.row);
        const float kick = 0.5f * m.turb * std::sqrt(kDt) * 4.0f + 1e-4f;
        EXPECT_NEAR(got[1].s[0][0], 1.0f - got[0].s[0][0], 1e-4f + kick * kDt);
        EXPECT_NEAR(got[1].s[0][1], got[0].s[0][1], 1e-4f + kick * kDt);
        // Both sides use the same seed, and the random kick is not mirrored with the piece. A kick
        // n gives -v + n on one side against -(v + n) on the other, a gap of 2n.
        EXPECT_NEAR(got[1].s[0][2], -got[0].s[0][2], 2.0f * kick);
        EXPECT_NEAR(got[1].s[0][3], got[0].s[0][3], 2.0f * kick);
        EXPECT_NEAR(got[1].Life(), got[0].Life(), 1e-5f);
        // The tolerance above would accept a piece with a sliver of life against a dead one, so
        // being dead is compared exactly.
        EXPECT_EQ(got[1].Life() == 0.0f, got[0].Life() == 0.0f);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
