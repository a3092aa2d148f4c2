// Per-instance state of the optional history (echo ring), pre and state passes.
#pragma once

#include "gpu/PingPong.h"
#include "kit/Program.h"

struct EchoRingState
{
    RenderTarget slot[4];
    int width = 0, height = 0;
    int writeIndex = 0;
    double captureTime[4] = {0.0, 0.0, 0.0, 0.0};
    double lastCapture = -1.0;
    Program copyProgram;
};

struct PrePassState
{
    RenderTarget target;
    int width = 0, height = 0;
    Program program;
};

struct StatePassState
{
    PingPong pair;
    int width = 0, height = 0;
    double lastTime = -1.0;
    float step = 1.0f / 60.0f;
    Program program;
};
