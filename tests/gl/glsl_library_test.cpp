// Values of the shader library and of Glimmark's program, rendered on llvmpipe and read back.
#include "effects/GlimmarkSource.h"
#include "framework/ShaderAssembly.h"
#include "tests/unit/KitHeaderStandIn.h"
#include "tools/host/HeadlessGL.h"
#include "tools/host/HostGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Renders small fragment shaders into an 8x8 float texture and compares the texels read back with
// expected numbers. A library case wraps a GLSL expression in a main, links it behind the library
// text, draws it once with its uniforms and checks the result; the Glimmark test does the same
// with the whole assembled effect and one input colour per case. The fixture creates the context,
// target and constant input textures, and its table of texture units is what the tests and the
// draw helper agree on. A test releases what it adds beyond that. The last test links assembled
// texts without drawing them.
extern const char kSafeMath[];
extern const char kCommonLib[];
extern const char kVimoHelpers[];

namespace
{

const int kSize = 8; // render target and texture edge, texels

// Builds one triangle from the vertex number alone: ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1,
// 3), which covers the whole viewport. i_uv runs from 0 to 2 along its sides and so from 0 to 1
// across the visible part. Without attributes no vertex buffer is needed.
const char* const kVS = "#version 410 core\n"
                        "out vec2 i_uv;\n"
                        "void main()\n"
                        "{\n"
                        "    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0,\n"
                        "                  float((gl_VertexID & 2) << 1) - 1.0);\n"
                        "    i_uv = p * 0.5 + 0.5;\n"
                        "    gl_Position = vec4(p, 0.0, 1.0);\n"
                        "}\n";

// Turns the optional blocks off and declares the names that go with them, so it has to stand
// before the library text. The Glimmark test leaves it out, since there the assembled text is
// linked directly behind the header.
const char* const kSwitches =
    "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n"
    "#define FX_MOTION_REVEAL 0\n#define FX_BRAND 0\n"
    "vec2 fxUV = vec2(0.0);\nvec2 fxUV0 = vec2(0.0);\nuniform sampler2D revealField;\n"
    "uniform sampler2D inertiaField;\nuniform float fxInertiaPre;\n";

struct Vec4
{
    float v[4];
};

using Params = std::vector<std::pair<const char*, float>>;

// Constant textures and the sampler each feeds; unit 13 is a spare transparent input.
struct Fill
{
    // An empty name marks a texture that is bound but that the loop in Render gives to no sampler;
    // a case reaches it by passing its unit as inputUnit.
    const char* sampler;
    // Units must differ, because a unit holds one 2D texture at a time.
    int unit;
    Vec4 colour;
};
// Row order matters: textures_ is filled in this order and indexed alongside it. The four echo
// colours differ, so a result tells which texture was sampled. The input colour is premultiplied:
// 0.1, 0.2, 0.3 at alpha 0.5 is 0.2, 0.4, 0.6 straight.
const Fill kFills[] = {
    {"inputTexture", 0, {{0.1f, 0.2f, 0.3f, 0.5f}}},
    {"maskField", 1, {{1.0f, 1.0f, 1.0f, 0.5f}}},
    {"physField", 5, {{0.0f, 0.0f, 0.0f, 0.0f}}},
    {"revealField", 6, {{0.0f, 0.0f, 0.0f, 0.0f}}},
    {"echoTex0", 9, {{0.1f, 0.0f, 0.0f, 1.0f}}},
    {"echoTex1", 10, {{0.0f, 0.1f, 0.0f, 1.0f}}},
    {"echoTex2", 11, {{0.0f, 0.0f, 0.1f, 1.0f}}},
    {"echoTex3", 12, {{0.4f, 0.5f, 0.6f, 0.7f}}},
    {"", 13, {{0.0f, 0.0f, 0.0f, 0.0f}}},
};
// Has to match the unit of the unnamed row above. The Glimmark test takes the next unit, 14, for
// its own input, so a new row must not use that one.
const int kTransparentUnit = 13;

// Glimmark's parameter defaults as the host sets them.
const Params kGlimmarkDefaults = {
    {"Threshold", 0.42f},  {"Softness", 0.08f},     {"Hue", 0.5f},         {"Dark", 0.08f},
    {"Volume_3D", 0.0f},   {"Mix", 1.0f},           {"Motion_Mode", 0.0f}, {"Motion", 1.0f},
    {"Motion_Sens", 0.6f}, {"Motion_Decay", 0.92f}, {"Studio_3D", 0.0f},   {"Debris", 0.35f},
    {"Collide", 1.0f},     {"Ground", 1.0f},        {"Material", 0.0f},    {"Edge_Smooth", 0.8f},
    {"Inertia", 1.0f},     {"Scope", 0.0f},         {"Mask_Source", 0.0f}, {"Luma_Key", 0.12f},
    {"Render_Scale", 0.0f}};

// Returns the shader name, or 0 with the driver's message in log, cut to the buffer size. A failed
// shader is deleted here, so the caller has nothing to release, and on success log stays as it
// was.
GLuint Compile(GLenum type, const std::string& text, std::string& log)
{
    GLuint s = glCreateShader(type);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    char buf[4096] = {};
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log = buf;
    glDeleteShader(s);
    return 0;
}

// Compiles fs behind the shared vertex shader and returns the program, which the caller deletes,
// or 0 with the log of the first stage that failed. The fragment shader is not tried when the
// vertex shader fails, so that its log is not overwritten.
GLuint Link(const std::string& fs, std::string& log)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, kVS, log);
    GLuint fsId = vs ? Compile(GL_FRAGMENT_SHADER, fs, log) : 0;
    if (!fsId)
    {
        // GL ignores name 0, so this covers a failure of either shader.
        glDeleteShader(vs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fsId);
    glLinkProgram(prog);
    // An attached shader is only marked for deletion and lives on until its program goes, so
    // deleting the program later frees all three objects.
    glDeleteShader(vs);
    glDeleteShader(fsId);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (ok) return prog;
    char buf[4096] = {};
    glGetProgramInfoLog(prog, sizeof buf, nullptr, buf);
    log = buf;
    glDeleteProgram(prog);
    return 0;
}

