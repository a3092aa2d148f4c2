// The depth test's state saved and put back.
#include "gpu/DepthTestScope.h"

// Reads the state into members on entry and writes it back on exit; the switches are read in the
// initialisers, before the body turns polygon offset off.
DepthTestScope::DepthTestScope()
    : test(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE),
      offsetFill(glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE)
{
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetFloatv(GL_DEPTH_RANGE, range);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    if (offsetFill) glDisable(GL_POLYGON_OFFSET_FILL);
}

DepthTestScope::~DepthTestScope()
{
    // Set both ways, because a pass inside may have switched the test either way.
    if (test)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    if (offsetFill) glEnable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GLenum(function));
    glDepthMask(writes);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glDepthRange(range[0], range[1]);
    glClearDepth(clearDepth);
}
