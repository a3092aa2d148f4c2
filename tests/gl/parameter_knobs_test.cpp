// Every knob does its own thing: for each of the 21 parameters, in a set-up where it matters,
// moving it from one value to another changes the picture the way its README line says and in the
// region it should, and leaves alone what it should not touch. Each row renders two fresh
// instances (the knob low and high) through the same frames and judges the last pair.
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace ffglhost;

namespace
{
constexpr int kW = 96, kH = 54;

// ---- scenes: the input of frame f
enum class Scene
{
    Ramp,      // still, opaque grey ramp, black on the left to white on the right
    Key,       // still: a bright disc (grey 0.6, opaque) on a dark grey ground at alpha 0.5
    KeyOpaque, // the same with an opaque ground
    Walk,      // the walking figure over a transparent ground
    WalkOver,  // the walking figure over an opaque grey ramp
};

bool InDisc(int x, int y)
{
    const float dx = float(x) + 0.5f - kW * 0.5f, dy = float(y) + 0.5f - kH * 0.5f;
    return dx * dx + dy * dy < (kH / 3.0f) * (kH / 3.0f);
}

Image SceneFrame(Scene scene, int f)
{
    Image img(kW, kH);
    if (scene == Scene::Walk) return RenderClipFrame(f, kW, kH);
    const Image figure = scene == Scene::WalkOver ? RenderClipFrame(f, kW, kH) : Image{};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            float* p = img.At(x, y);
            if (scene == Scene::Key || scene == Scene::KeyOpaque)
            {
                const bool disc = InDisc(x, y);
                const float a = disc || scene == Scene::KeyOpaque ? 1.0f : 0.5f;
                const float g = disc ? 0.6f : 0.05f;
                p[0] = p[1] = p[2] = g * a;
                p[3] = a;
                continue;
            }
            const float g = 0.1f + 0.8f * (float(x) + 0.5f) / kW;
            p[0] = p[1] = p[2] = g;
            p[3] = 1.0f;
            if (scene == Scene::WalkOver)
            {
                const float* q = figure.At(x, y); // premultiplied over
                for (int c = 0; c < 4; ++c)
                    p[c] = q[c] + p[c] * (1.0f - q[3]);
            }
        }
    return img;
}

// ---- what the rows look at
struct Shot
{
    Image lo, hi, input; // last frames, and the input of that frame
    Image loOff, hiOff;  // the same with the row's `off` settings (empty when it has none)
};

using Region = std::function<bool(int x, int y)>;

float Luma(const float* p)
{
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

// Mean over the region of the largest channel difference.
float MeanDiff(const Image& a, const Image& b, const Region& r)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            if (!r(x, y)) continue;
            float d = 0.0f;
            for (int c = 0; c < 4; ++c)
                d = std::max(d, std::fabs(a.At(x, y)[c] - b.At(x, y)[c]));
            sum += d;
            ++n;
        }
    return n ? float(sum / n) : 0.0f;
}

float MeanLuma(const Image& a, const Region& r)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (r(x, y))
            {
                sum += Luma(a.At(x, y));
                ++n;
            }
    return n ? float(sum / n) : 0.0f;
}

float MeanChannel(const Image& a, int c, const Region& r)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (r(x, y))
            {
                sum += a.At(x, y)[c];
                ++n;
            }
    return n ? float(sum / n) : 0.0f;
}

// Pixels in the region whose alpha is above 0.05.
int Covered(const Image& a, const Region& r)
{
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            n += r(x, y) && a.At(x, y)[3] > 0.05f;
    return n;
}

// Largest luma step between neighbouring columns along the middle row.
float SteepestStep(const Image& a)
{
    float worst = 0.0f;
    for (int x = 1; x < kW; ++x)
        worst = std::max(worst, std::fabs(Luma(a.At(x, kH / 2)) - Luma(a.At(x - 1, kH / 2))));
    return worst;
}

