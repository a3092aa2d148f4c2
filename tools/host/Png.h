// PNG files through libpng. Files are read and written as 8-bit RGBA with straight alpha (the
// PNG convention). Upload paths premultiply (PremultipliedFromStraight8, Image.h); what this
// host writes is un-premultiplied first (StraightFromPremultiplied), so a viewer shows the
// plugin's colours with its alpha.
#pragma once

#include "tools/host/Image.h"

#include <string>

namespace ffglhost
{

// Any PNG (grey, palette, 16-bit, with or without alpha) converted to 8-bit straight RGBA, rows
// top-down. False with a one-line *error on failure.
bool ReadPng(const std::string& path, Image8& out, std::string* error = nullptr);
bool WritePng(const std::string& path, const Image8& image, std::string* error = nullptr);

// Convenience: read as premultiplied float (rows bottom-up) / write a premultiplied image as a
// straight-alpha PNG.
bool ReadPngPremultiplied(const std::string& path, Image& out, std::string* error = nullptr);
bool WritePngPremultiplied(const std::string& path, const Image& image,
                           std::string* error = nullptr);

} // namespace ffglhost
