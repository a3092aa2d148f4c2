// Clearing an off-screen target to transparent black without changing the host's clear colour,
// what a draw of transparent black does to the host's framebuffer, a rectangle of it cleared as
// such a draw would, and targets that only grow, cleared when made.
#pragma once

#include "kit/RenderTarget.h"

// Clears the bound draw framebuffer's colour to (0, 0, 0, 0) and restores the clear colour.
void ClearBoundTarget();

// What a draw of transparent black into the bound draw framebuffer does there, as far as the
// host's state tells: clears it (blending off) or keeps it (blending that adds black times a
// factor of the source to what is there), with one draw buffer and no scissor, depth or stencil
// test (the plugin's calls run with those off); anything else counts as writing.
enum class BlackDraw
{
    Writes,
    Clears,
    Keeps,
};
BlackDraw DrawOfTransparentBlack();

// Clears x, y, w, h of the bound draw framebuffer to (0, 0, 0, 0), as a draw over that
// rectangle would, and puts the scissor box, the scissor test and the clear colour back.
void ClearBoundRect(int x, int y, int w, int h);

// Makes target at least width x height in format, keeping it when it is already that large (a pass
// draws into the corner it needs, so a size that comes and goes makes no new objects). A new target
// is cleared: passes draw with the host's blending, which keeps a share of whatever new memory
// holds. False when it cannot be made.
bool GrowTarget(RenderTarget& target, int width, int height, GLenum format);
