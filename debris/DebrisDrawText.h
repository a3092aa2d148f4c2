// The debris drawing text with compile-time switches: one text serves the drawing, geometry,
// list and canvas passes and the per-shape drawing programs.
#pragma once

#include <string>

// "#define name value" and a line end.
std::string DebrisDefine(const char* name, int value = 1);

// The drawing text with `defines` (lines from DebrisDefine) inserted after its version line.
std::string DebrisDrawText(const std::string& defines);
