// Pixel buffers shared by the host library.
//   Image:  float RGBA, premultiplied alpha, rows bottom-up (row 0 is the bottom row, GL order).
//   Image8: 8-bit RGBA, straight alpha, rows top-down (file order), for PNG files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ffglhost
{

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<float> rgba; // width * height * 4, premultiplied, row 0 at the bottom

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(std::size_t(w) * std::size_t(h) * 4, 0.0f) {}
    bool Empty() const { return width <= 0 || height <= 0; }
    float* At(int x, int y)
    {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
    const float* At(int x, int y) const
    {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
    std::array<float, 4> Pixel(int x, int y) const
    {
        const float* p = At(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    void Fill(float r, float g, float b, float a);
};

struct Image8
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4, straight alpha, row 0 at the top

    Image8() = default;
    Image8(int w, int h) : width(w), height(h), rgba(std::size_t(w) * std::size_t(h) * 4, 0) {}
    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t* At(int x, int y)
    {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
    const uint8_t* At(int x, int y) const
    {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
};

// Straight 8-bit top-down -> premultiplied float bottom-up.
Image PremultipliedFromStraight8(const Image8& in);
// Premultiplied float bottom-up -> straight 8-bit top-down (colour divided by alpha where
// alpha > 1/510, else black; values clamped to 0..1 and rounded).
Image8 StraightFromPremultiplied(const Image& in);
// Premultiplied float -> opaque 8-bit top-down, composited over a solid colour or, with
// checker > 0, over a grey checkerboard of that cell size (to make alpha visible).
Image8 FlattenOver(const Image& in, float r, float g, float b, int checker = 0);
// Bilinear resample of a premultiplied image.
Image Resample(const Image& in, int width, int height);
// Same for 8-bit images (used for contact sheets).
Image8 Resample8(const Image8& in, int width, int height);

} // namespace ffglhost
