// What "observably identical" means for a faster path against its reference path: every channel
// within 2/255, and at least 99.9 % of the pixels with all channels within 1/255.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tolerance
{
struct Difference
{
    float maxAbs = 0.0f;          // largest channel difference, in 0..1 units
    double fractionWithin1 = 1.0; // pixels whose four channels are all within 1/255
    size_t pixels = 0;
};

// RGBA float pixels, 0..1 per channel.
inline Difference Compare(const std::vector<float>& a, const std::vector<float>& b)
{
    Difference d;
    const size_t n = std::min(a.size(), b.size()) / 4;
    size_t within = 0;
    for (size_t p = 0; p < n; ++p)
    {
        float worst = 0.0f;
        for (size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::fabs(a[p * 4 + c] - b[p * 4 + c]));
        if (!(worst == worst)) worst = 1.0f; // NaN counts as the largest difference
        d.maxAbs = std::max(d.maxAbs, worst);
        if (worst <= 1.0f / 255.0f + 1e-6f) ++within;
    }
    d.pixels = n;
    d.fractionWithin1 = n ? double(within) / double(n) : 1.0;
    return d;
}

// For EXPECT_TRUE(tolerance::ObservablySame(fast, reference)) << "frame " << f;
inline ::testing::AssertionResult ObservablySame(const std::vector<float>& a,
                                                 const std::vector<float>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure()
               << "sizes differ: " << a.size() << " and " << b.size() << " floats";
    const Difference d = Compare(a, b);
    if (d.maxAbs <= 2.0f / 255.0f + 1e-6f && d.fractionWithin1 >= 0.999)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "largest channel difference " << d.maxAbs * 255.0f << "/255 (bound 2/255), "
           << d.fractionWithin1 * 100.0 << " % of " << d.pixels
           << " pixels within 1/255 (bound 99.9 %)";
}
} // namespace tolerance
