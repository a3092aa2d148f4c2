/*
 * Converts values to and from the Mixed union that carries plugin call arguments and results, and
 * turns numeric codes into text for messages. Floats travel as their bit pattern in the integer
 * member, so FromFloat goes through FloatBits and FromUInt, while pointers use the pointer member
 * directly. The functions keep no state, and the names they return are string literals that
 * callers must not free.
 */
#include "tools/host/HostAbi.h"

#include <cstring>

namespace ffglhost
{
namespace abi
{

// Copies the bits without converting the number: 1.0f becomes 0x3F800000, not 1. memcpy is used
// because reading a float through a uint32_t pointer breaks the aliasing rules.
uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The inverse of FloatBits: 0x3F800000 gives 1.0f back. Use it on UIntValue when the value is
// known to be a float, since the union carries no type tag.
float BitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

Mixed FromUInt(uint32_t u)
{
    Mixed m;
    m.PointerValue = nullptr; // clear the upper half on 64-bit
    m.UIntValue = u;
    return m;
}

// Stores the address only, so the record pointed to must outlive its use by the receiver. The cast
// is needed because Mixed has just a non-const pointer; it gives no permission to write to data
// that is really const.
Mixed FromPointer(const void* p)
{
    Mixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
}

// For 0.5f the integer member holds 0x3F000000. Going through FromUInt also gives the wider
// pointer member a defined upper half.
Mixed FromFloat(float f)
{
    return FromUInt(FloatBits(f));
}

// Takes a raw number, so gaps in the numbering such as 3 or 11 are valid input and fall to the
// default text. The result is never null and can go straight into a message.
const char* CodeName(uint32_t code)
{
    switch (code)
    {
    case kGetInfo:
        return "get info";
    case kInitialiseV1:
        return "initialise (v1)";
    case kDeinitialise:
        return "deinitialise";
    case kGetNumParameters:
        return "number of parameters";
    case kGetParameterName:
        return "parameter name";
    case kGetParameterDefault:
        return "parameter default";
    case kGetParameterDisplay:
        return "parameter display";
    case kSetParameter:
        return "set parameter";
    case kGetParameter:
        return "get parameter";
    case kGetPluginCaps:
        return "plugin caps";
    case kGetExtendedInfo:
        return "extended info";
    case kGetParameterType:
        return "parameter type";
    case kGetInputStatus:
        return "input status";
    case kProcessOpenGL:
        return "process OpenGL";
    case kInstantiateGL:
        return "instantiate GL";
    case kDeinstantiateGL:
        return "deinstantiate GL";
    case kSetTime:
        return "set time";
    case kConnect:
        return "connect";
    case kDisconnect:
        return "disconnect";
    case kResize:
        return "resize";
    case kGetNumParameterElements:
        return "number of parameter elements";
    case kGetParameterUsage:
        return "parameter usage";
    case kGetPluginShortName:
        return "plugin short name";
    case kInitialiseV2:
        return "initialise (v2)";
    case kGetParameterElementName:
        return "parameter element name";
    case kGetParameterElementValue:
        return "parameter element value";
    case kSetParameterElementValue:
        return "set parameter element value";
    case kSetBeatInfo:
        return "beat info";
    case kSetHostInfo:
        return "host info";
    case kSetSampleRate:
        return "sample rate";
    case kGetRange:
        return "parameter range";
    case kGetThumbnail:
        return "thumbnail";
    case kGetParameterVisibility:
        return "parameter visibility";
    case kGetParameterEvents:
        return "parameter events";
    case kEnablePluginCap:
        return "enable plugin capability";
    case kGetParameterGroup:
        return "parameter group";
    case kGetParameterDisplayName:
        return "parameter display name";
    default:
        return "unknown code";
    }
}

// Lists the required codes and treats the rest, up to the highest known code, as optional. So 17
// (draw) gives false, 20 (set time) gives true, and 52 gives false because it is past the end.
// Unassigned numbers within the range, such as 3, also give true, so a true result does not show
// that the code exists. A new code above kGetParameterDisplayName needs this bound raised.
bool IsOptionalCode(uint32_t code)
{
    switch (code)
    {
    case kGetInfo:
    case kInitialiseV1:
    case kDeinitialise:
    case kGetNumParameters:
    case kGetParameterName:
    case kGetParameterDefault:
    case kSetParameter:
    case kGetParameterType:
    case kProcessOpenGL:
    case kInstantiateGL:
    case kDeinstantiateGL:
    case kInitialiseV2:
        return false;
    default:
        return code <= kGetParameterDisplayName;
    }
}

// The type values are sparse (0 to 6, 10 to 14, 100, 200 to 203), so a switch is used rather than
// a table indexed by type. A value in a gap, such as 7, gives "unknown".
const char* ParamTypeName(uint32_t type)
{
    switch (type)
    {
    case kTypeBoolean:
        return "boolean";
    case kTypeEvent:
        return "event";
    case kTypeRed:
        return "red";
    case kTypeGreen:
        return "green";
    case kTypeBlue:
        return "blue";
    case kTypeXPos:
        return "x";
    case kTypeYPos:
        return "y";
    case kTypeStandard:
        return "standard";
    case kTypeOption:
        return "option";
    case kTypeBuffer:
        return "buffer";
    case kTypeInteger:
        return "integer";
    case kTypeFile:
        return "file";
    case kTypeText:
        return "text";
    case kTypeHue:
        return "hue";
    case kTypeSaturation:
        return "saturation";
    case kTypeBrightness:
        return "brightness";
    case kTypeAlpha:
        return "alpha";
    default:
        return "unknown";
    }
}

// Any value above 2 gives "unknown", so a type field read from a plugin can be passed in without a
// range check.
const char* PluginTypeName(uint32_t type)
{
    switch (type)
    {
    case kEffect:
        return "effect";
    case kSource:
        return "source";
    case kMixer:
        return "mixer";
    default:
        return "unknown";
    }
}

} // namespace abi
} // namespace ffglhost
