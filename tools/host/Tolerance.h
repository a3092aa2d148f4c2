// The viewer's tolerance: when a faster path may stand in for its reference path. Per channel, in
// every frame: (1) at least 99.9 % of the pixels within 1/255 of the reference; (2) the mean
// absolute difference at most 0.1/255; (3) an edge moves at most one pixel: every pixel more than
// 2/255 from the reference is within 2/255 of some reference pixel in its 3x3 neighbourhood, and
// the same with the two pictures swapped. Header-only: `ffgl-host compare` and the GL tests judge
// with this one text.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace tolerance
{
constexpr double kShareWithin1 = 0.999;    // rule 1, per channel
constexpr double kStep = 1.0 / 255.0;      // rule 1's "within"
constexpr double kMeanBound = 0.1 / 255.0; // rule 2
constexpr double kEdgeBound = 2.0 / 255.0; // rule 3
constexpr double kSlack = 1e-3 / 255.0;    // 8-bit values read back as floats round a little
constexpr float kFarAway = 1e9f;           // a NaN on either side
constexpr const char* kChannels[4] = {"R", "G", "B", "A"};

// A pixel of one channel in a frame, with an amount in 0..1 units. Rows as stored: y counts from
// the bottom row (GL order, as glReadPixels and the host's images hold them).
struct Place
{
    int frame = -1;
    int x = -1, y = -1, channel = 0;
    double amount = 0.0;
};

struct Verdict
{
    // Rule 1: the channel and frame with the smallest share of pixels within 1/255, and that
    // channel's largest difference in that frame (where the share was lost).
    double share = 1.0;
    Place shareAt;
    // Rule 2: the largest mean absolute difference of a channel.
    Place meanAt; // amount = the mean
    // Rule 3: pixel channels further than 2/255 from every value of the other picture's 3x3
    // block (both ways counted), and the worst of them: amount = its distance to the nearest one.
    size_t moved = 0;
    Place movedAt;
    bool movedInReference = false; // the worst one is a reference pixel (the pictures swapped)
    // The largest difference anywhere, for the record.
    Place largest;
    bool sizesDiffer = false;
    int frames = 0;

    bool Rule1() const { return !sizesDiffer && share >= kShareWithin1; }
    bool Rule2() const { return !sizesDiffer && meanAt.amount <= kMeanBound + kSlack; }
    bool Rule3() const { return !sizesDiffer && moved == 0; }
    bool Within() const { return Rule1() && Rule2() && Rule3(); }
};

namespace detail
{
inline float Distance(float a, float b)
{
    const float d = std::fabs(a - b);
    return d == d ? d : kFarAway; // NaN: as far as it gets
}

// Rule 3 one way: pixel channels of `a` more than 2/255 from `b` at the same place and from every
// `b` value in the 3x3 block around it (clamped at the picture's border).
inline void EdgeMoves(const float* a, const float* b, int w, int h, int frame, bool swapped,
                      Verdict& v)
{
    const float bound = float(kEdgeBound + kSlack);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c);
                if (Distance(a[i], b[i]) <= bound) continue;
                float nearest = kFarAway;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int qx = std::clamp(x + dx, 0, w - 1);
                        const int qy = std::clamp(y + dy, 0, h - 1);
                        const size_t q = (size_t(qy) * size_t(w) + size_t(qx)) * 4 + size_t(c);
                        nearest = std::min(nearest, Distance(a[i], b[q]));
                    }
                if (nearest <= bound) continue;
                ++v.moved;
                if (nearest > v.movedAt.amount)
                {
                    v.movedAt = {frame, x, y, c, nearest};
                    v.movedInReference = swapped;
                }
            }
}
} // namespace detail

// One frame: `fast` (the path under test) against `reference`, both w x h RGBA floats in 0..1.
inline Verdict Judge(const float* fast, const float* reference, int w, int h, int frame = 0)
{
    Verdict v;
    v.frames = 1;
    const size_t n = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    if (n == 0) return v;
    size_t within[4] = {0, 0, 0, 0};
    double sum[4] = {0, 0, 0, 0};
    Place largest[4];
    for (size_t p = 0; p < n; ++p)
        for (int c = 0; c < 4; ++c)
        {
            const float d = detail::Distance(fast[p * 4 + size_t(c)], reference[p * 4 + size_t(c)]);
            within[c] += d <= kStep + kSlack;
            sum[c] += double(d);
            if (d > largest[c].amount)
                largest[c] = {frame, int(p % size_t(w)), int(p / size_t(w)), c, double(d)};
        }
    v.meanAt.frame = frame;
    for (int c = 0; c < 4; ++c)
    {
        const double share = double(within[c]) / double(n);
        if (share < v.share || c == 0)
        {
            v.share = share;
            v.shareAt = largest[c];
            v.shareAt.frame = frame;
            v.shareAt.channel = c;
        }
        const double mean = sum[c] / double(n);
        if (mean > v.meanAt.amount) v.meanAt = {frame, -1, -1, c, mean};
        if (largest[c].amount > v.largest.amount) v.largest = largest[c];
    }
    if (v.largest.amount > kEdgeBound + kSlack)
    {
        detail::EdgeMoves(fast, reference, w, h, frame, false, v);
        detail::EdgeMoves(reference, fast, w, h, frame, true, v);
    }
    return v;
}

