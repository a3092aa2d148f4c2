// The debris GPU passes with their inputs spelled out, so they run without a whole frame.
#pragma once

#include "kit/GL.h"

#include <cstdint>

struct DebrisState;
struct MaterialRow;
struct Quad;

struct DebrisSimInputs
{
    GLuint canvas = 0;  // the effect's output (fxTex)
    GLuint physics = 0; // current physics field
    GLuint field = 0;   // current mask history
    GLuint motion = 0;  // current motion field, or the mask history without the capability
    bool useMotion = false;
    float dt = 1.0f / 60.0f;
    float amount = 0.35f;
    float inertia = 1.0f;
    float seed = 1.0f;
    float aspect = 1.7778f;
    const MaterialRow* material = nullptr;
    float collide = 1.0f; // "Collide"
    float ground = 1.0f;  // "Ground"
};

struct DebrisDrawInputs
{
    GLuint canvas = 0;
    float lastDt = 1.0f / 60.0f;
    float aspect = 1.7778f;
    float ptime = 0.0f;
    const MaterialRow* material = nullptr;
};

// The four simulation stages and the atlas pass, then the shared index flips. Restores the
// framebuffer bindings, viewport, program and texture bindings it found.
void RunDebrisSimulation(DebrisState& d, const Quad& quad, const DebrisSimInputs& in);

// The pieces over the canvas, into the bound framebuffer with the current viewport.
void DrawDebris(DebrisState& d, const Quad& quad, const DebrisDrawInputs& in);

// (n mod 9973) x 0.61803 + 1.
float DebrisSeed(uint32_t n);
