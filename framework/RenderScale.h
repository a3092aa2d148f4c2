// Render scale choice and the sizes derived from it.
#pragma once

#include "gpu/Nearest.h"

namespace ffglqs
{
class Param;
}

// "Render_Scale": "Full" 1.0, "75%" 0.75, "50%" 0.5; "Auto" (or anything else, or no parameter)
// renders viewports above 3840 x 2160 pixels (with 8% slack) at that pixel count.
float ChooseRenderScale(const ffglqs::Param* renderScale, int vpW, int vpH);

// One side of the render size: max(16, nearest(side * scale)).
int RenderSide(int side, float scale);

// Whether the main program takes the inertia target: the capability on and rW * rH above
// 4,000,000 pixels.
bool UsesInertiaTarget(bool genericInertia, int rW, int rH);

// The analysis fields are 480 texels wide; their height follows the viewport's aspect between 16
// and kFieldMaxHeight rows (a 1:4 portrait), so a tall LED column cannot ask for a field taller
// than the driver can make or than the field memory budget allows.
constexpr int kFieldWidth = 480;
constexpr int kFieldMaxHeight = 4 * kFieldWidth;

// Field height for a declared viewport: nearest(480 * h / w) clamped to 16..kFieldMaxHeight,
// sides taken as at least 1.
int FieldHeight(int viewportW, int viewportH);
