// Glimmark's fragment source: the Vimo helpers followed by the effect's entry.
#pragma once

#include <string>

std::string GlimmarkFragmentSource();
