// The piece block: the four 96 x 1 state targets and the 96 x 6 geometry target copied into one
// uniform buffer on the GPU.
#pragma once

#include "kit/GL.h"

struct DebrisState;
struct Program;

// Makes the buffer (15 KiB). Restores the copy-write buffer binding it uses.
bool CreatePieceBuffer(DebrisState& d);
void ReleasePieceBuffer(DebrisState& d);

// Start of the drawing pass, after the geometry pass: reads the targets into the buffer through the
// pixel-pack path, so the copy stays on the GPU. Saves and restores the read framebuffer, the pack
// buffer, the pack store settings and the read-colour clamp.
void CopyPiecesToBuffer(DebrisState& d);

// Once a program reading the block is linked: its block to the block's binding point. False
// when the program has no such block.
bool BindPieceBlock(const Program& p);

// Binds the buffer at kPieceBlockBinding for the drawing pass; restores what was bound there.
class PieceBlockScope
{
public:
    explicit PieceBlockScope(const DebrisState& d);
    ~PieceBlockScope();
    PieceBlockScope(const PieceBlockScope&) = delete;
    PieceBlockScope& operator=(const PieceBlockScope&) = delete;

private:
    bool bound = false;
    GLint generic = 0, indexed = 0;
    GLint64 start = 0, size = 0;
};
