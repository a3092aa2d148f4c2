// Clearing an off-screen target or a rectangle to transparent black; targets that only grow.
#include "gpu/ClearTarget.h"

#include "kit/GL.h"
#include "kit/Scopes.h"

#include <algorithm>

void ClearBoundTarget()
{
    GLfloat previous[4] = {0.f, 0.f, 0.f, 0.f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

bool DrawOfTransparentBlackIsAClear()
{
    if (glIsEnabledi(GL_BLEND, 0) || glIsEnabled(GL_SCISSOR_TEST) || glIsEnabled(GL_DEPTH_TEST) ||
        glIsEnabled(GL_STENCIL_TEST))
        return false;
    GLint second = GL_NONE;
    glGetIntegerv(GL_DRAW_BUFFER1, &second);
    return second == GL_NONE;
}

void ClearBoundRect(int x, int y, int w, int h)
{
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glScissor(x, y, w, h);
    if (!scissor) glEnable(GL_SCISSOR_TEST);
    ClearBoundTarget();
    if (!scissor) glDisable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
}

bool GrowTarget(RenderTarget& target, int width, int height, GLenum format)
{
    if (target.Exists() && target.width >= width && target.height >= height) return true;
    const int w = std::max(width, target.width), h = std::max(height, target.height);
    ReleaseTarget(target);
    if (!CreateTarget(target, w, h, format)) return false;
    FramebufferScope bound(target.framebuffer);
    ClearBoundTarget();
    return true;
}
