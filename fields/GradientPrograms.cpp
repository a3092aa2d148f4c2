// The gradient pass's programs: kFlowGradientFS, and the physics text switched to read its target.
#include "fields/FieldStages.h"
#include "fields/FieldState.h"

#include <string>

extern const char kQuadVS[];
extern const char kPhysicsFS[];
extern const char kFlowGradientFS[];

bool CompileGradientPrograms(PhysicsFieldState& s)
{
    std::string text = kPhysicsFS;
    const size_t firstLineEnd = text.find('\n');
    text.insert(firstLineEnd == std::string::npos ? text.size() : firstLineEnd + 1,
                "#define FX_GRADIENT_TEXTURE 1\n");
    return CompileProgram(s.gradientProgram, kQuadVS, kFlowGradientFS) &&
           CompileProgram(s.physicsFromGradients, kQuadVS, text.c_str());
}
