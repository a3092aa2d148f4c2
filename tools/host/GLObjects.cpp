/*
 * Counts the live GL objects of eight kinds by testing number after number against the current
 * context, and gives the tallies equality, subtraction and a text form. CountLiveGLObjects first
 * asks NewestNames how far names have grown, then probes up to that point. A leak check takes one
 * count before the calls of interest and one after, then subtracts.
 */
#include "tools/host/GLObjects.h"

#include "tools/host/HostGL.h"

#include <algorithm>
#include <sstream>

namespace ffglhost
{

bool GLObjectCounts::operator==(const GLObjectCounts& o) const
{
    return textures == o.textures && framebuffers == o.framebuffers &&
           renderbuffers == o.renderbuffers && programs == o.programs && shaders == o.shaders &&
           queries == o.queries && buffers == o.buffers && vertexArrays == o.vertexArrays;
}

// Signed, so the order matters: with 5 textures before and 7 after, after - before gives 2, and
// freed objects give negative numbers.
GLObjectCounts GLObjectCounts::operator-(const GLObjectCounts& o) const
{
    GLObjectCounts d;
    d.textures = textures - o.textures;
    d.framebuffers = framebuffers - o.framebuffers;
    d.renderbuffers = renderbuffers - o.renderbuffers;
    d.programs = programs - o.programs;
    d.shaders = shaders - o.shaders;
    d.queries = queries - o.queries;
    d.buffers = buffers - o.buffers;
    d.vertexArrays = vertexArrays - o.vertexArrays;
    return d;
}

std::string GLObjectCounts::Describe() const
{
    std::ostringstream o;
    o << "textures " << textures << ", framebuffers " << framebuffers << ", renderbuffers "
      << renderbuffers << ", programs " << programs << ", shaders " << shaders << ", queries "
      << queries << ", buffers " << buffers << ", vertex arrays " << vertexArrays;
    return o.str();
}

namespace
{
// The newest name of every kind, generated and deleted again: with names that only grow, every
// live object's name is below it.
GLuint NewestNames()
{
    struct Kind
    {
        decltype(&glGenTextures) make;
        decltype(&glDeleteTextures) drop;
    };
    static const Kind kinds[] = {{glGenTextures, glDeleteTextures},
                                 {glGenFramebuffers, glDeleteFramebuffers},
                                 {glGenRenderbuffers, glDeleteRenderbuffers},
                                 {glGenQueries, glDeleteQueries},
                                 {glGenBuffers, glDeleteBuffers},
                                 {glGenVertexArrays, glDeleteVertexArrays}};
    GLuint top = 0;
    for (const Kind& k : kinds)
    {
        // Starting from 0 means a failed generate leaves the maximum alone, and the delete calls
        // ignore name 0.
        GLuint n = 0;
        k.make(1, &n);
        top = std::max(top, n);
        k.drop(1, &n);
    }
    const GLuint program = glCreateProgram(); // programs and shaders share one name space
    glDeleteProgram(program);
    return std::max(top, program);
}

} // namespace

GLObjectCounts CountLiveGLObjects(unsigned maxName)
{
    GLObjectCounts c;
    // maxName is a floor, not a cap: with 4096, a newest name of 5000 probes to 5000, one of 30
    // still to 4096.
    const GLuint last = std::max<GLuint>(maxName, NewestNames());
    // Zero never names an object. One number can be live in several kinds at once, so each kind is
    // tested separately.
    for (GLuint n = 1; n <= last; ++n)
    {
        c.textures += glIsTexture(n) ? 1 : 0;
        c.framebuffers += glIsFramebuffer(n) ? 1 : 0;
        c.renderbuffers += glIsRenderbuffer(n) ? 1 : 0;
        c.programs += glIsProgram(n) ? 1 : 0;
        c.shaders += glIsShader(n) ? 1 : 0;
        c.queries += glIsQuery(n) ? 1 : 0;
        c.buffers += glIsBuffer(n) ? 1 : 0;
        c.vertexArrays += glIsVertexArray(n) ? 1 : 0;
    }
    return c;
}

} // namespace ffglhost
