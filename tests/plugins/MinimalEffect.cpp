// Test effect with its own bare plugMain: answers only the codes a plugin cannot leave out (info,
// initialise, deinitialise, the parameter list, set parameter, instantiate, deinstantiate,
// process) and FF_FAIL to everything else. It draws the input with its colour inverted, blended
// with the input by "Mix" (default 1): out = in + Mix * ((a - rgb, a) - in), premultiplied.
// GL comes straight from libOpenGL; no kit, no loader. With FX_TEST_KEEP_PROGRAM set it leaves its
// program bound after a frame (a misbehaving plugin for the hosts' state checks).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

union Mixed
{
    uint32_t UIntValue;
    void* PointerValue;
};

struct PluginInfo
{
    uint32_t apiMajor, apiMinor;
    char id[4];
    char name[16];
    uint32_t type;
};

struct Viewport
{
    uint32_t x, y, width, height;
};

struct Texture
{
    uint32_t width, height, hardwareWidth, hardwareHeight, handle;
};

struct FrameRecord
{
    uint32_t numInputTextures;
    Texture** inputTextures;
    uint32_t hostFBO;
};

struct SetParameterRecord
{
    uint32_t index;
    Mixed value;
};

constexpr uint32_t kSuccess = 0;
constexpr uint32_t kFail = 0xFFFFFFFFu;
constexpr uint32_t kTypeStandard = 10;
constexpr float kMixDefault = 1.0f;

PluginInfo gInfo = {2, 1, {'T', 'M', 'N', '1'}, "Minimal Invert", 0};
char gParamName[17] = "Mix";

const char* const kVertex = "#version 410 core\n"
                            "out vec2 uv;\n"
                            "void main() {\n"
                            "    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
                            "    uv = p;\n"
                            "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
                            "}\n";

// texelFetch: no sampler state (filtering, wrap, a bound sampler object) reaches the result.
const char* const kFragment = "#version 410 core\n"
                              "in vec2 uv;\n"
                              "out vec4 fragColor;\n"
                              "uniform sampler2D inputTexture;\n"
                              "uniform ivec2 inputSize;\n"
                              "uniform float mixAmount;\n"
                              "void main() {\n"
                              "    ivec2 t = clamp(ivec2(floor(uv * vec2(inputSize))), ivec2(0),\n"
                              "                    inputSize - 1);\n"
                              "    vec4 c = texelFetch(inputTexture, t, 0);\n"
                              "    vec4 inv = vec4(c.a - c.rgb, c.a);\n"
                              "    fragColor = clamp(mix(c, inv, mixAmount), 0.0, 1.0);\n"
                              "}\n";

struct Instance
{
    GLuint program = 0;
    GLuint vao = 0;
    GLint inputSizeAt = -1;
    GLint mixAt = -1;
    float mix = kMixDefault;
};

Mixed U(uint32_t u)
{
    Mixed m;
    m.PointerValue = nullptr;
    m.UIntValue = u;
    return m;
}

Mixed P(void* p)
{
    Mixed m;
    m.PointerValue = p;
    return m;
}

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

GLuint Compile(GLenum type, const char* text)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

void Release(Instance& in)
{
    if (in.program) glDeleteProgram(in.program);
    if (in.vao) glDeleteVertexArrays(1, &in.vao);
    in.program = in.vao = 0;
}

bool Create(Instance& in)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    if (vs && fs)
    {
        in.program = glCreateProgram();
        glAttachShader(in.program, vs);
        glAttachShader(in.program, fs);
        glLinkProgram(in.program);
        GLint ok = 0;
        glGetProgramiv(in.program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            glDeleteProgram(in.program);
            in.program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!in.program) return false;
    in.inputSizeAt = glGetUniformLocation(in.program, "inputSize");
    in.mixAt = glGetUniformLocation(in.program, "mixAmount");
    // The sampler uniform keeps its default, unit 0. The vertex array stays empty: the
    // triangle comes from gl_VertexID.
    glGenVertexArrays(1, &in.vao);
    return true;
}

// Draws into the framebuffer and viewport bound at entry; gives back program, vertex array,
// active unit and unit 0's texture.
uint32_t Draw(const Instance& in, const FrameRecord* frame)
{
    if (!frame || frame->numInputTextures < 1 || !frame->inputTextures || !frame->inputTextures[0])
        return kFail;
    const Texture& t = *frame->inputTextures[0];
    if (t.width == 0 || t.height == 0 || t.handle == 0) return kFail;
    GLint program = 0, vao = 0, unit = 0, texture = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, t.handle);
    glUseProgram(in.program);
    glUniform2i(in.inputSizeAt, GLint(t.width), GLint(t.height));
    glUniform1f(in.mixAt, in.mix);
    glBindVertexArray(in.vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(GLuint(vao));
    // FX_TEST_KEEP_PROGRAM: a plugin that leaves its program bound, for the hosts' state checks.
    if (!std::getenv("FX_TEST_KEEP_PROGRAM")) glUseProgram(GLuint(program));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glActiveTexture(GLenum(unit));
    return kSuccess;
}

Mixed Dispatch(uint32_t code, Mixed in, void* instance)
{
    Instance* self = static_cast<Instance*>(instance);
    switch (code)
    {
    case 0: // get info
        return P(&gInfo);
    case 34: // initialise
    case 2:  // deinitialise
        return U(kSuccess);
    case 4: // number of parameters
        return U(1);
    case 5: // parameter name
        return in.UIntValue == 0 ? P(gParamName) : U(kFail);
    case 6: // parameter default
        return U(in.UIntValue == 0 ? FloatBits(kMixDefault) : kFail);
    case 15: // parameter type
        return U(in.UIntValue == 0 ? kTypeStandard : kFail);
    case 8: // set parameter
    {
        const auto* rec = static_cast<const SetParameterRecord*>(in.PointerValue);
        if (!self || !rec || rec->index != 0) return U(kFail);
        float v;
        std::memcpy(&v, &rec->value.UIntValue, sizeof v);
        if (!std::isfinite(v)) return U(kFail);
        self->mix = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
        return U(kSuccess);
    }
    case 18: // instantiate GL
    {
        if (!in.PointerValue) return U(kFail);
        Instance* made = new (std::nothrow) Instance();
        if (!made) return U(kFail);
        if (!Create(*made))
        {
            Release(*made);
            delete made;
            return U(kFail);
        }
        return P(made);
    }
    case 19: // deinstantiate GL
        if (!self) return U(kFail);
        Release(*self);
        delete self;
        return U(kSuccess);
    case 17: // process OpenGL
        if (!self) return U(kFail);
        return U(Draw(*self, static_cast<const FrameRecord*>(in.PointerValue)));
    default:
        return U(kFail);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) Mixed plugMain(uint32_t code, Mixed in,
                                                                 void* instance)
{
    return Dispatch(code, in, instance);
}

extern "C" __attribute__((visibility("default"))) void SetLogCallback(void (*)(char*)) {}
