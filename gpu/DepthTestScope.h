// The depth test's state for the scope's life: what a pass that culls by depth changes, put back.
#pragma once

#include "kit/GL.h"

// Saves the depth test switch, function, write mask, range and clear value, the colour write
// mask and the polygon offset fill switch (turned off: it would move a quad's depth), and puts
// them back on exit. The passes inside set what they need.
class DepthTestScope
{
public:
    DepthTestScope();
    ~DepthTestScope();
    DepthTestScope(const DepthTestScope&) = delete;
    DepthTestScope& operator=(const DepthTestScope&) = delete;

private:
    bool test = false, offsetFill = false;
    GLint function = GL_LESS;
    GLboolean writes = GL_TRUE;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat range[2] = {0.0f, 1.0f};
    GLfloat clearDepth = 1.0f;
};
