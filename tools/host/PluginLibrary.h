// A loaded FFGL 2 plugin: dlopen by path, `plugMain` found, one typed wrapper per function code
// of FFGL 2. The wrappers only translate arguments and results; they make no GL
// calls and check no GL state (TestHost does that around them).
#pragma once

#include "tools/host/HostAbi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ffglhost
{

// Identity as read from codes 0 and 13.
struct PluginIdentity
{
    uint32_t apiMajor = 0;
    uint32_t apiMinor = 0;
    std::string id;   // 4 characters
    std::string name; // up to 16 characters
    uint32_t type = 0;
    bool hasExtended = false;
    uint32_t pluginMajor = 0;
    uint32_t pluginMinor = 0;
    std::string description;
    std::string about;
    uint32_t extendedDataSize = 0;
};

// Everything the host can learn about one parameter without an instance.
struct ParamDesc
{
    uint32_t index = 0;
    std::string name; // code 5, 16 characters at most
    uint32_t type = 0;
    float defaultValue = 0;
    bool hasRange = false; // code 41 answered
    float min = 0, max = 1;
    std::string displayName;          // code 51, empty when unanswered
    std::string group;                // code 50, empty when unanswered
    std::vector<std::string> options; // code 35 for option parameters
    std::vector<float> optionValues;  // code 36 for option parameters
};

// Sees every plugMain call made through a PluginLibrary (TestHost uses it to set up hostile host
// GL state before the call and to check it afterwards).
class CallObserver
{
public:
    virtual ~CallObserver() = default;
    virtual void BeforeCall(uint32_t code, void* instance) = 0;
    virtual void AfterCall(uint32_t code, void* instance, abi::Mixed result) = 0;
};

class PluginLibrary
{
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // dlopen + dlsym("plugMain") + code 0, rejecting API major < 2. False with a one-line Error():
    // "<path>: no such file", "<path>: not an FFGL plugin (no plugMain)", "<path>: FFGL API 1.5,
    // version 2 or later needed", "<path>: cannot load: <dlerror>".
    bool Load(const std::string& path);
    // Uses an in-process plugMain instead of a loaded library (tests of the host itself). The same
    // identity check as Load applies.
    bool Attach(abi::PlugMainFn plugMain, const std::string& label = "in-process plugin");
    void Unload(); // dlclose; the caller deinitialises first
    bool Loaded() const { return plugMain_ != nullptr; }
    const std::string& Path() const { return path_; }
    const std::string& Error() const { return error_; }

    // Every call below goes through Call(), which tells the observer (if any) before and after.
    void SetObserver(CallObserver* observer) { observer_ = observer; }
    CallObserver* Observer() const { return observer_; }

    // Raw call, for bad-input tests.
    abi::Mixed Call(uint32_t code, abi::Mixed input, void* instance = nullptr) const;
    uint32_t CallU(uint32_t code, uint32_t input = 0, void* instance = nullptr) const;
    uint32_t CallP(uint32_t code, const void* input, void* instance = nullptr) const;

    bool HasSetLogCallback() const { return setLogCallback_ != nullptr; }
    void SetLogCallback(abi::LogFn fn) const;

    // --- global codes
    const abi::PluginInfo* GetInfo() const;                            // 0
    const abi::ExtendedInfo* GetExtendedInfo() const;                  // 13
    PluginIdentity Identity() const;                                   // 0 + 13
    uint32_t Initialise() const;                                       // 34
    uint32_t InitialiseV1() const;                                     // 1 (must fail)
    uint32_t Deinitialise() const;                                     // 2
    uint32_t GetPluginCaps(uint32_t cap) const;                        // 10
    uint32_t EnablePluginCap(uint32_t cap) const;                      // 49
    uint32_t GetPluginShortName() const;                               // 33
    uint32_t SetHostInfo(const char* name, const char* version) const; // 39
    uint32_t SetSampleRate(uint32_t rate) const;                       // 40
    // 42: the plugin fills width, height and the pixel pointer; false when it has none.
    bool GetThumbnail(abi::Thumbnail& thumbnail) const;

    // --- parameter queries (no instance)
    uint32_t NumParameters() const;                                 // 4
    std::optional<std::string> ParameterName(uint32_t index) const; // 5 (16 chars at most)
    std::optional<float> ParameterDefault(uint32_t index) const;    // 6 (nullopt on FF_FAIL)
    uint32_t ParameterType(uint32_t index) const;                   // 15
    uint32_t NumParameterElements(uint32_t index) const;            // 31
    uint32_t ParameterUsage(uint32_t index) const;                  // 32
    std::optional<std::string> ParameterElementName(uint32_t index, uint32_t element) const; // 35
    std::optional<float> ParameterElementValue(uint32_t index, uint32_t element) const;      // 36
    uint32_t SetParameterElementValue(uint32_t index, uint32_t element, float value) const;  // 37
    bool ParameterRange(uint32_t index, float& min, float& max) const;                       // 41
    uint32_t ParameterVisibility(uint32_t index) const;                                      // 45
    std::optional<std::string> ParameterGroup(uint32_t index) const;                         // 50
    std::optional<std::string> ParameterDisplayName(uint32_t index) const;                   // 51
    ParamDesc Describe(uint32_t index) const; // all of the above for one parameter
    std::vector<ParamDesc> DescribeAll() const;
    // Index of the parameter whose code-5 name equals `name` (a name longer than 16 characters
    // is compared on its first 16), or -1.
    int FindParameter(const std::string& name) const;

    // --- instance codes
    void* InstantiateGL(const abi::Viewport& vp) const;                    // 18; nullptr on FF_FAIL
    uint32_t DeinstantiateGL(void* instance) const;                        // 19
    uint32_t Resize(void* instance, const abi::Viewport& vp) const;        // 23
    uint32_t Connect(void* instance) const;                                // 21
    uint32_t Disconnect(void* instance) const;                             // 22
    uint32_t SetTime(void* instance, double seconds) const;                // 20
    uint32_t SetBeatInfo(void* instance, float bpm, float barPhase) const; // 38
    uint32_t SetParameter(void* instance, uint32_t index, float value) const;          // 8
    std::optional<float> GetParameter(void* instance, uint32_t index) const;           // 9
    std::optional<std::string> ParameterDisplay(void* instance, uint32_t index) const; // 7
    uint32_t InputStatus(void* instance, uint32_t channel) const;                      // 16
    uint32_t ProcessOpenGL(void* instance, const abi::FrameRecord& frame) const;       // 17

private:
    void* handle_ = nullptr;
    abi::PlugMainFn plugMain_ = nullptr;
    abi::SetLogCallbackFn setLogCallback_ = nullptr;
    CallObserver* observer_ = nullptr;
    std::string path_;
    std::string error_;
};

} // namespace ffglhost
