// Specialised main-program texts: which switches a text offers, keys, and what each key fixes.
#include "effects/GlimmarkSource.h"
#include "framework/MainVariants.h"
#include "framework/ShaderAssembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace mainvariant;

namespace
{
ShaderSource GlimmarkMain()
{
    AssemblyInputs in;
    in.effectSource = GlimmarkFragmentSource();
    in.genericInertia = true;
    in.make3D = true;
    in.motionReveal = true;
    return AssembleShaders(in).main;
}

int Count(const std::string& s, const std::string& what)
{
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

const unsigned kAll = kInertia | kInertiaPre | kStudio3D | kReveal | kVolume | kNoRim | kClear;
} // namespace

TEST(MainVariants, GlimmarkOffersEverySwitchAndOtherTextsNone)
{
    EXPECT_EQ(SwitchesIn(GlimmarkMain().text), kAll);
    EXPECT_EQ(SwitchesIn("void main() { fragColor = vec4(Inertia); }"), 0u);
    // An effect that calls the studio look itself keeps the edge tube everywhere.
    std::string own = GlimmarkMain().text;
    own.insert(own.find("void fxMainQuarn()"),
               "vec4 mine(vec4 c) { return make3DPM(c, vec2(0.5), 1.0, 1.0, 1.0); }\n");
    EXPECT_EQ(SwitchesIn(own), kAll & ~unsigned(kNoRim));
    // A text that calls the effect twice keeps it everywhere.
    std::string twice = GlimmarkMain().text;
    twice.insert(twice.find("void main()"), "void again() { fxMainQuarn(); }\n");
    EXPECT_EQ(SwitchesIn(twice), kAll & ~unsigned(kClear));
}

TEST(MainVariants, KeysDropWhatCannotMatter)
{
    EXPECT_EQ(Canonical(kInertiaPre, kAll), 0u); // the pre-pass test sits inside the inertia block
    EXPECT_EQ(Canonical(kInertia | kInertiaPre, kAll), kInertia | kInertiaPre);
    EXPECT_EQ(Canonical(kAll, kStudio3D | kVolume), kStudio3D | kVolume);
    EXPECT_EQ(Canonical(kNoRim | kVolume, kAll), kVolume); // no tube without the look
    EXPECT_EQ(Canonical(kStudio3D | kNoRim, kAll), kStudio3D | kNoRim);
    // A clear tile's text has neither the look nor inertia; what follows the effect stays.
    EXPECT_EQ(Canonical(kClear | kInertia | kInertiaPre | kStudio3D | kNoRim | kReveal, kAll),
              kClear | kReveal);
}

TEST(MainVariants, EachKeyFixesItsConditionsAndKeepsTheLines)
{
    const ShaderSource general = GlimmarkMain();
    const auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
    struct Case
    {
        unsigned key;
        const char* gone;    // general condition text no longer present
        const char* present; // what stands in its place
    };
    const Case cases[] = {
        {0, "if (Inertia > 0.0)", "if (false)"},
        {kInertia, "if (Inertia > 0.0)", "if (true)"},
        {kInertia, "if (fxInertiaPre > 0.5)", "if (false)"},
        {kInertia | kInertiaPre, "if (fxInertiaPre > 0.5)", "if (true)"},
        {kStudio3D, "if (Studio_3D > 0.001)", "if (true)"},
        {kReveal, "if (Motion_Mode > 0.5 && Motion > 0.001)", "if (true)"},
        {kStudio3D | kNoRim, kRimCall, "vec4 rim = vec4(0.0);"},
        {0, "vol3D(clamp(col, 0.0, 1.0), uv, Volume_3D)",
         "c = clamp(clamp(col, 0.0, 1.0), 0.0, 1.0)"},
        {kClear | kReveal, kEffectCall, "fragColor = vec4(0.0);"},
        {kClear | kReveal, "if (Studio_3D > 0.001)", "if (false)"},
        {kClear | kReveal, "if (Motion_Mode > 0.5 && Motion > 0.001)", "if (true)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const ShaderSource v = Specialise(general, kAll, c.key);
        EXPECT_EQ(Count(v.text, c.gone), 0);
        EXPECT_GE(Count(v.text, c.present), 1);
        EXPECT_EQ(lines(v.text), lines(general.text));
        // Pieces keep their names and still start on the same lines.
        ASSERT_EQ(v.pieces.size(), general.pieces.size());
        for (size_t i = 0; i < v.pieces.size(); ++i)
        {
            EXPECT_EQ(v.pieces[i].name, general.pieces[i].name);
            EXPECT_EQ(lines(v.text.substr(0, v.pieces[i].offset)),
                      lines(general.text.substr(0, general.pieces[i].offset)));
        }
    }

    // Without inertia the pre-pass test is left as written; with the volume on, the call stays.
    const ShaderSource off = Specialise(general, kAll, kVolume);
    EXPECT_EQ(Count(off.text, "if (fxInertiaPre > 0.5)"), 1);
    EXPECT_EQ(Count(off.text, "vol3D(clamp(col, 0.0, 1.0), uv, Volume_3D)"), 1);
    // A switch outside the available set is never touched.
    EXPECT_EQ(Specialise(general, 0u, 0u).text, general.text);
}

// The general program's members fix only the inertia block, the tube and the volume look; every
// other switch stays a uniform test, so a member serves every combination. A text without a part
// keeps it.
TEST(MainVariants, GeneralMembersFixOnlyTheInertiaBlockTheTubeAndTheVolumeLook)
{
    const ShaderSource general = GlimmarkMain();
    const std::string g = general.text;
    const char* const kVolumeCall = "vol3D(clamp(col, 0.0, 1.0), uv, Volume_3D)";
    const std::string noInertia = GeneralMember(general, kAll, kMemberNoInertia).text;
    const std::string noRim = GeneralMember(general, kAll, kMemberNoRim).text;
    const std::string noVolume = GeneralMember(general, kAll, kMemberNoVolume).text;
    const std::string all =
        GeneralMember(general, kAll, kMemberNoInertia | kMemberNoRim | kMemberNoVolume).text;
    EXPECT_EQ(GeneralMember(general, kAll, 0).text, g);
    EXPECT_EQ(Count(noInertia, "if (Inertia > 0.0)"), 0);
    EXPECT_EQ(Count(noInertia, "if (false)"), Count(g, "if (false)") + 1);
    EXPECT_EQ(Count(noInertia, kRimCall), 1);
    EXPECT_EQ(Count(noRim, kRimCall), 0);
    EXPECT_EQ(Count(noRim, "if (Inertia > 0.0)"), 1);
    EXPECT_EQ(Count(noVolume, kVolumeCall), 0);
    EXPECT_EQ(Count(noVolume, kRimCall) + Count(noVolume, "if (Inertia > 0.0)"), 2);
    EXPECT_EQ(Count(all, "if (Inertia > 0.0)") + Count(all, kRimCall) + Count(all, kVolumeCall), 0);
    for (const std::string& t : {noInertia, noRim, noVolume, all})
    {
        EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), std::count(g.begin(), g.end(), '\n'));
        for (const char* stays : {"if (fxInertiaPre > 0.5)", "if (Studio_3D > 0.001)",
                                  "if (Motion_Mode > 0.5 && Motion > 0.001)"})
            EXPECT_EQ(Count(t, stays), Count(g, stays)) << stays;
    }
    // Without the switch in `available`, nothing to fix.
    EXPECT_EQ(GeneralMember(general, kAll & ~unsigned(kInertia | kNoRim | kVolume), 7).text, g);
    EXPECT_EQ(MemberBitsAvailable(kAll), kMemberNoInertia | kMemberNoRim | kMemberNoVolume);
    EXPECT_EQ(MemberBitsAvailable(kStudio3D | kNoRim), kMemberNoRim);
}