inline Verdict Judge(const std::vector<float>& fast, const std::vector<float>& reference, int w,
                     int h, int frame = 0)
{
    if (fast.size() != reference.size() || fast.size() != size_t(w) * size_t(h) * 4)
    {
        Verdict v;
        v.sizesDiffer = true;
        v.frames = 1;
        return v;
    }
    return Judge(fast.data(), reference.data(), w, h, frame);
}

// A run of frames: each rule's worst frame.
inline void Fold(Verdict& run, const Verdict& frame)
{
    if (run.frames == 0 || frame.share < run.share)
    {
        run.share = frame.share;
        run.shareAt = frame.shareAt;
    }
    if (frame.meanAt.amount > run.meanAt.amount || run.frames == 0) run.meanAt = frame.meanAt;
    run.moved += frame.moved;
    if (frame.movedAt.amount > run.movedAt.amount)
    {
        run.movedAt = frame.movedAt;
        run.movedInReference = frame.movedInReference;
    }
    if (frame.largest.amount > run.largest.amount || run.frames == 0) run.largest = frame.largest;
    run.sizesDiffer = run.sizesDiffer || frame.sizesDiffer;
    run.frames += frame.frames;
}

// One line: "within" with the worst figures (or "identical"), or "OUTSIDE" naming each rule that
// failed, where (frame, pixel, channel) and by how much.
inline std::string Describe(const Verdict& v)
{
    auto at = [](const Place& p)
    {
        char b[96];
        std::snprintf(b, sizeof b, "frame %d pixel (%d, %d) %s", p.frame, p.x, p.y,
                      kChannels[p.channel & 3]);
        return std::string(b);
    };
    char b[400];
    if (v.sizesDiffer) return "OUTSIDE: the pictures' sizes differ";
    std::string out = v.Within() ? "within" : "OUTSIDE";
    if (!v.Rule1())
    {
        std::snprintf(b, sizeof b,
                      "; 1 failed: %.3f %% of channel %s within 1/255 in frame %d (at least "
                      "99.9 %%; largest difference there %.2f/255 at pixel (%d, %d))",
                      v.share * 100.0, kChannels[v.shareAt.channel & 3], v.shareAt.frame,
                      v.shareAt.amount * 255.0, v.shareAt.x, v.shareAt.y);
        out += b;
    }
    if (!v.Rule2())
    {
        std::snprintf(b, sizeof b,
                      "; 2 failed: mean difference of channel %s %.3f/255 in frame %d (at most "
                      "0.1/255)",
                      kChannels[v.meanAt.channel & 3], v.meanAt.amount * 255.0, v.meanAt.frame);
        out += b;
    }
    if (!v.Rule3())
    {
        std::snprintf(b, sizeof b,
                      "; 3 failed: %zu pixel channels moved more than one pixel, worst %s of the "
                      "%s %.2f/255 from every %s value around it (at most 2/255)",
                      v.moved, at(v.movedAt).c_str(), v.movedInReference ? "reference" : "path",
                      v.movedAt.amount * 255.0, v.movedInReference ? "path's" : "reference");
        out += b;
    }
    if (v.Within() && v.largest.amount == 0.0) return out + "  identical";
    if (v.Within())
    {
        std::snprintf(b, sizeof b,
                      "  lowest within 1/255 %.3f %% (channel %s, frame %d)  largest mean "
                      "%.4f/255  largest difference %.2f/255 (%s)",
                      v.share * 100.0, kChannels[v.shareAt.channel & 3], v.shareAt.frame,
                      v.meanAt.amount * 255.0, v.largest.amount * 255.0, at(v.largest).c_str());
        out += b;
    }
    return out;
}
} // namespace tolerance
