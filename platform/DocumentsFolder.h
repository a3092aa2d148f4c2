// The user's documents folder, as the OS layer finds it.
#pragma once

#include <string>

namespace platform
{
// The user's documents folder as UTF-8 (Windows) or bytes (elsewhere), without a trailing
// separator; empty when unknown. Looked up once per process; a failed lookup is not retried.
const std::string& DocumentsFolder();

// The same lookup, uncached: reads the environment (and on Linux the XDG user-dirs file) now.
std::string LookupDocumentsFolder();
} // namespace platform
