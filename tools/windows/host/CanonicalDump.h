// The canonical text dump of a plugin's identity and parameter table, written the same way by the
// Linux and the Windows host so the two dumps compare byte for byte.
#pragma once

#include "tools/host/PluginLibrary.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace winhost
{
namespace dump_detail
{
// Writes a plugin's identity, capabilities and parameters as labelled text lines in a fixed order.
// CanonicalDump puts the queries to the PluginLibrary, and the small helpers format each answer
// the same way wherever it appears. A failed query is written as FAIL instead of being left out,
// so it shows up when two dumps are compared. The parameter queries sit between Initialise and
// Deinitialise, whose own results are printed as well.
inline std::string Hex32(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", unsigned(v));
    return buf;
}

// Copies the bytes, since reading a float through an integer pointer is undefined in C++.
inline uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Bits and the shortest text that reads back to the same float (same on every platform).
inline std::string Float(float f)
{
    char buf[64];
    // to_chars ignores the locale and writes no terminating zero, so the text ends at res.ptr. 0.5
    // gives "0x3f000000 (0.5)".
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    return Hex32(Bits(f)) + " (" + std::string(buf, res.ptr) + ")";
}

inline std::string Bytes(const void* p, size_t n)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < n; ++i)
    {
        // Going through unsigned char keeps bytes above 0x7f from being sign-extended; bytes 0a ff
        // come out as "0aff", in memory order.
        std::snprintf(buf, sizeof buf, "%02x", unsigned(static_cast<const unsigned char*>(p)[i]));
        out += buf;
    }
    return out;
}

// Stops at the zero or at maxLen, whichever comes first, so a fixed-size field filled to its end
// needs no terminator. A null pointer gives null without quotes, distinct from the text "null".
inline std::string Quoted(const char* s, size_t maxLen)
{
    if (!s) return "null";
    size_t n = 0;
    while (n < maxLen && s[n] != '\0')
        ++n;
    return "\"" + std::string(s, n) + "\"";
}

// The fail code is spelled out so that it cannot be mistaken for a large number.
inline std::string Num(uint32_t v)
{
    return v == ffglhost::abi::kFail ? "FAIL" : std::to_string(v);
}
} // namespace dump_detail

// Identity blocks, capabilities and every parameter as the host's queries answer them. Calls
// initialise (34) before the parameter queries and deinitialise (2) after them.
inline std::string CanonicalDump(const ffglhost::PluginLibrary& lib)
{
    using namespace dump_detail;
    namespace abi = ffglhost::abi;
    std::string out;
    auto line = [&out](const std::string& s) { out += s + "\n"; };

    const abi::PluginInfo* info = lib.GetInfo();
    if (info)
    {
        line("info block      " + Bytes(info, sizeof *info));
        line("api             " + std::to_string(info->apiMajor) + "." +
             std::to_string(info->apiMinor));
        line("id              " + Quoted(info->id, 4));
        line("name            " + Quoted(info->name, 16));
        line("type            " + std::to_string(info->type));
    }
    else
        line("info block      FAIL");
    if (const abi::ExtendedInfo* ext = lib.GetExtendedInfo())
    {
        line("version         " + std::to_string(ext->pluginMajor) + "." +
             std::to_string(ext->pluginMinor));
        line("description     " + Quoted(ext->description, 4096));
        line("about           " + Quoted(ext->about, 4096));
        // Only the size and whether the pointer is set are written; the address itself could
        // differ from run to run.
        line("extended data   " + std::to_string(ext->extendedDataSize) + " bytes, " +
             (ext->extendedData ? "present" : "null"));
    }
    else
        line("extended block  FAIL");
    // The result is recorded but not acted on: the queries below run even after a FAIL.
    line("initialise      " + Num(lib.Initialise()));
    line("caps            set time " + Num(lib.GetPluginCaps(abi::kCapSetTime)) + ", inputs " +
         Num(lib.GetPluginCaps(abi::kCapMinInputs)) + ".." +
         Num(lib.GetPluginCaps(abi::kCapMaxInputs)) + ", top-left " +
         Num(lib.GetPluginCaps(abi::kCapTopLeftTextureOrientation)));
    const uint32_t count = lib.NumParameters();
    line("parameters      " + std::to_string(count));
    // The line above gives the full count, while at most 4096 parameters are listed.
    for (uint32_t i = 0; i < count && i < 4096; ++i)
    {
        const std::string tag = "param " + std::to_string(i) + " ";
        const abi::Mixed name = lib.Call(abi::kGetParameterName, abi::FromUInt(i));
        // The answer is either a pointer or the fail code, so both null and kFail are ruled out
        // before the text is read.
        const bool named = name.PointerValue && name.UIntValue != abi::kFail;
        line(tag + "name " +
             (named ? Quoted(static_cast<const char*>(name.PointerValue), 16) : "FAIL"));
        line(tag + "type " + Num(lib.ParameterType(i)) + ", usage " + Num(lib.ParameterUsage(i)) +
             ", visible " + Num(lib.ParameterVisibility(i)));
        // The default arrives as the bits of a float in an integer. It is compared with the fail
        // code first and only then turned back into a float.
        const uint32_t def = lib.CallU(abi::kGetParameterDefault, i);
        line(tag + "default " + (def == abi::kFail ? "FAIL" : Float(abi::BitsFloat(def))));
        float lo = 0, hi = 0;
        if (lib.ParameterRange(i, lo, hi))
            line(tag + "range " + Float(lo) + " .. " + Float(hi));
        else
            line(tag + "range FAIL");
        auto display = lib.ParameterDisplayName(i);
        line(tag + "display " + (display ? "\"" + *display + "\"" : "FAIL"));
        auto group = lib.ParameterGroup(i);
        line(tag + "group " + (group ? "\"" + *group + "\"" : "FAIL"));
        const uint32_t elements = lib.CallU(abi::kGetNumParameterElements, i);
        line(tag + "elements " + Num(elements));
        // Only option parameters have their elements listed. A failed count is skipped too, as it
        // would otherwise serve as the loop's limit.
        if (lib.ParameterType(i) != abi::kTypeOption || elements == abi::kFail) continue;
        for (uint32_t e = 0; e < elements && e < 4096; ++e)
        {
            // Text and value are asked for separately, so either one can be FAIL while the other
            // is printed.
            auto text = lib.ParameterElementName(i, e);
            auto value = lib.ParameterElementValue(i, e);
            line(tag + "option " + std::to_string(e) + " " + (text ? "\"" + *text + "\"" : "FAIL") +
                 " = " + (value ? Float(*value) : "FAIL"));
        }
    }
    // Nothing above returns early, so this is reached whatever the queries answered.
    line("deinitialise    " + Num(lib.Deinitialise()));
    return out;
}
} // namespace winhost
