// Settings the field path tests run the walking clip with, one instance per path.
#pragma once

#include <ostream>
#include <utility>
#include <vector>

namespace fieldpaths
{
struct Settings
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
    int w = 640, h = 360; // output pixels fall between field texels (480 x 270)
};

inline void PrintTo(const Settings& s, std::ostream* os)
{
    *os << s.name;
}

inline const Settings kCases[] = {
    {"defaults", {}},
    {"defaults960", {}, 960, 540},
    {"person", {{"Scope", 1.0f}}},
    {"inertia2", {{"Inertia", 2.0f}}},
    {"reveal", {{"Scope", 1.0f}, {"Motion_Mode", 1.0f}, {"Motion", 0.7f}}},
};
} // namespace fieldpaths
