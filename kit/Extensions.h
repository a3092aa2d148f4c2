// Which extensions the current GL context lists.
#pragma once

#include <initializer_list>

// True when the context's extension list (glGetStringi) holds any of the names.
bool HasAnyExtension(std::initializer_list<const char*> names);
