// Test effect: Glimmark drawn through every reference path its faster paths are held against
// (the general main program, one pass per field and debris stage, the flow window and the inertia
// taps reading the fields themselves, debris drawn from the state targets at every pixel with the
// general drawing program and each piece's reach from its size and speed, the motion history in
// one pass, the studio look's taps from the fields themselves; tests/gl/ReferencePaths.h).
// tools/paths.sh renders the demo through it and through the shipped plugin and compares the
// frames.
#include "effects/Vimo_Glimmark.h"
#include "kit/PluginInfo.h"
#include "tests/gl/ReferencePaths.h"

namespace
{
class ReferenceGlimmark : public Vimo_Glimmark
{
public:
    ReferenceGlimmark() { UseReferencePaths(*this); }
};
FFResult Factory(CFFGLPluginManager** out)
{
    *out = new ReferenceGlimmark();
    return FF_SUCCESS;
}
CFFGLPluginInfo s_info(Factory, "RFG1", "Reference Glimmark", 2, 1, 1, 0, FF_EFFECT, "", "");
} // namespace
