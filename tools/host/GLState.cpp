/*
 * Reads a fixed set of OpenGL state from the current context into a snapshot, writes a snapshot
 * back, and turns two snapshots into a readable list of changes. Capture and Apply cover the same
 * fields, and DiffGLState compares them pair by pair through Differ, so a new field has to be
 * added in all three places. Cap names, cap labels and the recorded switches share one index. Two
 * helpers beside these empty the GL error queue and name its codes. Capture, Apply and
 * DrainGLErrors need a current context; the comparing and describing functions work on stored
 * values alone.
 */
#include "tools/host/GLState.h"

#include "tools/host/HostGL.h"

#include <cstdio>
#include <sstream>

namespace ffglhost
{

// Entry i here, entry i of kCapLabels and caps[i] of a snapshot mean the same switch. Inserting or
// reordering in one table alone would make DiffGLState report a change under the wrong name.
const unsigned GLStateSnapshot::kCapNames[kCaps] = {GL_CULL_FACE,
                                                    GL_STENCIL_TEST,
                                                    GL_FRAMEBUFFER_SRGB,
                                                    GL_MULTISAMPLE,
                                                    GL_DITHER,
                                                    GL_POLYGON_OFFSET_FILL,
                                                    GL_PRIMITIVE_RESTART,
                                                    GL_RASTERIZER_DISCARD,
                                                    GL_COLOR_LOGIC_OP,
                                                    GL_SAMPLE_ALPHA_TO_COVERAGE,
                                                    GL_CLIP_DISTANCE0,
                                                    GL_PROGRAM_POINT_SIZE};
const char* const GLStateSnapshot::kCapLabels[kCaps] = {
    "cull face",       "stencil test",        "framebuffer sRGB",  "multisample",
    "dither",          "polygon offset fill", "primitive restart", "rasterizer discard",
    "colour logic op", "alpha to coverage",   "clip distance 0",   "program point size"};

// Leaves the context as it found it: the active unit and one texture binding are borrowed and put
// back. Each name in watchTextures should be a live 2D texture, and their order is kept, because
// DiffGLState pairs the watched entries by position.
GLStateSnapshot GLStateSnapshot::Capture(const std::vector<unsigned>& watchTextures)
{
    GLStateSnapshot s;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    // Has to be read before the loop below, which moves the active unit.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    for (int u = 0; u < kUnits; ++u)
    {
        // The 2D texture and sampler binding queries answer for the active unit only, so every
        // unit is selected in turn.
        glActiveTexture(GL_TEXTURE0 + u);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture2D[u]);
        glGetIntegerv(GL_SAMPLER_BINDING, &s.sampler[u]);
    }
    // Back to the caller's unit. The watched textures further down are bound on it, and the
    // binding they displace is saved from it.
    glActiveTexture(GLenum(s.activeTexture));
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    // This binding belongs to the vertex array object bound at this moment, not to the context, so
    // the value goes together with the vertexArray read above.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementArrayBuffer);
    s.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    // Factors and equations are recorded even while blending is off, since a change to them would
    // show up as soon as the host enables blending.
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEquationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEquationAlpha);
    glGetFloatv(GL_BLEND_COLOR, s.blendColor);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    s.scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
    // A buffer left bound here changes the meaning of the pointer passed to glReadPixels or a
    // texture upload: it becomes an offset into that buffer instead of a client address.
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &s.pixelPackBuffer);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &s.pixelUnpackBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &s.packAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &s.packRowLength);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &s.packSkipPixels);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &s.packSkipRows);
    glGetIntegerv(GL_PACK_SWAP_BYTES, &s.packSwapBytes);
    glGetIntegerv(GL_CLAMP_READ_COLOR, &s.clampReadColor);
    glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &s.copyWriteBuffer);
    // Uniform buffers have a general binding and separate indexed ones. The general binding and
    // index 0 are recorded here, with the range of index 0.
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &s.uniformBuffer);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &s.uniformBuffer0);
    // The indexed start and size queries write 64-bit integers. Both give 0 when the buffer was
    // attached whole, without a range, and Apply uses that to choose its bind call.
    GLint64 start = 0, size = 0;
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 0, &start);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, 0, &size);
    s.uniformBuffer0Start = start;
    s.uniformBuffer0Size = size;

    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
    // The colour mask query writes four values, one for each channel, into GLboolean storage. The
    // initial GL_TRUE matches GL's default and stands if the query writes nothing.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i)
        s.colorMask[i] = mask[i] == GL_TRUE;
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    s.depthMask = depthMask == GL_TRUE;
    // This query gives the front-facing mask; the back-facing one is separate, and Apply sets the
    // two separately as well.
    glGetIntegerv(GL_STENCIL_WRITEMASK, &s.stencilWriteMask);
    glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &s.stencilBackWriteMask);
    for (int i = 0; i < kCaps; ++i)
        s.caps[i] = glIsEnabled(GLenum(kCapNames[i])) == GL_TRUE;
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFaceMode);
    glGetIntegerv(GL_LOGIC_OP_MODE, &s.logicOpMode);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpackAlignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &s.unpackRowLength);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &s.unpackSkipPixels);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &s.unpackSkipRows);
    glGetIntegerv(GL_UNPACK_IMAGE_HEIGHT, &s.unpackImageHeight);
    glGetIntegerv(GL_UNPACK_SWAP_BYTES, &s.unpackSwapBytes);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &s.unpackLsbFirst);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &s.renderbuffer);
    // Draw buffers are state of the bound draw framebuffer, and the read buffer of the bound read
    // framebuffer. These values therefore describe the two framebuffers recorded at the top.
    glGetIntegerv(GL_DRAW_BUFFER0, &s.drawBuffer0);
    glGetIntegerv(GL_DRAW_BUFFER1, &s.drawBuffer1);
    glGetIntegerv(GL_READ_BUFFER, &s.readBuffer);

    // Texture parameters are read through a binding: borrow the active unit and give it back.
    GLint bound = 0;
    // The active unit is the caller's again by now, so this is the caller's own binding there.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (unsigned name : watchTextures)
    {
        TextureParams t;
        t.name = name;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &t.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &t.magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &t.wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t.wrapT);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &t.baseLevel);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &t.maxLevel);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, t.swizzle);
        s.watched.push_back(t);
    }
    // With no watched textures nothing was rebound, so there is nothing to give back.
    if (!watchTextures.empty()) glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return s;
}

