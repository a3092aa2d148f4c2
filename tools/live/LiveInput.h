// Input of the live host: the sources of `render` (built-in clip, PNG, sequence, video through
// ffmpeg), played in a loop, and a V4L2 camera (/dev/videoN) through ffmpeg.
#pragma once

#include "tools/cli/Inputs.h"

#include <memory>
#include <string>

namespace ffglhost
{
namespace live
{

class LiveInput
{
public:
    // One-line error on failure ("no camera at /dev/video0", "cannot read input 'x': ...").
    bool Open(const std::string& what, int width, int height, double fps, std::string& error);
    int Width() const { return source_->Width(); }
    int Height() const { return source_->Height(); }
    std::string Describe() const { return source_->Describe(); }
    // Frame `index` of the endless input: indices only grow; a sequence wraps, a video starts
    // over at its end, a camera gives its next picture. `fresh` is false when the picture is the
    // one already returned (a still, or the same index again).
    bool Frame(long index, Image& out, bool& fresh, std::string& error);

private:
    std::unique_ptr<cli::FrameSource> OpenSource(std::string& error);

    std::string what_;
    int width_ = 0, height_ = 0;
    double fps_ = 24;
    std::unique_ptr<cli::FrameSource> source_;
    long last_ = -1; // last index returned
    int read_ = 0;   // frames read from the current video pass
    bool camera_ = false;
    bool stillSent_ = false;
};

} // namespace live
} // namespace ffglhost