const Region kAll = [](int, int) { return true; };
Region Columns(float from, float to)
{
    return [from, to](int x, int) { return x >= int(from * kW) && x < int(to * kW); };
}
// Where the input of the shot is transparent (no figure) or sits inside the figure.
Region Empty(const Image& input)
{
    return [&input](int x, int y) { return input.At(x, y)[3] < 0.01f; };
}
Region Solid(const Image& input)
{
    // The figure's inside, off its soft matte edge.
    return [&input](int x, int y) { return input.At(x, y)[3] > 0.9f; };
}
// Away from the figure's box (in the given frame) by three pixels.
Region Far(int frame)
{
    const ClipBox b = ClipFigureBox(frame, kW, kH);
    return [b](int x, int y)
    { return x < b.x0 - 3 || x >= b.x1 + 3 || y < b.y0 - 3 || y >= b.y1 + 3; };
}
float DiscDistance(int x, int y)
{
    const float dx = float(x) + 0.5f - kW * 0.5f, dy = float(y) + 0.5f - kH * 0.5f;
    return std::sqrt(dx * dx + dy * dy) - kH / 3.0f;
}
// How a viewer sees the outline of a keyed disc under the studio look, over a mid-grey page:
// lit from the upper left and casting its shadow to the lower right, so the ring around the
// outline is brighter up-left than down-right. Without a keyed figure the ground is one flat body.
float OutlineLightSide(const Image& img)
{
    double upLeft = 0.0, downRight = 0.0;
    int nu = 0, nd = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const float d = DiscDistance(x, y);
            if (d < -3.0f || d > 5.0f) continue;
            const float dx = float(x) + 0.5f - kW * 0.5f, dy = float(y) + 0.5f - kH * 0.5f;
            const float* p = img.At(x, y);
            const float seen = Luma(p) + 0.5f * (1.0f - p[3]);
            if (dx < -2.0f && dy > 2.0f) upLeft += seen, ++nu;
            if (dx > 2.0f && dy < -2.0f) downRight += seen, ++nd;
        }
    return nu && nd ? float(upLeft / nu - downRight / nd) : 0.0f;
}
void FigureAppearsWithHigh(const Shot& s)
{
    EXPECT_GT(OutlineLightSide(s.hi), OutlineLightSide(s.lo) + 0.03f)
        << "low " << OutlineLightSide(s.lo) << ", high " << OutlineLightSide(s.hi);
}
void FigureAppearsWithLow(const Shot& s)
{
    EXPECT_GT(OutlineLightSide(s.lo), OutlineLightSide(s.hi) + 0.03f)
        << "low " << OutlineLightSide(s.lo) << ", high " << OutlineLightSide(s.hi);
}
Region Rim(const Image& input)
{
    // Within two pixels of the figure's matte edge.
    return [&input](int x, int y)
    {
        bool in = false, out = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const int u = std::clamp(x + dx, 0, kW - 1), v = std::clamp(y + dy, 0, kH - 1);
                const float a = input.At(u, v)[3];
                in |= a > 0.5f;
                out |= a < 0.5f;
            }
        return in && out;
    };
}

using Settings = std::vector<std::pair<const char*, const char*>>;

struct Knob
{
    const char* label;
    const char* name;    // the parameter moved
    const char *lo, *hi; // its two values, as the command line gives them
    Scene scene;
    int frames;      // frames rendered at 24 fps; the last is judged
    Settings others; // the set-up where it matters
    Settings off;    // when not empty: a second set-up where moving it must change nothing
    Scene offScene;  // the input of that set-up
    std::function<void(const Shot&)> check;
};

constexpr float kEqual = 2.0f / 255.0f; // mean difference under this: the same picture

