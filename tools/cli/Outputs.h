// Outputs of `ffgl-host render`: PNG frames, a contact sheet and an MP4 through ffmpeg.
#pragma once

#include "tools/cli/Subprocess.h"
#include "tools/host/Image.h"

#include <string>
#include <vector>

namespace ffglhost
{
namespace cli
{

// Collects thumbnails of chosen frames and writes them as one PNG grid, composited over a
// checkerboard so transparency shows.
class ContactSheet
{
public:
    // `total` frames will be offered; up to `cells` evenly spaced ones are kept.
    ContactSheet(int total, int cells = 12, int columns = 4, int thumbWidth = 320);
    bool Wants(int frame) const;
    void Add(int frame, const Image& image);
    bool Write(const std::string& path, std::string& error) const;

private:
    std::vector<int> picks_;
    int columns_;
    int thumbWidth_;
    std::vector<Image8> thumbs_;
};

// Encodes frames (flattened over black) to H.264 MP4 with ffmpeg, fed raw RGBA over a pipe.
class Mp4Writer
{
public:
    static bool Available();
    bool Open(const std::string& path, int width, int height, double fps, std::string& error);
    bool Write(const Image& image);
    bool Close(std::string& error); // waits for ffmpeg
    bool IsOpen() const { return open_; }

private:
    Subprocess ffmpeg_;
    bool open_ = false;
    bool failed_ = false;
    int width_ = 0, height_ = 0;
    std::string path_;
};

} // namespace cli
} // namespace ffglhost
