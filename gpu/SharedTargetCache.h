// Process-wide registry of full-size RGBA8 scratch targets shared by instances on one GL context.
#pragma once

#include "kit/RenderTarget.h"

struct SharedTarget
{
    void* context = nullptr;
    int width = 0;
    int height = 0;
    GLenum format = GL_RGBA8;
    int references = 0;
    RenderTarget target;
};

// A per-instance reference to an entry, or empty.
struct SharedSlot
{
    SharedTarget* entry = nullptr;

    bool Empty() const { return entry == nullptr; }
    RenderTarget* Target() const { return entry ? &entry->target : nullptr; }
};

// Points the slot at an entry of the current context with this size, creating it when needed.
bool AcquireSharedTarget(SharedSlot& slot, int width, int height);
// Drops the slot's reference; the last reference deletes the target and the entry.
void ReleaseSharedTarget(SharedSlot& slot);

// Entries in the registry (for tests and leak checks).
int SharedTargetCount();
