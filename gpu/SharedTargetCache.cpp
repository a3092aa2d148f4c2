// The shared target registry: created on first use, never destroyed, unlocked (one render thread).
#include "gpu/SharedTargetCache.h"

#include "platform/GLContextKey.h"

#include <vector>

namespace
{
// Lets slots with the same GL context and size share one target by counting references. Acquiring
// looks at the slot's own entry, then at the registry, and creates a target last; releasing undoes
// one acquire.
std::vector<SharedTarget*>& Registry()
{
    static std::vector<SharedTarget*>* entries = new std::vector<SharedTarget*>();
    return *entries;
}

bool Matches(const SharedTarget* e, void* ctx, int w, int h)
{
    return e->context == ctx && e->width == w && e->height == h && e->format == GL_RGBA8 &&
           e->target.Exists();
}
} // namespace

bool AcquireSharedTarget(SharedSlot& slot, int width, int height)
{
    void* ctx = platform::CurrentGLContextKey();
    // No reference is added here, so a slot can ask again every frame and still owe one release.
    if (slot.entry && Matches(slot.entry, ctx, width, height)) return true;
    ReleaseSharedTarget(slot);
    for (SharedTarget* e : Registry())
    {
        if (Matches(e, ctx, width, height))
        {
            ++e->references;
            slot.entry = e;
            return true;
        }
    }
    // Starts at one reference, this slot's, and joins the registry only once its target exists.
    auto* e = new SharedTarget{ctx, width, height, GL_RGBA8, 1, RenderTarget{}};
    if (!CreateTarget(e->target, width, height, GL_RGBA8))
    {
        ReleaseTarget(e->target);
        delete e;
        return false;
    }
    Registry().push_back(e);
    slot.entry = e;
    return true;
}

void ReleaseSharedTarget(SharedSlot& slot)
{
    SharedTarget* e = slot.entry;
    // Emptied first, so releasing the same slot twice counts once.
    slot.entry = nullptr;
    if (!e) return;
    int before = e->references--;
    // before is the count ahead of the decrement: 2 leaves one user and stops here, 1 was the
    // last.
    if (before >= 2) return;
    auto& reg = Registry();
    for (size_t i = 0; i < reg.size(); ++i)
        if (reg[i] == e)
        {
            reg.erase(reg.begin() + long(i));
            break;
        }
    ReleaseTarget(e->target);
    delete e;
}

int SharedTargetCount()
{
    return int(Registry().size());
}
