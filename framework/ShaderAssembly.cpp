// Shader assembly: switch blocks, safe-math rewrite and piece bookkeeping of the program texts.
#include "framework/ShaderAssembly.h"

#include <cstddef>
#include <cstring>
#include <vector>

// Builds the fragment texts for the main, pre and state programs as plain string work; nothing is
// compiled here. AssembleShaders writes a switch block from the input flags, renames the effect's
// own main so another can take its place, and hands the parts to Compose. Compose puts the switch
// block and safe math in front, then rewrites the joined body, keeping each piece's start correct
// while the text grows. The two Without functions later flip one switch in a finished main text
// without moving anything.
extern const char kSafeMath[];
extern const char kCommonLib[];
extern const char kWrapperMain[];
extern const char kPreMain[];
extern const char kStateMain[];

namespace
{

struct SafeCall
{
    const char* name;
    const char* replacement;
};

// Order matters: log2 must go before log.
const SafeCall kSafeCalls[] = {
    {"smoothstep", "fxSmoothstep"},
    {"normalize", "fxNormalize"},
    {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},
    {"atan", "fxAtan"},
    {"log2", "fxLog2"},
    {"log", "fxLog"},
};

// The dot counts as part of a name, so a member access such as a.pow( is left alone.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_';
}

// An occurrence at pos counts when not glued to a preceding name/member access and followed by
// optional spaces or tabs and "(".
bool IsCall(const std::string& text, size_t pos, size_t len)
{
    // Keeps longer names whole: in "inversesqrt(x)" the match for sqrt follows an 'e', so it is
    // not a call of sqrt.
    if (pos > 0 && IsNameChar(text[pos - 1])) return false;
    size_t i = pos + len;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // A name that runs on, as in "power(", fails here, and so does a line break before the
    // bracket.
    return i < text.size() && text[i] == '(';
}

// One pass; offsets (piece starts) are moved past every lengthening before them.
std::string RewritePass(const std::string& text, const SafeCall& call, std::vector<size_t>& offsets)
{
    const std::string name = call.name;
    const std::string repl = call.replacement;
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // Positions in the input text, not in out, so they compare directly with the offsets, which
    // also refer to the input until the loop below moves them.
    std::vector<size_t> hits;
    size_t copied = 0;
    size_t pos = text.find(name);
    while (pos != std::string::npos)
    {
        if (IsCall(text, pos, name.size()))
        {
            out.append(text, copied, pos - copied);
            out += repl;
            copied = pos + name.size();
            hits.push_back(pos);
            pos = text.find(name, copied);
        }
        else
            pos = text.find(name, pos + 1);
    }
    out.append(text, copied, std::string::npos);

    // Each entry of the table adds two characters, the "fx" prefix.
    const size_t grow = repl.size() - name.size();
    for (size_t& off : offsets)
    {
        // A hit exactly at a piece's start lies inside that piece and does not move it. With hits
        // at 10, 25 and 40, a piece starting at 40 has two before it and moves to 44.
        size_t before = 0;
        while (before < hits.size() && hits[before] < off)
            ++before;
        off += before * grow;
    }
    return out;
}

std::string RewriteTracked(const std::string& body, std::vector<size_t>& offsets)
{
    // Each pass reads the text and offsets the pass before left, so both stay in step.
    // Replacements have a capital after "fx", and the search is case-sensitive, so no later pass
    // matches inside them.
    std::string text = body;
    for (const SafeCall& call : kSafeCalls)
        text = RewritePass(text, call, offsets);
    return text;
}

// The match is literal, spacing included; a text without it comes back unchanged.
std::string ReplaceFirst(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t pos = text.find(from);
    if (pos == std::string::npos) return text;
    std::string out = text;
    out.replace(pos, from.size(), to);
    return out;
}

// Matches inside longer names count too. The search resumes after the replaced part of the input,
// so a replacement containing the search text cannot loop; an empty search text would never
// advance.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    size_t copied = 0;
    size_t pos = text.find(from);
    while (pos != std::string::npos)
    {
        out.append(text, copied, pos - copied);
        out += to;
        copied = pos + from.size();
        pos = text.find(from, copied);
    }
    out.append(text, copied, std::string::npos);
    return out;
}

const char* Flag(bool on)
{
    return on ? "1" : "0";
}

struct BodyPiece
{
    const char* name;
    std::string text;
};

