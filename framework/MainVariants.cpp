// Specialised main-program texts: each switch's condition text and what replaces it.
#include "framework/MainVariants.h"

namespace mainvariant
{
const char kRimCall[] =
    "vec4 rim = rimTube3(uv, edge, tint * 0.3, tint * 1.15 + 0.05, vec3(1.0), 0.9, 0.35, 0.55);";
const char kEffectCall[] = "fxMainQuarn();";

namespace
{
struct Switch
{
    unsigned bit;
    const char* text; // as written in the wrapper or the effect text
    const char* on;   // replacement when the switch is on; null leaves the text
    const char* off;  // replacement when it is off
};

// The volume look returns its colour unchanged at or below 0.001, so the call can go.
const Switch kSwitches[] = {
    {kInertia, "if (Inertia > 0.0)", "if (true)", "if (false)"},
    {kInertiaPre, "if (fxInertiaPre > 0.5)", "if (true)", "if (false)"},
    {kStudio3D, "if (Studio_3D > 0.001)", "if (true)", "if (false)"},
    {kReveal, "if (Motion_Mode > 0.5 && Motion > 0.001)", "if (true)", "if (false)"},
    {kVolume, "vol3D(clamp(col, 0.0, 1.0), uv, Volume_3D)", nullptr, "clamp(col, 0.0, 1.0)"},
    // The tube returns nothing where it cannot show, and over() of nothing is the picture below.
    {kNoRim, kRimCall, "vec4 rim = vec4(0.0);", nullptr},
    {kClear, kEffectCall, "fragColor = vec4(0.0);", nullptr},
};

size_t Count(const std::string& text, const char* what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Replaces every occurrence, moving the pieces that start after it.
void ReplaceAll(ShaderSource& src, const std::string& from, const std::string& to)
{
    size_t at = src.text.find(from);
    while (at != std::string::npos)
    {
        src.text.replace(at, from.size(), to);
        for (SourcePiece& piece : src.pieces)
            if (piece.offset > at) piece.offset = piece.offset + to.size() - from.size();
        at = src.text.find(from, at + to.size());
    }
}
} // namespace

unsigned SwitchesIn(const std::string& text)
{
    unsigned bits = 0;
    for (const Switch& s : kSwitches)
        if (text.find(s.text) != std::string::npos) bits |= s.bit;
    // Only while the look is the one caller of the tube: an effect's own call keeps it.
    if (Count(text, "make3DPM(") != 2 || Count(text, "rimTube3(") != 2) bits &= ~unsigned(kNoRim);
    // The wrapper's one call of the effect.
    if (Count(text, kEffectCall) != 1) bits &= ~unsigned(kClear);
    return bits;
}

unsigned Canonical(unsigned key, unsigned available)
{
    key &= available;
    if (!(key & kInertia)) key &= ~unsigned(kInertiaPre);
    if (key & kClear) key &= ~unsigned(kInertia | kInertiaPre | kStudio3D);
    if (!(key & kStudio3D)) key &= ~unsigned(kNoRim);
    return key;
}

int MemberBitsAvailable(unsigned available)
{
    return ((available & kInertia) ? kMemberNoInertia : 0) |
           ((available & kNoRim) ? kMemberNoRim : 0) |
           ((available & kVolume) ? kMemberNoVolume : 0);
}

ShaderSource GeneralMember(const ShaderSource& general, unsigned available, int member)
{
    ShaderSource out = general;
    member &= MemberBitsAvailable(available);
    for (const Switch& s : kSwitches)
    {
        if (s.bit == kInertia && (member & kMemberNoInertia)) ReplaceAll(out, s.text, s.off);
        if (s.bit == kNoRim && (member & kMemberNoRim)) ReplaceAll(out, s.text, s.on);
        if (s.bit == kVolume && (member & kMemberNoVolume)) ReplaceAll(out, s.text, s.off);
    }
    return out;
}

ShaderSource Specialise(const ShaderSource& general, unsigned available, unsigned key)
{
    ShaderSource out = general;
    key = Canonical(key, available);
    for (const Switch& s : kSwitches)
    {
        if (!(available & s.bit)) continue;
        // The pre-pass test sits inside the inertia block: left alone when that block is off.
        if (s.bit == kInertiaPre && !(key & kInertia)) continue;
        const char* with = (key & s.bit) ? s.on : s.off;
        if (with) ReplaceAll(out, s.text, with);
    }
    return out;
}
} // namespace mainvariant
