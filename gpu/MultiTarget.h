// A framebuffer that draws into several existing render targets at once (one pass, several
// outputs). It owns only the framebuffer; the targets keep their textures.
#pragma once

#include "kit/RenderTarget.h"

struct MultiTarget
{
    static constexpr int kMax = 4;
    GLuint framebuffer = 0;
    int count = 0;

    bool Exists() const { return framebuffer != 0; }
};

// Attaches the targets' textures as colour attachments 0..n-1 in order, with draw buffers to
// match. Fails (making nothing) when n is outside 1..kMax, a target is missing, or the
// framebuffer is incomplete. The framebuffer bindings are restored.
bool CreateMultiTarget(MultiTarget& m, const RenderTarget* const* targets, int n);
void ReleaseMultiTarget(MultiTarget& m);
