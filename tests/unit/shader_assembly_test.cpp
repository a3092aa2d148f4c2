// Shader assembly: safe-call rewrite, entry renaming, coordinate redirect, switches and pieces.
#include "effects/GlimmarkSource.h"
#include "framework/ShaderAssembly.h"

#include <gtest/gtest.h>

#include <string>

// Checks shader assembly purely as text; nothing here is compiled by GL. Single functions are
// tested first, then whole results of AssembleShaders for the real effect and for a tiny one with
// the pre and state variants enabled. The last tests follow a line of the assembled text back to
// the piece it came from, which needs the piece offsets to stay right after rewriting. The arrays
// declared here are defined elsewhere and compared as null-terminated text.
extern const char kSafeMath[];
extern const char kCommonLib[];
extern const char kWrapperMain[];
extern const char kPreMain[];
extern const char kStateMain[];

namespace
{

// A text shorter than the prefix compares unequal, since compare cuts its range at the end of the
// string.
bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The size test has to come first: for a shorter text the subtraction would wrap around and
// compare would throw.
bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// 1-based line of the first occurrence of needle.
int LineOf(const std::string& text, const std::string& needle)
{
    const size_t pos = text.find(needle);
    // LocateLine rejects negative lines, so a needle that is not in the assembled text fails the
    // caller's assertion instead of pointing at a wrong line.
    if (pos == std::string::npos) return -1;
    int line = 1;
    for (size_t i = 0; i < pos; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// Pre and state stay at their defaults here, and the tests rely on both variants coming out empty.
AssemblyInputs GlimmarkInputs()
{
    AssemblyInputs in;
    in.effectSource = GlimmarkFragmentSource();
    // Derived from the source instead of set by hand, so the switch follows the effect: it is on
    // only while the effect does not handle inertia itself.
    in.genericInertia = !SourceNamesInertia(in.effectSource);
    in.make3D = true;
    in.motionReveal = true;
    return in;
}

// The text holds two traps. A comment names the entry before the real entry does, and my_i_uvx
// contains i_uv inside a longer name, which shows that both replacements work on plain text and
// not on tokens.
const char* const kTinyEffect = "// void main() is the entry below\n"
                                "vec4 fxPre(vec2 p) { return srcPM(p) * 2.0; }\n"
                                "vec4 fxState(vec2 p) { return stateAt(p) * 0.5 + preAt(p); }\n"
                                "float my_i_uvx = 1.0;\n"
                                "void main() { fragColor = fxPre(i_uv / maxUV); }\n";

} // namespace

// A call is rewritten only when the name stands alone, with no letter, digit, underscore or dot
// before it, and a bracket follows after spaces or tabs at most. A line break before the bracket
// blocks the rewrite. Names that already carry the prefix stay as they are, so a second pass
// changes nothing.
TEST(ShaderAssembly, RewriteRules)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"smoothstep(a, b, x)", "fxSmoothstep(a, b, x)"},
        {"y = smoothstep  \t (a, b, x);", "y = fxSmoothstep  \t (a, b, x);"},
        {"y = smoothstep\n(a, b, x);", "y = smoothstep\n(a, b, x);"},
        {"apow(x, y) v2pow(x, y) c.pow(x, y) my_pow(x, y)",
         "apow(x, y) v2pow(x, y) c.pow(x, y) my_pow(x, y)"},
        {"pow[0] powx(1) -pow(x, y)", "pow[0] powx(1) -fxPow(x, y)"},
        {"fxPow(pow(a, b), c)", "fxPow(fxPow(a, b), c)"},
        {"inversesqrt(x) + sqrt(x)", "inversesqrt(x) + fxSqrt(x)"},
        {"log2(x) + log(y) + log2 (z)", "fxLog2(x) + fxLog(y) + fxLog2 (z)"},
        {"normalize(v) atan(y, x) atan2(y)", "fxNormalize(v) fxAtan(y, x) atan2(y)"},
        {"x = pow", "x = pow"},
        {"x = sqrt  ", "x = sqrt  "},
        {"fxSmoothstep(a, b, x) fxNormalize(v) fxLog2(x)",
         "fxSmoothstep(a, b, x) fxNormalize(v) fxLog2(x)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RewriteSafeCalls(c.in), c.out) << "input: " << c.in;
}

// The search is case-sensitive and also reads comments: the word in a comment is enough, while a
// capital Inertia is not. The last check is what makes GlimmarkInputs turn generic inertia on.
TEST(ShaderAssembly, SourceNamesInertia)
{
    EXPECT_TRUE(SourceNamesInertia("vec2 d = inertiaD(uv);"));
    EXPECT_TRUE(SourceNamesInertia("// lags with inertia\nvoid main() {}"));
    EXPECT_TRUE(SourceNamesInertia("vec2 v = bodyVel(uv);"));
    EXPECT_FALSE(SourceNamesInertia("float k = Inertia * 2.0;"));
    EXPECT_FALSE(SourceNamesInertia(GlimmarkFragmentSource()));
}

TEST(ShaderAssembly, GlimmarkMainText)
{
    const AssembledShaders out = AssembleShaders(GlimmarkInputs());
    const std::string& text = out.main.text;
    // The order is part of the contract: all switches come first, then the globals, then the
    // uniforms, before any code that could use them.
    EXPECT_TRUE(StartsWith(
        text, "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n"
              "#define FX_MOTION_REVEAL 1\n#define FX_BRAND 0\n"
              "#define FX_STUDIO_FIELD 1\n#define FX_DISPLACEMENT_FIELD 1\n"
              "vec2 fxUV = vec2(0.0);\nvec2 fxUV0 = vec2(0.0);\nuniform sampler2D revealField;\n"
              "uniform sampler2D inertiaField;\nuniform float fxInertiaPre;\n"
              "uniform sampler2D fxDisplacement;\n"
              "uniform sampler2D fxHostInput;\nuniform vec4 fxView;\n"));
    EXPECT_TRUE(out.pre.text.empty() && out.pre.pieces.empty());
    EXPECT_TRUE(out.state.text.empty() && out.state.pieces.empty());

    // Entry renamed, coordinate redirected in the effect; the wrapper takes the position from
    // the window, not from i_uv.
    EXPECT_NE(text.find("void fxMainQuarn()"), std::string::npos);
    // The effect's own macro has to read fxUV, a writable global, so that the wrapper can move the
    // coordinate before it calls the effect.
    EXPECT_NE(text.find("#define SETUP vec2 uv = fxUV / maxUV;"), std::string::npos);
    EXPECT_NE(text.find("vec2 uv0 = (gl_FragCoord.xy - fxView.xy) / fxView.zw;"),
              std::string::npos);

    // The effect names its blend with the input; the entry applies it after the 3D and reveal
    // looks, before branding.
    const size_t mixDefined = text.find("#define FX_INPUT_MIX Mix\n");
    const size_t reveal = text.find("#if FX_MOTION_REVEAL");
    const size_t mixApplied = text.find("#ifdef FX_INPUT_MIX");
    const size_t brand = text.find("#if FX_BRAND");
    ASSERT_NE(mixDefined, std::string::npos);
    EXPECT_LT(mixDefined, text.find("void main()"));
    EXPECT_LT(reveal, mixApplied);
    EXPECT_LT(mixApplied, brand);
    // A missing brand would be npos, the largest value, and would pass the comparison above, so
    // its presence needs a check of its own. The other positions fail their comparisons when they
    // are missing.
    EXPECT_NE(brand, std::string::npos);

    // Safe math verbatim, everything after it rewritten.
    ASSERT_EQ(out.main.pieces.size(), 5u);
    // Pieces are the switch block, safe math, common library, effect source and wrapper main, in
    // that order. Piece 1 therefore ends where piece 2 starts, and everything from there on is
    // subject to the rewrite.
    const size_t bodyStart = out.main.pieces[2].offset;
    EXPECT_EQ(text.substr(out.main.pieces[1].offset, bodyStart - out.main.pieces[1].offset),
              kSafeMath);
    const std::string body = text.substr(bodyStart);
    // Rewriting is idempotent, so a body that comes back unchanged has no plain call left to
    // replace.
    EXPECT_EQ(RewriteSafeCalls(body), body);
    EXPECT_NE(body.find("fxSmoothstep(Threshold - Softness"), std::string::npos);
    EXPECT_NE(body.find("fxPow(v * L, 3.0)"), std::string::npos);
}

TEST(ShaderAssembly, RedirectAndEntryRename)
{
    AssemblyInputs in;
    in.effectSource = kTinyEffect;
    in.preEnabled = true;
    in.stateEnabled = true;
    const AssembledShaders out = AssembleShaders(in);

    // Main: only the first "void main()" (here in a comment) is renamed, i_uv goes everywhere.
    EXPECT_NE(out.main.text.find("// void fxMainQuarn() is the entry"), std::string::npos);
    EXPECT_NE(out.main.text.find("void main() { fragColor = fxPre(fxUV / maxUV); }"),
              std::string::npos);
    // The replacement also hits i_uv inside a longer identifier. That is harmless as long as each
    // use of the name is changed in the same way.
    EXPECT_NE(out.main.text.find("float my_fxUVx"), std::string::npos);

    // The variants get their own entry and keep i_uv, so the effect's main is renamed to a name
    // that nothing calls and the coordinate is not redirected. The 3D and inertia switches belong
    // to the main shader alone.
    for (const ShaderSource* v : {&out.pre, &out.state})
    {
        EXPECT_NE(v->text.find("// void fxUnusedMainQuarn() is the entry"), std::string::npos);
        EXPECT_NE(v->text.find("float my_i_uvx"), std::string::npos);
        EXPECT_EQ(v->text.find("fxUV /"), std::string::npos);
        EXPECT_EQ(v->text.find("FX_MAKE_3D"), std::string::npos);
        EXPECT_EQ(v->text.find("FX_GENERIC_INERTIA"), std::string::npos);
        EXPECT_EQ(v->text.find("inertiaField"), std::string::npos);
    }
    const std::string tail =
        "vec2 fxUV = vec2(0.0);\nvec2 fxUV0 = vec2(0.0);\nuniform sampler2D revealField;\n";
    // Safe math has to follow the tail directly, which also proves that no other switch or uniform
    // slipped in between.
    EXPECT_TRUE(StartsWith(out.pre.text, "#define FX_PRE 1\n" + tail + kSafeMath));
    EXPECT_TRUE(StartsWith(out.state.text, "#define FX_STATE 1\n" + tail + kSafeMath));
    EXPECT_TRUE(EndsWith(out.pre.text, kPreMain));
    EXPECT_TRUE(EndsWith(out.state.text, kStateMain));
    EXPECT_EQ(out.pre.pieces.back().name, "pre main");
    EXPECT_EQ(out.state.pieces.back().name, "state main");
}

// Both entries limit what is written to the target. The pre pass may hold negative values down to
// -65000, while the state is cut at zero.
TEST(ShaderAssembly, VariantMainTexts)
{
    EXPECT_STREQ(kPreMain,
                 "\nvoid main() { fragColor = clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), "
                 "vec4( 65000.0 ) ); }\n");
    EXPECT_STREQ(kStateMain,
                 "\nvoid main() { fragColor = clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), "
                 "vec4( 65000.0 ) ); }\n");
}

TEST(ShaderAssembly, LocateLineInPieces)
{
    ShaderSource src;
    src.Append("a", "a1\na2\n");
    src.Append("b", "b1\nb2\nb3\n");
    src.Append("empty", "");
    src.Append("c", "c1");
    struct Case
    {
        int line;
        bool found;
        const char* piece;
        int pieceLine;
    };
    const Case cases[] = {{1, true, "a", 1}, {2, true, "a", 2}, {3, true, "b", 1},
                          {5, true, "b", 3}, {6, true, "c", 1}, {7, false, "", 0},
                          {0, false, "", 0}, {-3, false, "", 0}};
    for (const Case& c : cases)
    {
        std::string name;
        int n = 0;
        EXPECT_EQ(LocateLine(src, c.line, name, n), c.found) << "line " << c.line;
        if (!c.found) continue;
        EXPECT_EQ(name, c.piece) << "line " << c.line;
        EXPECT_EQ(n, c.pieceLine) << "line " << c.line;
    }
    std::string name;
    int n = 0;
    // Text without a piece list cannot be mapped, even where the line itself exists.
    EXPECT_FALSE(LocateLine(ShaderSource{"x\ny\n", {}}, 1, name, n));
}

// The rewrite makes text longer, as pow becomes fxPow, so offsets recorded before it would drift.
// Line numbers within a piece survive, because neither the rewrite nor the renaming adds or
// removes a line break.
TEST(ShaderAssembly, PiecesSurviveRewrite)
{
    const std::string effect = GlimmarkFragmentSource();
    const ShaderSource main = AssembleShaders(GlimmarkInputs()).main;
    struct Case
    {
        const char* needle; // as it reads in the assembled text
        const char* piece;
        const std::string& source; // the piece's own text
        const char* sourceNeedle;
    };
    const std::string common = kCommonLib;
    const std::string wrapper = kWrapperMain;
    const Case cases[] = {
        {"vec4 make3DPM(", "common library", common, "vec4 make3DPM("},
        {"vec4 finish(", "effect source", effect, "vec4 finish("},
        {"void fxMainQuarn()", "effect source", effect, "void main()"},
        {"    fxMainQuarn();", "wrapper main", wrapper, "    fxMainQuarn();"},
        {"#if FX_BRAND", "wrapper main", wrapper, "#if FX_BRAND"},
    };
    for (const Case& c : cases)
    {
        std::string name;
        int line = 0;
        // The line is found in the assembled text and mapped back, then compared with the line
        // found independently in the piece's own source. For the renamed entry the two needles
        // differ but must sit on the same line.
        ASSERT_TRUE(LocateLine(main, LineOf(main.text, c.needle), name, line)) << c.needle;
        EXPECT_EQ(name, c.piece) << c.needle;
        EXPECT_EQ(line, LineOf(c.source, c.sourceNeedle)) << c.needle;
    }
    std::string name;
    int line = 0;
    ASSERT_TRUE(LocateLine(main, 1, name, line));
    EXPECT_EQ(name, "switch block");
    ASSERT_TRUE(LocateLine(main, LineOf(main.text, "float fxPow(float x"), name, line));
    EXPECT_EQ(name, "safe math");
}
