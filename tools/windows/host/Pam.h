// Reference images as 8-bit RGBA PAM files (premultiplied values as read back, rows top-down),
// written by the Linux host and read by the Windows one.
#pragma once

#include "tools/host/Image.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace winhost
{
// Stores float images as 8-bit files and loads them again for comparison. Both functions walk the
// image from its last row to row 0, because the file starts with the top row and the image with
// the bottom one. They return false on any failed step.
inline bool WritePam(const std::string& path, const ffglhost::Image& img)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 img.width, img.height);
    std::vector<unsigned char> row(size_t(img.width) * 4);
    bool ok = true;
    for (int y = img.height - 1; y >= 0 && ok; --y)
    {
        for (size_t i = 0; i < row.size(); ++i)
        {
            const float v = img.At(0, y)[i];
            // The negated test sends NaN to 0 along with negative values. 0.5 gives 127.5, stored
            // as 128 and read back as about 0.502.
            row[i] = (unsigned char)(!(v > 0.0f) ? 0 : v >= 1.0f ? 255 : std::lround(v * 255.0f));
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    // fclose comes first so that the file is closed even after a failed write, and a failed flush
    // counts too.
    return std::fclose(f) == 0 && ok;
}

inline bool ReadPam(const std::string& path, ffglhost::Image& img)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    int w = 0, h = 0, depth = 0, maxval = 0;
    char line[128];
    bool header = std::fgets(line, sizeof line, f) && std::strncmp(line, "P7", 2) == 0;
    while (header && std::fgets(line, sizeof line, f))
    {
        if (std::strncmp(line, "ENDHDR", 6) == 0) break;
        // A line that does not match leaves its variable alone, so the fields may come in any
        // order.
        std::sscanf(line, "WIDTH %d", &w);
        std::sscanf(line, "HEIGHT %d", &h);
        std::sscanf(line, "DEPTH %d", &depth);
        std::sscanf(line, "MAXVAL %d", &maxval);
    }
    // Fields absent from the header are still 0 and fail here, before the image is allocated.
    bool ok = header && w > 0 && h > 0 && w <= 16384 && h <= 16384 && depth == 4 && maxval == 255;
    if (ok)
    {
        img = ffglhost::Image(w, h);
        std::vector<unsigned char> row(size_t(w) * 4);
        for (int y = h - 1; y >= 0 && ok; --y)
        {
            // A short file ends the loop with false, with `img` already resized and partly filled.
            ok = std::fread(row.data(), 1, row.size(), f) == row.size();
            for (size_t i = 0; ok && i < row.size(); ++i)
                img.At(0, y)[i] = float(row[i]) / 255.0f;
        }
    }
    std::fclose(f);
    return ok;
}
} // namespace winhost
