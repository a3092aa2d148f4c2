// Host GL state save and restore around plugin calls.
#include "kit/GLStateGuard.h"

namespace
{
// Captures the host's GL state on construction and writes it back on destruction, so one scope
// around a plugin call isolates it. Between the two, the constructor also neutralises settings
// that would change the plugin's drawing. This table and the switches array share one index, so an
// added switch needs both a new entry here and a larger kSwitches.
const GLenum kDrawingSwitches[GLStateGuard::kSwitches] = {GL_CULL_FACE,
                                                          GL_DEPTH_TEST,
                                                          GL_STENCIL_TEST,
                                                          GL_SCISSOR_TEST,
                                                          GL_RASTERIZER_DISCARD,
                                                          GL_COLOR_LOGIC_OP,
                                                          GL_SAMPLE_ALPHA_TO_COVERAGE,
                                                          GL_CLIP_DISTANCE0};
} // namespace

GLStateGuard::GLStateGuard()
{
    // Draw and read bindings are saved apart because a host may have two different framebuffers
    // bound.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Must be read before the loop, which moves the active unit to reach each unit's bindings.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    for (int i = 0; i < kUnits; ++i)
    {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures[i]);
        glGetIntegerv(GL_SAMPLER_BINDING, &samplers[i]);
        // glBindSampler takes the plain unit index, unlike glActiveTexture, which takes
        // GL_TEXTURE0 + i.
        if (samplers[i]) glBindSampler(GLuint(i), 0);
    }
    glActiveTexture(GLenum(activeTexture));
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    if (unpackBuffer) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (int i = 0; i < kSwitches; ++i)
    {
        // The destructor only enables what was on here, so code run under the guard must itself
        // turn off any of these switches it enables.
        switches[i] = glIsEnabled(kDrawingSwitches[i]) == GL_TRUE;
        if (switches[i]) glDisable(kDrawingSwitches[i]);
    }
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    if (!(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]))
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

GLStateGuard::~GLStateGuard()
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glUseProgram(GLuint(program));
    for (int i = 0; i < kUnits; ++i)
    {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, GLuint(textures[i]));
        // A unit that had no sampler is skipped, so the plugin must not leave one of its own
        // bound.
        if (samplers[i]) glBindSampler(GLuint(i), GLuint(samplers[i]));
    }
    // Comes after the loop, which leaves the last unit active.
    glActiveTexture(GLenum(activeTexture));
    glBindVertexArray(GLuint(vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    if (unpackBuffer) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    for (int i = 0; i < kSwitches; ++i)
        if (switches[i]) glEnable(kDrawingSwitches[i]);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
}
