// Warm-up draws: stand-in textures, 1x1 targets and the draw with every binding put back.
#include "gpu/WarmUp.h"

#include "gpu/ClearTarget.h"
#include "gpu/MultiTarget.h"
#include "gpu/TileDraw.h"
#include "kit/Scopes.h"

namespace
{
// Limits the samplers of one draw; the fixed arrays in WarmUpDraw have this size, so it refuses a
// larger count before filling them.
constexpr int kUnits = 16;

// A stand-in of the format and sides, made (and cleared) on first use.
GLuint StandIn(WarmUpKit& kit, GLenum format, int w, int h)
{
    for (const RenderTarget& t : kit.standIns)
        if (t.internalFormat == format && t.width == w && t.height == h) return t.texture;
    RenderTarget t;
    // On failure the caller gets texture 0 and WarmUpDraw still draws, with nothing bound on that
    // unit.
    if (!CreateTarget(t, w, h, format)) return 0;
    {
        FramebufferScope bound(t.framebuffer);
        // An unsigned integer texture cannot be cleared with the float clear colour, so it needs
        // the integer clear call.
        if (format == GL_RGBA32UI)
        {
            const GLuint zero[4] = {0, 0, 0, 0};
            glClearBufferuiv(GL_COLOR, 0, zero);
        }
        else
        {
            ClearBoundTarget();
        }
    }
    kit.standIns.push_back(t);
    return t.texture;
}

// 1x1 targets of the formats in order, distinct, made on first use.
bool Outputs(WarmUpKit& kit, std::initializer_list<GLenum> formats,
             const RenderTarget* out[MultiTarget::kMax])
{
    // Made first, so the vector does not move under the pointers taken below.
    for (GLenum format : formats)
    {
        size_t have = 0, need = 0;
        // For RGBA8, RGBA16F, RGBA8 this gives need = 2 at the first entry; the third entry then
        // finds have = 2 and makes nothing.
        for (GLenum f : formats)
            need += f == format;
        for (const RenderTarget& t : kit.targets)
            have += t.internalFormat == format;
        for (; have < need; ++have)
        {
            RenderTarget t;
            // Targets made before a failure stay in the kit, to be reused or released with it.
            if (!CreateTarget(t, 1, 1, format)) return false;
            kit.targets.push_back(t);
        }
    }
    int n = 0;
    for (GLenum format : formats)
    {
        const RenderTarget* pick = nullptr;
        for (const RenderTarget& t : kit.targets)
        {
            bool taken = false;
            // Skips targets already given to an earlier output, so a repeated format gets a second
            // texture. The first loop made enough of each format, so pick is set.
            for (int i = 0; i < n; ++i)
                taken = taken || out[i] == &t;
            if (!taken && t.internalFormat == format)
            {
                pick = &t;
                break;
            }
        }
        out[n++] = pick;
    }
    return true;
}

// The quad's first vertex as one point, the size from the program.
void DrawPoint(const Quad& q)
{
    GLint previous = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
    ProgramPointSizeOn sized;
    glBindVertexArray(q.vertexArray);
    glDrawArrays(GL_POINTS, 0, 1);
    glBindVertexArray(GLuint(previous));
}
} // namespace

GLenum BoundFramebufferFormat()
{
    GLint fbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    if (!fbo) return GL_RGBA8;
    GLint type = GL_NONE, name = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // A renderbuffer or an empty attachment has no texture to ask for a format.
    if (type != GL_TEXTURE) return GL_RGBA8;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    GLint format = 0;
    {
        ScopedTextureBinding bound(0, GLuint(name));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    }
    // Formats other than these three, such as GL_RGB10_A2, are reported as GL_RGBA8.
    return format == GL_RGBA8 || format == GL_RGBA16F || format == GL_RGBA32F ? GLenum(format)
                                                                              : GL_RGBA8;
}

void WarmUpDraw(WarmUpKit& kit, Program& p, const WarmSampler* samplers, int count,
                std::initializer_list<GLenum> formats, bool point)
{
    const int outputs = int(formats.size());
    if (!p.Ready() || !kit.quad || outputs < 1 || outputs > MultiTarget::kMax || count < 0 ||
        count > kUnits)
        return;
    const RenderTarget* out[MultiTarget::kMax] = {};
    if (!Outputs(kit, formats, out)) return;
    MultiTarget multi;
    // One output draws through its target's own framebuffer, so the joint one is made only for two
    // or more.
    if (outputs > 1 && !CreateMultiTarget(multi, out, outputs)) return;
    GLuint textures[kUnits] = {};
    int unit = 0;
    for (int i = 0; i < count; ++i)
        textures[unit++] = StandIn(kit, samplers[i].format, samplers[i].width, samplers[i].height);
    {
        FramebufferScope bound(outputs > 1 ? multi.framebuffer : out[0]->framebuffer);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glViewport(0, 0, 1, 1);
        ProgramScope used(p.id);
        GLint locations[kUnits], previous[kUnits] = {};
        unit = 0;
        for (int i = 0; i < count; ++i)
        {
            locations[unit] = glGetUniformLocation(p.id, samplers[i].name);
            // A sampler the linker dropped has location -1 and is neither read nor set, but its
            // unit is still counted. If the second of three is missing, the third still reads unit
            // 2, matching textures[2].
            if (locations[unit] >= 0)
            {
                // Sampler uniforms belong to the program and outlast the draw, so the old unit is
                // kept for putting back.
                glGetUniformiv(p.id, locations[unit], &previous[unit]);
                glUniform1i(locations[unit], unit);
            }
            ++unit;
        }
        GLint active = GL_TEXTURE0, onUnit[kUnits] = {};
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        for (int i = 0; i < unit; ++i)
        {
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            // The query answers for the active unit only, so each unit is selected before its
            // binding is saved and replaced.
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &onUnit[i]);
            glBindTexture(GL_TEXTURE_2D, textures[i]);
        }
        DrawQuad(*kit.quad);
        if (point) DrawPoint(*kit.quad);
        for (int i = 0; i < unit; ++i)
        {
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            glBindTexture(GL_TEXTURE_2D, GLuint(onUnit[i]));
        }
        glActiveTexture(GLenum(active));
        // glUniform1i acts on the program in use, so this must come before the ProgramScope ends.
        for (int i = 0; i < unit; ++i)
            if (locations[i] >= 0) glUniform1i(locations[i], previous[i]);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    // Runs after the scope has put the earlier framebuffer back, so the joint one is not deleted
    // while bound for drawing.
    ReleaseMultiTarget(multi);
}

void ReleaseWarmUp(WarmUpKit& kit)
{
    for (RenderTarget& t : kit.standIns)
        ReleaseTarget(t);
    for (RenderTarget& t : kit.targets)
        ReleaseTarget(t);
    // Emptying the lists keeps StandIn and Outputs from matching deleted textures, and a second
    // release finds nothing to do.
    kit.standIns.clear();
    kit.targets.clear();
}
