// The registration record.
#include "kit/PluginInfo.h"

#include <cstring>

namespace
{
// Not owned. The null is a constant initialiser, set before any constructor runs, so a record that
// is a global in another source file can register itself during start-up.
const CFFGLPluginInfo* g_current = nullptr;

// Copies up to width bytes, stopping after the first zero byte.
void CopyField(char* dst, const char* src, size_t width)
{
    std::memset(dst, 0, width);
    if (!src) return;
    for (size_t i = 0; i < width; ++i)
    {
        // A source that fills the field leaves no terminator: with width 4, "ABCD" takes all four
        // bytes while "AB" is followed by two zeros.
        dst[i] = src[i];
        if (src[i] == '\0') break;
    }
}
} // namespace

CFFGLPluginInfo::CFFGLPluginInfo(FFPluginFactory f, const char* id, const char* name,
                                 FFUInt32 apiMajor, FFUInt32 apiMinor, FFUInt32 pluginMajor,
                                 FFUInt32 pluginMinor, FFUInt32 pluginType, const char* description,
                                 const char* about, FFUInt32 extendedDataSize,
                                 const void* extendedData, FFPluginHook initialise,
                                 FFPluginHook deinitialise)
    : factory(f), initialiseHook(initialise), deinitialiseHook(deinitialise),
      description_(description ? description : ""), about_(about ? about : "")
{
    std::memset(&info, 0, sizeof(info));
    std::memset(&extended, 0, sizeof(extended));
    info.APIMajorVersion = apiMajor;
    info.APIMinorVersion = apiMinor;
    CopyField(info.PluginUniqueID, id, sizeof(info.PluginUniqueID));
    CopyField(info.PluginName, name, sizeof(info.PluginName));
    info.PluginType = pluginType;
    extended.PluginMajorVersion = pluginMajor;
    extended.PluginMinorVersion = pluginMinor;
    // These point into the record's own strings, so they last as long as the record does; a copy
    // would point into the original.
    extended.Description = description_.c_str();
    extended.About = about_.c_str();
    extended.ExtendedDataSize = extendedDataSize;
    // The block is not copied, so the caller must keep it alive as long as the record is read.
    extended.ExtendedDataBlock = const_cast<void*>(extendedData);
    g_current = this;
}

CFFGLPluginInfo::~CFFGLPluginInfo()
{
    // Destroying an older record leaves a newer one current. Destroying the current one does not
    // bring back its predecessor.
    if (g_current == this) g_current = nullptr;
}

const PluginInfoStruct* GetCurrentPluginInfo()
{
    return g_current ? &g_current->info : nullptr;
}

const CFFGLPluginInfo* GetCurrentPluginRecord()
{
    return g_current;
}
