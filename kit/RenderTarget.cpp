// Render target creation and release.
#include "kit/RenderTarget.h"

#include "kit/AllocationErrors.h"

#if FX_POISON_TARGETS
#include <limits>
#include <vector>
#endif

namespace
{
bool IsUnsignedIntegerFormat(GLenum internalFormat)
{
    return internalFormat == GL_RGBA32UI || internalFormat == GL_RGBA16UI ||
           internalFormat == GL_RGBA8UI;
}

#if FX_POISON_TARGETS
// The poison build (tests only): every new target starts as what a GPU may hand back, never as
// the zeros a software rasteriser gives: NaN in float formats, opaque magenta in 8-bit ones, a
// loud bit pattern in integer ones. A pass that reads a texel before it was written then shows.
void Poison(GLenum format, GLenum type, int width, int height)
{
    const size_t n = size_t(width) * size_t(height) * 4;
    std::vector<unsigned char> bytes;
    std::vector<GLuint> words;
    std::vector<float> floats;
    const void* data = nullptr;
    if (type == GL_UNSIGNED_BYTE)
    {
        bytes.resize(n);
        for (size_t i = 0; i < n; i += 4)
        {
            bytes[i] = bytes[i + 2] = bytes[i + 3] = 255;
            bytes[i + 1] = 0;
        }
        data = bytes.data();
    }
    else if (type == GL_UNSIGNED_INT)
    {
        words.assign(n, 0xA5A5A5A5u);
        data = words.data();
    }
    else
    {
        floats.assign(n, std::numeric_limits<float>::quiet_NaN());
        data = floats.data();
    }
    // The whole unpack store at GL's defaults for the upload (a host may leave any of it set:
    // swapped bytes or a row length would read past the data), then put back.
    static const GLenum kStore[] = {
        GL_UNPACK_ALIGNMENT,    GL_UNPACK_ROW_LENGTH,  GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS,
        GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES, GL_UNPACK_SWAP_BYTES,  GL_UNPACK_LSB_FIRST};
    GLint held[8];
    for (int i = 0; i < 8; ++i)
    {
        glGetIntegerv(kStore[i], &held[i]);
        glPixelStorei(kStore[i], kStore[i] == GL_UNPACK_ALIGNMENT ? 4 : 0);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, data);
    for (int i = 0; i < 8; ++i)
        glPixelStorei(kStore[i], held[i]);
}
#endif

// Defines the bound texture's storage, without data. A pixel-unpack buffer the host left bound
// would turn the null data pointer into an offset into that buffer: it is unbound meanwhile.
// False when the driver ran out of memory (the error is read here, not left for the host).
bool DefineStorage(GLenum internalFormat, int width, int height)
{
    GLint unpack = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack);
    if (unpack) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    const bool integer = IsUnsignedIntegerFormat(internalFormat);
    const GLenum type = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE
                        : integer                  ? GL_UNSIGNED_INT
                                                   : GL_FLOAT;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0,
                 integer ? GL_RGBA_INTEGER : GL_RGBA, type, nullptr);
    const bool outOfMemory = AllocationOutOfMemory();
#if FX_POISON_TARGETS
    if (!outOfMemory) Poison(integer ? GL_RGBA_INTEGER : GL_RGBA, type, width, height);
#endif
    if (unpack) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpack));
    return !outOfMemory;
}
} // namespace

bool CreateTarget(RenderTarget& t, int width, int height, GLenum internalFormat)
{
    if (t.framebuffer != 0) return false;
    // Sizes the driver cannot make fail here, without raising a GL error.
    static GLint maxSize = 0;
    if (maxSize <= 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize)
    {
        NoteAllocationFailure("a side outside 1..GL_MAX_TEXTURE_SIZE");
        return false;
    }
    t.width = width;
    t.height = height;
    t.internalFormat = internalFormat;
    glGenFramebuffers(1, &t.framebuffer);
    glGenTextures(1, &t.texture);
    if (!t.framebuffer || !t.texture)
    {
        NoteAllocationFailure("no GL name");
        ReleaseTarget(t);
        return false;
    }
    GLint prevTex = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prevTex);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    if (!DefineStorage(internalFormat, width, height))
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(prevTex));
        ReleaseTarget(t);
        return false;
    }
    // Integer textures are complete only with nearest filtering.
    const GLint filter = IsUnsignedIntegerFormat(internalFormat) ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, GLuint(prevTex));

    GLint prevDraw = 0, prevRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(prevDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(prevRead));
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        NoteAllocationFailure(status ? GLEnumName(status) : "framebuffer status unknown");
        ReleaseTarget(t);
        return false;
    }
    return true;
}

void ReleaseTarget(RenderTarget& t)
{
    t.width = 0;
    t.height = 0;
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.depthBuffer) glDeleteRenderbuffers(1, &t.depthBuffer);
    if (t.texture) glDeleteTextures(1, &t.texture);
    t.framebuffer = 0;
    t.depthBuffer = 0;
    t.texture = 0;
}
