// The registration record: identity blocks the host reads raw, the factory and the optional hooks.
#pragma once

#include "kit/FFGLTypes.h"

#include <string>

class CFFGLPluginManager;

typedef FFResult (*FFPluginFactory)(CFFGLPluginManager** out);
typedef FFResult (*FFPluginHook)();

class CFFGLPluginInfo
{
public:
    // Builds the record and makes it the current plugin information of this module.
    CFFGLPluginInfo(FFPluginFactory factory, const char* id, const char* name, FFUInt32 apiMajor,
                    FFUInt32 apiMinor, FFUInt32 pluginMajor, FFUInt32 pluginMinor,
                    FFUInt32 pluginType, const char* description, const char* about,
                    FFUInt32 extendedDataSize = 0, const void* extendedData = nullptr,
                    FFPluginHook initialise = nullptr, FFPluginHook deinitialise = nullptr);
    ~CFFGLPluginInfo();
    CFFGLPluginInfo(const CFFGLPluginInfo&) = delete;
    CFFGLPluginInfo& operator=(const CFFGLPluginInfo&) = delete;

    // The two blocks sit first and back to back, as hosts read them.
    PluginInfoStruct info;
    PluginExtendedInfoStruct extended;

    FFPluginFactory factory;
    FFPluginHook initialiseHook;
    FFPluginHook deinitialiseHook;

private:
    std::string description_;
    std::string about_;
};

// The record of this module, or null when none was registered.
const PluginInfoStruct* GetCurrentPluginInfo();
const CFFGLPluginInfo* GetCurrentPluginRecord();
