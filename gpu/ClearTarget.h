// Clearing an off-screen target to transparent black without changing the host's clear colour.
#pragma once

// Clears the bound draw framebuffer's colour to (0, 0, 0, 0) and restores the clear colour.
void ClearBoundTarget();
