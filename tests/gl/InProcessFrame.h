// In-process frames: a framework object driven directly on a headless context, for tests that must
// read internal targets or size decisions back. Include instead of the host's GL headers.
#pragma once

#include "kit/GL.h"
#include "kit/GlewInit.h"
#include "kit/Plugin.h"
#include "tools/host/HeadlessGL.h"

#include <vector>

class InProcessFrame
{
public:
    // Context, GLEW and a host framebuffer of w x h (RGBA32F unless told).
    bool Start(int w, int h, GLenum format = GL_RGBA32F)
    {
        if (!gl.Valid() && !gl.Create()) return false;
        if (!EnsureGlew(nullptr)) return false;
        targetFormat = format;
        return Resize(w, h);
    }

    bool Resize(int w, int h)
    {
        Release();
        width = w;
        height = h;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(targetFormat), w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ok;
    }

    // Premultiplied RGBA floats, rows bottom-up.
    void SetInput(const std::vector<float>& rgba, int w, int h)
    {
        Upload(GL_RGBA32F, GL_FLOAT, rgba.data(), w, h);
    }

    // The same picture as the 8-bit texture most hosts send: each channel rounded to 1/255.
    void SetInput8(const std::vector<float>& rgba, int w, int h)
    {
        std::vector<unsigned char> bytes(rgba.size());
        for (size_t i = 0; i < rgba.size(); ++i)
        {
            const float v = rgba[i] > 0.0f ? (rgba[i] < 1.0f ? rgba[i] : 1.0f) : 0.0f;
            bytes[i] = static_cast<unsigned char>(v * 255.0f + 0.5f);
        }
        Upload(GL_RGBA8, GL_UNSIGNED_BYTE, bytes.data(), w, h);
    }

    // Frame f of a sequence: even frames 8-bit, odd ones float. 8-bit filtering takes its weights
    // in 1/256 steps, so a path that moves a tap by a float step shows there; float input shows a
    // path that drops precision.
    void SetInputInTurn(int f, const std::vector<float>& rgba, int w, int h)
    {
        if (f % 2 == 0)
            SetInput8(rgba, w, h);
        else
            SetInput(rgba, w, h);
    }

    void Upload(GLenum internalFormat, GLenum type, const void* pixels, int w, int h)
    {
        if (!input) glGenTextures(1, &input);
        glBindTexture(GL_TEXTURE_2D, input);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), w, h, 0, GL_RGBA, type, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        record = {FFUInt32(w), FFUInt32(h), FFUInt32(w), FFUInt32(h), input};
    }

    void SetSolidInput(int w, int h, float r, float g, float b, float a)
    {
        std::vector<float> px(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < px.size(); i += 4)
        {
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
            px[i + 3] = a;
        }
        SetInput(px, w, h);
    }

    // One frame into the host framebuffer with the whole framebuffer as viewport.
    FFResult Frame(CFFGLPlugin& plugin, double hostTime)
    {
        return FrameWithViewport(plugin, hostTime, width, height);
    }

    // One frame with a viewport of vw x vh (it may exceed the framebuffer; GL clips).
    FFResult FrameWithViewport(CFFGLPlugin& plugin, double hostTime, int vw, int vh)
    {
        plugin.SetTime(hostTime);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, vw, vh);
        FFGLTextureStruct* inputs[1] = {&record};
        ProcessOpenGLStruct frame{1, inputs, fbo};
        FFResult r = plugin.ProcessOpenGL(&frame);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return r;
    }

    FFGLViewportStruct Viewport() const { return {0, 0, FFUInt32(width), FFUInt32(height)}; }

    std::vector<float> Read()
    {
        std::vector<float> out(size_t(width) * size_t(height) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, out.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return out;
    }

    // A target's texture as RGBA floats.
    static std::vector<float> ReadTexture(GLuint texture, int w, int h)
    {
        std::vector<float> out(size_t(w) * size_t(h) * 4);
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

    void Release()
    {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colour) glDeleteTextures(1, &colour);
        fbo = colour = 0;
    }

    ~InProcessFrame()
    {
        if (!gl.Valid()) return;
        gl.MakeCurrent();
        Release();
        if (input) glDeleteTextures(1, &input);
    }

    ffglhost::HeadlessGL gl;
    GLuint fbo = 0, colour = 0, input = 0;
    int width = 0, height = 0;
    GLenum targetFormat = GL_RGBA32F;
    FFGLTextureStruct record{};
};