// Appends the switch block and safe math as they are, then the rewritten body with its pieces.
ShaderSource Compose(const std::string& switches, const std::vector<BodyPiece>& body)
{
    ShaderSource src;
    src.Append("switch block", switches);
    src.Append("safe math", kSafeMath);

    // Pieces are joined with nothing between them, so a piece's first line continues the previous
    // one unless a newline separates them.
    std::string joined;
    std::vector<size_t> offsets;
    for (const BodyPiece& piece : body)
    {
        offsets.push_back(joined.size());
        joined += piece.text;
    }
    const std::string rewritten = RewriteTracked(joined, offsets);
    // Taken before the body is appended: the offsets count from the body's start, and base turns
    // them into positions in the whole text.
    const size_t base = src.text.size();
    src.text += rewritten;
    for (size_t i = 0; i < body.size(); ++i)
        src.pieces.push_back({body[i].name, base + offsets[i]});
    return src;
}

// The unused effect source stays in the text for its functions and declarations, with its main
// already renamed so mainText can supply the entry point.
ShaderSource Variant(const char* define, const std::string& unusedMain, const char* mainName,
                     const char* mainText)
{
    const std::string switches =
        std::string("#define ") + define +
        " 1\nvec2 fxUV = vec2(0.0);\nvec2 fxUV0 = vec2(0.0);\nuniform sampler2D revealField;\n";
    return Compose(
        switches,
        {{"common library", kCommonLib}, {"effect source", unusedMain}, {mainName, mainText}});
}

} // namespace

std::string RewriteSafeCalls(const std::string& body)
{
    // With no piece starts to track, the offset loop in each pass has nothing to do.
    std::vector<size_t> none;
    return RewriteTracked(body, none);
}

// A plain substring test: a comment, or a longer name such as "inertiaField", counts as well.
bool SourceNamesInertia(const std::string& effectSource)
{
    return effectSource.find("bodyVel") != std::string::npos ||
           effectSource.find("inertia") != std::string::npos;
}

AssembledShaders AssembleShaders(const AssemblyInputs& in)
{
    AssembledShaders out;

    // make3D and genericInertia each set two switches, so the field switch can later go to 0 while
    // the look itself stays on. SwitchedOff searches for these lines literally, so their spacing
    // must match the strings passed to it.
    const std::string switches =
        std::string("#define FX_GENERIC_INERTIA ") + Flag(in.genericInertia) +
        "\n#define FX_MAKE_3D " + Flag(in.make3D) + "\n#define FX_MOTION_REVEAL " +
        Flag(in.motionReveal) + "\n#define FX_BRAND " + Flag(in.brandKit) +
        "\n#define FX_STUDIO_FIELD " + Flag(in.make3D) + "\n#define FX_DISPLACEMENT_FIELD " +
        Flag(in.genericInertia) +
        "\nvec2 fxUV = vec2(0.0);\nvec2 fxUV0 = vec2(0.0);\nuniform sampler2D revealField;\n"
        "uniform sampler2D inertiaField;\nuniform float fxInertiaPre;\n"
        "uniform sampler2D fxDisplacement;\n"
        "uniform sampler2D fxHostInput;\nuniform vec4 fxView;\nuniform int fxCanvasOut;\n";
    // Besides freeing the name main, this points each i_uv at fxUV, the global declared in the
    // switch block.
    const std::string effect = ReplaceAll(
        ReplaceFirst(in.effectSource, "void main()", "void fxMainQuarn()"), "i_uv", "fxUV");
    out.main = Compose(switches, {{"common library", kCommonLib},
                                  {"effect source", effect},
                                  {"wrapper main", kWrapperMain}});

    if (in.preEnabled || in.stateEnabled)
    {
        const std::string unused =
            ReplaceFirst(in.effectSource, "void main()", "void fxUnusedMainQuarn()");
        if (in.preEnabled) out.pre = Variant("FX_PRE", unused, "pre main", kPreMain);
        if (in.stateEnabled) out.state = Variant("FX_STATE", unused, "state main", kStateMain);
    }
    return out;
}

namespace
{
// Expects a string ending in the digit to change: "#define FX_STUDIO_FIELD 1" has 25 characters,
// so the one at +24 becomes '0'. Just the first match changes, and a text without one is returned
// as it came.
ShaderSource SwitchedOff(ShaderSource main, const char* on)
{
    const size_t at = main.text.find(on);
    // Same length: the pieces' offsets stay valid.
    if (at != std::string::npos) main.text[at + std::strlen(on) - 1] = '0';
    return main;
}
} // namespace

ShaderSource WithoutStudioField(ShaderSource main)
{
    return SwitchedOff(std::move(main), "#define FX_STUDIO_FIELD 1");
}

ShaderSource WithoutDisplacementField(ShaderSource main)
{
    return SwitchedOff(std::move(main), "#define FX_DISPLACEMENT_FIELD 1");
}
