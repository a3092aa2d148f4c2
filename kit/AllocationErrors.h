// GL errors raised by the plugin's own allocations: read at once, so none waits for the host's
// next glGetError, and the reason of the last failure kept for the frame's failure line.
//
// GL cannot tell whose an error flag is. The flags are read only right after the plugin defines
// storage (a target's texture, a buffer), which a steady frame never does; a flag the host left
// pending is read there as well and is then lost to the host. Only GL_OUT_OF_MEMORY fails the
// allocation, so an error the host leaves behind every frame never stops the plugin drawing.
// All instances render from one thread; the reason is not synchronised.
#pragma once

#include "kit/GL.h"

// Reads every pending error flag; true when GL_OUT_OF_MEMORY was among them, which is then
// noted as the reason of the failure.
bool AllocationOutOfMemory();

// Notes why an allocation failed (a static text: a GL enum name or a short phrase).
void NoteAllocationFailure(const char* reason);

// The reason noted by the last failed allocation; "unknown" when none was noted.
const char* LastAllocationFailure();

// "GL_OUT_OF_MEMORY", "GL_FRAMEBUFFER_UNSUPPORTED", ...; "GL error" for codes it does not know.
const char* GLEnumName(GLenum value);
