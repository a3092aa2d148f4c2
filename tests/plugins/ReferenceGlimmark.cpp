// Test effect: Glimmark drawn through every reference path its faster paths are held against
// (the general main program, one pass per field and debris stage, debris drawn from the state
// targets at every pixel, the motion history in one pass, the studio look's taps from the fields
// themselves). tools/paths.sh renders the demo through it and through the shipped plugin and
// compares the frames.
#include "effects/Vimo_Glimmark.h"
#include "kit/PluginInfo.h"

namespace
{
class ReferenceGlimmark : public Vimo_Glimmark
{
public:
    ReferenceGlimmark()
    {
        variants.enabled = false;
        physics.splitStages = true;
        debris.splitStages = true;
        debris.piecesFromTextures = true;
        debris.everyPieceAtEveryPixel = true;
        stab.historyInOnePass = true;
        studio.inField = false;
        studio.packedTaps = false;
    }
};
FFResult Factory(CFFGLPluginManager** out)
{
    *out = new ReferenceGlimmark();
    return FF_SUCCESS;
}
CFFGLPluginInfo s_info(Factory, "RFG1", "Reference Glimmark", 2, 1, 1, 0, FF_EFFECT, "", "");
} // namespace
