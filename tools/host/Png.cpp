/*
 * Reads and writes PNG files through libpng's simplified API, always as 8-bit RGBA in an Image8.
 * The premultiplied pair wraps the plain pair and leaves the row flip and alpha change to the
 * Image conversions. Failures return false and put a message starting with the path into the
 * optional error string.
 */
#include "tools/host/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ffglhost
{
namespace
{

void SetError(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

// Lets unique_ptr close the file on every way out of ReadPng.
struct FileCloser
{
    void operator()(FILE* f) const
    {
        if (f) std::fclose(f);
    }
};

} // namespace

bool ReadPng(const std::string& path, Image8& out, std::string* error)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
    {
        SetError(error, path + ": " + std::strerror(errno));
        return false;
    }
    png_byte sig[8];
    if (std::fread(sig, 1, 8, file.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0)
    {
        SetError(error, path + ": not a PNG file");
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The signature check consumed 8 bytes, and libpng expects to read the file from its start.
    std::rewind(file.get());
    if (!png_image_begin_read_from_stdio(&image, file.get()))
    {
        SetError(error, path + ": " + image.message);
        return false;
    }
    // Set between begin and finish, this makes libpng convert whatever the file holds to the four
    // bytes per pixel that Image8 stores.
    image.format = PNG_FORMAT_RGBA;
    // Checked before the buffer is allocated, so a huge size in the header cannot trigger a huge
    // allocation or overflow int.
    if (image.width == 0 || image.height == 0 || image.width > 32768 || image.height > 32768)
    {
        // Once begin has succeeded, libpng holds read state that must be released when stopping
        // early.
        png_image_free(&image);
        SetError(error, path + ": unsupported PNG size");
        return false;
    }
    Image8 img(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, img.rgba.data(), 0, nullptr))
    {
        SetError(error, path + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    // The caller's image is replaced only after a complete read, so a failure leaves it as it was.
    out = std::move(img);
    return true;
}

bool WritePng(const std::string& path, const Image8& img, std::string* error)
{
    if (img.Empty())
    {
        SetError(error, path + ": empty image");
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(img.width);
    image.height = png_uint_32(img.height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, top row first, which is how Image8 stores them.
    if (!png_image_write_to_file(&image, path.c_str(), 0, img.rgba.data(), 0, nullptr))
    {
        SetError(error, path + ": " + image.message);
        return false;
    }
    return true;
}

bool ReadPngPremultiplied(const std::string& path, Image& out, std::string* error)
{
    Image8 img;
    if (!ReadPng(path, img, error)) return false;
    out = PremultipliedFromStraight8(img);
    return true;
}

bool WritePngPremultiplied(const std::string& path, const Image& image, std::string* error)
{
    return WritePng(path, StraightFromPremultiplied(image), error);
}

} // namespace ffglhost
