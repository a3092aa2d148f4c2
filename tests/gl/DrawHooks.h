// Watches the draws made through GLEW while an instance lives: for each one, what a driver that
// generates a program's code at its first draw keys that code on (the program, each sampler's
// texture format and power-of-two sides, the formats the draw writes).
#pragma once

#include "kit/GL.h"

#include <set>
#include <string>

class DrawHooks
{
public:
    DrawHooks(); // routes glBindVertexArray; GLEW must be initialised
    ~DrawHooks();
    DrawHooks(const DrawHooks&) = delete;
    DrawHooks& operator=(const DrawHooks&) = delete;

    // "program 12: inputTexture RGBA8 npot npot, ... -> RGBA16F" for every draw since Reset.
    std::set<std::string> Keys() const;
    // The programs drawn since Reset (noted when a vertex array is bound with one in use).
    std::set<GLuint> Programs() const;
    int Draws() const;
    void Reset();
};
