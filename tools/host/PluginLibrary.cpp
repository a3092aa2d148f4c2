/*
 * Opens a plugin library, or takes an in-process entry point, and turns typed requests into calls
 * of the single function plugMain. Load or Attach must succeed first. After that the function-code
 * wrappers all end in Call, directly or through CallU and CallP, and there the observer is told
 * before and after. Arguments that do not fit in an integer travel as the address of a record that
 * lives for the length of the call. The class does not enforce the order of initialising, creating
 * instances and deinitialising; the caller keeps it.
 */
#include "tools/host/PluginLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>

namespace ffglhost
{

using namespace abi;

namespace
{

// Fixed-width name fields need not end in NUL, so the scan stops at the width or at the first NUL,
// whichever comes first. "Gain" in a 16-byte field gives 4 characters.
std::string FixedString(const char* p, size_t width)
{
    size_t n = 0;
    while (n < width && p[n] != '\0')
        ++n;
    return std::string(p, n);
}

bool IsPointerResult(const Mixed& m)
{
    // A call that returns a pointer returns FF_FAIL in UIntValue when it fails.
    return m.PointerValue != nullptr && m.UIntValue != kFail;
}

} // namespace

// Closes the library but sends the plugin no codes, so instances and initialisation must be wound
// down before this runs.
PluginLibrary::~PluginLibrary()
{
    Unload();
}

// Each failure returns with plugMain_ null, so Loaded() is false, and with the reason in error_.
// An earlier plugin is closed first and is not restored if the new one fails.
bool PluginLibrary::Load(const std::string& path)
{
    Unload();
    error_.clear();
    path_ = path;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
    {
        error_ = path + ": no such file";
        return false;
    }
    if (!S_ISREG(st.st_mode))
    {
        error_ = path + ": not a file";
        return false;
    }
    // dlopen needs a slash to take the name as a path rather than a library to search for.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    // Clears any older message, so the dlerror() below reports this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here instead of during a later call. RTLD_LOCAL keeps
    // the plugin's symbols out of the lookup for libraries loaded afterwards, which matters
    // because every plugin exports the same plugMain name.
    handle_ = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
    {
        const char* e = dlerror();
        error_ = path + ": cannot load: " + (e ? e : "unknown error");
        return false;
    }
    plugMain_ = reinterpret_cast<PlugMainFn>(dlsym(handle_, "plugMain"));
    if (!plugMain_)
    {
        error_ = path + ": not an FFGL plugin (no plugMain)";
        dlclose(handle_);
        handle_ = nullptr;
        return false;
    }
    // This export is optional: if it is absent the pointer stays null and loading goes on.
    setLogCallback_ = reinterpret_cast<SetLogCallbackFn>(dlsym(handle_, "SetLogCallback"));
    // The first call into the plugin. It passes through Call, so an observer that is already set
    // sees it, with a null instance and before any initialise code.
    const PluginInfo* info = GetInfo();
    if (!info)
    {
        error_ = path + ": plugin returned no information block (code 0)";
        Unload();
        return false;
    }
    if (info->apiMajor < 2)
    {
        // The text is built before Unload because info points at memory the plugin owns, which may
        // be gone after dlclose.
        error_ = path + ": FFGL API " + std::to_string(info->apiMajor) + "." +
                 std::to_string(info->apiMinor) + ", version 2 or later needed";
        Unload();
        return false;
    }
    return true;
}

// Leaves handle_ and setLogCallback_ null, so a later Unload closes nothing and SetLogCallback
// does nothing. A null plugMain is reported with the same error as a missing information block.
bool PluginLibrary::Attach(PlugMainFn plugMain, const std::string& label)
{
    Unload();
    error_.clear();
    path_ = label;
    plugMain_ = plugMain;
    const PluginInfo* info = plugMain_ ? GetInfo() : nullptr;
    if (!info)
    {
        error_ = label + ": plugin returned no information block (code 0)";
        Unload();
        return false;
    }
    if (info->apiMajor < 2)
    {
        error_ = label + ": FFGL API " + std::to_string(info->apiMajor) + "." +
                 std::to_string(info->apiMinor) + ", version 2 or later needed";
        Unload();
        return false;
    }
    return true;
}

// Can be called repeatedly, since the handle is reset after closing. It leaves observer_, path_
// and error_ alone, which lets Load and Attach set their message first and unload afterwards.
void PluginLibrary::Unload()
{
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    plugMain_ = nullptr;
    setLogCallback_ = nullptr;
}

// Without a plugin the result is kFail and the observer hears nothing. Otherwise BeforeCall and
// AfterCall come in pairs around plugMain, with the same code and instance.
Mixed PluginLibrary::Call(uint32_t code, Mixed input, void* instance) const
{
    if (!plugMain_) return FromUInt(kFail);
    if (observer_) observer_->BeforeCall(code, instance);
    Mixed r = plugMain_(code, input, instance);
    if (observer_) observer_->AfterCall(code, instance, r);
    return r;
}

uint32_t PluginLibrary::CallU(uint32_t code, uint32_t input, void* instance) const
{
    return Call(code, FromUInt(input), instance).UIntValue;
}

// For codes that take a record by address. Only the integer part of the result is returned; codes
// that answer with a pointer use Call instead.
uint32_t PluginLibrary::CallP(uint32_t code, const void* input, void* instance) const
{
    return Call(code, FromPointer(input), instance).UIntValue;
}

// Calls the exported function directly, not through Call, so the observer does not see it.
void PluginLibrary::SetLogCallback(LogFn fn) const
{
    if (setLogCallback_) setLogCallback_(fn);
}

// The returned block belongs to the plugin: do not free it, and do not keep it beyond Unload.
// Identity() copies the fields out.
const PluginInfo* PluginLibrary::GetInfo() const
{
    Mixed r = Call(kGetInfo, FromUInt(0));
    return IsPointerResult(r) ? static_cast<const PluginInfo*>(r.PointerValue) : nullptr;
}

const ExtendedInfo* PluginLibrary::GetExtendedInfo() const
{
    Mixed r = Call(kGetExtendedInfo, FromUInt(0));
    return IsPointerResult(r) ? static_cast<const ExtendedInfo*>(r.PointerValue) : nullptr;
}

// Blocks the plugin does not supply leave their fields at the defaults, and hasExtended tells
// whether the second one was there.
PluginIdentity PluginLibrary::Identity() const
{
    PluginIdentity id;
    if (const PluginInfo* info = GetInfo())
    {
        id.apiMajor = info->apiMajor;
        id.apiMinor = info->apiMinor;
        id.id = FixedString(info->id, 4);
        id.name = FixedString(info->name, 16);
        id.type = info->type;
    }
    if (const ExtendedInfo* ext = GetExtendedInfo())
    {
        id.hasExtended = true;
        id.pluginMajor = ext->pluginMajor;
        id.pluginMinor = ext->pluginMinor;
        // A std::string must not be assigned from a null pointer, so missing texts become empty.
        id.description = ext->description ? ext->description : "";
        id.about = ext->about ? ext->about : "";
        id.extendedDataSize = ext->extendedDataSize;
    }
    return id;
}

uint32_t PluginLibrary::Initialise() const
{
    return CallU(kInitialiseV2);
}
uint32_t PluginLibrary::InitialiseV1() const
{
    return CallU(kInitialiseV1);
}
uint32_t PluginLibrary::Deinitialise() const
{
    return CallU(kDeinitialise);
}
uint32_t PluginLibrary::GetPluginCaps(uint32_t cap) const
{
    return CallU(kGetPluginCaps, cap);
}
uint32_t PluginLibrary::EnablePluginCap(uint32_t cap) const
{
    return CallU(kEnablePluginCap, cap);
}
uint32_t PluginLibrary::GetPluginShortName() const
{
    return CallU(kGetPluginShortName);
}

uint32_t PluginLibrary::SetHostInfo(const char* name, const char* version) const
{
    HostInfo info{name, version};
    return CallP(kSetHostInfo, &info);
}

uint32_t PluginLibrary::SetSampleRate(uint32_t rate) const
{
    return CallU(kSetSampleRate, rate);
}

bool PluginLibrary::GetThumbnail(Thumbnail& thumbnail) const
{
    // Cleared first, so a plugin that fills in nothing leaves no stale size or pointer. The
    // caller's old contents are lost even when the call fails.
    thumbnail = Thumbnail{0, 0, nullptr};
    return CallP(kGetThumbnail, &thumbnail) == kSuccess;
}

uint32_t PluginLibrary::NumParameters() const
{
    // The failure code must not be taken for a count; it becomes 0, which is also the answer when
    // no plugin is loaded.
    uint32_t n = CallU(kGetNumParameters);
    return n == kFail ? 0 : n;
}

std::optional<std::string> PluginLibrary::ParameterName(uint32_t index) const
{
    Mixed r = Call(kGetParameterName, FromUInt(index));
    if (!IsPointerResult(r)) return std::nullopt;
    return FixedString(static_cast<const char*>(r.PointerValue), 16);
}

// The float comes back in the integer result, so the failure code has to be ruled out before the
// bits are converted.
std::optional<float> PluginLibrary::ParameterDefault(uint32_t index) const
{
    uint32_t u = CallU(kGetParameterDefault, index);
    if (u == kFail) return std::nullopt;
    return BitsFloat(u);
}

uint32_t PluginLibrary::ParameterType(uint32_t index) const
{
    return CallU(kGetParameterType, index);
}

uint32_t PluginLibrary::NumParameterElements(uint32_t index) const
{
    uint32_t n = CallU(kGetNumParameterElements, index);
    return n == kFail ? 0 : n;
}

uint32_t PluginLibrary::ParameterUsage(uint32_t index) const
{
    return CallU(kGetParameterUsage, index);
}

// Unlike ParameterName, this reads up to the NUL with no width limit, so the plugin must terminate
// the text.
std::optional<std::string> PluginLibrary::ParameterElementName(uint32_t index,
                                                               uint32_t element) const
{
    ElementRef ref{index, element};
    Mixed r = Call(kGetParameterElementName, FromPointer(&ref));
    if (!IsPointerResult(r)) return std::nullopt;
    return std::string(static_cast<const char*>(r.PointerValue));
}

std::optional<float> PluginLibrary::ParameterElementValue(uint32_t index, uint32_t element) const
{
    ElementRef ref{index, element};
    uint32_t u = CallP(kGetParameterElementValue, &ref);
    if (u == kFail) return std::nullopt;
    return BitsFloat(u);
}

uint32_t PluginLibrary::SetParameterElementValue(uint32_t index, uint32_t element,
                                                 float value) const
{
    SetElementRecord rec;
    // Zeroing the whole record gives padding and any bytes not set below a known value.
    std::memset(&rec, 0, sizeof rec);
    rec.param = index;
    rec.element = element;
    rec.value = FromFloat(value);
    return CallP(kSetParameterElementValue, &rec);
}

// Writes min and max only on success. Describe relies on this to keep its 0..1 range for
// parameters that do not answer.
bool PluginLibrary::ParameterRange(uint32_t index, float& min, float& max) const
{
    RangeRecord rec{index, 0.0f, 0.0f};
    if (CallP(kGetRange, &rec) != kSuccess) return false;
    min = rec.min;
    max = rec.max;
    return true;
}

uint32_t PluginLibrary::ParameterVisibility(uint32_t index) const
{
    return CallU(kGetParameterVisibility, index);
}

namespace
{

// Shared by the group and display name queries, which differ only in the code. The plugin writes
// into a local buffer, and the text is copied out only if it reports success.
std::optional<std::string> StringQuery(const PluginLibrary& lib, uint32_t code, uint32_t index)
{
    char buf[257];
    std::memset(buf, 0, sizeof buf);
    ParamStringRecord rec;
    std::memset(&rec, 0, sizeof rec);
    rec.param = index;
    rec.buffer.address = buf;
    rec.buffer.maxToWrite = 256; // the last byte stays NUL: the plugin writes no terminator
    if (lib.CallP(code, &rec) != kSuccess) return std::nullopt;
    return std::string(buf);
}

} // namespace

std::optional<std::string> PluginLibrary::ParameterGroup(uint32_t index) const
{
    return StringQuery(*this, kGetParameterGroup, index);
}

std::optional<std::string> PluginLibrary::ParameterDisplayName(uint32_t index) const
{
    return StringQuery(*this, kGetParameterDisplayName, index);
}

// Unanswered queries do not stop the description: texts become empty, the default becomes 0 and
// the range stays 0..1. Options are fetched only for the option type.
ParamDesc PluginLibrary::Describe(uint32_t index) const
{
    ParamDesc d;
    d.index = index;
    d.name = ParameterName(index).value_or("");
    d.type = ParameterType(index);
    d.defaultValue = ParameterDefault(index).value_or(0.0f);
    d.hasRange = ParameterRange(index, d.min, d.max);
    d.displayName = ParameterDisplayName(index).value_or("");
    d.group = ParameterGroup(index).value_or("");
    if (d.type == kTypeOption)
    {
        const uint32_t n = NumParameterElements(index);
        // The cap of 4096 bounds the loop if the plugin reports an absurd count. DescribeAll and
        // FindParameter use the same limit.
        for (uint32_t e = 0; e < n && e < 4096; ++e)
        {
            d.options.push_back(ParameterElementName(index, e).value_or(""));
            // An element without a value gets its own index, so element 2 becomes 2.0. Both lists
            // grow together and keep equal length.
            d.optionValues.push_back(ParameterElementValue(index, e).value_or(float(e)));
        }
    }
    return d;
}

std::vector<ParamDesc> PluginLibrary::DescribeAll() const
{
    std::vector<ParamDesc> all;
    const uint32_t n = NumParameters();
    // Entries are added in index order without gaps, so all[i] describes parameter i.
    for (uint32_t i = 0; i < n && i < 4096; ++i)
        all.push_back(Describe(i));
    return all;
}

int PluginLibrary::FindParameter(const std::string& name) const
{
    // ParameterName returns at most 16 characters, so a longer key could never match. If two names
    // share their first 16 characters, the lower index wins.
    const std::string key = name.substr(0, 16);
    const uint32_t n = NumParameters();
    for (uint32_t i = 0; i < n && i < 4096; ++i)
    {
        auto got = ParameterName(i);
        if (got && *got == key) return int(i);
    }
    return -1;
}

// The result is an opaque handle to pass to the instance wrappers and finally to DeinstantiateGL.
// The plugin receives a copy of the viewport, so anything it writes there does not reach the
// caller.
void* PluginLibrary::InstantiateGL(const Viewport& vp) const
{
    Viewport copy = vp;
    Mixed r = Call(kInstantiateGL, FromPointer(&copy));
    if (r.UIntValue == kFail || r.PointerValue == nullptr) return nullptr;
    return r.PointerValue;
}

uint32_t PluginLibrary::DeinstantiateGL(void* instance) const
{
    return CallU(kDeinstantiateGL, 0, instance);
}

uint32_t PluginLibrary::Resize(void* instance, const Viewport& vp) const
{
    Viewport copy = vp;
    return CallP(kResize, &copy, instance);
}

uint32_t PluginLibrary::Connect(void* instance) const
{
    return CallU(kConnect, 0, instance);
}
uint32_t PluginLibrary::Disconnect(void* instance) const
{
    return CallU(kDisconnect, 0, instance);
}

uint32_t PluginLibrary::SetTime(void* instance, double seconds) const
{
    // The time goes by address because the integer input holds 32 bits and a double needs 64.
    double t = seconds;
    return CallP(kSetTime, &t, instance);
}

uint32_t PluginLibrary::SetBeatInfo(void* instance, float bpm, float barPhase) const
{
    BeatInfo b{bpm, barPhase};
    return CallP(kSetBeatInfo, &b, instance);
}

// The value is passed on as given, with no check against the parameter's range.
uint32_t PluginLibrary::SetParameter(void* instance, uint32_t index, float value) const
{
    SetParameterRecord rec;
    std::memset(&rec, 0, sizeof rec);
    rec.index = index;
    rec.value = FromFloat(value);
    return CallP(kSetParameter, &rec, instance);
}

std::optional<float> PluginLibrary::GetParameter(void* instance, uint32_t index) const
{
    uint32_t u = CallU(kGetParameter, index, instance);
    if (u == kFail) return std::nullopt;
    return BitsFloat(u);
}

std::optional<std::string> PluginLibrary::ParameterDisplay(void* instance, uint32_t index) const
{
    Mixed r = Call(kGetParameterDisplay, FromUInt(index), instance);
    if (!IsPointerResult(r)) return std::nullopt;
    // The text is copied at once, so the result does not depend on how long the plugin keeps its
    // buffer.
    return std::string(static_cast<const char*>(r.PointerValue));
}

uint32_t PluginLibrary::InputStatus(void* instance, uint32_t channel) const
{
    return CallU(kGetInputStatus, channel, instance);
}

// The frame record is passed by its own address, not copied, so it must stay valid until the call
// returns.
uint32_t PluginLibrary::ProcessOpenGL(void* instance, const FrameRecord& frame) const
{
    return CallP(kProcessOpenGL, &frame, instance);
}

} // namespace ffglhost