namespace
{

void SetEnabled(GLenum cap, bool on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

} // namespace

// Writes every recorded field to the current context. The order counts wherever one call changes
// what another set, as with the vertex array, the uniform buffer and the active unit. Binding a
// deleted name raises a GL error that stays queued until it is fetched, for instance by
// DrainGLErrors.
void GLStateSnapshot::Apply() const
{
    // Names that no longer exist (the plugin deleted a host object) cannot be bound again; bind
    // what can be bound and leave the rest to the next snapshot to report.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    // Draw and read targets are bound one by one because they may hold different framebuffers;
    // binding GL_FRAMEBUFFER would set both to the same one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glUseProgram(GLuint(program));
    for (int u = 0; u < kUnits; ++u)
    {
        // glBindTexture acts on the active unit, while glBindSampler takes the plain unit index:
        // for unit 2, GL_TEXTURE0 + 2 in the first case and 2 in the second.
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, GLuint(texture2D[u]));
        glBindSampler(GLuint(u), GLuint(sampler[u]));
    }
    glActiveTexture(GLenum(activeTexture));
    // Must come before the element array buffer, which is stored in the bound vertex array. In the
    // reverse order the host's index buffer would be written into whatever vertex array was left
    // bound.
    glBindVertexArray(GLuint(vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    // Skipped for vertex array 0, because the core profile has no vertex array object there to
    // hold the binding.
    if (vertexArray != 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(elementArrayBuffer));
    SetEnabled(GL_BLEND, blend);
    glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDstRgb), GLenum(blendSrcAlpha),
                        GLenum(blendDstAlpha));
    glBlendEquationSeparate(GLenum(blendEquationRgb), GLenum(blendEquationAlpha));
    glBlendColor(blendColor[0], blendColor[1], blendColor[2], blendColor[3]);
    SetEnabled(GL_DEPTH_TEST, depthTest);
    SetEnabled(GL_SCISSOR_TEST, scissorTest);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    // Without this, a pack buffer left bound would make the host's next glReadPixels write into
    // that buffer rather than into host memory.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(pixelPackBuffer));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(pixelUnpackBuffer));
    // The pack values set the row layout of pixel readback. A leftover row length or skip would
    // shift the rows of the host's next read.
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
    glPixelStorei(GL_PACK_SKIP_PIXELS, packSkipPixels);
    glPixelStorei(GL_PACK_SKIP_ROWS, packSkipRows);
    glPixelStorei(GL_PACK_SWAP_BYTES, packSwapBytes);
    glClampColor(GL_CLAMP_READ_COLOR, GLenum(clampReadColor));
    glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(copyWriteBuffer));
    // glBindBufferRange rejects a size of zero, so it serves only a real range. Buffer 7 with
    // start 256 and size 128 gets its range back; buffer 7 with 0 and 0 is attached whole, and
    // buffer 0 clears the slot.
    if (uniformBuffer0 != 0 && uniformBuffer0Size > 0)
        glBindBufferRange(GL_UNIFORM_BUFFER, 0, GLuint(uniformBuffer0),
                          GLintptr(uniformBuffer0Start), GLsizeiptr(uniformBuffer0Size));
    else
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, GLuint(uniformBuffer0));
    // Comes after the indexed bind because glBindBufferRange and glBindBufferBase also overwrite
    // the general uniform buffer binding. Earlier, this value would be lost.
    glBindBuffer(GL_UNIFORM_BUFFER, GLuint(uniformBuffer));

    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    // Write masks limit glClear as well as drawing, so a channel left off would keep its old
    // content through the host's next clear.
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    glStencilMaskSeparate(GL_FRONT, GLuint(stencilWriteMask));
    glStencilMaskSeparate(GL_BACK, GLuint(stencilBackWriteMask));
    // Walks the same table as Capture, so an entry added to kCapNames is restored with no further
    // code here.
    for (int i = 0; i < kCaps; ++i)
        SetEnabled(GLenum(kCapNames[i]), caps[i]);
    glCullFace(GLenum(cullFaceMode));
    glLogicOp(GLenum(logicOpMode));
    // The unpack values do for texture uploads what the pack values do for readback: they tell GL
    // how rows are laid out in the source data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, unpackSkipPixels);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, unpackSkipRows);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, unpackImageHeight);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, unpackSwapBytes);
    glPixelStorei(GL_UNPACK_LSB_FIRST, unpackLsbFirst);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    // Draw and read buffers belong to the framebuffers bound above.
    if (drawFramebuffer != 0)
    {
        // Two entries are recorded and two are set; glDrawBuffers turns outputs beyond the given
        // count to GL_NONE. Framebuffer 0 is left out, as its buffers go by other names than
        // colour attachments, such as GL_BACK.
        const GLenum buffers[2] = {GLenum(drawBuffer0), GLenum(drawBuffer1)};
        glDrawBuffers(2, buffers);
    }
    if (readFramebuffer != 0) glReadBuffer(GLenum(readBuffer));
    GLint bound = 0;
    // Texture and active unit were restored above, so this is the recorded texture of the recorded
    // unit, put back after the loop.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (const TextureParams& t : watched)
    {
        // A watched texture that was deleted since the capture is passed over. Binding it would
        // fail, and the parameters would then land on the texture bound before it.
        if (!glIsTexture(t.name)) continue;
        glBindTexture(GL_TEXTURE_2D, t.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.magFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.wrapS);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.wrapT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, t.baseLevel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t.maxLevel);
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, t.swizzle);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

