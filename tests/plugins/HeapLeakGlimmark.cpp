// Test effect: Glimmark that keeps 1 KiB of heap more every frame, for the soak's own check.
#include "effects/Vimo_Glimmark.h"
#include "kit/PluginInfo.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The blocks stay reachable through a chain, so nothing can fold the allocation away.
void* s_chain = nullptr;

class HeapLeakGlimmark : public Vimo_Glimmark
{
public:
    FFResult RenderFrame(const ProcessOpenGLStruct* frame) override
    {
        if (void* block = std::malloc(1024))
        {
            std::memset(block, 0x5a, 1024);
            std::memcpy(block, &s_chain, sizeof s_chain);
            s_chain = block;
        }
        return Vimo_Glimmark::RenderFrame(frame);
    }
};
FFResult Factory(CFFGLPluginManager** out)
{
    *out = new HeapLeakGlimmark();
    return FF_SUCCESS;
}
CFFGLPluginInfo s_info(Factory, "TLH1", "Heap Leak Glimmark", 2, 1, 1, 0, FF_EFFECT, "", "");
} // namespace
