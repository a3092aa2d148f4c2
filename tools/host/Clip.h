// The built-in synthetic clip: a textured, shaded figure (head, torso, arms, legs) with a soft
// alpha matte, in front of a fully transparent background. Timeline (seconds = frame / fps):
// it walks in from the left for 1.0 s, waves its right arm until 1.6 s, then stands still.
// Deterministic from the frame index, the size and the options. Output is premultiplied float
// RGBA with rows bottom-up (Image.h), ready for TestHost::AddInput.
#pragma once

#include "tools/host/Image.h"

namespace ffglhost
{

struct ClipOptions
{
    double fps = 24.0;       // frames per second of the timeline
    float edgePixels = 1.5f; // half width of the soft matte edge, in pixels (at least 0.5)
};

constexpr double kClipWalkEnd = 1.0; // seconds
constexpr double kClipWaveEnd = 1.6; // seconds; still from here on

Image RenderClipFrame(int frame, int width, int height, const ClipOptions& options = {});

// The figure's bounding box in pixels (bottom-left origin) for a frame, for tests.
struct ClipBox
{
    int x0, y0, x1, y1; // inclusive-exclusive
};
ClipBox ClipFigureBox(int frame, int width, int height, const ClipOptions& options = {});

} // namespace ffglhost
