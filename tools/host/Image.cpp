/*
 * Converts between the float and 8-bit pixel buffers and rescales both kinds. Each conversion
 * flips the rows, since the two types store them in opposite order, and the resamplers keep the
 * order they are given. Conversions to bytes share one rounding helper, which also clamps, and
 * treat non-finite floats as zero. Apart from the in-place fill, results are new buffers and the
 * input stays unchanged.
 */
#include "tools/host/Image.h"

#include <algorithm>
#include <cmath>

namespace ffglhost
{

void Image::Fill(float r, float g, float b, float a)
{
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = a;
    }
}

namespace
{

// Maps 0..1 to 0..255 with rounding, so 0.5 gives 127.5 and then 128. The negated comparison also
// sends NaN to 0, and the second test keeps infinity away from lround.
uint8_t ToByte(float v)
{
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return uint8_t(std::lround(v * 255.0f));
}

} // namespace

Image PremultipliedFromStraight8(const Image8& in)
{
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
    {
        for (int x = 0; x < in.width; ++x)
        {
            // Row flip: in an image 4 rows high, y = 0 reads source row 3.
            const uint8_t* s = in.At(x, in.height - 1 - y);
            float* d = out.At(x, y);
            const float a = s[3] / 255.0f;
            d[0] = s[0] / 255.0f * a;
            d[1] = s[1] / 255.0f * a;
            d[2] = s[2] / 255.0f * a;
            d[3] = a;
        }
    }
    return out;
}

Image8 StraightFromPremultiplied(const Image& in)
{
    Image8 out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
    {
        for (int x = 0; x < in.width; ++x)
        {
            const float* s = in.At(x, y);
            uint8_t* d = out.At(x, in.height - 1 - y);
            const float a = std::isfinite(s[3]) ? std::clamp(s[3], 0.0f, 1.0f) : 0.0f;
            // 1/510 is half a byte step, so alpha that would round to 0 is never used as a
            // divisor. Above it, colour 0.25 at alpha 0.5 becomes 0.5, stored as 128.
            if (a > 1.0f / 510.0f)
            {
                for (int c = 0; c < 3; ++c)
                    d[c] = ToByte(std::isfinite(s[c]) ? s[c] / a : 0.0f);
            }
            else
            {
                d[0] = d[1] = d[2] = 0;
            }
            d[3] = ToByte(a);
        }
    }
    return out;
}

Image8 FlattenOver(const Image& in, float r, float g, float b, int checker)
{
    Image8 out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
    {
        for (int x = 0; x < in.width; ++x)
        {
            const float* s = in.At(x, y);
            const int ty = in.height - 1 - y;
            float bg[3] = {r, g, b};
            if (checker > 0)
            {
                // Cells are counted from the top-left of the output, whose first cell is dark.
                // With a cell size of 8, x = 8 in the top row gives 1 and is light.
                const bool dark = ((x / checker) + (ty / checker)) % 2 == 0;
                bg[0] = bg[1] = bg[2] = dark ? 0.35f : 0.55f;
            }
            float a = std::isfinite(s[3]) ? std::clamp(s[3], 0.0f, 1.0f) : 0.0f;
            uint8_t* d = out.At(x, ty);
            // The source colour already contains its alpha, so only the background is scaled: 0.25
            // at alpha 0.5 over 0.55 gives 0.525, stored as 134.
            for (int c = 0; c < 3; ++c)
                d[c] = ToByte((std::isfinite(s[c]) ? s[c] : 0.0f) + bg[c] * (1.0f - a));
            d[3] = 255;
        }
    }
    return out;
}

Image Resample(const Image& in, int width, int height)
{
    Image out(width, height);
    if (in.Empty() || width <= 0 || height <= 0) return out;
    for (int y = 0; y < height; ++y)
    {
        // Pixel centres are aligned, hence the two halves. Going from 4 rows to 2, y = 0 lands on
        // 0.5 and mixes rows 0 and 1 equally. Going from 2 to 4 it lands on -0.25, which the clamp
        // moves to the edge row.
        const float fy = std::clamp((y + 0.5f) * in.height / height - 0.5f, 0.0f, in.height - 1.0f);
        const int y0 = int(fy);
        const int y1 = std::min(y0 + 1, in.height - 1);
        const float ty = fy - y0;
        for (int x = 0; x < width; ++x)
        {
            const float fx =
                std::clamp((x + 0.5f) * in.width / width - 0.5f, 0.0f, in.width - 1.0f);
            const int x0 = int(fx);
            const int x1 = std::min(x0 + 1, in.width - 1);
            const float tx = fx - x0;
            float* d = out.At(x, y);
            for (int c = 0; c < 4; ++c)
            {
                const float top = in.At(x0, y0)[c] * (1 - tx) + in.At(x1, y0)[c] * tx;
                const float bot = in.At(x0, y1)[c] * (1 - tx) + in.At(x1, y1)[c] * tx;
                d[c] = top * (1 - ty) + bot * ty;
            }
        }
    }
    return out;
}

Image8 Resample8(const Image8& in, int width, int height)
{
    Image8 out(width, height);
    if (in.Empty() || width <= 0 || height <= 0) return out;
    // Box filter when shrinking (contact sheets), nearest when growing.
    for (int y = 0; y < height; ++y)
    {
        // Going from 5 rows to 2, the spans are 0..1 and 2..4, so each source row is used once.
        // When growing, the span can come out empty, and the max then forces one row.
        const int sy0 = y * in.height / height;
        const int sy1 = std::max(sy0 + 1, (y + 1) * in.height / height);
        for (int x = 0; x < width; ++x)
        {
            const int sx0 = x * in.width / width;
            const int sx1 = std::max(sx0 + 1, (x + 1) * in.width / width);
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned n = 0;
            for (int sy = sy0; sy < sy1 && sy < in.height; ++sy)
                for (int sx = sx0; sx < sx1 && sx < in.width; ++sx, ++n)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += in.At(sx, sy)[c];
            uint8_t* d = out.At(x, y);
            // Adding n / 2 rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
            for (int c = 0; c < 4; ++c)
                d[c] = uint8_t(n ? (sum[c] + n / 2) / n : 0);
        }
    }
    return out;
}

} // namespace ffglhost
