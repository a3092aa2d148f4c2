// Render targets: a framebuffer with one colour texture; and the texture record used for binding.
#pragma once

#include "kit/FFGLTypes.h"
#include "kit/GL.h"

struct RenderTarget
{
    int width = 0;
    int height = 0;
    GLenum internalFormat = GL_RGBA8;
    GLuint framebuffer = 0;
    GLuint depthBuffer = 0;
    GLuint texture = 0;

    bool Exists() const { return framebuffer != 0; }
};

// Makes the target (linear filtering, nearest for unsigned integer formats, clamp to edge, no
// mipmaps). Fails, changing nothing, when the target already exists; on any GL failure deletes
// what it made and returns false.
bool CreateTarget(RenderTarget& t, int width, int height, GLenum internalFormat);
// Deletes the framebuffer, depth buffer and texture; width and height become 0.
void ReleaseTarget(RenderTarget& t);

// What a pass needs to sample a picture: sizes, hardware sizes and the GL texture.
struct TextureRecord
{
    FFUInt32 width = 0;
    FFUInt32 height = 0;
    FFUInt32 hardwareWidth = 0;
    FFUInt32 hardwareHeight = 0;
    GLuint texture = 0;

    static TextureRecord Of(const RenderTarget& t)
    {
        return {FFUInt32(t.width), FFUInt32(t.height), FFUInt32(t.width), FFUInt32(t.height),
                t.texture};
    }
    static TextureRecord Of(const FFGLTextureStruct& s)
    {
        return {s.Width, s.Height, s.HardwareWidth, s.HardwareHeight, s.Handle};
    }
    // (width / hardware width, height / hardware height); 1 where a hardware size is 0.
    float MaxU() const { return hardwareWidth ? float(width) / float(hardwareWidth) : 1.0f; }
    float MaxV() const { return hardwareHeight ? float(height) / float(hardwareHeight) : 1.0f; }
};
