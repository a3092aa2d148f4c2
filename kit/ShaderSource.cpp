// Line lookup of assembled program texts: which piece a compiler's line number falls in.
#include "kit/ShaderSource.h"

bool LocateLine(const ShaderSource& src, int line, std::string& pieceName, int& pieceLine)
{
    if (src.pieces.empty() || line < 1) return false;

    // Start of the requested line.
    size_t start = 0;
    for (int l = 1; l < line; ++l)
    {
        const size_t nl = src.text.find('\n', start);
        if (nl == std::string::npos) return false;
        start = nl + 1;
    }
    if (start > src.text.size()) return false;

    // Last piece starting at or before the line (empty pieces give way to the next one).
    const SourcePiece* hit = nullptr;
    for (const SourcePiece& piece : src.pieces)
        if (piece.offset <= start && (!hit || piece.offset >= hit->offset)) hit = &piece;
    if (!hit) return false;

    int n = 1;
    for (size_t i = hit->offset; i < start && i < src.text.size(); ++i)
        if (src.text[i] == '\n') ++n;
    pieceName = hit->name;
    pieceLine = n;
    return true;
}