namespace
{

// Collects one line for each field whose values differ and adds nothing for equal ones, so an
// empty text means no difference. The methods differ only in how they print the two values.
class Differ
{
public:
    void Int(const char* field, int a, int b)
    {
        if (a != b) out_ << field << ": " << a << " -> " << b << "\n";
    }
    // Prints hexadecimal, the form used in GL headers: a source factor going from GL_SRC_ALPHA to
    // GL_ONE reads "blend src rgb: 0x0302 -> 0x0001".
    void Enum(const char* field, int a, int b)
    {
        if (a != b)
        {
            // Apart from the field name the text takes at most 28 bytes, terminator included,
            // which leaves 68 for the name. A longer one would be cut off and lose the line break.
            char buf[96];
            std::snprintf(buf, sizeof buf, "%s: 0x%04X -> 0x%04X\n", field, unsigned(a),
                          unsigned(b));
            out_ << buf;
        }
    }
    void Bool(const char* field, bool a, bool b)
    {
        if (a != b)
            out_ << field << ": " << (a ? "on" : "off") << " -> " << (b ? "on" : "off") << "\n";
    }
    // One changed component prints all four, so the report shows the whole rectangle before and
    // after.
    void Ints4(const char* field, const int* a, const int* b)
    {
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3])
            out_ << field << ": (" << a[0] << "," << a[1] << "," << a[2] << "," << a[3] << ") -> ("
                 << b[0] << "," << b[1] << "," << b[2] << "," << b[3] << ")\n";
    }
    // The comparison is exact, with no tolerance. The stream prints six significant digits, so two
    // values that differ only beyond those look alike in the report.
    void Floats4(const char* field, const float* a, const float* b)
    {
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3])
            out_ << field << ": (" << a[0] << "," << a[1] << "," << a[2] << "," << a[3] << ") -> ("
                 << b[0] << "," << b[1] << "," << b[2] << "," << b[3] << ")\n";
    }
    std::string Text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

} // namespace

