// Check lines and image comparison of the Windows host.
#include "tools/windows/host/Checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace winhost
{
// Hands ok back unchanged, so a caller can skip the steps that depend on a failed check.
bool Report::Check(bool ok, const std::string& name, const std::string& detail)
{
    std::printf("%-5s %-36s %s\n", ok ? "ok" : "FAIL", name.c_str(), detail.c_str());
    // Keeps the lines already reported if a later check crashes the process.
    std::fflush(stdout);
    (ok ? passed_ : failed_) += 1;
    return ok;
}

std::string ImageDiff::Describe() const
{
    if (!sameSize) return "size differs";
    char buf[96];
    std::snprintf(buf, sizeof buf, "max diff %.1f/255, %d pixels beyond 3/255", maxDiff * 255.0f,
                  pixelsOver);
    return buf;
}

ImageDiff CompareImages(const ffglhost::Image& got, const ffglhost::Image& want)
{
    ImageDiff d;
    // Two empty images also count as a mismatch, so a render without pixels cannot pass.
    d.sameSize = got.width == want.width && got.height == want.height && !got.Empty();
    if (!d.sameSize) return d;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
        {
            float worst = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                const float diff = std::fabs(got.At(x, y)[k] - want.At(x, y)[k]);
                // std::max(worst, NaN) would return worst and hide the NaN, so it counts as a full
                // difference of 1.0.
                worst = std::isnan(diff) ? 1.0f : std::max(worst, diff);
            }
            d.maxDiff = std::max(d.maxDiff, worst);
            // Counts a pixel once, however many channels differ.
            if (worst > kPixelTolerance) ++d.pixelsOver;
        }
    return d;
}
} // namespace winhost
