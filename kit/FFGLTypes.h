// The FFGL 2 binary interface as hosts speak it: codes, records and constants.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Defines the binary contract between host and plugin: the calling convention, the function codes,
// the argument records and the result type. A call carries one FFCode number and one FFMixed,
// which holds either a 32-bit number or the address of a record declared here, and it returns
// another FFMixed. Both sides read the same memory without conversion, so field order, field width
// and the 8-byte packing must not change. The asserts at the end stop the build when one of the
// layouts they check drifts.
#define FF_CALL __stdcall
#define FF_EXPORT extern "C" __declspec(dllexport)
#else
#define FF_CALL
#define FF_EXPORT extern "C" __attribute__((visibility("default")))
#endif

typedef uint32_t FFUInt32;
typedef FFUInt32 FFResult;

// Both members share the same bytes. In a 64-bit build, writing UIntValue leaves the upper four
// bytes as they were, so clear PointerValue first when the whole slot is handed out. Floats travel
// as their bit pattern in UIntValue.
union FFMixed
{
    FFUInt32 UIntValue;
    void* PointerValue;
};

typedef void* FFInstanceID;

constexpr FFUInt32 FF_SUCCESS = 0;
// Zero serves as success, false and unsupported alike, so the meaning of a zero result depends on
// the code that was called; failure is the all-ones value.
constexpr FFUInt32 FF_FAIL = 0xFFFFFFFFu;
constexpr FFUInt32 FF_TRUE = 1;
constexpr FFUInt32 FF_FALSE = 0;
constexpr FFUInt32 FF_SUPPORTED = 1;
constexpr FFUInt32 FF_UNSUPPORTED = 0;

// The numbers are what the host sends, so gaps stay and entries are never renumbered. The fixed
// underlying type keeps each code 32 bits wide.
enum FFCode : FFUInt32
{
    FF_GET_INFO = 0,
    FF_INITIALISE_V1 = 1,
    FF_DEINITIALISE = 2,
    FF_GET_NUM_PARAMETERS = 4,
    FF_GET_PARAMETER_NAME = 5,
    FF_GET_PARAMETER_DEFAULT = 6,
    FF_GET_PARAMETER_DISPLAY = 7,
    FF_SET_PARAMETER = 8,
    FF_GET_PARAMETER = 9,
    FF_GET_PLUGIN_CAPS = 10,
    FF_GET_EXTENDED_INFO = 13,
    FF_GET_PARAMETER_TYPE = 15,
    FF_GET_INPUT_STATUS = 16,
    FF_PROCESS_OPENGL = 17,
    FF_INSTANTIATE_GL = 18,
    FF_DEINSTANTIATE_GL = 19,
    FF_SET_TIME = 20,
    FF_CONNECT = 21,
    FF_DISCONNECT = 22,
    FF_RESIZE = 23,
    FF_GET_NUM_PARAMETER_ELEMENTS = 31,
    FF_GET_PARAMETER_USAGE = 32,
    FF_GET_PLUGIN_SHORT_NAME = 33,
    FF_INITIALISE_V2 = 34,
    FF_GET_PARAMETER_ELEMENT_NAME = 35,
    FF_GET_PARAMETER_ELEMENT_VALUE = 36,
    FF_SET_PARAMETER_ELEMENT_VALUE = 37,
    FF_SET_BEATINFO = 38,
    FF_SET_HOSTINFO = 39,
    FF_SET_SAMPLERATE = 40,
    FF_GET_RANGE = 41,
    FF_GET_THUMBNAIL = 42,
    FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
    FF_GET_FILE_PARAMETER_EXTENSION = 44,
    FF_GET_PARAMETER_VISIBILITY = 45,
    FF_GET_PARAMETER_EVENTS = 46,
    FF_GET_NUM_ELEMENT_SEPARATORS = 47,
    FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
    FF_ENABLE_PLUGIN_CAP = 49,
    FF_GET_PARAMETER_GROUP = 50,
    FF_GET_PARAMETER_DISPLAY_NAME = 51,
};

// Parameter types.
constexpr FFUInt32 FF_TYPE_BOOLEAN = 0;
constexpr FFUInt32 FF_TYPE_EVENT = 1;
constexpr FFUInt32 FF_TYPE_STANDARD = 10;
constexpr FFUInt32 FF_TYPE_OPTION = 11;
constexpr FFUInt32 FF_TYPE_INTEGER = 13;

// Capabilities.
constexpr FFUInt32 FF_CAP_SET_TIME = 5;
constexpr FFUInt32 FF_CAP_MINIMUM_INPUT_FRAMES = 10;
constexpr FFUInt32 FF_CAP_MAXIMUM_INPUT_FRAMES = 11;
constexpr FFUInt32 FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16;

constexpr FFUInt32 FF_EFFECT = 0;

#pragma pack(push, 8)

struct PluginInfoStruct
{
    FFUInt32 APIMajorVersion;
    FFUInt32 APIMinorVersion;
    // Four characters fill the field, leaving no room for a terminator: read it by length, not as
    // a C string.
    char PluginUniqueID[4];
    char PluginName[16];
    FFUInt32 PluginType;
};

struct PluginExtendedInfoStruct
{
    FFUInt32 PluginMajorVersion;
    FFUInt32 PluginMinorVersion;
    const char* Description;
    const char* About;
    FFUInt32 ExtendedDataSize;
    void* ExtendedDataBlock;
};

struct FFGLViewportStruct
{
    FFUInt32 x, y, width, height;
};

struct FFGLTextureStruct
{
    FFUInt32 Width, Height;
    FFUInt32 HardwareWidth, HardwareHeight;
    FFUInt32 Handle;
};

struct ProcessOpenGLStruct
{
    FFUInt32 numInputTextures;
    // Array of numInputTextures pointers; the frame handler tolerates a null array and null
    // entries.
    FFGLTextureStruct** inputTextures;
    FFUInt32 HostFBO;
};

struct SetParameterStruct
{
    FFUInt32 ParameterNumber;
    FFMixed NewParameterValue;
};

struct GetParameterElementNameStruct
{
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};

typedef GetParameterElementNameStruct GetParameterElementValueStruct;

struct SetParameterElementValueStruct
{
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
    FFMixed NewParameterValue;
};

struct SetBeatinfoStruct
{
    float bpm;
    float barPhase;
};

struct SetHostinfoStruct
{
    const char* name;
    const char* version;
};

struct RangeStruct
{
    FFUInt32 parameterNumber;
    float min;
    float max;
};

struct StringOutStruct
{
    // The caller owns this buffer, and maxToWrite is its capacity in bytes.
    char* address;
    FFUInt32 maxToWrite;
};

struct ParamTextOutStruct
{
    FFUInt32 parameterNumber;
    StringOutStruct out;
};

#pragma pack(pop)

static_assert(sizeof(FFMixed) == sizeof(void*), "FFMixed is pointer sized");
static_assert(sizeof(PluginInfoStruct) == 32, "plugin information is 32 bytes");
static_assert(offsetof(PluginInfoStruct, PluginName) == 12, "name follows the identifier");
#if UINTPTR_MAX > 0xFFFFFFFFu
// 64-bit layout: 4 + 4 + 8 + 8 + 4, then 4 bytes of padding before the last pointer, 8.
static_assert(sizeof(PluginExtendedInfoStruct) == 40, "extended information is 40 bytes");
static_assert(sizeof(ProcessOpenGLStruct) == 24, "frame record is 24 bytes");
static_assert(offsetof(SetParameterStruct, NewParameterValue) == 8, "value at offset 8");
#endif
static_assert(sizeof(FFGLTextureStruct) == 20, "texture record is five uint32");