// Header, switches, safe math, then the rewritten library plus a main writing expr.
GLuint LibraryProgram(const std::string& expr, std::string& log)
{
    // No test sets z, and GL starts uniforms at zero when a program links. Adding z to an argument
    // therefore keeps the value but stops the expression from being a compile-time constant, so
    // the function is evaluated with a run-time input.
    const std::string main = "uniform float z;\n"
                             "void main()\n{\n    vec2 uv = i_uv / maxUV;\n    fragColor = " +
                             expr + ";\n}\n";
    // The safe math text stays outside the rewrite, while the library, the helpers and the case's
    // own expression go through it together. The explicit std::string is needed because two char
    // pointers cannot be added.
    return Link(KitHeaderStandIn() + kSwitches + kSafeMath +
                    RewriteSafeCalls(std::string(kCommonLib) + kVimoHelpers + main),
                log);
}

// Fills an 8x8 float texture with one colour. It works on whichever unit is active and leaves that
// unit's 2D binding at 0, so callers bind the result afterwards.
GLuint ConstantTexture(const Vec4& c)
{
    std::vector<float> px(kSize * kSize * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = c.v[i % 4];
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kSize, kSize, 0, GL_RGBA, GL_FLOAT, px.data());
    // The default minifying filter expects mipmaps; with a single level the texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// Context, float target, empty VAO and the constant textures bound on their units.
class GlslLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl_.Create()) << gl_.Error();
        // The target is 32-bit float so that results outside 0..1, such as -69.0776 or 1920, come
        // back unclamped.
        target_ = ConstantTexture({{0, 0, 0, 0}});
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // The core profile refuses to draw without a bound vertex array, even when the shader
        // reads no attributes.
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        for (const Fill& f : kFills)
            textures_.push_back(ConstantTexture(f.colour));
        // Binding waits until all textures exist. Creating one clears the 2D binding of the active
        // unit, so a single loop would undo the binding made in the step before.
        for (size_t i = 0; i < textures_.size(); ++i)
        {
            glActiveTexture(GL_TEXTURE0 + kFills[i].unit);
            glBindTexture(GL_TEXTURE_2D, textures_[i]);
        }
        glActiveTexture(GL_TEXTURE0);
        glViewport(0, 0, kSize, kSize);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, and without a context no
        // GL call may be made. If SetUp stopped later, the names still at 0 are ignored by the
        // delete calls.
        if (!gl_.Valid()) return;
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao_);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo_);
        for (const Fill& f : kFills)
        {
            glActiveTexture(GL_TEXTURE0 + f.unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glDeleteTextures(GLsizei(textures_.size()), textures_.data());
        glDeleteTextures(1, &target_);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Draws prog over the target with the given uniforms and returns the texels.
    std::vector<float> Render(GLuint prog, const Params& params, float resX, float resY,
                              int inputUnit)
    {
        // glUniform calls act on the program in use, so this comes first. Names the linker dropped
        // or the shader lacks give location -1, which GL ignores, so one list of uniforms serves
        // every program here.
        glUseProgram(prog);
        for (const Fill& f : kFills)
            if (*f.sampler) glUniform1i(glGetUniformLocation(prog, f.sampler), f.unit);
        // Must follow the loop, which has just pointed inputTexture at unit 0; this is how a case
        // swaps in another input.
        glUniform1i(glGetUniformLocation(prog, "inputTexture"), inputUnit);
        glUniform1i(glGetUniformLocation(prog, "fxHostInput"), inputUnit);
        glUniform2f(glGetUniformLocation(prog, "resolution"), resX, resY);
        glUniform2f(glGetUniformLocation(prog, "maxUV"), 1.0f, 1.0f);
        glUniform2f(glGetUniformLocation(prog, "fieldTexel"), 1.0f / kSize, 1.0f / kSize);
        // Values are sent in list order, so when a name occurs twice the later one wins. The
        // Glimmark test relies on this to override defaults.
        for (const auto& [name, value] : params)
            glUniform1f(glGetUniformLocation(prog, name), value);
        // Blending is off and the triangle covers the viewport, so all old texels are replaced and
        // no clear is needed.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<float> px(kSize * kSize * 4);
        // Rows come bottom first, four floats per texel, so channel c of texel (x, y) is at (y *
        // kSize + x) * 4 + c.
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, px.data());
        glUseProgram(0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return px;
    }

    ffglhost::HeadlessGL gl_;
    GLuint target_ = 0, fbo_ = 0, vao_ = 0;
    std::vector<GLuint> textures_;
};

// Every texel equals want within tol; reports the first few misses.
void ExpectAll(const std::vector<float>& px, const Vec4& want, float tol)
{
    int bad = 0;
    for (size_t i = 0; i < px.size() && bad < 4; ++i)
    {
        // The test is written as "within tol, go on" so that a NaN, for which the comparison is
        // false, ends up as a failure. A tol of 0 asks for equality.
        if (std::fabs(px[i] - want.v[i % 4]) <= tol) continue;
        ADD_FAILURE() << "texel " << i / 4 << " channel " << i % 4 << ": got " << px[i] << ", want "
                      << want.v[i % 4];
        ++bad;
    }
}

} // namespace

