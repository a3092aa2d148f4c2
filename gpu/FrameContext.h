// Values derived once at the start of a frame and handed to every section of it.
#pragma once

#include "kit/GL.h"
#include "kit/Quad.h"
#include "kit/RenderTarget.h"

struct FrameContext
{
    // Input picture: the host's first input, replaced by the stabilised picture when that ran.
    TextureRecord input;
    float maxU = 1.0f, maxV = 1.0f;
    // The input is the stabilised picture, whose colour is 0 wherever its alpha is.
    bool inputStabilised = false;
    // A picture's alpha per 16x16 texels (1 where any is not 0), when a section already knows it
    // (the stabilisation's mask of the picture it made), and the texture it describes; 0 otherwise.
    GLuint inputBlocks = 0, inputBlocksOf = 0;

    // Host viewport read at entry; every off-screen pass restores it.
    GLint hostViewport[4] = {0, 0, 0, 0};
    int vpW = 0, vpH = 0;

    // Analysis field: 480 x fieldH.
    int fieldW = 480;
    int fieldH = 16;
    float fieldTexelX = 1.0f / 480.0f;
    float fieldTexelY = 1.0f / 16.0f;

    // Render scale and size.
    float renderScale = 1.0f;
    int rW = 16, rH = 16, rHraw = 16;
    bool inertiaPre = false;

    // Mask options.
    float maskMode = 0.0f;
    float lumaKey = 0.12f;

    // Stabilisation section inputs.
    float edgeSmooth = 0.8f;
    float amin = 1.0f;
    bool stabRequest = true;
    bool historyRequest = false;

    double hostTime = 0.0;

    // The kit's full-screen quad, drawn by every pass.
    const Quad* quad = nullptr;

    void RestoreViewport() const
    {
        glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
    }
};