std::vector<Knob> Knobs()
{
    const Settings person = {{"Scope", "Person"}};
    const Settings pieces = {{"Scope", "Person"}, {"Inertia", "0"}};
    return {
        {"Threshold: the transition moves to brighter input, the ends keep their tone",
         "Threshold",
         "0.3",
         "0.7",
         Scene::Ramp,
         2,
         {},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             EXPECT_LT(MeanLuma(s.hi, Columns(0.35f, 0.65f)),
                       MeanLuma(s.lo, Columns(0.35f, 0.65f)) - 0.1f);
             EXPECT_LT(MeanDiff(s.lo, s.hi, Columns(0.0f, 0.15f)), kEqual);
             EXPECT_LT(MeanDiff(s.lo, s.hi, Columns(0.85f, 1.0f)), kEqual);
         }},
        {"Softness: a wider, gentler transition band, the ends keep their tone",
         "Softness",
         "0",
         "0.25",
         Scene::Ramp,
         2,
         {{"Threshold", "0.5"}},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             EXPECT_GT(SteepestStep(s.lo), 3.0f * SteepestStep(s.hi));
             EXPECT_LT(MeanDiff(s.lo, s.hi, Columns(0.0f, 0.15f)), kEqual);
             EXPECT_LT(MeanDiff(s.lo, s.hi, Columns(0.85f, 1.0f)), kEqual);
         }},
        {"Hue: the bright tone turns from red to green",
         "Hue",
         "0",
         "0.3333",
         Scene::Ramp,
         2,
         {},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             const Region bright = Columns(0.8f, 1.0f);
             EXPECT_GT(MeanChannel(s.lo, 0, bright), MeanChannel(s.lo, 1, bright) + 0.2f);
             EXPECT_GT(MeanChannel(s.hi, 1, bright), MeanChannel(s.hi, 0, bright) + 0.2f);
         }},
        {"Dark: the dark tone brightens, the bright tone stays",
         "Dark",
         "0",
         "0.4",
         Scene::Ramp,
         2,
         {},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             EXPECT_GT(MeanLuma(s.hi, Columns(0.0f, 0.15f)),
                       MeanLuma(s.lo, Columns(0.0f, 0.15f)) + 0.1f);
             EXPECT_LT(MeanDiff(s.lo, s.hi, Columns(0.85f, 1.0f)), kEqual);
         }},
        {"Volume 3D: lights the figure, adds nothing around it",
         "Volume_3D",
         "0",
         "1",
         Scene::Walk,
         3,
         person,
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             EXPECT_GT(MeanDiff(s.lo, s.hi, Solid(s.input)), 0.02f);
             EXPECT_EQ(Covered(s.hi, Empty(s.input)), Covered(s.lo, Empty(s.input)));
         }},
        {"Mix: 0 is the input as sent",
         "Mix",
         "1",
         "0",
         Scene::Ramp,
         2,
         {},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             EXPECT_GT(MeanDiff(s.lo, s.input, kAll), 0.05f);
             EXPECT_LT(MeanDiff(s.hi, s.input, kAll), 1.0f / 255.0f);
         }},
        {"Motion Mode: on a still picture Motion shows the input",
         "Motion_Mode",
         "No Motion",
         "Motion",
         Scene::Ramp,
         6,
         {},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             EXPECT_GT(MeanDiff(s.lo, s.input, kAll), 0.05f);
             EXPECT_LT(MeanDiff(s.hi, s.input, kAll), kEqual);
         }},
        {"Motion: at 0 the whole effect shows, at 1 only where the picture moved",
         "Motion",
         "0",
         "1",
         Scene::WalkOver,
         8,
         {{"Motion_Mode", "Motion"}},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             EXPECT_GT(MeanDiff(s.lo, s.input, kAll), MeanDiff(s.hi, s.input, kAll) + 0.05f);
             EXPECT_GT(MeanDiff(s.hi, s.input, Solid(RenderClipFrame(7, kW, kH))), 0.01f);
         }},
        {"Motion Sens: more of a moving picture counts as motion",
         "Motion_Sens",
         "0.2",
         "1",
         Scene::WalkOver,
         8,
         {{"Motion_Mode", "Motion"}},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             const float lo = MeanDiff(s.lo, s.input, kAll), hi = MeanDiff(s.hi, s.input, kAll);
             EXPECT_GT(lo, 0.0f);
             EXPECT_GT(hi, lo * 1.25f);
         }},
        {"Motion Decay: the trail lasts longer",
         "Motion_Decay",
         "0",
         "0.99",
         Scene::WalkOver,
         12,
         {{"Motion_Mode", "Motion"}},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             // The ground the figure has walked over, away from where it is now.
             const Region behind = Far(11);
             EXPECT_GT(MeanDiff(s.hi, s.input, behind), 0.01f);
             EXPECT_GT(MeanDiff(s.hi, s.input, behind), 2.0f * MeanDiff(s.lo, s.input, behind));
         }},
        {"Studio 3D: lights the keyed figure and casts its shadow around it",
         "Studio_3D",
         "0",
         "1",
         Scene::Walk,
         3,
         person,
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             EXPECT_GT(MeanDiff(s.lo, s.hi, Solid(s.input)), 0.02f);
             EXPECT_GT(Covered(s.hi, Empty(s.input)), Covered(s.lo, Empty(s.input)));
         }},
        {"Debris: more pieces break off",
         "Debris",
         "0.1",
         "1",
         Scene::Walk,
         12,
         {{"Scope", "Person"}, {"Inertia", "0"}, {"Material", "Fragment"}},
         {{"Scope", "Person"}, {"Inertia", "0"}, {"Material", "None"}},
         Scene::Walk,
         [](const Shot& s)
         {
             EXPECT_GT(Covered(s.hi, Far(11)), Covered(s.lo, Far(11)));
             EXPECT_GT(Covered(s.hi, Far(11)), 0);
         }},
        {"Collide: changes how pieces fly, and nothing without pieces",
         "Collide",
         "0",
         "1",
         Scene::Walk,
         12,
         {{"Scope", "Person"}, {"Material", "Fragment"}, {"Debris", "1"}},
         {{"Scope", "Person"}, {"Material", "None"}, {"Debris", "1"}},
         Scene::Walk,
         [](const Shot& s) { EXPECT_GT(MeanDiff(s.lo, s.hi, kAll), 0.0005f); }},
        {"Ground: above 0.5 the pieces land on a floor",
         "Ground",
         "0",
         "1",
         Scene::Walk,
         30,
         {{"Scope", "Person"}, {"Inertia", "0"}, {"Material", "Fragment"}, {"Debris", "1"}},
         {{"Scope", "Person"}, {"Inertia", "0"}, {"Material", "None"}, {"Debris", "1"}},
         Scene::Walk,
         [](const Shot& s)
         {
             const Region far = Far(29);
             const Region floor = [&far](int x, int y) { return y < kH / 8 && far(x, y); };
             EXPECT_GT(Covered(s.hi, floor), Covered(s.lo, floor));
         }},
        {"Material: None turns debris off",
         "Material",
         "None",
         "Fragment",
         Scene::Walk,
         12,
         {{"Scope", "Person"}, {"Inertia", "0"}, {"Debris", "1"}},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             EXPECT_EQ(Covered(s.lo, Far(11)), 0);
             EXPECT_GT(Covered(s.hi, Far(11)), 0);
         }},
        {"Edge Smooth: the keyed matte lags the moving figure, and a still one has nothing to lag",
         "Edge_Smooth",
         "0",
         "1",
         Scene::Walk,
         8,
         {{"Scope", "Person"}, {"Studio_3D", "1"}, {"Inertia", "0"}},
         {{"Scope", "Person"}, {"Studio_3D", "1"}, {"Inertia", "0"}},
         Scene::Key,
         [](const Shot& s) { EXPECT_GT(MeanDiff(s.lo, s.hi, Rim(s.input)), 0.01f); }},
        {"Inertia: the look lags the moving body, and a still picture has nothing to lag",
         "Inertia", "0", "2", Scene::Walk, 8, person, person, Scene::Key,
         [](const Shot& s) { EXPECT_GT(MeanDiff(s.lo, s.hi, Solid(s.input)), 0.01f); }},
        // The keyed figure shows through the studio look, lit as a body at its outline.
        {"Scope: Person keys the disc out of its half-transparent ground",
         "Scope",
         "Full Frame",
         "Person",
         Scene::Key,
         6,
         {{"Studio_3D", "1"}},
         {},
         Scene::Ramp,
         FigureAppearsWithHigh},
        {"Mask Source: the luma key finds the disc on an opaque ground",
         "Mask_Source",
         "Alpha (QuarnAlpha)",
         "Luma Key",
         Scene::KeyOpaque,
         6,
         {{"Scope", "Person"}, {"Studio_3D", "1"}},
         {},
         Scene::Ramp,
         FigureAppearsWithHigh},
        {"Luma Key: a key above the disc's grey finds no figure",
         "Luma_Key",
         "0.3",
         "0.8",
         Scene::KeyOpaque,
         6,
         {{"Scope", "Person"}, {"Mask_Source", "Luma Key"}, {"Studio_3D", "1"}},
         {},
         Scene::Ramp,
         FigureAppearsWithLow},
        {"Render Scale: half scale softens only the hard edge",
         "Render_Scale",
         "Full",
         "50%",
         Scene::Ramp,
         2,
         {{"Threshold", "0.5"}, {"Softness", "0"}},
         {},
         Scene::Ramp,
         [](const Shot& s)
         {
             EXPECT_GT(MeanDiff(s.lo, s.hi, Columns(0.45f, 0.55f)), 0.01f);
             EXPECT_LT(MeanDiff(s.lo, s.hi, Columns(0.0f, 0.35f)), kEqual);
             EXPECT_LT(MeanDiff(s.lo, s.hi, Columns(0.65f, 1.0f)), kEqual);
         }},
    };
}