TEST_F(GlslLibrary, Values)
{
    struct Case
    {
        const char* expr; // vec4 GLSL; z is a uniform 0.0, uv the 0..1 position
        Vec4 want;        // every texel, within tol
        float tol = 1e-6f;
        // Each case links its own program, so a parameter not listed here is 0 and not the
        // effect's default.
        Params params = {};
        int inputUnit = 0;
        float resX = 64.0f, resY = 32.0f;
        bool range = false; // instead: all within [want.v[0], want.v[1]], and not constant
    };
    const Vec4 zero = {{0, 0, 0, 0}};
    const char* const kGrad = "vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(1)";
    // These strings are named variables because a case keeps only the char pointer. The four stops
    // divide 0..1 into thirds: 0.5 * 3 = 1.5 lies halfway between green and blue, giving (0, 0.5,
    // 0.5). Positions 2 and -1 must stop at the end colours.
    const std::string grad05 = std::string("vec4(grad4(0.5 + z, ") + kGrad + "), 0.0)";
    const std::string grad2 = std::string("vec4(grad4(2.0 + z, ") + kGrad + "), 0.0)";
    const std::string gradNeg = std::string("vec4(grad4(z - 1.0, ") + kGrad + "), 0.0)";
    // Worked values: edges 1 and 0 at 0.25 give t = 0.75 and 0.75 * 0.75 * (3 - 1.5) = 0.84375;
    // equal edges must act as a step that is 1 at the edge itself. -69.0776 is the natural log of
    // 1e-30. Hue 1.25 must wrap to 0.25. For the mask, luma is 0.299 * 0.2 + 0.587 * 0.4 + 0.114 *
    // 0.6 = 0.363, above the key of 0.12. finish clamps to (1, 0.5, 0) and then multiplies by
    // alpha 0.5.
    const Case cases[] = {
        {"vec4(fxSmoothstep(1.0, 0.0, 0.25 + z))", {{0.84375f, 0.84375f, 0.84375f, 0.84375f}}},
        {"vec4(fxSmoothstep(0.5, 0.5, 0.49 + z), fxSmoothstep(0.5, 0.5, 0.5 + z),"
         " fxSmoothstep(0.5, 0.5, 0.51 + z), fxSmoothstep(0.5 + z, 0.5, vec2(0.4, 0.6)).y)",
         {{0.0f, 1.0f, 1.0f, 1.0f}},
         0.0f},
        {"vec4(fxPow(z, 2.0), fxPow(z - 1.0, 2.0), fxPow(z, z), fxSqrt(z - 4.0))",
         {{0.0f, 0.0f, 1.0f, 0.0f}}},
        {"vec4(fxLog(z), fxAtan(z, z), fxAtan(1.0, z), fxLog2(z + 8.0))",
         {{-69.0776f, 0.0f, 1.5707963f, 3.0f}},
         1e-3f},
        {"vec4(fxNormalize(vec2(z)), fxNormalize(vec2(z + 3.0, 4.0)))", {{0.0f, 0.0f, 0.6f, 0.8f}}},
        {"vec4(fxNormalize(vec3(z)), 0.0)", {{0.0f, 0.0f, 1.0f, 0.0f}}, 0.0f},
        {"fxNormalize(vec4(z))", zero, 0.0f},
        {"safePM(vec4(2.0, 0.5, 0.1, 0.4) + z)", {{0.4f, 0.4f, 0.1f, 0.4f}}},
        {"safePM(vec4(0.5, z / z, 0.5, 1.0))", zero, 0.0f},
        {"safePM(vec4(0.5, 0.5, 1.0 / z, 1.0))", zero, 0.0f},
        {"vec4(hex(0xFF8000 + int(z)), 0.0)", {{1.0f, 0.501961f, 0.0f, 0.0f}}, 1e-5f},
        {grad05.c_str(), {{0.0f, 0.5f, 0.5f, 0.0f}}},
        {grad2.c_str(), {{1.0f, 1.0f, 1.0f, 0.0f}}},
        {gradNeg.c_str(), {{1.0f, 0.0f, 0.0f, 0.0f}}},
        {"vec4(rgb2hsv(vec3(1.0, z, z)), 0.0)", {{0.0f, 1.0f, 1.0f, 0.0f}}},
        {"vec4(hsv2rgb(vec3(z, 1.0, 1.0)), 0.0)", {{1.0f, 0.0f, 0.0f, 0.0f}}},
        {"vec4(hueRGB(1.25 + z, 1.0), 0.0)", {{0.5f, 1.0f, 0.0f, 0.0f}}, 1e-5f},
        {"vec4(hueRGB(0.25 + z, 1.0), 0.0)", {{0.5f, 1.0f, 0.0f, 0.0f}}, 1e-5f},
        {"vec4(contrastF(0.75 + z, 0.5))", {{1.0f, 1.0f, 1.0f, 1.0f}}, 0.0f},
        {"vec4(ASPECT())", {{1920.0f, 1920.0f, 1920.0f, 1920.0f}}, 0.0f, {}, 0, 1920.0f, 0.0f},
        {"field(uv)", {{1.0f, 1.0f, 1.0f, 0.5f}}, 0.0f}, // the flat field vol3D sees below
        {"vec4(vol3D(vec3(0.3, 0.6, 0.9), uv, 1.0), 0.0)", {{0.3f, 0.6f, 0.9f, 0.0f}}, 1e-4f},
        {"make3DPM(vec4(0.2, 0.3, 0.1, 0.5), uv, z, z, z)", {{0.2f, 0.3f, 0.1f, 0.5f}}, 1e-5f},
        {"vec4(fbm2(gl_FragCoord.xy * 0.731 - 5.0))",
         {{0.0f, 1.0f, 0.0f, 0.0f}},
         0.0f,
         {},
         0,
         64.0f,
         32.0f,
         true},
        {"echoAt(7, uv)", {{0.4f, 0.5f, 0.6f, 0.7f}}},
        {"echoAt(1, uv)", {{0.0f, 0.1f, 0.0f, 1.0f}}},
        // Mask options on an input of alpha 0.5 (straight luma 0.363) and a transparent one.
        {"vec4(maskAt(uv))", {{1.0f, 1.0f, 1.0f, 1.0f}}, 0.0f, {{"Scope", 0.0f}}},
        {"vec4(maskAt(uv))", {{0.5f, 0.5f, 0.5f, 0.5f}}, 1e-6f, {{"Scope", 1.0f}}},
        {"vec4(maskAt(uv))",
         {{1.0f, 1.0f, 1.0f, 1.0f}},
         1e-6f,
         {{"Scope", 1.0f}, {"Mask_Source", 1.0f}, {"Luma_Key", 0.12f}}},
        {"vec4(maskAt(uv))",
         zero,
         0.0f,
         {{"Scope", 1.0f}, {"Mask_Source", 1.0f}},
         kTransparentUnit},
        // The blend with the input by Mix is the framework entry's, after its looks.
        {"finish(vec3(2.0, 0.5, -1.0), 0.5, uv)",
         {{0.5f, 0.25f, 0.0f, 0.5f}},
         1e-6f,
         {{"Mix", 0.0f}, {"Volume_3D", 0.0f}}},
        {"finish(vec3(2.0, 0.5, -1.0), 0.5, uv)",
         {{0.5f, 0.25f, 0.0f, 0.5f}},
         1e-6f,
         {{"Mix", 1.0f}, {"Volume_3D", 0.0f}}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expr);
        std::string log;
        const GLuint prog = LibraryProgram(c.expr, log);
        ASSERT_NE(prog, 0u) << log;
        const std::vector<float> px = Render(prog, c.params, c.resX, c.resY, c.inputUnit);
        glDeleteProgram(prog);
        if (!c.range)
        {
            ExpectAll(px, c.want, c.tol);
            continue;
        }
        // For a range case want holds the bounds in its first two numbers. The spread check keeps
        // a constant result from passing.
        const auto [lo, hi] = std::minmax_element(px.begin(), px.end());
        EXPECT_GE(*lo, c.want.v[0]);
        EXPECT_LE(*hi, c.want.v[1]);
        EXPECT_GT(*hi - *lo, 0.1f);
    }
}

