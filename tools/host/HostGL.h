// OpenGL for the host side: core-profile prototypes from GL/glcorearb.h, resolved by linking
// libOpenGL (glvnd), which dispatches to the context made current through EGL. No GLEW here:
// the plugin has its own loader and the host must not share it.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
