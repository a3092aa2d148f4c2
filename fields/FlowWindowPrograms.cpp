// The flow window's optional programs: the gradient and signal passes, and the physics text
// switched to read their targets.
#include "fields/FieldStages.h"
#include "fields/FieldState.h"

#include <string>

// Compiles each optional pass together with the physics variant that reads its output. The stage
// needs both programs ready, so a failed pass skips its variant and the function returns false.
extern const char kQuadVS[];
extern const char kPhysicsFS[];
extern const char kPhysicsVS[];
extern const char kFlowGradientFS[];
extern const char kFlowSignalFS[];

namespace
{
// Inserts the define after the first line, since GLSL wants a #version line ahead of it; text
// without a newline gets it at the end.
std::string PhysicsTextWith(const char* define)
{
    std::string text = kPhysicsFS;
    const size_t firstLineEnd = text.find('\n');
    text.insert(firstLineEnd == std::string::npos ? text.size() : firstLineEnd + 1,
                std::string("#define ") + define + " 1\n");
    return text;
}
} // namespace

bool CompileGradientPrograms(PhysicsFieldState& s)
{
    return CompileProgram(s.gradientProgram, kQuadVS, kFlowGradientFS) &&
           CompileProgram(s.physicsFromGradients, kQuadVS,
                          PhysicsTextWith("FX_GRADIENT_TEXTURE").c_str());
}

// Takes kPhysicsVS because this variant may be drawn in tiles as well as over the quad.
bool CompileSignalPrograms(PhysicsFieldState& s)
{
    return CompileProgram(s.signalProgram, kQuadVS, kFlowSignalFS) &&
           CompileProgram(s.physicsFromSignal, kPhysicsVS,
                          PhysicsTextWith("FX_SIGNAL_TEXTURE").c_str());
}
