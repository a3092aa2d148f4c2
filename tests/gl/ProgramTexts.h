// Records every program the plugin links in this process, with the texts its stages were given
// through glShaderSource, by routing three GLEW entry points through recorders.
#pragma once

#include "kit/GL.h"

#include <string>
#include <vector>

struct LinkedProgram
{
    std::string vertex, fragment; // as handed to glShaderSource, sources joined
};

class ProgramTexts
{
public:
    ProgramTexts(); // GLEW must be initialised
    ~ProgramTexts();
    ProgramTexts(const ProgramTexts&) = delete;
    ProgramTexts& operator=(const ProgramTexts&) = delete;

    // Every distinct program linked since construction, in first-link order.
    std::vector<LinkedProgram> Programs() const;
};
