// The framework's common parameter block, registered after the effect's own parameters.
#pragma once

#include <string>

class FXBase;

// Registers the block in order under its conditions, sets the motion flags and genericInertia,
// then gives every parameter its display name (underscores shown as spaces).
void RegisterCommonParams(FXBase& fx, bool make3D, int defaultScope,
                          const std::string& effectSource);

// The name with each underscore replaced by a space.
std::string DisplayNameOf(const std::string& name);
