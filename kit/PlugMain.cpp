// plugMain and SetLogCallback: one table maps every function code to its handler.
#include "kit/FFGLTypes.h"
#include "kit/GLStateGuard.h"
#include "kit/GlewInit.h"
#include "kit/Log.h"
#include "kit/Plugin.h"
#include "kit/PluginInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// ---------------------------------------------------------------- instances

CFFGLPluginManager* g_prototype = nullptr;

// Never destroyed: a host may release its instances from its own exit-time destructors, which
// run after this library's.
std::vector<CFFGLPlugin*>& Instances()
{
    static auto* live = new std::vector<CFFGLPlugin*>();
    return *live;
}

// Builds a new object through the registered factory on each call and hands ownership to the
// caller. Both the prototype and every instance start here; null means there is no record, no
// factory, or the factory failed.
CFFGLPluginManager* MakeObject()
{
    const CFFGLPluginInfo* record = GetCurrentPluginRecord();
    if (!record || !record->factory) return nullptr;
    CFFGLPluginManager* obj = nullptr;
    if (record->factory(&obj) != FF_SUCCESS) return nullptr;
    return obj;
}

// Makes the shared prototype on first need, so parameter questions can be answered before any
// instance exists. A failure is not remembered: the next call tries again. After Deinitialise has
// deleted it, a further query builds a new one.
CFFGLPluginManager* Prototype()
{
    if (!g_prototype) g_prototype = MakeObject();
    return g_prototype;
}

// Only pointers this module handed out are instances; anything else is refused.
CFFGLPlugin* LiveInstance(void* id)
{
    if (!id) return nullptr;
    // Compares addresses only and never dereferences id, so a stale or invented handle can be
    // tested without reading its memory.
    for (CFFGLPlugin* p : Instances())
        if (p == id) return p;
    return nullptr;
}

FFMixed Result(FFUInt32 v)
{
    FFMixed m;
    // Clears the full slot first, so in a 64-bit build the upper half is zero and FF_FAIL reads as
    // 0x00000000FFFFFFFF through the pointer member.
    m.PointerValue = nullptr;
    m.UIntValue = v;
    return m;
}

// The union has no const pointer, hence the cast. The host receives the plugin's own memory, so p
// must outlive the call; never pass the address of a local.
FFMixed Pointer(const void* p)
{
    FFMixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
}

FFMixed Fail()
{
    return Result(FF_FAIL);
}

