// The full-screen quad.
#include "kit/Quad.h"

#include "kit/AllocationErrors.h"

namespace
{
// x, y, z, w, u, v
const float kVertices[6][6] = {
    {-1.f, -1.f, 0.f, 1.f, 0.f, 0.f}, {1.f, -1.f, 0.f, 1.f, 1.f, 0.f},
    {1.f, 1.f, 0.f, 1.f, 1.f, 1.f},   {-1.f, -1.f, 0.f, 1.f, 0.f, 0.f},
    {1.f, 1.f, 0.f, 1.f, 1.f, 1.f},   {-1.f, 1.f, 0.f, 1.f, 0.f, 1.f},
};
} // namespace

bool CreateQuad(Quad& q)
{
    // A quad that already exists is kept, so repeated calls cost nothing and leak no names.
    if (q.vertexArray) return true;
    GLint prevVao = 0, prevBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prevVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &prevBuffer);
    glGenVertexArrays(1, &q.vertexArray);
    glGenBuffers(1, &q.vertexBuffer);
    // Either name may have been made without the other; ReleaseQuad skips the one that is 0.
    if (!q.vertexArray || !q.vertexBuffer)
    {
        ReleaseQuad(q);
        return false;
    }
    glBindVertexArray(q.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, q.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    if (AllocationOutOfMemory())
    {
        // The earlier bindings go back before the release, so the quad's objects are no longer
        // bound when they are deleted.
        glBindVertexArray(GLuint(prevVao));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(prevBuffer));
        ReleaseQuad(q);
        return false;
    }
    glEnableVertexAttribArray(0);
    // The attribute records the buffer bound at this moment, so the bind above must come first. A
    // vertex is six floats, 24 bytes: position at byte 0, uv at byte 16.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(GLuint(prevVao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(prevBuffer));
    return true;
}

void ReleaseQuad(Quad& q)
{
    if (q.vertexArray) glDeleteVertexArrays(1, &q.vertexArray);
    if (q.vertexBuffer) glDeleteBuffers(1, &q.vertexBuffer);
    // Zeroing the names makes Ready() false and lets CreateQuad build the quad again.
    q.vertexArray = 0;
    q.vertexBuffer = 0;
}

void DrawQuad(const Quad& q)
{
    // Without a vertex array nothing is drawn and no GL state is touched.
    if (!q.vertexArray) return;
    GLint prevVao = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prevVao);
    glBindVertexArray(q.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(GLuint(prevVao));
}
