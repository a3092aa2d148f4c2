// GL errors raised by the plugin's own allocations.
#include "kit/AllocationErrors.h"

namespace
{
// Records why the latest allocation failed and turns GL codes into text for messages.
// AllocationOutOfMemory reads the pending GL errors and passes a memory failure to
// NoteAllocationFailure, and LastAllocationFailure returns what was noted. The pointer is stored
// and not the characters, so a reason must stay valid for as long as it can be read, as a string
// literal does.
const char* g_reason = "unknown";
}

bool AllocationOutOfMemory()
{
    bool outOfMemory = false;
    // One flag per error code; the bound covers a lost context that keeps reporting.
    for (int i = 0; i < 16; ++i)
    {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        // Reading goes on after a match, so flags still pending are not left for a later check.
        // Other codes are consumed and dropped.
        if (e == GL_OUT_OF_MEMORY) outOfMemory = true;
    }
    // Without a memory error the earlier reason stays in place.
    if (outOfMemory) NoteAllocationFailure("GL_OUT_OF_MEMORY");
    return outOfMemory;
}

void NoteAllocationFailure(const char* reason)
{
    g_reason = reason ? reason : "unknown";
}

const char* LastAllocationFailure()
{
    return g_reason;
}

// Covers glGetError codes and glCheckFramebufferStatus results in one switch, since their values
// do not overlap. The results are literals and need no freeing.
const char* GLEnumName(GLenum value)
{
    switch (value)
    {
    case GL_NO_ERROR:
        return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    case GL_FRAMEBUFFER_UNDEFINED:
        return "GL_FRAMEBUFFER_UNDEFINED";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "GL_FRAMEBUFFER_UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
        return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
    default:
        return "GL error";
    }
}
