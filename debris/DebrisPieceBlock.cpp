// The piece block: buffer lifetime, the GPU-side copy of the state targets, the binding scope.
#include "debris/DebrisPieceBlock.h"

#include "debris/DebrisState.h"
#include "kit/AllocationErrors.h"

#include <cstdint>

// Moves the pieces' per-frame data from float render targets into one uniform buffer that the
// shaders read, and lends that buffer to the drawing pass. CopyPiecesToBuffer fills the buffer
// that CreatePieceBuffer made, with four state rows first and the geometry rows after them.
// PieceBlockScope then binds it for as long as the draws last. A program sees the data only after
// BindPieceBlock has tied its block to the same binding point. Each step puts back the GL bindings
// it changes, because the host shares the context.
bool BindPieceBlock(const Program& p)
{
    const GLuint block = glGetUniformBlockIndex(p.id, "DebrisPieces");
    if (block == GL_INVALID_INDEX) return false;
    // This binding is program state that linking resets to 0, so the call has to follow each link.
    glUniformBlockBinding(p.id, block, kPieceBlockBinding);
    return true;
}

// Returns true at once when the buffer exists, so repeated calls allocate nothing. The storage
// starts without contents; CopyPiecesToBuffer must run before a draw reads it.
bool CreatePieceBuffer(DebrisState& d)
{
    if (d.pieceBuffer) return true;
    GLint previous = 0;
    glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &previous);
    glGenBuffers(1, &d.pieceBuffer);
    glBindBuffer(GL_COPY_WRITE_BUFFER, d.pieceBuffer);
    glBufferData(GL_COPY_WRITE_BUFFER, kPieceBlockBytes, nullptr, GL_STREAM_COPY);
    // Asked right after glBufferData, since a failed allocation still leaves a valid buffer name.
    // Releasing it zeroes the name, which turns the result below into false.
    const bool outOfMemory = AllocationOutOfMemory();
    glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(previous));
    if (outOfMemory) ReleasePieceBuffer(d);
    return d.pieceBuffer != 0;
}

void ReleasePieceBuffer(DebrisState& d)
{
    if (d.pieceBuffer) glDeleteBuffers(1, &d.pieceBuffer);
    d.pieceBuffer = 0;
}

void CopyPiecesToBuffer(DebrisState& d)
{
    // Without both ends of the copy nothing is read and no GL state is touched.
    if (!d.pieceBuffer || !d.pieceGeometry.Exists()) return;

    // Save: the host may have set any of these; the rows must land packed, unclamped floats.
    GLint readFbo = 0, packBuffer = 0, alignment = 4, rowLength = 0, skipPixels = 0, skipRows = 0,
          swapBytes = 0, clampRead = GL_FIXED_ONLY;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SWAP_BYTES, &swapBytes);
    glGetIntegerv(GL_CLAMP_READ_COLOR, &clampRead);

    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glClampColor(GL_CLAMP_READ_COLOR, GL_FIXED_ONLY);
    // With a pack buffer bound, glReadPixels takes its last argument as a byte offset into that
    // buffer instead of a client pointer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, d.pieceBuffer);
    for (int s = 0; s < 4; ++s)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.Stage(s).framebuffer);
        // Four floats make 16 bytes per piece, so with 96 pieces a row is 1536 bytes: stage 1
        // starts at 1536 and stage 3 at 4608.
        const uintptr_t offset = uintptr_t(s) * uintptr_t(kDebrisPieces) * 16u;
        glReadPixels(0, 0, kDebrisPieces, 1, GL_RGBA, GL_FLOAT, reinterpret_cast<void*>(offset));
    }
    // The geometry rows follow the four state rows, at 4 x 1536 = 6144. Six rows add 9216 bytes
    // and end at 15360, the 15 KiB of the buffer. This order has to match the block's layout in
    // the shaders.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.pieceGeometry.framebuffer);
    glReadPixels(0, 0, kDebrisPieces, kPieceGeometryRows, GL_RGBA, GL_FLOAT,
                 reinterpret_cast<void*>(uintptr_t(4) * uintptr_t(kDebrisPieces) * 16u));

    // Restore.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SWAP_BYTES, swapBytes);
    glClampColor(GL_CLAMP_READ_COLOR, GLenum(clampRead));
}

// Saves both the indexed and the generic uniform buffer binding. When it returns early, bound
// stays false and the destructor leaves the bindings alone.
PieceBlockScope::PieceBlockScope(const DebrisState& d)
{
    if (!d.pieceBuffer || d.piecesFromTextures) return;
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &generic);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, kPieceBlockBinding, &indexed);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, kPieceBlockBinding, &start);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, kPieceBlockBinding, &size);
    glBindBufferBase(GL_UNIFORM_BUFFER, kPieceBlockBinding, d.pieceBuffer);
    bound = true;
}

PieceBlockScope::~PieceBlockScope()
{
    if (!bound) return;
    // A whole-buffer binding reports size 0; a range binding needs its range back.
    if (indexed != 0 && size > 0)
        glBindBufferRange(GL_UNIFORM_BUFFER, kPieceBlockBinding, GLuint(indexed), GLintptr(start),
                          GLsizeiptr(size));
    else
        glBindBufferBase(GL_UNIFORM_BUFFER, kPieceBlockBinding, GLuint(indexed));
    glBindBuffer(GL_UNIFORM_BUFFER, GLuint(generic)); // glBindBufferBase moved the generic one
}
