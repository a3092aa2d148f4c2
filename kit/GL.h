// The one place the kit and the framework include OpenGL from: GLEW's loader.
#pragma once

#include <GL/glew.h>