// Renders `frames` frames of the scene on a fresh instance with the settings; returns the last.
Image RenderKnob(TestHost& host, Scene scene, int frames, const Settings& settings,
                 const char* name, const char* value)
{
    void* inst = host.Instantiate();
    EXPECT_NE(inst, nullptr) << host.Error();
    if (!inst) return Image{};
    for (const auto& [n, v] : settings)
        EXPECT_TRUE(host.SetParamText(n, v, inst)) << host.Error();
    EXPECT_TRUE(host.SetParamText(name, value, inst)) << host.Error();
    for (int f = 0; f < frames; ++f)
    {
        EXPECT_TRUE(host.UpdateInput(0, SceneFrame(scene, f))) << host.Error();
        host.ClearTarget();
        EXPECT_TRUE(host.RenderAt(f / 24.0, inst)) << host.Error();
    }
    Image out = host.ReadPixels();
    EXPECT_TRUE(host.Deinstantiate(inst)) << host.Error();
    return out;
}
} // namespace

TEST(ParameterKnobs, EachMovesWhatItsLineSaysWhereItShould)
{
    setenv("FX_DEMO_CLOCK", "1", 1); // host time drives `time`, so instances agree
    TestHost host;
    ASSERT_TRUE(host.Load(FX_PLUGIN_PATH)) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    ASSERT_TRUE(host.CreateTarget(kW, kH)) << host.Error();
    ASSERT_EQ(host.AddInput(SceneFrame(Scene::Ramp, 0)), 0) << host.Error();

    std::vector<std::string> moved;
    for (const Knob& k : Knobs())
    {
        SCOPED_TRACE(k.label);
        moved.push_back(k.name);
        Shot s;
        s.lo = RenderKnob(host, k.scene, k.frames, k.others, k.name, k.lo);
        s.hi = RenderKnob(host, k.scene, k.frames, k.others, k.name, k.hi);
        s.input = SceneFrame(k.scene, k.frames - 1);
        ASSERT_FALSE(s.lo.Empty() || s.hi.Empty());
        k.check(s);
        if (!k.off.empty())
        {
            const Image a = RenderKnob(host, k.offScene, k.frames, k.off, k.name, k.lo);
            const Image b = RenderKnob(host, k.offScene, k.frames, k.off, k.name, k.hi);
            EXPECT_LT(MeanDiff(a, b, kAll), 0.5f / 255.0f)
                << "moving it changes the picture where it should not matter";
        }
    }
    // Every parameter the plugin lists has its row.
    for (const ParamDesc& p : host.Plugin().DescribeAll())
        EXPECT_NE(std::find(moved.begin(), moved.end(), p.name), moved.end())
            << p.name << " has no row";
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