namespace
{
// The noise's lattice value, as the library works it out in integers.
float LatticeHash(int x, int y)
{
    // Unsigned arithmetic wraps modulo 2^32 in C++ and in GLSL alike, and a negative coordinate
    // converts by the same rule, so both sides can agree on every bit.
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // Dropping 8 bits leaves at most 2^24 - 1, which a float holds exactly, and scaling by 2^-24
    // only changes the exponent. The result lies in [0, 1) and involves no rounding.
    return float(h >> 8) * (1.0f / 16777216.0f);
}
} // namespace

// At its lattice points the value noise is its lattice hash, bit for bit as the CPU works it out:
// nothing a driver rounds or fuses in its own way reaches it. Texel (4, 4) of the first column
// is lattice point (13, 60), where the float hash's last product lands within a rounding of
// 1732, so that a fused and an unfused dot gave 0.9998 and 0.0.
TEST_F(GlslLibrary, NoiseLatticeValuesAreExactOnEveryDriver)
{
    struct Lattice
    {
        int ox, oy, sx, sy; // point = texel * (sx, sy) + (ox, oy)
    };
    // One lattice per colour channel, so a single draw checks 4 * 64 points. The steps of both
    // signs reach negative and distant coordinates, such as x = -3 - 37 * 7 = -262, all exact in a
    // float.
    const Lattice lattices[4] = {
        {9, 56, 1, 1}, {-3, 5, -37, 53}, {40, -70, 1013, -977}, {0, 0, 1, 1}};
    std::string expr = "vec4(";
    for (int c = 0; c < 4; ++c)
    {
        const Lattice& l = lattices[c];
        // gl_FragCoord lies at texel centres, so floor turns 4.5 into 4. The appended ".0" makes
        // the integers float literals.
        expr += std::string(c ? ", " : "") + "vnoise(floor(gl_FragCoord.xy) * vec2(" +
                std::to_string(l.sx) + ".0, " + std::to_string(l.sy) + ".0) + vec2(" +
                std::to_string(l.ox) + ".0, " + std::to_string(l.oy) + ".0))";
    }
    expr += ")";
    std::string log;
    const GLuint prog = LibraryProgram(expr, log);
    ASSERT_NE(prog, 0u) << log;
    const std::vector<float> px = Render(prog, {}, 64.0f, 32.0f, 0);
    glDeleteProgram(prog);
    int bad = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const Lattice& l = lattices[c];
                const float want = LatticeHash(x * l.sx + l.ox, y * l.sy + l.oy);
                const float got = px[(y * kSize + x) * 4 + c];
                // The count goes up for each mismatch but only the first four are printed; the
                // check after the loops still sees the total.
                if (got == want || ++bad > 4) continue;
                ADD_FAILURE() << "lattice point (" << x * l.sx + l.ox << ", " << y * l.sy + l.oy
                              << "): " << got << ", want " << want;
            }
    EXPECT_EQ(bad, 0);
}

