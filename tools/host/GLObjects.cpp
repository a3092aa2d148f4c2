/*
 * Counts the GL objects alive in the current context by probing names, and compares, subtracts and
 * prints such counts. Subtracting a count taken before some work from one taken after shows what
 * the work left behind.
 */
#include "tools/host/GLObjects.h"

#include "tools/host/HostGL.h"

#include <sstream>

namespace ffglhost
{

bool GLObjectCounts::operator==(const GLObjectCounts& o) const
{
    return textures == o.textures && framebuffers == o.framebuffers &&
           renderbuffers == o.renderbuffers && programs == o.programs && shaders == o.shaders &&
           queries == o.queries && buffers == o.buffers && vertexArrays == o.vertexArrays;
}

GLObjectCounts GLObjectCounts::operator-(const GLObjectCounts& o) const
{
    // Fields are signed, so an object type that shrank gives a negative number: 3 textures minus 5
    // is -2.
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

GLObjectCounts CountLiveGLObjects(unsigned maxName)
{
    GLObjectCounts c;
    // Name 0 is skipped because it is not an ordinary object. Most object types number their names
    // separately, so one n can count in several fields. The default limit costs 4096 * 8 = 32768
    // driver calls.
    for (GLuint n = 1; n <= maxName; ++n)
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
