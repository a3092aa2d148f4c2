// Multi-target framebuffers.
#include "gpu/MultiTarget.h"

#include "kit/Scopes.h"

// Builds a framebuffer over textures that other targets own, so those must stay alive while it is
// drawn into. Whatever m held is released first and m is filled in last, so a failure at any step
// leaves it empty.
bool CreateMultiTarget(MultiTarget& m, const RenderTarget* const* targets, int n)
{
    ReleaseMultiTarget(m);
    if (n < 1 || n > MultiTarget::kMax || !targets) return false;
    for (int i = 0; i < n; ++i)
        if (!targets[i] || !targets[i]->texture) return false;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    if (!fbo) return false;
    bool complete = false;
    {
        // This scope closes before the completeness result is acted on, so a rejected framebuffer
        // is no longer bound when deleted.
        FramebufferScope bound(fbo);
        GLenum buffers[MultiTarget::kMax];
        for (int i = 0; i < n; ++i)
        {
            buffers[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
            glFramebufferTexture2D(GL_FRAMEBUFFER, buffers[i], GL_TEXTURE_2D, targets[i]->texture,
                                   0);
        }
        // A new framebuffer draws to attachment 0 alone until told otherwise.
        glDrawBuffers(n, buffers);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete)
    {
        glDeleteFramebuffers(1, &fbo);
        return false;
    }
    m.framebuffer = fbo;
    m.count = n;
    return true;
}

void ReleaseMultiTarget(MultiTarget& m)
{
    if (m.framebuffer) glDeleteFramebuffers(1, &m.framebuffer);
    m.framebuffer = 0;
    m.count = 0;
}
