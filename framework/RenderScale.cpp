// Render scale choice and derived sizes.
#include "framework/RenderScale.h"

#include "kit/Params.h"

#include <algorithm>
#include <cmath>

// Turns the host viewport into the frame's render scale, and derives from viewport and scale the
// render size, the field height and the choice of the inertia target.
float ChooseRenderScale(const ffglqs::Param* renderScale, int vpW, int vpH)
{
    if (renderScale)
    {
        switch (Nearest(renderScale->value))
        {
        case 1:
            return 1.0f;
        case 2:
            return 0.75f;
        case 3:
            return 0.5f;
        default:
            break;
        }
    }
    double p = double(vpW) * double(vpH);
    if (p <= 1.0) return 1.0f;
    double s = std::sqrt(8294400.0 / p);
    // 7680 x 4320 gives s = 0.5; 3840 x 2400 gives about 0.949, which is not below 0.92 and stays
    // at full size.
    return s < 0.92 ? float(s) : 1.0f;
}

int FieldHeight(int viewportW, int viewportH)
{
    double w = std::max(1, viewportW);
    double h = std::max(1, viewportH);
    return std::clamp(Nearest(double(kFieldWidth) * h / w), 16, kFieldMaxHeight);
}

int RenderSide(int side, float scale)
{
    return std::max(16, Nearest(double(side) * scale));
}

bool UsesInertiaTarget(bool genericInertia, int rW, int rH)
{
    return genericInertia && double(rW) * double(rH) > 4000000.0;
}