// Passes the bit pattern, not a converted number: 1.0f becomes 0x3F800000, not 1. Going through
// memcpy avoids the undefined behaviour of reading a float through an integer pointer.
FFUInt32 FloatBits(float f)
{
    FFUInt32 u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float BitsFloat(FFUInt32 u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Copies at most max bytes of text, without a terminator.
void WriteText(const StringOutStruct& out, const std::string& text)
{
    if (!out.address) return;
    // With room for 8 bytes, the 10 characters of "Brightness" are cut to "Brightne".
    size_t n = std::min<size_t>(text.size(), out.maxToWrite);
    std::memcpy(out.address, text.data(), n);
}

// ---------------------------------------------------------------- handlers

typedef FFMixed (*Handler)(FFMixed input, CFFGLPlugin* instance);

FFMixed GetInfo(FFMixed, CFFGLPlugin*)
{
    const PluginInfoStruct* info = GetCurrentPluginInfo();
    return info ? Pointer(info) : Fail();
}

FFMixed GetExtendedInfo(FFMixed, CFFGLPlugin*)
{
    const CFFGLPluginInfo* record = GetCurrentPluginRecord();
    return record ? Pointer(&record->extended) : Fail();
}

FFMixed InitialiseV2(FFMixed, CFFGLPlugin*)
{
    const CFFGLPluginInfo* record = GetCurrentPluginRecord();
    if (!record) return Fail();
    // The hook runs only while no prototype exists and before one is made, so repeating the call
    // on an initialised plugin does not run it again. If it fails, no prototype is created.
    if (!g_prototype && record->initialiseHook && record->initialiseHook() != FF_SUCCESS)
        return Fail();
    return Result(Prototype() ? FF_SUCCESS : FF_FAIL);
}

FFMixed Deinitialise(FFMixed, CFFGLPlugin*)
{
    // Only the prototype is deleted here; instances stay until the host releases each one. The
    // pointer is cleared so that later queries do not use the deleted object.
    delete g_prototype;
    g_prototype = nullptr;
    const CFFGLPluginInfo* record = GetCurrentPluginRecord();
    if (record && record->deinitialiseHook) record->deinitialiseHook();
    return Result(FF_SUCCESS);
}

FFMixed NumParameters(FFMixed, CFFGLPlugin*)
{
    CFFGLPluginManager* p = Prototype();
    return p ? Result(p->GetNumParams()) : Fail();
}

FFMixed ParameterName(FFMixed in, CFFGLPlugin*)
{
    CFFGLPluginManager* p = Prototype();
    const char* name = p ? p->GetParamNameField(in.UIntValue) : nullptr;
    return name ? Pointer(name) : Fail();
}

FFMixed ParameterDefault(FFMixed in, CFFGLPlugin*)
{
    CFFGLPluginManager* p = Prototype();
    ffglqs::Param* param = p ? p->GetParam(in.UIntValue) : nullptr;
    // Read from the prototype, whose defaults InstantiateGL also copies into each new instance.
    // FF_FAIL read as a float is a NaN, so no finite default can be mistaken for a failure.
    return param ? Result(FloatBits(param->defaultValue)) : Fail();
}

FFMixed ParameterType(FFMixed in, CFFGLPlugin*)
{
    CFFGLPluginManager* p = Prototype();
    ffglqs::Param* param = p ? p->GetParam(in.UIntValue) : nullptr;
    return param ? Result(param->type) : Fail();
}

FFMixed ParameterDisplay(FFMixed in, CFFGLPlugin* inst)
{
    // The handlers that use inst do not test it for null: they rely on needsInstance being true in
    // their table row.
    const char* text = inst->GetParameterDisplay(in.UIntValue);
    return text ? Pointer(text) : Fail();
}

FFMixed SetParameter(FFMixed in, CFFGLPlugin* inst)
{
    auto* rec = static_cast<const SetParameterStruct*>(in.PointerValue);
    if (!rec) return Fail();
    return Result(
        inst->SetFloatParameter(rec->ParameterNumber, BitsFloat(rec->NewParameterValue.UIntValue)));
}

FFMixed GetParameter(FFMixed in, CFFGLPlugin* inst)
{
    // Checked first because a plain float result could not tell the host that the index is
    // unknown.
    if (!inst->GetParam(in.UIntValue)) return Fail();
    return Result(FloatBits(inst->GetFloatParameter(in.UIntValue)));
}

FFMixed PluginCaps(FFMixed in, CFFGLPlugin*)
{
    CFFGLPluginManager* p = Prototype();
    switch (in.UIntValue)
    {
    case FF_CAP_SET_TIME:
        return Result(FF_SUPPORTED);
    case FF_CAP_MINIMUM_INPUT_FRAMES:
        // Without a prototype, both input counts are answered as 1.
        return Result(p ? p->GetMinInputs() : 1u);
    case FF_CAP_MAXIMUM_INPUT_FRAMES:
        return Result(p ? p->GetMaxInputs() : 1u);
    default:
        return Result(FF_UNSUPPORTED);
    }
}

FFMixed InputStatus(FFMixed in, CFFGLPlugin* inst)
{
    return Result(inst->GetInputStatus(in.UIntValue));
}

FFMixed ProcessOpenGL(FFMixed in, CFFGLPlugin* inst)
{
    auto* frame = static_cast<ProcessOpenGLStruct*>(in.PointerValue);
    // Refused before any GL call is made, since the instance may not have its GL resources ready.
    if (!frame || !inst->GLReady()) return Fail();
    // A handle that names no texture would raise a GL error at the first bind.
    const FFUInt32 used = std::min(frame->numInputTextures, inst->GetMaxInputs());
    for (FFUInt32 i = 0; frame->inputTextures && i < used; ++i)
    {
        const FFGLTextureStruct* t = frame->inputTextures[i];
        // Null entries and handle 0 pass this test, so the instance's own ProcessOpenGL still has
        // to deal with them. glIsTexture is also false for a name that was generated but never
        // bound.
        if (t && t->Handle && !glIsTexture(t->Handle)) return Fail();
    }
    // Created after the checks, so a refused frame costs no state queries. It is destroyed once
    // the result has been computed, which puts the host's state back after drawing, even when
    // drawing throws.
    GLStateGuard guard;
    return Result(inst->ProcessOpenGL(frame));
}

FFMixed InstantiateGL(FFMixed in, CFFGLPlugin*)
{
    auto* vp = static_cast<const FFGLViewportStruct*>(in.PointerValue);
    if (!vp) return Fail();
    // InitGL gets the address of this copy, so the host's record stays unchanged whatever is done
    // with it.
    FFGLViewportStruct viewport = *vp;
    CFFGLPluginManager* proto = Prototype();
    if (!proto) return Fail();
    const char* reason = nullptr;
    // Has to precede GLStateGuard and InitGL, because both depend on entry points that GLEW loads.
    if (!EnsureGlew(&reason))
    {
        KitLog(reason);
        return Fail();
    }
    CFFGLPluginManager* obj = MakeObject();
    // The factory returns the manager type, and only a CFFGLPlugin can be an instance. A null obj
    // also gives null here, and deleting null does nothing.
    auto* inst = dynamic_cast<CFFGLPlugin*>(obj);
    if (!inst)
    {
        delete obj;
        return Fail();
    }
    // Gives the new instance the defaults the host was told about, before InitGL can read them. It
    // writes value directly, so the clamping in SetValue does not apply. The double bound keeps
    // the index valid in both objects should their counts differ.
    for (FFUInt32 i = 0; i < inst->GetNumParams() && i < proto->GetNumParams(); ++i)
        inst->GetParam(i)->value = proto->GetParam(i)->defaultValue;
    FFResult r;
    {
        // The inner scope restores the host's state before the result is examined and before a
        // failed instance is deleted.
        GLStateGuard guard;
        r = inst->InitGL(&viewport);
    }
    if (r != FF_SUCCESS)
    {
        delete inst;
        return Fail();
    }
    // Registered only after InitGL succeeded, so LiveInstance never accepts a half-built object.
    // The list and the returned handle hold the same CFFGLPlugin address; returning obj instead
    // could break the comparison if the two types' addresses differ.
    Instances().push_back(inst);
    return Pointer(inst);
}

FFMixed DeinstantiateGL(FFMixed, CFFGLPlugin* inst)
{
    {
        // GL resources are released first, while the instance is intact, and the host's state is
        // restored before the object goes.
        GLStateGuard guard;
        inst->DeInitGL();
    }
    // The search cannot miss, as plugMain has just found inst in this list. Removing it before the
    // delete means the handle is refused from then on.
    Instances().erase(std::find(Instances().begin(), Instances().end(), inst));
    delete inst;
    return Result(FF_SUCCESS);
}

FFMixed SetTime(FFMixed in, CFFGLPlugin* inst)
{
    // Time arrives by address because a double does not fit the 32-bit number member.
    auto* t = static_cast<const double*>(in.PointerValue);
    return t ? Result(inst->SetTime(*t)) : Fail();
}

FFMixed Connect(FFMixed, CFFGLPlugin* inst)
{
    return Result(inst->Connect());
}

FFMixed Disconnect(FFMixed, CFFGLPlugin* inst)
{
    return Result(inst->Disconnect());
}

FFMixed Resize(FFMixed in, CFFGLPlugin* inst)
{
    return Result(inst->Resize(static_cast<const FFGLViewportStruct*>(in.PointerValue)));
}

FFMixed NumElements(FFMixed in, CFFGLPlugin*)
{
    CFFGLPluginManager* p = Prototype();
    ffglqs::Param* param = p ? p->GetParam(in.UIntValue) : nullptr;
    if (!param) return Fail();
    auto* opt = dynamic_cast<ffglqs::ParamOption*>(param);
    // A parameter without an option list counts as one element; an empty option list gives 0.
    return Result(opt ? FFUInt32(opt->options.size()) : 1u);
}

FFMixed ParameterUsage(FFMixed in, CFFGLPlugin*)
{
    CFFGLPluginManager* p = Prototype();
    return p && p->GetParam(in.UIntValue) ? Result(0) : Fail();
}

FFMixed ShortName(FFMixed, CFFGLPlugin*)
{
    return Result(0);
}

// Shared lookup for an option's name and value. An unknown parameter, a parameter of another kind
// and an index past the end all give null: with four options, 3 is the last valid element.
const ffglqs::ParamOption::Option* Element(const void* rec)
{
    auto* r = static_cast<const GetParameterElementNameStruct*>(rec);
    CFFGLPluginManager* p = Prototype();
    if (!r || !p) return nullptr;
    auto* opt = dynamic_cast<ffglqs::ParamOption*>(p->GetParam(r->ParameterNumber));
    if (!opt || r->ElementNumber >= opt->options.size()) return nullptr;
    return &opt->options[r->ElementNumber];
}

FFMixed ElementName(FFMixed in, CFFGLPlugin*)
{
    const auto* e = Element(in.PointerValue);
    // Points into the prototype's option list, not to a copy.
    return e ? Pointer(e->name.c_str()) : Fail();
}

FFMixed ElementValue(FFMixed in, CFFGLPlugin*)
{
    const auto* e = Element(in.PointerValue);
    return e ? Result(FloatBits(e->value)) : Fail();
}

FFMixed SetElementValue(FFMixed in, CFFGLPlugin* inst)
{
    auto* rec = static_cast<const SetParameterElementValueStruct*>(in.PointerValue);
    if (!rec) return Fail();
    return Result(inst->SetParamElementValue(rec->ParameterNumber, rec->ElementNumber,
                                             BitsFloat(rec->NewParameterValue.UIntValue)));
}

FFMixed BeatInfo(FFMixed in, CFFGLPlugin* inst)
{
    auto* rec = static_cast<const SetBeatinfoStruct*>(in.PointerValue);
    return rec ? Result(inst->SetBeatInfo(rec->bpm, rec->barPhase)) : Fail();
}

FFMixed HostInfo(FFMixed in, CFFGLPlugin*)
{
    // The record is accepted, but its name and version are not stored.
    return in.PointerValue ? Result(FF_SUCCESS) : Fail();
}

FFMixed SampleRate(FFMixed, CFFGLPlugin*)
{
    return Result(FF_SUCCESS);
}

FFMixed Range(FFMixed in, CFFGLPlugin*)
{
    auto* rec = static_cast<RangeStruct*>(in.PointerValue);
    CFFGLPluginManager* p = Prototype();
    ffglqs::Param* param = rec && p ? p->GetParam(rec->parameterNumber) : nullptr;
    if (!param) return Fail();
    // The record works both ways: the host fills in the number and the limits are written back. An
    // option list with four entries reports 0 to 3.
    rec->min = param->GetMin();
    rec->max = param->GetMax();
    return Result(FF_SUCCESS);
}

FFMixed Visibility(FFMixed in, CFFGLPlugin*)
{
    CFFGLPluginManager* p = Prototype();
    return p && p->GetParam(in.UIntValue) ? Result(1) : Fail();
}

FFMixed EnableCap(FFMixed, CFFGLPlugin*)
{
    return Result(FF_FALSE);
}

FFMixed ParameterGroup(FFMixed in, CFFGLPlugin*)
{
    auto* rec = static_cast<const ParamTextOutStruct*>(in.PointerValue);
    CFFGLPluginManager* p = Prototype();
    if (!rec || !p || !p->GetParam(rec->parameterNumber)) return Fail();
    WriteText(rec->out, ""); // no groups
    return Result(FF_SUCCESS);
}

FFMixed ParameterDisplayName(FFMixed in, CFFGLPlugin*)
{
    auto* rec = static_cast<const ParamTextOutStruct*>(in.PointerValue);
    CFFGLPluginManager* p = Prototype();
    ffglqs::Param* param = rec && p ? p->GetParam(rec->parameterNumber) : nullptr;
    // A missing buffer is a failure here, checked before WriteText, which would silently write
    // nothing.
    if (!param || !rec->out.address) return Fail();
    WriteText(rec->out, param->displayName);
    return Result(FF_SUCCESS);
}

FFMixed Unsupported(FFMixed, CFFGLPlugin*)
{
    return Fail();
}

// Every code in one place. needsInstance: the call is refused without a live instance.
struct Entry
{
    FFUInt32 code;
    bool needsInstance;
    bool touchesGL;
    Handler handler;
};

// Lookup takes the first row with a matching code, so each code should appear once. A handler that
// dereferences its instance must have true in the second column.
const Entry kTable[] = {
    {FF_GET_INFO, false, false, GetInfo},
    {FF_INITIALISE_V1, false, false, Unsupported}, // pre-2 hosts must reject the plugin
    {FF_DEINITIALISE, false, false, Deinitialise},
    {FF_GET_NUM_PARAMETERS, false, false, NumParameters},
    {FF_GET_PARAMETER_NAME, false, false, ParameterName},
    {FF_GET_PARAMETER_DEFAULT, false, false, ParameterDefault},
    {FF_GET_PARAMETER_DISPLAY, true, false, ParameterDisplay},
    {FF_SET_PARAMETER, true, false, SetParameter},
    {FF_GET_PARAMETER, true, false, GetParameter},
    {FF_GET_PLUGIN_CAPS, false, false, PluginCaps},
    {FF_GET_EXTENDED_INFO, false, false, GetExtendedInfo},
    {FF_GET_PARAMETER_TYPE, false, false, ParameterType},
    {FF_GET_INPUT_STATUS, true, false, InputStatus},
    {FF_PROCESS_OPENGL, true, true, ProcessOpenGL},
    {FF_INSTANTIATE_GL, false, true, InstantiateGL},
    {FF_DEINSTANTIATE_GL, true, true, DeinstantiateGL},
    {FF_SET_TIME, true, false, SetTime},
    {FF_CONNECT, true, false, Connect},
    {FF_DISCONNECT, true, false, Disconnect},
    {FF_RESIZE, true, false, Resize},
    {FF_GET_NUM_PARAMETER_ELEMENTS, false, false, NumElements},
    {FF_GET_PARAMETER_USAGE, false, false, ParameterUsage},
    {FF_GET_PLUGIN_SHORT_NAME, false, false, ShortName},
    {FF_INITIALISE_V2, false, false, InitialiseV2},
    {FF_GET_PARAMETER_ELEMENT_NAME, false, false, ElementName},
    {FF_GET_PARAMETER_ELEMENT_VALUE, false, false, ElementValue},
    {FF_SET_PARAMETER_ELEMENT_VALUE, true, false, SetElementValue},
    {FF_SET_BEATINFO, true, false, BeatInfo},
    {FF_SET_HOSTINFO, false, false, HostInfo},
    {FF_SET_SAMPLERATE, false, false, SampleRate},
    {FF_GET_RANGE, false, false, Range},
    {FF_GET_THUMBNAIL, false, false, Unsupported},
    {FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, false, false, Unsupported},
    {FF_GET_FILE_PARAMETER_EXTENSION, false, false, Unsupported},
    {FF_GET_PARAMETER_VISIBILITY, false, false, Visibility},
    {FF_GET_PARAMETER_EVENTS, false, false, Unsupported},
    {FF_GET_NUM_ELEMENT_SEPARATORS, false, false, Unsupported},
    {FF_GET_SEPARATOR_ELEMENT_INDEX, false, false, Unsupported},
    {FF_ENABLE_PLUGIN_CAP, false, false, EnableCap},
    {FF_GET_PARAMETER_GROUP, false, false, ParameterGroup},
    {FF_GET_PARAMETER_DISPLAY_NAME, false, false, ParameterDisplayName},
};

const Entry* Lookup(FFUInt32 code)
{
    for (const Entry& e : kTable)
        if (e.code == code) return &e;
    return nullptr;
}
} // namespace

// Entry point for every host call: the code selects a table row, the row decides whether
// instanceID must name a live instance, and the handler turns the input into a result. Codes
// without a row fail. Handlers that need no instance receive null even when the host supplied an
// id.
FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue,
                                   FFInstanceID instanceID)
{
    // An exception must not cross the C boundary into the host, so whatever a handler throws
    // becomes FF_FAIL.
    try
    {
        const Entry* e = Lookup(functionCode);
        if (!e) return Fail();
        CFFGLPlugin* inst = nullptr;
        if (e->needsInstance)
        {
            inst = LiveInstance(instanceID);
            if (!inst) return Fail();
        }
        return e->handler(inputValue, inst);
    }
    catch (...)
    {
        return Fail();
    }
}

FF_EXPORT void FF_CALL SetLogCallback(FFLogCallback log)
{
    StoreHostLogCallback(log);
}
