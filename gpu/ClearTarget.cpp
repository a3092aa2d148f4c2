// Clearing an off-screen target or a rectangle to transparent black; targets that only grow.
#include "gpu/ClearTarget.h"

#include "kit/GL.h"
#include "kit/Scopes.h"

#include <algorithm>

// Clears colour through the bound draw framebuffer while leaving the host's GL state as it was
// found. ClearBoundTarget is the base: glClear obeys the scissor, so ClearBoundRect limits it to a
// rectangle, and GrowTarget uses it on new memory. DrawOfTransparentBlack only reads state and
// changes nothing.
void ClearBoundTarget()
{
    GLfloat previous[4] = {0.f, 0.f, 0.f, 0.f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

BlackDraw DrawOfTransparentBlack()
{
    if (glIsEnabled(GL_SCISSOR_TEST) || glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_STENCIL_TEST))
        return BlackDraw::Writes;
    GLint second = GL_NONE;
    glGetIntegerv(GL_DRAW_BUFFER1, &second);
    if (second != GL_NONE) return BlackDraw::Writes;
    if (!glIsEnabledi(GL_BLEND, 0)) return BlackDraw::Clears;
    GLint equation[2] = {0, 0}, source[2] = {0, 0}, destination[2] = {0, 0};
    glGetIntegeri_v(GL_BLEND_EQUATION_RGB, 0, &equation[0]);
    glGetIntegeri_v(GL_BLEND_EQUATION_ALPHA, 0, &equation[1]);
    glGetIntegeri_v(GL_BLEND_SRC_RGB, 0, &source[0]);
    glGetIntegeri_v(GL_BLEND_SRC_ALPHA, 0, &source[1]);
    glGetIntegeri_v(GL_BLEND_DST_RGB, 0, &destination[0]);
    glGetIntegeri_v(GL_BLEND_DST_ALPHA, 0, &destination[1]);
    // Black times a factor of the source alone is 0; what is there times one is itself.
    const auto ofSource = [](GLint f)
    {
        return f == GL_ZERO || f == GL_ONE || f == GL_SRC_COLOR || f == GL_ONE_MINUS_SRC_COLOR ||
               f == GL_SRC_ALPHA || f == GL_ONE_MINUS_SRC_ALPHA;
    };
    const auto oneForBlack = [](GLint f)
    { return f == GL_ONE || f == GL_ONE_MINUS_SRC_COLOR || f == GL_ONE_MINUS_SRC_ALPHA; };
    // Colour and alpha must both pass. With GL_ONE and GL_ONE_MINUS_SRC_ALPHA, black gives 0 * 1 +
    // there * (1 - 0), which is what was there.
    for (int i = 0; i < 2; ++i)
        if (equation[i] != GL_FUNC_ADD || !ofSource(source[i]) || !oneForBlack(destination[i]))
            return BlackDraw::Writes;
    return BlackDraw::Keeps;
}

void ClearBoundRect(int x, int y, int w, int h)
{
    // Read before glScissor overwrites it; the test is switched only if it was off.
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
    // The format is not compared here; it matters only when a target is made.
    if (target.Exists() && target.width >= width && target.height >= height) return true;
    // Neither side shrinks: 800 x 200 asked for 400 x 600 becomes 800 x 600.
    const int w = std::max(width, target.width), h = std::max(height, target.height);
    // The old target goes first, so its picture is lost, and a failed creation does not bring it
    // back.
    ReleaseTarget(target);
    if (!CreateTarget(target, w, h, format)) return false;
    FramebufferScope bound(target.framebuffer);
    ClearBoundTarget();
    return true;
}
