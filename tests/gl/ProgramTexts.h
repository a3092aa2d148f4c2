// Records every program the plugin links in this process, with the texts its stages were given
// through glShaderSource and what the driver said of them, by routing four GLEW entry points
// through recorders.
#pragma once

#include "kit/GL.h"

#include <string>
#include <vector>

struct LinkedProgram
{
    std::string vertex, fragment; // as handed to glShaderSource, sources joined
    bool linked = true;           // every link of these texts succeeded
};

// Programs linked while one scene ran, by index into Programs().
struct SceneLinks
{
    std::string name;
    std::vector<size_t> programs; // distinct, in first-link order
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

    // Files the programs linked from now on under the named scene.
    void Enter(const std::string& scene);
    std::vector<SceneLinks> Scenes() const;

    // One line per shader that did not compile and per program that did not link, with the
    // scene and the first line of the driver's log.
    std::vector<std::string> Failures() const;
};
