// Clearing an off-screen target to transparent black without changing the host's clear colour,
// and targets that only grow, cleared when made.
#pragma once

#include "kit/RenderTarget.h"

// Clears the bound draw framebuffer's colour to (0, 0, 0, 0) and restores the clear colour.
void ClearBoundTarget();

// Makes target at least width x height in format, keeping it when it is already that large (a pass
// draws into the corner it needs, so a size that comes and goes makes no new objects). A new target
// is cleared: passes draw with the host's blending, which keeps a share of whatever new memory
// holds. False when it cannot be made.
bool GrowTarget(RenderTarget& target, int width, int height, GLenum format);