// Takes the earlier state first, since each line reads "a -> b". The result is empty when nothing
// differs; otherwise it has one line for each difference. Both snapshots should come from captures
// with the same watch list in the same order.
std::string DiffGLState(const GLStateSnapshot& a, const GLStateSnapshot& b)
{
    Differ d;
    d.Int("draw framebuffer", a.drawFramebuffer, b.drawFramebuffer);
    d.Int("read framebuffer", a.readFramebuffer, b.readFramebuffer);
    d.Ints4("viewport", a.viewport, b.viewport);
    d.Int("program", a.program, b.program);
    // GL_TEXTURE0 is subtracted to print plain unit numbers: GL_TEXTURE0 + 3 appears as 3.
    if (a.activeTexture != b.activeTexture)
        d.Int("active texture unit", a.activeTexture - GL_TEXTURE0, b.activeTexture - GL_TEXTURE0);
    for (int u = 0; u < GLStateSnapshot::kUnits; ++u)
    {
        // One buffer serves both labels of a unit. That works because Int copies the text into its
        // stream before the buffer is written again.
        char field[48];
        std::snprintf(field, sizeof field, "texture 2D on unit %d", u);
        d.Int(field, a.texture2D[u], b.texture2D[u]);
        std::snprintf(field, sizeof field, "sampler on unit %d", u);
        d.Int(field, a.sampler[u], b.sampler[u]);
    }
    d.Int("vertex array", a.vertexArray, b.vertexArray);
    d.Int("array buffer", a.arrayBuffer, b.arrayBuffer);
    d.Int("element array buffer", a.elementArrayBuffer, b.elementArrayBuffer);
    d.Bool("blend", a.blend, b.blend);
    d.Enum("blend src rgb", a.blendSrcRgb, b.blendSrcRgb);
    d.Enum("blend dst rgb", a.blendDstRgb, b.blendDstRgb);
    d.Enum("blend src alpha", a.blendSrcAlpha, b.blendSrcAlpha);
    d.Enum("blend dst alpha", a.blendDstAlpha, b.blendDstAlpha);
    d.Enum("blend equation rgb", a.blendEquationRgb, b.blendEquationRgb);
    d.Enum("blend equation alpha", a.blendEquationAlpha, b.blendEquationAlpha);
    d.Floats4("blend color", a.blendColor, b.blendColor);
    d.Bool("depth test", a.depthTest, b.depthTest);
    d.Bool("scissor test", a.scissorTest, b.scissorTest);
    d.Ints4("scissor box", a.scissorBox, b.scissorBox);
    d.Int("pixel pack buffer", a.pixelPackBuffer, b.pixelPackBuffer);
    d.Int("pixel unpack buffer", a.pixelUnpackBuffer, b.pixelUnpackBuffer);
    d.Int("pack alignment", a.packAlignment, b.packAlignment);
    d.Int("pack row length", a.packRowLength, b.packRowLength);
    d.Int("pack skip pixels", a.packSkipPixels, b.packSkipPixels);
    d.Int("pack skip rows", a.packSkipRows, b.packSkipRows);
    d.Int("pack swap bytes", a.packSwapBytes, b.packSwapBytes);
    d.Enum("clamp read color", a.clampReadColor, b.clampReadColor);
    d.Int("copy write buffer", a.copyWriteBuffer, b.copyWriteBuffer);
    d.Int("uniform buffer", a.uniformBuffer, b.uniformBuffer);
    d.Int("uniform buffer binding 0", a.uniformBuffer0, b.uniformBuffer0);
    d.Int("uniform buffer binding 0 start", int(a.uniformBuffer0Start), int(b.uniformBuffer0Start));
    d.Int("uniform buffer binding 0 size", int(a.uniformBuffer0Size), int(b.uniformBuffer0Size));
    d.Floats4("clear color", a.clearColor, b.clearColor);
    for (int i = 0; i < 4; ++i)
    {
        // Same order as the arguments of glColorMask, so index 2 is blue both in the label and in
        // the recorded mask.
        static const char* const kMasks[4] = {"colour write mask red", "colour write mask green",
                                              "colour write mask blue", "colour write mask alpha"};
        d.Bool(kMasks[i], a.colorMask[i], b.colorMask[i]);
    }
    d.Bool("depth write mask", a.depthMask, b.depthMask);
    d.Enum("stencil write mask", a.stencilWriteMask, b.stencilWriteMask);
    d.Enum("stencil back write mask", a.stencilBackWriteMask, b.stencilBackWriteMask);
    for (int i = 0; i < GLStateSnapshot::kCaps; ++i)
        d.Bool(GLStateSnapshot::kCapLabels[i], a.caps[i], b.caps[i]);
    d.Enum("cull face mode", a.cullFaceMode, b.cullFaceMode);
    d.Enum("logic op mode", a.logicOpMode, b.logicOpMode);
    d.Int("unpack alignment", a.unpackAlignment, b.unpackAlignment);
    d.Int("unpack row length", a.unpackRowLength, b.unpackRowLength);
    d.Int("unpack skip pixels", a.unpackSkipPixels, b.unpackSkipPixels);
    d.Int("unpack skip rows", a.unpackSkipRows, b.unpackSkipRows);
    d.Int("unpack image height", a.unpackImageHeight, b.unpackImageHeight);
    d.Int("unpack swap bytes", a.unpackSwapBytes, b.unpackSwapBytes);
    d.Int("unpack lsb first", a.unpackLsbFirst, b.unpackLsbFirst);
    d.Int("renderbuffer", a.renderbuffer, b.renderbuffer);
    d.Enum("draw buffer 0", a.drawBuffer0, b.drawBuffer0);
    d.Enum("draw buffer 1", a.drawBuffer1, b.drawBuffer1);
    d.Enum("read buffer", a.readBuffer, b.readBuffer);
    // Pairs watched textures by position and stops at the shorter list; entries beyond it are not
    // compared.
    for (size_t i = 0; i < a.watched.size() && i < b.watched.size(); ++i)
    {
        const GLStateSnapshot::TextureParams& x = a.watched[i];
        const GLStateSnapshot::TextureParams& y = b.watched[i];
        // The name comes from the first snapshot. A wrap mode going from clamp-to-edge to repeat
        // reads "input texture 5 wrap s: 0x812F -> 0x2901".
        const std::string t = "input texture " + std::to_string(x.name) + " ";
        // The joined label is a temporary that lives until the end of the statement, long enough
        // because Enum copies the text before it returns.
        d.Enum((t + "min filter").c_str(), x.minFilter, y.minFilter);
        d.Enum((t + "mag filter").c_str(), x.magFilter, y.magFilter);
        d.Enum((t + "wrap s").c_str(), x.wrapS, y.wrapS);
        d.Enum((t + "wrap t").c_str(), x.wrapT, y.wrapT);
        d.Int((t + "base level").c_str(), x.baseLevel, y.baseLevel);
        d.Int((t + "max level").c_str(), x.maxLevel, y.maxLevel);
        // Indexing the literal picks the channel letter, so c = 2 gives "swizzle b".
        for (int c = 0; c < 4; ++c)
            d.Enum((t + "swizzle " + "rgba"[c]).c_str(), x.swizzle[c], y.swizzle[c]);
    }
    std::string s = d.Text();
    // Drops only the last line break, so a single difference is one plain line and several stay
    // separated. The empty test comes first because back() needs at least one character.
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// One line with the main bindings and switches, a smaller set than DiffGLState compares. Two
// snapshots can therefore read the same here and still differ.
std::string DescribeGLState(const GLStateSnapshot& s)
{
    std::ostringstream o;
    o << "fbo draw " << s.drawFramebuffer << " read " << s.readFramebuffer << ", viewport ("
      << s.viewport[0] << "," << s.viewport[1] << "," << s.viewport[2] << "," << s.viewport[3]
      << "), program " << s.program << ", active unit " << (s.activeTexture - GL_TEXTURE0)
      << ", textures [";
    // Values are listed in unit order with a space before all but the first, so the position in
    // the brackets is the unit number.
    for (int u = 0; u < GLStateSnapshot::kUnits; ++u)
        o << (u ? " " : "") << s.texture2D[u];
    o << "], samplers [";
    for (int u = 0; u < GLStateSnapshot::kUnits; ++u)
        o << (u ? " " : "") << s.sampler[u];
    o << "], vao " << s.vertexArray << ", array buffer " << s.arrayBuffer << ", element buffer "
      << s.elementArrayBuffer << ", blend " << (s.blend ? "on" : "off") << ", depth "
      << (s.depthTest ? "on" : "off") << ", scissor " << (s.scissorTest ? "on" : "off");
    return o.str();
}

// Each glGetError call returns one recorded error and clears it. Draining before a call makes the
// errors found afterwards belong to that call; an empty result means none were pending.
std::vector<unsigned> DrainGLErrors()
{
    std::vector<unsigned> errors;
    // The limit ends the loop even if glGetError never reports GL_NO_ERROR, which can happen when
    // no context is current.
    for (int i = 0; i < 32; ++i)
    {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        errors.push_back(e);
    }
    return errors;
}

// Gives the GL constant's own spelling for the codes listed, and for any other a hexadecimal
// fallback, so 0x1234 becomes "GL error 0x1234".
std::string GLErrorName(unsigned code)
{
    switch (code)
    {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    default:
    {
        // The return builds a std::string from this local buffer before the buffer goes out of
        // scope.
        char buf[32];
        std::snprintf(buf, sizeof buf, "GL error 0x%04X", code);
        return buf;
    }
    }
}

} // namespace ffglhost
