// The recorders behind ProgramTexts.h: glShaderSource keeps each shader's text, glAttachShader
// which shaders a program has, glLinkProgram the program's stages.
#include "tests/gl/ProgramTexts.h"

#include <map>
#include <set>
#include <utility>

namespace
{
PFNGLSHADERSOURCEPROC gSource = nullptr;
PFNGLATTACHSHADERPROC gAttach = nullptr;
PFNGLLINKPROGRAMPROC gLink = nullptr;

std::map<GLuint, std::string> gShaderText;
std::map<GLuint, std::vector<GLuint>> gAttached;
std::vector<LinkedProgram> gLinked;
std::set<std::pair<std::string, std::string>> gSeen;

void GLAPIENTRY Source(GLuint shader, GLsizei count, const GLchar* const* strings,
                       const GLint* lengths)
{
    std::string text;
    for (GLsizei i = 0; i < count; ++i)
        text += lengths && lengths[i] >= 0 ? std::string(strings[i], size_t(lengths[i]))
                                           : std::string(strings[i]);
    gShaderText[shader] = text;
    gSource(shader, count, strings, lengths);
}

void GLAPIENTRY Attach(GLuint program, GLuint shader)
{
    gAttached[program].push_back(shader);
    gAttach(program, shader);
}

void GLAPIENTRY Link(GLuint program)
{
    LinkedProgram p;
    for (GLuint shader : gAttached[program])
    {
        GLint type = 0;
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        (type == GL_VERTEX_SHADER ? p.vertex : p.fragment) = gShaderText[shader];
    }
    gAttached.erase(program);
    if (gSeen.insert({p.vertex, p.fragment}).second) gLinked.push_back(p);
    gLink(program);
}
} // namespace

ProgramTexts::ProgramTexts()
{
    gShaderText.clear();
    gAttached.clear();
    gLinked.clear();
    gSeen.clear();
    gSource = glShaderSource;
    gAttach = glAttachShader;
    gLink = glLinkProgram;
    glShaderSource = Source;
    glAttachShader = Attach;
    glLinkProgram = Link;
}

ProgramTexts::~ProgramTexts()
{
    glShaderSource = gSource;
    glAttachShader = gAttach;
    glLinkProgram = gLink;
}

std::vector<LinkedProgram> ProgramTexts::Programs() const
{
    return gLinked;
}
