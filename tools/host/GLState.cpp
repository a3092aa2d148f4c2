#include "tools/host/GLState.h"

#include "tools/host/HostGL.h"

#include <cstdio>
#include <sstream>

namespace ffglhost
{

GLStateSnapshot GLStateSnapshot::Capture()
{
    GLStateSnapshot s;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    for (int u = 0; u < kUnits; ++u)
    {
        glActiveTexture(GL_TEXTURE0 + u);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture2D[u]);
        glGetIntegerv(GL_SAMPLER_BINDING, &s.sampler[u]);
    }
    glActiveTexture(GLenum(s.activeTexture));
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementArrayBuffer);
    s.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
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
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &s.pixelPackBuffer);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &s.pixelUnpackBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &s.packAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &s.packRowLength);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &s.packSkipPixels);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &s.packSkipRows);
    glGetIntegerv(GL_PACK_SWAP_BYTES, &s.packSwapBytes);
    glGetIntegerv(GL_CLAMP_READ_COLOR, &s.clampReadColor);
    glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &s.copyWriteBuffer);
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &s.uniformBuffer);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &s.uniformBuffer0);
    GLint64 start = 0, size = 0;
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 0, &start);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, 0, &size);
    s.uniformBuffer0Start = start;
    s.uniformBuffer0Size = size;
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

void GLStateSnapshot::Apply() const
{
    // Names that no longer exist (the plugin deleted a host object) cannot be bound again; bind
    // what can be bound and leave the rest to the next snapshot to report.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glUseProgram(GLuint(program));
    for (int u = 0; u < kUnits; ++u)
    {
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, GLuint(texture2D[u]));
        glBindSampler(GLuint(u), GLuint(sampler[u]));
    }
    glActiveTexture(GLenum(activeTexture));
    glBindVertexArray(GLuint(vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    if (vertexArray != 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(elementArrayBuffer));
    SetEnabled(GL_BLEND, blend);
    glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDstRgb), GLenum(blendSrcAlpha),
                        GLenum(blendDstAlpha));
    glBlendEquationSeparate(GLenum(blendEquationRgb), GLenum(blendEquationAlpha));
    glBlendColor(blendColor[0], blendColor[1], blendColor[2], blendColor[3]);
    SetEnabled(GL_DEPTH_TEST, depthTest);
    SetEnabled(GL_SCISSOR_TEST, scissorTest);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(pixelPackBuffer));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(pixelUnpackBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
    glPixelStorei(GL_PACK_SKIP_PIXELS, packSkipPixels);
    glPixelStorei(GL_PACK_SKIP_ROWS, packSkipRows);
    glPixelStorei(GL_PACK_SWAP_BYTES, packSwapBytes);
    glClampColor(GL_CLAMP_READ_COLOR, GLenum(clampReadColor));
    glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(copyWriteBuffer));
    if (uniformBuffer0 != 0 && uniformBuffer0Size > 0)
        glBindBufferRange(GL_UNIFORM_BUFFER, 0, GLuint(uniformBuffer0),
                          GLintptr(uniformBuffer0Start), GLsizeiptr(uniformBuffer0Size));
    else
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, GLuint(uniformBuffer0));
    glBindBuffer(GL_UNIFORM_BUFFER, GLuint(uniformBuffer));
}

namespace
{

class Differ
{
public:
    void Int(const char* field, int a, int b)
    {
        if (a != b) out_ << field << ": " << a << " -> " << b << "\n";
    }
    void Enum(const char* field, int a, int b)
    {
        if (a != b)
        {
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
    void Ints4(const char* field, const int* a, const int* b)
    {
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3])
            out_ << field << ": (" << a[0] << "," << a[1] << "," << a[2] << "," << a[3] << ") -> ("
                 << b[0] << "," << b[1] << "," << b[2] << "," << b[3] << ")\n";
    }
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

std::string DiffGLState(const GLStateSnapshot& a, const GLStateSnapshot& b)
{
    Differ d;
    d.Int("draw framebuffer", a.drawFramebuffer, b.drawFramebuffer);
    d.Int("read framebuffer", a.readFramebuffer, b.readFramebuffer);
    d.Ints4("viewport", a.viewport, b.viewport);
    d.Int("program", a.program, b.program);
    if (a.activeTexture != b.activeTexture)
        d.Int("active texture unit", a.activeTexture - GL_TEXTURE0, b.activeTexture - GL_TEXTURE0);
    for (int u = 0; u < GLStateSnapshot::kUnits; ++u)
    {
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
    std::string s = d.Text();
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

std::string DescribeGLState(const GLStateSnapshot& s)
{
    std::ostringstream o;
    o << "fbo draw " << s.drawFramebuffer << " read " << s.readFramebuffer << ", viewport ("
      << s.viewport[0] << "," << s.viewport[1] << "," << s.viewport[2] << "," << s.viewport[3]
      << "), program " << s.program << ", active unit " << (s.activeTexture - GL_TEXTURE0)
      << ", textures [";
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

std::vector<unsigned> DrainGLErrors()
{
    std::vector<unsigned> errors;
    for (int i = 0; i < 32; ++i)
    {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        errors.push_back(e);
    }
    return errors;
}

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
        char buf[32];
        std::snprintf(buf, sizeof buf, "GL error 0x%04X", code);
        return buf;
    }
    }
}

} // namespace ffglhost
