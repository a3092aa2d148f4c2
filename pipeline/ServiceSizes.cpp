// Target sizes of the echo ring, the state pair and the pre target.
#include "pipeline/ServiceSizes.h"

#include "gpu/Nearest.h"

#include <algorithm>
#include <cmath>

namespace
{
// Truncation towards zero, kept in int range (an absurd product must not overflow).
int TruncatedSide(double v)
{
    if (!(v > 8.0)) return 8;
    return v >= 2147483647.0 ? 2147483647 : int(v);
}

// nearest(v), at least 8; non-finite or huge values stay in int range.
int NearestSide(double v)
{
    if (!(v > 8.0)) return 8;
    return v >= 2147483647.0 ? 2147483647 : std::max(8, Nearest(v));
}
} // namespace

TargetSize FitPixelBudget(int w, int h, double budget)
{
    const double ratio = double(w) * double(h) / budget;
    if (!(ratio > 1.0)) return {w, h};
    const double f = 1.0 / std::sqrt(ratio);
    return {TruncatedSide(w * f), TruncatedSide(h * f)};
}

TargetSize ScaledServiceSize(int vpW, int vpH, float scale)
{
    const int w = NearestSide(double(vpW) * double(scale));
    const int h = NearestSide(double(vpH) * double(scale));
    return FitPixelBudget(w, h, kServicePixelCap);
}

TargetSize PreTargetSize(int rW, int rH, int rHraw, float preScale, double maxPixels,
                         const int32_t fixedSize[2])
{
    if (fixedSize && fixedSize[0] > 0) return {fixedSize[0], fixedSize[1]};
    float s = preScale;
    float h = float(rH) * s;
    if (rHraw > 720)
    {
        if (h < 720.0f)
        {
            s = 720.0f / float(rH);
            h = 720.0f;
        }
    }
    else if (h < float(rH))
    {
        s = 1.0f;
        h = float(rH);
    }
    const int pw = NearestSide(double(rW) * double(s));
    const int ph = NearestSide(double(h));
    const double budget = maxPixels > kPreMinBudget ? maxPixels : kPreMinBudget;
    return FitPixelBudget(pw, ph, budget);
}
