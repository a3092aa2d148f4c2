// Snapshot and diff of the host GL state a plugin must give back unchanged: bindings, drawing
// switches and masks, pixel store, and the parameters of the host's input textures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ffglhost
{

struct GLStateSnapshot
{
    static constexpr int kUnits = 16;

    int drawFramebuffer = 0;
    int readFramebuffer = 0;
    int viewport[4] = {0, 0, 0, 0};
    int program = 0;
    int activeTexture = 0; // GL_TEXTURE0 + unit
    int texture2D[kUnits] = {};
    int sampler[kUnits] = {}; // sampler object bound on each unit (0: the texture's own state)
    int vertexArray = 0;
    int arrayBuffer = 0;
    int elementArrayBuffer = 0; // of the bound vertex array
    bool blend = false;
    int blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
    int blendEquationRgb = 0, blendEquationAlpha = 0;
    float blendColor[4] = {0, 0, 0, 0};
    bool depthTest = false;
    bool scissorTest = false;
    int scissorBox[4] = {0, 0, 0, 0};
    // Read-back and buffer state: pixel-pack and pixel-unpack buffers, pack store settings,
    // read-colour clamp, the generic and copy-write buffer bindings, and uniform buffer binding
    // point 0 with its range.
    int pixelPackBuffer = 0;
    int pixelUnpackBuffer = 0;
    int packAlignment = 4, packRowLength = 0, packSkipPixels = 0, packSkipRows = 0;
    int packSwapBytes = 0;
    int clampReadColor = 0;
    int copyWriteBuffer = 0;
    int uniformBuffer = 0;
    int uniformBuffer0 = 0;
    long long uniformBuffer0Start = 0, uniformBuffer0Size = 0;

    // Drawing state: clear colour, write masks, the capability switches of kCaps (blend, depth
    // and scissor have their own fields above), cull face and logic op modes.
    float clearColor[4] = {0, 0, 0, 0};
    bool colorMask[4] = {true, true, true, true};
    bool depthMask = true;
    int stencilWriteMask = -1, stencilBackWriteMask = -1;
    static constexpr int kCaps = 12;
    static const unsigned kCapNames[kCaps]; // GL enums, in the order of caps[]
    static const char* const kCapLabels[kCaps];
    bool caps[kCaps] = {};
    int cullFaceMode = 0, logicOpMode = 0;
    // Pixel unpack store, the renderbuffer binding, and the bound draw framebuffer's draw buffers
    // 0 and 1 with the read framebuffer's read buffer.
    int unpackAlignment = 4, unpackRowLength = 0, unpackSkipPixels = 0, unpackSkipRows = 0;
    int unpackImageHeight = 0, unpackSwapBytes = 0, unpackLsbFirst = 0;
    int renderbuffer = 0;
    int drawBuffer0 = 0, drawBuffer1 = 0, readBuffer = 0;
    // Parameters of the textures Capture was asked to watch (the host's inputs), in that order.
    struct TextureParams
    {
        unsigned name = 0;
        int minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0, baseLevel = 0, maxLevel = 0;
        int swizzle[4] = {0, 0, 0, 0};
    };
    std::vector<TextureParams> watched;

    // Reads the current context. Leaves the active texture unit as it found it (it walks the units
    // and comes back), and the 2D texture of the active unit too (it binds each watched texture to
    // read its parameters). Errors pending before the snapshot are not drained here.
    static GLStateSnapshot Capture(const std::vector<unsigned>& watchTextures = {});

    // Puts this state back (bindings, viewport, enables, funcs). Used by TestHost to recover after
    // a violation so one bad call is not reported again by every later call.
    void Apply() const;
};

// Every field that differs, one per line ("program: 7 -> 0"); empty when equal.
std::string DiffGLState(const GLStateSnapshot& before, const GLStateSnapshot& after);

// One-line dump of a snapshot, for messages.
std::string DescribeGLState(const GLStateSnapshot& s);

// Drains glGetError; returns the error codes in order (empty when there were none). Stops after
// 32 codes so a lost context cannot loop forever.
std::vector<unsigned> DrainGLErrors();
std::string GLErrorName(unsigned code);

} // namespace ffglhost
