// The scenes that bring every program the plugin can hand the driver into being: in-process
// instances through every section, path and switch combination, with each debris shape program
// and every specialised main program made too. The program-text test (Linux) and the program
// check of the Windows step both run them.
#pragma once

#include "tests/gl/InProcessFrame.h"

#include <functional>
#include <string>
#include <vector>

// The host framebuffer and input size every scene runs at.
constexpr int kProgramSceneWidth = 160, kProgramSceneHeight = 90;

// Runs every scene on a started frame of the size above. `enter` is called with each scene's name
// before the scene makes anything. Returns one line per failure: a set-up or frame that did not
// succeed, a specialised main program that did not compile.
std::vector<std::string> RunProgramScenes(InProcessFrame& frame,
                                          const std::function<void(const std::string&)>& enter);
