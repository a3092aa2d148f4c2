// Specialised main-program texts: each switch's condition text and what replaces it.
#include "framework/MainVariants.h"

namespace mainvariant
{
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
};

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
    return bits;
}

unsigned Canonical(unsigned key, unsigned available)
{
    key &= available;
    if (!(key & kInertia)) key &= ~unsigned(kInertiaPre);
    return key;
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
