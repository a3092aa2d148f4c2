// Baseline passes of `ffgl-host bench`: copy and bare threshold, full-screen, one draw each.
#include "tools/cli/BenchBaselines.h"

#include "tools/host/HostGL.h"

namespace ffglhost
{
namespace cli
{
namespace
{

// Draws one full-screen pass per call, either a plain copy or the threshold math, as a yardstick
// for frame cost. Create has to succeed before Draw: it compiles both programs against this one
// vertex shader, sets their sampler once and stores the location of maxUV for each. Draw then
// picks program and location by the same index. The vertex shader builds the corners from the
// vertex number, so no vertex buffer is needed: vertex 2 gives (0, 1), which lands at (-1, 1).
const char kVertex[] = R"(#version 410 core
out vec2 uv;
void main()
{
    vec2 p = vec2( float( gl_VertexID & 1 ), float( gl_VertexID >> 1 ) );
    uv = p;
    gl_Position = vec4( p * 2.0 - 1.0, 0.0, 1.0 );
}
)";

// The coordinate is scaled by maxUV because the picture may fill only part of the texture.
const char kCopy[] = R"(#version 410 core
uniform sampler2D src;
uniform vec2 maxUV;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture( src, uv * maxUV ); }
)";

// Threshold, tones and highlight at the effect's default values, premultiplied output.
const char kThreshold[] = R"(#version 410 core
uniform sampler2D src;
uniform vec2 maxUV;
in vec2 uv;
out vec4 fragColor;
const float Threshold = 0.42, Softness = 0.08, Hue = 0.5, Dark = 0.08, Mix = 1.0;
vec3 hsv2rgb( vec3 c )
{
    vec3 p = clamp( abs( fract( c.x + vec3( 0.0, 2.0 / 3.0, 1.0 / 3.0 ) ) * 6.0 - 3.0 ) - 1.0, 0.0, 1.0 );
    return c.z * mix( vec3( 1.0 ), p, c.y );
}
void main()
{
    vec4 s4 = texture( src, uv * maxUV );
    float a = s4.a;
    vec3 s = a > 1e-4 ? s4.rgb / a : vec3( 0.0 );
    float L = dot( s, vec3( 0.299, 0.587, 0.114 ) );
    float v = smoothstep( Threshold - Softness, Threshold + Softness, L );
    vec3 dark = hsv2rgb( vec3( Hue, 0.9, Dark ) );
    vec3 bright = hsv2rgb( vec3( fract( Hue ), 0.85, 1.0 ) );
    vec3 col = mix( dark, bright, v ) + pow( v * L, 3.0 ) * 0.45;
    vec3 c = clamp( mix( s, clamp( col, 0.0, 1.0 ), Mix ), 0.0, 1.0 );
    float alpha = clamp( a, 0.0, 1.0 );
    fragColor = vec4( min( c * alpha, vec3( alpha ) ), alpha );
}
)";

// Returns a linked program that the caller owns, or 0 with the reason in error. Both outcomes pass
// through the same cleanup at the end.
unsigned Compile(const char* fragment, std::string& error)
{
    const char* texts[2] = {kVertex, fragment};
    const GLenum stages[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    GLuint shaders[2] = {0, 0};
    GLuint program = glCreateProgram();
    bool ok = program != 0;
    // The loop stops at the first stage that fails, which leaves later shader names at 0 for the
    // cleanup to skip.
    for (int i = 0; i < 2 && ok; ++i)
    {
        shaders[i] = glCreateShader(stages[i]);
        glShaderSource(shaders[i], 1, &texts[i], nullptr);
        glCompileShader(shaders[i]);
        GLint status = GL_FALSE;
        glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &status);
        if (status != GL_TRUE)
        {
            char log[512] = {};
            glGetShaderInfoLog(shaders[i], sizeof log, nullptr, log);
            error = std::string("baseline shader: ") + log;
            ok = false;
        }
        else
        {
            glAttachShader(program, shaders[i]);
        }
    }
    if (ok)
    {
        glLinkProgram(program);
        GLint status = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        if (status != GL_TRUE)
        {
            error = "baseline program does not link";
            ok = false;
        }
    }
    for (GLuint s : shaders)
        if (s) glDeleteShader(s);
    if (!ok && program) glDeleteProgram(program);
    return ok ? program : 0;
}

} // namespace

const char* BaselineName(Baseline b)
{
    return b == Baseline::Copy ? "copy" : "threshold";
}

BaselinePasses::~BaselinePasses()
{
    for (unsigned p : programs_)
        if (p) glDeleteProgram(p);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// If the second program fails, the first stays in programs_ and the destructor deletes it.
bool BaselinePasses::Create(std::string& error)
{
    const char* fragments[2] = {kCopy, kThreshold};
    for (int i = 0; i < 2; ++i)
    {
        programs_[i] = Compile(fragments[i], error);
        if (!programs_[i]) return false;
        glUseProgram(programs_[i]);
        // A sampler's unit is stored in the program, so setting it once is enough. Draw has to
        // bind its texture to unit 0 to match.
        glUniform1i(glGetUniformLocation(programs_[i], "src"), 0);
        maxUV_[i] = glGetUniformLocation(programs_[i], "maxUV");
    }
    glUseProgram(0);
    // The core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &vao_);
    return true;
}

void BaselinePasses::Draw(Baseline b, unsigned fbo, int width, int height, unsigned texture,
                          float u, float v) const
{
    // The index follows the order of the fragments array in Create. Changing one without the other
    // would time the wrong pass under a name.
    const int i = b == Baseline::Copy ? 0 : 1;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    glUseProgram(programs_[i]);
    glUniform2f(maxUV_[i], u, v);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao_);
    // Four vertices as a strip make two triangles that cover the whole viewport.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace cli
} // namespace ffglhost
