// Clearing an off-screen target to transparent black; targets that only grow.
#include "gpu/ClearTarget.h"

#include "kit/GL.h"
#include "kit/Scopes.h"

#include <algorithm>

// GrowTarget keeps a target that is large enough on both sides and otherwise replaces it, then
// clears the new one through ClearBoundTarget, which acts on whichever framebuffer is bound at the
// call.
void ClearBoundTarget()
{
    GLfloat previous[4] = {0.f, 0.f, 0.f, 0.f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

bool GrowTarget(RenderTarget& target, int width, int height, GLenum format)
{
    if (target.Exists() && target.width >= width && target.height >= height) return true;
    // Neither side shrinks: a 100 x 50 target asked for 80 x 60 becomes 100 x 60.
    const int w = std::max(width, target.width), h = std::max(height, target.height);
    ReleaseTarget(target);
    if (!CreateTarget(target, w, h, format)) return false;
    FramebufferScope bound(target.framebuffer);
    ClearBoundTarget();
    return true;
}
