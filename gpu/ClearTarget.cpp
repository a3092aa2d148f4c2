// Clearing an off-screen target to transparent black.
#include "gpu/ClearTarget.h"

#include "kit/GL.h"

void ClearBoundTarget()
{
    GLfloat previous[4] = {0.f, 0.f, 0.f, 0.f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}
