// Kit messages: one line each to standard output and the debugger output; the host's log hook.
#pragma once

#include "kit/FFGLTypes.h"

typedef void(FF_CALL* FFLogCallback)(char* text);

// Writes one line (a newline is added) to standard output and, on Windows, the debugger output.
void KitLog(const char* line);

// Stores the host's log function; the kit itself never calls it.
void StoreHostLogCallback(FFLogCallback cb);
FFLogCallback HostLogCallback();
