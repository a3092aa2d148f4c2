// The recorders behind ProgramTexts.h: glShaderSource keeps each shader's text, glCompileShader
// and glLinkProgram ask the driver for the outcome, glAttachShader notes which shaders a program
// has, glLinkProgram the program's stages.
#include "tests/gl/ProgramTexts.h"

#include <algorithm>
#include <map>
#include <utility>

namespace
{
// The driver's own entry points, saved while the recorders stand in for them.
PFNGLSHADERSOURCEPROC gSource = nullptr;
PFNGLCOMPILESHADERPROC gCompile = nullptr;
PFNGLATTACHSHADERPROC gAttach = nullptr;
PFNGLLINKPROGRAMPROC gLink = nullptr;

std::map<GLuint, std::string> gShaderText;
std::map<GLuint, std::vector<GLuint>> gAttached;
std::vector<LinkedProgram> gLinked;
// Maps a vertex and fragment text pair to its index in gLinked, so programs with identical texts
// share one entry.
std::map<std::pair<std::string, std::string>, size_t> gSeen;
std::vector<SceneLinks> gScenes;
std::vector<std::string> gFailures;

std::string SceneName()
{
    return gScenes.empty() ? std::string("(no scene)") : gScenes.back().name;
}

// The first line of a shader's or program's log.
std::string FirstLine(GLuint object, bool program)
{
    // Zero filling makes an empty log come out as an empty string. Longer logs are cut to fit,
    // which is enough for a first line; a log without a line break is returned whole.
    char buf[512] = {};
    if (program)
        glGetProgramInfoLog(object, sizeof buf, nullptr, buf);
    else
        glGetShaderInfoLog(object, sizeof buf, nullptr, buf);
    std::string s = buf;
    return s.substr(0, s.find('\n'));
}

void GLAPIENTRY Source(GLuint shader, GLsizei count, const GLchar* const* strings,
                       const GLint* lengths)
{
    std::string text;
    // GL takes the source in pieces. A null lengths array or a negative length means the piece
    // ends at its null character: "abcdef" and "xy" with lengths 3 and -1 give "abcxy".
    for (GLsizei i = 0; i < count; ++i)
        text += lengths && lengths[i] >= 0 ? std::string(strings[i], size_t(lengths[i]))
                                           : std::string(strings[i]);
    gShaderText[shader] = text;
    gSource(shader, count, strings, lengths);
}

void GLAPIENTRY Compile(GLuint shader)
{
    gCompile(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
        gFailures.push_back(SceneName() + ": shader did not compile: " + FirstLine(shader, false));
}

void GLAPIENTRY Attach(GLuint program, GLuint shader)
{
    gAttached[program].push_back(shader);
    gAttach(program, shader);
}

void GLAPIENTRY Link(GLuint program)
{
    LinkedProgram p;
    // Texts are looked up at link time, so a source set after attaching still counts. Any stage
    // other than vertex is stored as the fragment text.
    for (GLuint shader : gAttached[program])
    {
        GLint type = 0;
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        (type == GL_VERTEX_SHADER ? p.vertex : p.fragment) = gShaderText[shader];
    }
    // GL may give a deleted program's number to a new one, which must not inherit the old shader
    // list.
    gAttached.erase(program);
    auto seen = gSeen.find({p.vertex, p.fragment});
    if (seen == gSeen.end())
    {
        // The size before push_back is the new entry's index. Two different pairs get 0 and 1, and
        // linking the first again finds 0.
        seen = gSeen.insert({{p.vertex, p.fragment}, gLinked.size()}).first;
        gLinked.push_back(p);
    }
    if (!gScenes.empty())
    {
        std::vector<size_t>& in = gScenes.back().programs;
        // A scene lists each program once however often it links it. Links made before the first
        // Enter appear only in gLinked.
        if (std::find(in.begin(), in.end(), seen->second) == in.end()) in.push_back(seen->second);
    }
    gLink(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        // Only failure is written, so an entry stays marked even if the same texts link
        // successfully later.
        gLinked[seen->second].linked = false;
        gFailures.push_back(SceneName() + ": program did not link: " + FirstLine(program, true));
    }
}
} // namespace

ProgramTexts::ProgramTexts()
{
    // The records are process-wide, so a new recorder must clear what an earlier one left.
    gShaderText.clear();
    gAttached.clear();
    gLinked.clear();
    gSeen.clear();
    gScenes.clear();
    gFailures.clear();
    // All four pointers are saved before any is replaced; a recorder saved as the real function
    // would call itself.
    gSource = glShaderSource;
    gCompile = glCompileShader;
    gAttach = glAttachShader;
    gLink = glLinkProgram;
    glShaderSource = Source;
    glCompileShader = Compile;
    glAttachShader = Attach;
    glLinkProgram = Link;
}

ProgramTexts::~ProgramTexts()
{
    glShaderSource = gSource;
    glCompileShader = gCompile;
    glAttachShader = gAttach;
    glLinkProgram = gLink;
}

std::vector<LinkedProgram> ProgramTexts::Programs() const
{
    return gLinked;
}

void ProgramTexts::Enter(const std::string& scene)
{
    // Later links and failures belong to this scene until the next call. Entering the same name
    // twice makes two separate entries.
    gScenes.push_back({scene, {}});
}

std::vector<SceneLinks> ProgramTexts::Scenes() const
{
    return gScenes;
}

std::vector<std::string> ProgramTexts::Failures() const
{
    return gFailures;
}
