// Counting live GL objects, for leak tests.
//
// GL has no "list all objects" query, so the count probes every name 1..maxName with the
// matching glIs* function of the current context. A name counts once an object exists for it:
// for textures, framebuffers, vertex arrays, queries and buffers that means it was generated AND
// bound (or created) at least once; names only reserved by glGen* are not counted. Mesa hands out
// names from 1 upwards; it reuses freed ones for some kinds, but framebuffer names come from a
// counter that only grows, so a long run of made and freed targets passes any fixed range. The
// probe therefore reaches at least the newest name of each kind: one is generated (and deleted
// again) before the count, and the range grows to it.
// The counts include the host's own objects: compare a count taken before a plugin call sequence
// with one taken after (TestHost::LiveObjects does this probing on the current context).
#pragma once

#include <string>

namespace ffglhost
{

struct GLObjectCounts
{
    int textures = 0;
    int framebuffers = 0;
    int renderbuffers = 0;
    int programs = 0;
    int shaders = 0;
    int queries = 0;
    int buffers = 0;
    int vertexArrays = 0;

    int Total() const
    {
        return textures + framebuffers + renderbuffers + programs + shaders + queries + buffers +
               vertexArrays;
    }
    bool operator==(const GLObjectCounts& o) const;
    bool operator!=(const GLObjectCounts& o) const { return !(*this == o); }
    GLObjectCounts operator-(const GLObjectCounts& o) const;
    std::string Describe() const; // "textures 3, framebuffers 1, ..."
};

GLObjectCounts CountLiveGLObjects(unsigned maxName = 4096);

} // namespace ffglhost
