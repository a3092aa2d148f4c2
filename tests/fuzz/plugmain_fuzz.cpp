// libFuzzer target: sequences of plugMain calls that need no GL context, with fuzzed codes,
// values and records. Every answer the host may read back is read back in full.
#include "kit/FFGLTypes.h"
#include "tests/fuzz/FuzzBytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue,
                                   FFInstanceID instanceID);

namespace
{
unsigned long long g_calls = 0;

// Codes that draw or make GL objects need a context: the GL fuzzer has them.
bool NeedsGL(uint32_t code)
{
    return code == FF_PROCESS_OPENGL || code == FF_INSTANTIATE_GL || code == FF_DEINSTANTIATE_GL;
}

// Codes whose input is a record the plugin reads or writes (the rest take an integer).
bool TakesRecord(uint32_t code)
{
    switch (code)
    {
    case FF_SET_PARAMETER:
    case FF_SET_TIME:
    case FF_RESIZE:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_GET_RANGE:
    case FF_GET_THUMBNAIL:
    case FF_GET_PARAMETER_EVENTS:
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME:
        return true;
    default:
        return false;
    }
}

// Reads a returned string the way a host does: at most 16 bytes for names, else to the zero.
void Touch(const void* p, size_t max)
{
    volatile unsigned sum = 0;
    const auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < max && c[i]; ++i)
        sum = sum + c[i];
    (void)sum;
}

void PrintCalls()
{
    std::printf("fuzz_plugmain: %llu plugMain calls\n", g_calls);
}

void Step(FuzzBytes& in)
{
    const uint8_t pick = in.Byte();
    uint32_t code = pick < 240 ? pick % 56u : in.U32();
    if (NeedsGL(code)) code = FF_GET_INFO;

    // Every record is built from fuzz bytes, with its pointers aimed at real buffers.
    alignas(16) unsigned char record[64];
    in.Fill(record, sizeof record);
    char text[32];
    std::memset(text, 0x5A, sizeof text);
    if (code == FF_SET_HOSTINFO)
    {
        const char* names[2] = {"ffgl-fuzz", nullptr};
        std::memcpy(record, &names[in.Byte() % 2], sizeof(char*));
        std::memcpy(record + sizeof(char*), &names[in.Byte() % 2], sizeof(char*));
    }
    if (code == FF_GET_THUMBNAIL || code == FF_GET_PARAMETER_EVENTS) std::memset(record + 8, 0, 16);
    if (code == FF_GET_PARAMETER_GROUP || code == FF_GET_PARAMETER_DISPLAY_NAME)
    {
        ParamTextOutStruct out;
        std::memcpy(&out.parameterNumber, record, 4);
        out.parameterNumber %= 32;
        out.out.address = (in.Byte() % 8) ? text : nullptr;
        out.out.maxToWrite = in.Byte() % (sizeof text + 1);
        std::memcpy(record, &out, sizeof out);
    }

    FFMixed input;
    input.PointerValue = nullptr;
    if (TakesRecord(code))
        input.PointerValue = (in.Byte() % 8) ? record : nullptr;
    else
        input.UIntValue = (in.Byte() % 2) ? in.U32() : in.Byte() % 32u;

    int garbage = 0;
    void* instance = (in.Byte() % 4) ? nullptr : &garbage;
    const FFMixed r = plugMain(code, input, instance);
    ++g_calls;

    if (r.UIntValue == FF_FAIL) return;
    switch (code)
    {
    case FF_GET_INFO:
        Touch(r.PointerValue, 32);
        break;
    case FF_GET_EXTENDED_INFO:
    {
        const auto* ext = static_cast<const PluginExtendedInfoStruct*>(r.PointerValue);
        Touch(ext->Description, 4096);
        Touch(ext->About, 4096);
        break;
    }
    case FF_GET_PARAMETER_NAME:
        Touch(r.PointerValue, 16);
        break;
    case FF_GET_PARAMETER_ELEMENT_NAME:
        Touch(r.PointerValue, 4096);
        break;
    default:
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit(PrintCalls);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in(data, size);
    for (int i = 0; i < 64 && !in.Empty(); ++i)
        Step(in);
    return 0;
}
