// The FFGL 2 binary interface as the host side speaks it, written
// independently of kit/ so the headless host is a second, separate reading of the records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ffglhost
{
namespace abi
{

union Mixed
{
    uint32_t UIntValue;
    void* PointerValue;
};
static_assert(sizeof(void*) != 8 || sizeof(Mixed) == 8, "FFMixed is 8 bytes on 64-bit");

using PlugMainFn = Mixed (*)(uint32_t functionCode, Mixed inputValue, void* instanceID);
using LogFn = void (*)(char* text);
using SetLogCallbackFn = void (*)(LogFn log);

constexpr uint32_t kSuccess = 0;
constexpr uint32_t kFail = 0xFFFFFFFFu;
constexpr uint32_t kTrue = 1;
constexpr uint32_t kFalse = 0;

// Function codes.
enum Code : uint32_t
{
    kGetInfo = 0,
    kInitialiseV1 = 1,
    kDeinitialise = 2,
    kGetNumParameters = 4,
    kGetParameterName = 5,
    kGetParameterDefault = 6,
    kGetParameterDisplay = 7,
    kSetParameter = 8,
    kGetParameter = 9,
    kGetPluginCaps = 10,
    kGetExtendedInfo = 13,
    kGetParameterType = 15,
    kGetInputStatus = 16,
    kProcessOpenGL = 17,
    kInstantiateGL = 18,
    kDeinstantiateGL = 19,
    kSetTime = 20,
    kConnect = 21,
    kDisconnect = 22,
    kResize = 23,
    kGetNumParameterElements = 31,
    kGetParameterUsage = 32,
    kGetPluginShortName = 33,
    kInitialiseV2 = 34,
    kGetParameterElementName = 35,
    kGetParameterElementValue = 36,
    kSetParameterElementValue = 37,
    kSetBeatInfo = 38,
    kSetHostInfo = 39,
    kSetSampleRate = 40,
    kGetRange = 41,
    kGetThumbnail = 42,
    kGetParameterVisibility = 45,
    kGetParameterEvents = 46,
    kEnablePluginCap = 49,
    kGetParameterGroup = 50,
    kGetParameterDisplayName = 51,
};

// Parameter types.
enum ParamType : uint32_t
{
    kTypeBoolean = 0,
    kTypeEvent = 1,
    kTypeRed = 2,
    kTypeGreen = 3,
    kTypeBlue = 4,
    kTypeXPos = 5,
    kTypeYPos = 6,
    kTypeStandard = 10,
    kTypeOption = 11,
    kTypeBuffer = 12,
    kTypeInteger = 13,
    kTypeFile = 14,
    kTypeText = 100,
    kTypeHue = 200,
    kTypeSaturation = 201,
    kTypeBrightness = 202,
    kTypeAlpha = 203,
};

// Capabilities.
enum Cap : uint32_t
{
    kCapSetTime = 5,
    kCapMinInputs = 10,
    kCapMaxInputs = 11,
    kCapTopLeftTextureOrientation = 16,
};

// Plugin types.
enum PluginType : uint32_t
{
    kEffect = 0,
    kSource = 1,
    kMixer = 2,
};

struct PluginInfo
{
    uint32_t apiMajor;
    uint32_t apiMinor;
    char id[4];    // no NUL
    char name[16]; // NUL only if it fits
    uint32_t type;
};
static_assert(sizeof(PluginInfo) == 32, "plugin information is 32 bytes");
static_assert(offsetof(PluginInfo, id) == 8 && offsetof(PluginInfo, name) == 12 &&
                  offsetof(PluginInfo, type) == 28,
              "plugin information layout");

struct ExtendedInfo
{
    uint32_t pluginMajor;
    uint32_t pluginMinor;
    const char* description;
    const char* about;
    uint32_t extendedDataSize;
    void* extendedData;
};
static_assert(sizeof(void*) != 8 || sizeof(ExtendedInfo) == 40, "extended information is 40 bytes");

struct Viewport
{
    uint32_t x, y, width, height; // origin bottom-left
};
static_assert(sizeof(Viewport) == 16, "viewport is four uint32");

struct Texture
{
    uint32_t width, height, hardwareWidth, hardwareHeight, handle; // GL_TEXTURE_2D
};
static_assert(sizeof(Texture) == 20, "texture record is five uint32");

struct FrameRecord
{
    uint32_t numInputTextures;
    Texture** inputTextures;
    uint32_t hostFBO;
};
static_assert(sizeof(void*) != 8 || sizeof(FrameRecord) == 24,
              "frame record is 24 bytes on 64-bit");
static_assert(sizeof(void*) != 8 || offsetof(FrameRecord, hostFBO) == 16, "frame record layout");

struct SetParameterRecord // code 8
{
    uint32_t index;
    Mixed value;
};
static_assert(sizeof(void*) != 8 || offsetof(SetParameterRecord, value) == 8,
              "set-parameter value at offset 8 on 64-bit");

struct ElementRef // codes 35, 36
{
    uint32_t param;
    uint32_t element;
};
static_assert(sizeof(ElementRef) == 8, "element reference is two uint32");

struct SetElementRecord // code 37
{
    uint32_t param;
    uint32_t element;
    Mixed value;
};
static_assert(sizeof(void*) != 8 || sizeof(SetElementRecord) == 16, "set-element record");

struct BeatInfo // code 38
{
    float bpm;
    float barPhase;
};

struct HostInfo // code 39
{
    const char* name;
    const char* version;
};

struct RangeRecord // code 41; the plugin fills min and max
{
    uint32_t param;
    float min;
    float max;
};
static_assert(sizeof(RangeRecord) == 12, "range record");

struct Thumbnail // code 42
{
    uint32_t width;
    uint32_t height;
    void* rgba;
};

struct StringBuffer
{
    char* address;
    uint32_t maxToWrite;
};

struct ParamStringRecord // codes 50, 51
{
    uint32_t param;
    StringBuffer buffer;
};
static_assert(sizeof(void*) != 8 || offsetof(ParamStringRecord, buffer) == 8,
              "group/display-name buffer at offset 8 on 64-bit");

// Float <-> bit pattern in UIntValue.
uint32_t FloatBits(float f);
float BitsFloat(uint32_t u);
Mixed FromUInt(uint32_t u);
Mixed FromPointer(const void* p);
Mixed FromFloat(float f);

const char* CodeName(uint32_t code);

// A code a plugin may leave out: not needed to list it (0, 4, 5, 6, 15), initialise it (34, 2),
// instantiate it (18, 19), set its parameters (8) and draw (17). Set time, connect, disconnect,
// resize, beat info, host info, sample rate, the capability questions and the further parameter
// details are optional; a host takes a failed answer as "not implemented" and goes on.
bool IsOptionalCode(uint32_t code);
const char* ParamTypeName(uint32_t type);
const char* PluginTypeName(uint32_t type);

} // namespace abi
} // namespace ffglhost
