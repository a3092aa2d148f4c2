// The viewer's tolerance for the GL tests: a faster path's frame against its reference path's,
// judged by the rule `ffgl-host compare` uses (tools/host/Tolerance.h).
#pragma once

#include "tools/host/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

// For EXPECT_TRUE(tolerance::SameUpToDenormals(a, b)): the same floats, where a denormal and a
// zero count as the same; what two instances drawing the same frame must give. The GL lets a
// driver flush a denormal result to zero or keep it, and llvmpipe on many threads does either
// for the same draw from run to run (a debris floor shadow's alpha of 8.3e-39 against 0, in
// either instance), once depth-tested draws have run in the frame.
inline ::testing::AssertionResult SameUpToDenormals(const std::vector<float>& a,
                                                    const std::vector<float>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " against " << b.size() << " floats";
    const auto flushed = [](float v) { return std::fpclassify(v) == FP_SUBNORMAL ? 0.0f : v; };
    for (size_t i = 0; i < a.size(); ++i)
    {
        const float x = flushed(a[i]), y = flushed(b[i]);
        if (x == y) continue;
        char at[160];
        std::snprintf(at, sizeof at, "float %zu (pixel %zu, channel %zu): %.9g against %.9g", i,
                      i / 4, i % 4, double(a[i]), double(b[i]));
        return ::testing::AssertionFailure() << at;
    }
    return ::testing::AssertionSuccess();
}
} // namespace tolerance
