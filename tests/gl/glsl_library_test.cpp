// Values of the shader library's functions, rendered on the GPU and read back.
#include "effects/GlimmarkSource.h"
#include "framework/ShaderAssembly.h"
#include "tests/unit/KitHeaderStandIn.h"
#include "tools/host/HeadlessGL.h"
#include "tools/host/HostGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

extern const char kSafeMath[];
extern const char kCommonLib[];
extern const char kVimoHelpers[];

namespace
{

const int kSize = 8; // render target edge, texels

const char* const kVS = "#version 410 core\n"
                        "out vec2 i_uv;\n"
                        "void main()\n"
                        "{\n"
                        "    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0,\n"
                        "                  float((gl_VertexID & 2) << 1) - 1.0);\n"
                        "    i_uv = p * 0.5 + 0.5;\n"
                        "    gl_Position = vec4(p, 0.0, 1.0);\n"
                        "}\n";

const char* const kSwitches = "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n"
                              "#define FX_MOTION_REVEAL 0\n#define FX_BRAND 0\n"
                              "vec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n"
                              "uniform sampler2D inertiaField;\nuniform float fxInertiaPre;\n";

struct Vec4
{
    float v[4];
};

// A constant texture bound to a unit and a sampler uniform name.
struct Fill
{
    const char* sampler;
    int unit;
    Vec4 colour;
};

const Fill kFills[] = {
    {"inputTexture", 0, {{0.2f, 0.4f, 0.6f, 1.0f}}}, {"maskField", 1, {{1.0f, 1.0f, 1.0f, 0.5f}}},
    {"physField", 5, {{0.0f, 0.0f, 0.0f, 0.0f}}},    {"echoTex0", 9, {{0.1f, 0.0f, 0.0f, 1.0f}}},
    {"echoTex1", 10, {{0.0f, 0.1f, 0.0f, 1.0f}}},    {"echoTex2", 11, {{0.0f, 0.0f, 0.1f, 1.0f}}},
    {"echoTex3", 12, {{0.4f, 0.5f, 0.6f, 0.7f}}},
};

GLuint Compile(GLenum type, const std::string& text, std::string& log)
{
    GLuint s = glCreateShader(type);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char buf[4096] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const std::string& fs, std::string& log)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, kVS, log);
    GLuint fsId = vs ? Compile(GL_FRAGMENT_SHADER, fs, log) : 0;
    if (!fsId)
    {
        glDeleteShader(vs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fsId);
    glLinkProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fsId);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char buf[4096] = {};
        glGetProgramInfoLog(prog, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

// Header, switches, safe math, then the rewritten library plus a main writing expr.
GLuint BuildProgram(const std::string& expr, std::string& log)
{
    const std::string main = "uniform float z;\n"
                             "void main()\n{\n    vec2 uv = i_uv / maxUV;\n    fragColor = " +
                             expr + ";\n}\n";
    return Link(KitHeaderStandIn() + kSwitches + kSafeMath +
                    RewriteSafeCalls(std::string(kCommonLib) + kVimoHelpers + main),
                log);
}

GLuint ConstantTexture(GLenum internalFormat, const Vec4& c)
{
    std::vector<float> px(kSize * kSize * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = c.v[i % 4];
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kSize, kSize, 0, GL_RGBA, GL_FLOAT, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

struct Case
{
    const char* expr; // vec4 GLSL expression; z is a uniform 0.0, uv the 0..1 position
    Vec4 want;        // every texel, within tol
    float tol;
    float resX = 64.0f; // resolution uniform
    float resY = 32.0f;
    bool range = false; // instead: every channel within [want.v[0], want.v[1]] and not constant
};

} // namespace

TEST(GlslLibrary, Values)
{
    ffglhost::HeadlessGL gl;
    ASSERT_TRUE(gl.Create()) << gl.Error();

    const Case cases[] = {
        {"vec4(fxSmoothstep(1.0, 0.0, 0.25 + z))",
         {{0.84375f, 0.84375f, 0.84375f, 0.84375f}},
         1e-6f},
        {"vec4(fxSmoothstep(0.5, 0.5, 0.49 + z), fxSmoothstep(0.5, 0.5, 0.5 + z),"
         " fxSmoothstep(0.5, 0.5, 0.51 + z), fxSmoothstep(0.5 + z, 0.5, vec2(0.4, 0.6)).y)",
         {{0.0f, 1.0f, 1.0f, 1.0f}},
         0.0f},
        {"vec4(fxPow(z, 2.0), fxPow(z - 1.0, 2.0), fxPow(z, z), fxSqrt(z - 4.0))",
         {{0.0f, 0.0f, 1.0f, 0.0f}},
         1e-6f},
        {"vec4(fxLog(z), fxAtan(z, z), fxAtan(1.0, z), fxLog2(z + 8.0))",
         {{-69.0776f, 0.0f, 1.5707963f, 3.0f}},
         1e-3f},
        {"vec4(fxNormalize(vec2(z)), fxNormalize(vec2(z + 3.0, 4.0)))",
         {{0.0f, 0.0f, 0.6f, 0.8f}},
         1e-6f},
        {"vec4(fxNormalize(vec3(z)), 0.0)", {{0.0f, 0.0f, 1.0f, 0.0f}}, 0.0f},
        {"fxNormalize(vec4(z))", {{0.0f, 0.0f, 0.0f, 0.0f}}, 0.0f},
        {"safePM(vec4(2.0, 0.5, 0.1, 0.4) + z)", {{0.4f, 0.4f, 0.1f, 0.4f}}, 1e-6f},
        {"safePM(vec4(0.5, z / z, 0.5, 1.0))", {{0.0f, 0.0f, 0.0f, 0.0f}}, 0.0f},
        {"safePM(vec4(0.5, 0.5, 1.0 / z, 1.0))", {{0.0f, 0.0f, 0.0f, 0.0f}}, 0.0f},
        {"vec4(hex(0xFF8000 + int(z)), 0.0)", {{1.0f, 0.501961f, 0.0f, 0.0f}}, 1e-5f},
        {"vec4(grad4(0.5 + z, vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(1)), 0.0)",
         {{0.0f, 0.5f, 0.5f, 0.0f}},
         1e-6f},
        {"vec4(grad4(2.0 + z, vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(1)), 0.0)",
         {{1.0f, 1.0f, 1.0f, 0.0f}},
         1e-6f},
        {"vec4(grad4(z - 1.0, vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(1)), 0.0)",
         {{1.0f, 0.0f, 0.0f, 0.0f}},
         1e-6f},
        {"vec4(rgb2hsv(vec3(1.0, z, z)), 0.0)", {{0.0f, 1.0f, 1.0f, 0.0f}}, 1e-6f},
        {"vec4(hsv2rgb(vec3(z, 1.0, 1.0)), 0.0)", {{1.0f, 0.0f, 0.0f, 0.0f}}, 1e-6f},
        {"vec4(hueRGB(1.25 + z, 1.0), 0.0)", {{0.5f, 1.0f, 0.0f, 0.0f}}, 1e-5f},
        {"vec4(hueRGB(0.25 + z, 1.0), 0.0)", {{0.5f, 1.0f, 0.0f, 0.0f}}, 1e-5f},
        {"vec4(contrastF(0.75 + z, 0.5))", {{1.0f, 1.0f, 1.0f, 1.0f}}, 0.0f},
        {"vec4(ASPECT())", {{1920.0f, 1920.0f, 1920.0f, 1920.0f}}, 0.0f, 1920.0f, 0.0f},
        {"field(uv)", {{1.0f, 1.0f, 1.0f, 0.5f}}, 0.0f}, // the flat field vol3D sees
        {"vec4(vol3D(vec3(0.3, 0.6, 0.9), uv, 1.0), 0.0)", {{0.3f, 0.6f, 0.9f, 0.0f}}, 1e-4f},
        {"make3DPM(vec4(0.2, 0.3, 0.1, 0.5), uv, z, z, z)", {{0.2f, 0.3f, 0.1f, 0.5f}}, 1e-5f},
        {"vec4(fbm2(gl_FragCoord.xy * 0.731 - 5.0))",
         {{0.0f, 1.0f, 0.0f, 0.0f}},
         0.0f,
         64.0f,
         32.0f,
         true},
        {"echoAt(7, uv)", {{0.4f, 0.5f, 0.6f, 0.7f}}, 1e-6f},
        {"echoAt(1, uv)", {{0.0f, 0.1f, 0.0f, 1.0f}}, 1e-6f},
    };

    // Shared set-up: float target, empty VAO, constant textures on their units.
    GLuint target = ConstantTexture(GL_RGBA32F, {{0, 0, 0, 0}});
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    std::vector<GLuint> textures;
    for (const Fill& f : kFills)
        textures.push_back(ConstantTexture(GL_RGBA32F, f.colour));
    for (size_t i = 0; i < textures.size(); ++i)
    {
        glActiveTexture(GL_TEXTURE0 + kFills[i].unit);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    glViewport(0, 0, kSize, kSize);

    std::vector<float> px(kSize * kSize * 4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expr);
        std::string log;
        const GLuint prog = BuildProgram(c.expr, log);
        ASSERT_NE(prog, 0u) << log;
        glUseProgram(prog);
        for (const Fill& f : kFills)
            glUniform1i(glGetUniformLocation(prog, f.sampler), f.unit);
        glUniform2f(glGetUniformLocation(prog, "resolution"), c.resX, c.resY);
        glUniform2f(glGetUniformLocation(prog, "maxUV"), 1.0f, 1.0f);
        glUniform2f(glGetUniformLocation(prog, "fieldTexel"), 1.0f / kSize, 1.0f / kSize);
        glUniform1f(glGetUniformLocation(prog, "z"), 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, px.data());
        glUseProgram(0);
        glDeleteProgram(prog);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        if (c.range)
        {
            const auto [lo, hi] = std::minmax_element(px.begin(), px.end());
            EXPECT_GE(*lo, c.want.v[0]);
            EXPECT_LE(*hi, c.want.v[1]);
            EXPECT_GT(*hi - *lo, 0.1f); // a real pattern, not a constant
            continue;
        }
        int bad = 0;
        for (size_t i = 0; i < px.size() && bad < 4; ++i)
        {
            const float want = c.want.v[i % 4];
            if (!(std::fabs(px[i] - want) <= c.tol))
            {
                ADD_FAILURE() << "texel " << i / 4 << " channel " << i % 4 << ": got " << px[i]
                              << ", want " << want;
                ++bad;
            }
        }
    }

    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    for (const Fill& f : kFills)
    {
        glActiveTexture(GL_TEXTURE0 + f.unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(GLsizei(textures.size()), textures.data());
    glDeleteTextures(1, &target);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The assembled texts as the driver sees them (after the kit's header).
TEST(GlslLibrary, AssembledTextsLink)
{
    ffglhost::HeadlessGL gl;
    ASSERT_TRUE(gl.Create()) << gl.Error();

    AssemblyInputs glimmark;
    glimmark.effectSource = GlimmarkFragmentSource();
    glimmark.genericInertia = !SourceNamesInertia(glimmark.effectSource);
    glimmark.make3D = glimmark.motionReveal = true;
    AssemblyInputs tiny;
    tiny.effectSource = "vec4 fxPre(vec2 p) { return srcPM(p) * 2.0; }\n"
                        "vec4 fxState(vec2 p) { return stateCell(p) * 0.5 + preAt(p); }\n"
                        "void main() { fragColor = fxPre(i_uv / maxUV); }\n";
    tiny.preEnabled = tiny.stateEnabled = true;
    const AssembledShaders g = AssembleShaders(glimmark);
    const AssembledShaders t = AssembleShaders(tiny);
    for (const ShaderSource* src : {&g.main, &t.pre, &t.state})
    {
        std::string log;
        const GLuint prog = Link(KitHeaderStandIn() + src->text, log);
        EXPECT_NE(prog, 0u) << src->pieces.back().name << ": " << log;
        glDeleteProgram(prog);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
