// Outputs of `ffgl-host render`: PNG frames, a contact sheet and an MP4 through ffmpeg.
#pragma once

#include "tools/cli/Subprocess.h"
#include "tools/host/Image.h"

#include <string>
#include <utility>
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
    // `total` frames will be offered; up to `cells` evenly spaced ones are kept. With total <= 0
    // (unknown length) every stride-th frame is kept, the stride doubling as frames pile up, and
    // the cells are chosen evenly from those at the end.
    explicit ContactSheet(int total, int cells = 12, int columns = 4, int thumbWidth = 320);
    bool Wants(int frame) const;
    void Add(int frame, const Image& image);
    bool Write(const std::string& path, std::string& error) const;

private:
    std::vector<int> picks_; // known length only
    bool unknown_ = false;
    int stride_ = 1;
    int cells_;
    int columns_;
    int thumbWidth_;
    std::vector<std::pair<int, Image8>> thumbs_;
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
