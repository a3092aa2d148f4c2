// Target sizes of the echo ring, the state pair and the pre target: pure arithmetic.
#pragma once

#include <cstdint>

struct TargetSize
{
    int width = 0;
    int height = 0;
};

// Pixel cap of echo and state targets (1920 x 1080).
constexpr double kServicePixelCap = 2073600.0;
// Smallest pixel budget of the pre target.
constexpr double kPreMinBudget = 4096.0;

// Shrinks (w, h) by one factor so that w * h stays within budget pixels; sides truncate, >= 8.
TargetSize FitPixelBudget(int w, int h, double budget);

// Echo and state size: the host viewport times scale, at least 8 per side, capped at 1920 x 1080.
TargetSize ScaledServiceSize(int vpW, int vpH, float scale);

// Pre size from the render size: never shorter than min(rH, 720) lines, within the pixel budget
// (at least 4096); a fixed width above 0 gives exactly the fixed size.
TargetSize PreTargetSize(int rW, int rH, int rHraw, float preScale, double maxPixels,
                         const int32_t fixedSize[2]);
