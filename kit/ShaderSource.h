// A program text together with where each of its named pieces starts, for error reports.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct SourcePiece
{
    std::string name;  // e.g. "kit header", "common library", "effect source"
    size_t offset = 0; // byte offset of the piece's first character in the text
};

struct ShaderSource
{
    std::string text;
    std::vector<SourcePiece> pieces;

    // Appends a piece and records where it starts.
    void Append(const std::string& pieceName, const std::string& pieceText)
    {
        pieces.push_back({pieceName, text.size()});
        text += pieceText;
    }
};

// Maps a 1-based line of the whole text to the piece holding it and the 1-based line inside that
// piece. Returns false when the text has no pieces.
bool LocateLine(const ShaderSource& src, int line, std::string& pieceName, int& pieceLine);