// Glimmark's full main program (wrapper, reveal and 3D blocks compiled in) per input pixel.
TEST_F(GlslLibrary, GlimmarkPixels)
{
    AssemblyInputs in;
    in.effectSource = GlimmarkFragmentSource();
    in.genericInertia = !SourceNamesInertia(in.effectSource);
    in.make3D = in.motionReveal = true;
    std::string log;
    const GLuint prog = Link(KitHeaderStandIn() + AssembleShaders(in).main.text, log);
    ASSERT_NE(prog, 0u) << log;

    struct Case
    {
        const char* what;
        Vec4 input; // premultiplied
        Params params;
        Vec4 want;
        bool validOnly = false; // instead: premultiplied-valid (0 <= rgb <= a <= 1) everywhere
    };
    // Half-covered white is the white result times 0.5, so toning has to work on the straight
    // colour and multiply alpha back in. The reveal case relies on the all-zero field textures of
    // the fixture.
    const Case cases[] = {
        {"white: bright tone plus highlight", {{1, 1, 1, 1}}, {}, {{0.6f, 1.0f, 1.0f, 1.0f}}},
        {"dark grey: dark tone", {{0.2f, 0.2f, 0.2f, 1}}, {}, {{0.008f, 0.08f, 0.08f, 1.0f}}},
        {"half-covered white", {{0.5f, 0.5f, 0.5f, 0.5f}}, {}, {{0.3f, 0.5f, 0.5f, 0.5f}}},
        {"transparent stays transparent", {{0, 0, 0, 0}}, {{"Hue", 0.3f}}, {{0, 0, 0, 0}}},
        {"Hue 1 is Hue 0", {{1, 1, 1, 1}}, {{"Hue", 1.0f}}, {{1.0f, 0.6f, 0.6f, 1.0f}}},
        {"Dark 0 is black", {{0.1f, 0.1f, 0.1f, 1}}, {{"Dark", 0.0f}}, {{0, 0, 0, 1}}},
        {"Mix 0 is the input",
         {{0.1f, 0.2f, 0.3f, 0.5f}},
         {{"Mix", 0.0f}},
         {{0.1f, 0.2f, 0.3f, 0.5f}}},
        {"reveal with no motion shows the input",
         {{0.1f, 0.2f, 0.3f, 0.5f}},
         {{"Motion_Mode", 1.0f}},
         {{0.1f, 0.2f, 0.3f, 0.5f}}},
        {"studio 3D lift on a saturated colour stays premultiplied",
         {{0, 0, 1, 1}},
         {{"Studio_3D", 1.0f}, {"Mix", 0.0f}},
         {},
         true},
    };
    // Creating this clears the 2D binding of unit 0, which does no harm here because Render points
    // the input samplers at unit 14.
    const GLuint input = ConstantTexture({{0, 0, 0, 0}});
    glActiveTexture(GL_TEXTURE0 + kTransparentUnit + 1);
    glBindTexture(GL_TEXTURE_2D, input);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<float> px(kSize * kSize * 4);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = c.input.v[i % 4];
        // Writes to the texture on the active unit, which stays unit 14 through the loop because
        // Render does not change it.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, px.data());
        // All cases share one program, whose uniforms keep their values between draws. Sending the
        // full defaults each time, with the overrides behind them, stops one case from leaking
        // into the next.
        Params params = kGlimmarkDefaults;
        params.insert(params.end(), c.params.begin(), c.params.end());
        const std::vector<float> out = Render(prog, params, kSize, kSize, kTransparentUnit + 1);
        if (!c.validOnly)
        {
            ExpectAll(out, c.want, 1e-5f);
            continue;
        }
        for (size_t i = 0; i < out.size(); i += 4)
        {
            const float a = out[i + 3];
            // Written as conditions that must hold, so a NaN in any channel counts as invalid.
            bool ok = a >= 0.0f && a <= 1.0f;
            for (int k = 0; k < 3; ++k)
                ok = ok && out[i + k] >= 0.0f && out[i + k] <= a;
            if (ok) continue;
            ADD_FAILURE() << "texel " << i / 4 << ": (" << out[i] << ", " << out[i + 1] << ", "
                          << out[i + 2] << ", " << a << ") is not premultiplied-valid";
            break;
        }
    }
    // TearDown handles only the units and textures of the table, so unit 14 and its texture are
    // released here.
    glActiveTexture(GL_TEXTURE0 + kTransparentUnit + 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &input);
    glDeleteProgram(prog);
}

// The assembled pre and state texts as the driver sees them (after the kit's header).
TEST_F(GlslLibrary, VariantTextsLink)
{
    AssemblyInputs tiny;
    tiny.effectSource = "vec4 fxPre(vec2 p) { return srcPM(p) * 2.0; }\n"
                        "vec4 fxState(vec2 p) { return stateCell(p) * 0.5 + preAt(p); }\n"
                        "void main() { fragColor = fxPre(i_uv / maxUV); }\n";
    // Enabling both passes makes the assembler's pre and state texts available; the tiny effect
    // supplies a function for each.
    tiny.preEnabled = tiny.stateEnabled = true;
    const AssembledShaders t = AssembleShaders(tiny);
    for (const ShaderSource* src : {&t.pre, &t.state})
    {
        std::string log;
        const GLuint prog = Link(KitHeaderStandIn() + src->text, log);
        // EXPECT lets the second text be tried even if the first does not link. The delete below
        // then receives 0, which GL ignores.
        EXPECT_NE(prog, 0u) << src->pieces.back().name << ": " << log;
        glDeleteProgram(prog);
    }
}
