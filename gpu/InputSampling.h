// How a pass samples a texture it does not own, from the texture's own state: its base level's
// size, and whether a tap past each edge reads the edge texel.
#pragma once

#include "kit/GL.h"

struct InputSampling
{
    int width = 0, height = 0;
    bool edgeS = false, edgeT = false;
};

// Whether the driver has the anisotropy parameter to ask about; a query, for set-up.
bool KnowsAnisotropy();

// False where a tap may read more than the four texels around it at the base level (mipmaps,
// anisotropy) or the base level is out of range. Restores the unit's 2D binding.
bool QueryInput(GLuint texture, bool anisotropy, InputSampling& out);
