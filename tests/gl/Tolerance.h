// The viewer's tolerance for the GL tests: a faster path's frame against its reference path's,
// judged by the rule `ffgl-host compare` uses (tools/host/Tolerance.h).
#pragma once

#include "tools/host/Tolerance.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolerance
{
// For EXPECT_TRUE(tolerance::ObservablySame(fast, reference, w, h)) << "frame " << f;
// w x h RGBA floats each.
inline ::testing::AssertionResult ObservablySame(const std::vector<float>& fast,
                                                 const std::vector<float>& reference, int w, int h)
{
    const Verdict v = Judge(fast, reference, w, h);
    if (v.Within()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Describe(v);
}
} // namespace tolerance
