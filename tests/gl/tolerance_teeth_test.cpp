// The viewer's tolerance has teeth: small changes a viewer would see are refused, each on the run
// where it shows, and the reference path against itself is accepted. Two in-process instances of
// the reference path draw the walking clip; one of them carries the change.
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"
#include "tests/gl/ReferencePaths.h"
#include "tests/gl/Tolerance.h"

#include "kit/Scopes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern const char kQuadVS[];
extern const char kBlurFS[];

namespace
{
const int kW = 640, kH = 360; // output pixels fall between field texels (480 x 270)
const int kFrames = 24;       // the whole walk at 24 fps

enum class Change
{
    None,
    Threshold,   // "Threshold" + 0.02
    Hue,         // "Hue" + 0.02
    HistoryLate, // the main pass reads the previous frame's motion history
    BlurWeight,  // the mask's small blur weighs its centre tap 10 % more
};

using Values = std::vector<std::pair<const char*, float>>;

// The demo's runs the changes show on.
const Values kDefaults = {};
const Values kHueSoftness = {{"Hue", 0.1f}, {"Softness", 0.02f}};
const Values kMotionReveal = {{"Motion_Mode", 1.0f}};
const Values kPersonMotion = {{"Scope", 1.0f}, {"Motion_Mode", 1.0f}};
const Values kPerson = {{"Scope", 1.0f}}; // the mask's blurs only show on a person

struct Case
{
    const char* name;
    const Values* run;
    Change change;
};

const Case kCases[] = {
    {"the reference against itself, person and motion reveal", &kPersonMotion, Change::None},
    {"threshold moved by 0.02, defaults", &kDefaults, Change::Threshold},
    {"hue moved by 0.02, hue and softness", &kHueSoftness, Change::Hue},
    {"motion history one frame late, motion reveal", &kMotionReveal, Change::HistoryLate},
    {"blur weight changed by 10 %, scope person", &kPerson, Change::BlurWeight},
};

// The reference path with the change.
class Changed : public HostClockGlimmark
{
public:
    bool historyLate = false;
    void SetEffectUniforms() override
    {
        HostClockGlimmark::SetEffectUniforms();
        // The pair has flipped: Next() holds the history the previous frame drew.
        if (historyLate && stab.history.Next().Exists())
            BindTextureUnit(6, stab.history.Next().texture);
    }
};

std::string BlurWithHeavierCentre()
{
    std::string text = kBlurFS;
    const std::string weight = "float w = exp( -float( i * i ) / 8.0 );";
    const size_t at = text.find(weight);
    if (at == std::string::npos) return {};
    text.replace(at, weight.size(),
                 "float w = exp( -float( i * i ) / 8.0 ) * ( i == 0 ? 1.1 : 1.0 );");
    return text;
}

std::unique_ptr<Changed> Make(const FFGLViewportStruct& vp, const Values& run, Change change)
{
    auto fx = std::make_unique<Changed>();
    UseReferencePaths(*fx);
    for (const auto& [name, value] : run)
        if (!fx->FindParam(name)->SetValue(value)) return nullptr;
    if (change == Change::Threshold || change == Change::Hue)
    {
        ffglqs::Param* p = fx->FindParam(change == Change::Threshold ? "Threshold" : "Hue");
        if (!p->SetValue(p->GetValue() + 0.02f)) return nullptr;
    }
    fx->historyLate = change == Change::HistoryLate;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    if (change == Change::BlurWeight)
    {
        static const std::string text = BlurWithHeavierCentre();
        ReleaseProgram(fx->mask.blur);
        if (text.empty() || !CompileProgram(fx->mask.blur, kQuadVS, text.c_str())) return nullptr;
    }
    return fx;
}
} // namespace

TEST(ViewerTolerance, RefusesWhatAViewerSeesAndAcceptsTheReference)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Changed> changed = Make(vp, *c.run, c.change);
        std::unique_ptr<Changed> reference = Make(vp, *c.run, Change::None);
        ASSERT_TRUE(changed && reference);
        tolerance::Verdict run;
        int refusedAt = -1;
        for (int f = 0; f < kFrames && refusedAt < 0; ++f)
        {
            PathOutputs out;
            ASSERT_TRUE(DrawClipFrameBothWays(frame, *changed, *reference, f, kW, kH, out));
            const tolerance::Verdict v = tolerance::Judge(out.fast, out.reference, kW, kH, f);
            tolerance::Fold(run, v);
            if (!v.Within()) refusedAt = f;
        }
        if (c.change == Change::None)
            EXPECT_TRUE(run.Within()) << tolerance::Describe(run);
        else
            EXPECT_GE(refusedAt, 0) << "accepted: " << tolerance::Describe(run);
        std::printf("%s: %s\n", c.name, tolerance::Describe(run).c_str());
        changed->DeInitGL();
        reference->DeInitGL();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
