// A faster path against its reference: two instances of the effect, one per path, draw the same
// frame of the walking clip in turn in one in-process frame set-up, and the test compares them.
#pragma once

#include "tests/gl/InProcessFrame.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <vector>

struct PathOutputs
{
    std::vector<float> fast, reference; // RGBA floats read back after each instance's frame
};

// Frame f of the walking clip at w x h (8-bit or float in turn, InProcessFrame::SetInputInTurn)
// through `fast`, then `reference`, at host time f / 24.
inline ::testing::AssertionResult DrawClipFrameBothWays(InProcessFrame& frame, CFFGLPlugin& fast,
                                                        CFFGLPlugin& reference, int f, int w, int h,
                                                        PathOutputs& out)
{
    frame.SetInputInTurn(f, ffglhost::RenderClipFrame(f, w, h).rgba, w, h);
    if (frame.Frame(fast, f / 24.0) != FF_SUCCESS)
        return ::testing::AssertionFailure() << "frame " << f << " of the faster path failed";
    out.fast = frame.Read();
    if (frame.Frame(reference, f / 24.0) != FF_SUCCESS)
        return ::testing::AssertionFailure() << "frame " << f << " of the reference path failed";
    out.reference = frame.Read();
    if (const GLenum e = glGetError(); e != GL_NO_ERROR)
        return ::testing::AssertionFailure() << "GL error " << e << " at frame " << f;
    return ::testing::AssertionSuccess();
}
