// Which extensions the current GL context lists.
#include "kit/Extensions.h"

#include "kit/GL.h"

#include <cstring>

// Compares whole names against the context's indexed list and stops at the first match; a partial
// name does not match, and no names gives false.
bool HasAnyExtension(std::initializer_list<const char*> names)
{
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i)
    {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (!e) continue;
        for (const char* name : names)
            if (std::strcmp(e, name) == 0) return true;
    }
    return false;
}
