// Frame sources of `ffgl-host render --input`: the built-in clip, one PNG, a PNG sequence
// (printf pattern or folder) or a video decoded by Debian's ffmpeg (raw RGBA over a pipe).
#pragma once

#include "tools/host/Image.h"

#include <memory>
#include <string>

namespace ffglhost
{
namespace cli
{

class FrameSource
{
public:
    virtual ~FrameSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Number of frames available, -1 when unbounded (clip, still image), -2 when unknown until
    // the end of the stream (a video whose frames ffprobe could not count). A counted video may
    // still end early; Read then fails and the caller stops.
    virtual int Count() const = 0;
    // Frames are read in order 0, 1, 2, ... Premultiplied float, rows bottom-up.
    virtual bool Read(int frame, Image& out, std::string& error) = 0;
    virtual std::string Describe() const = 0;
    // True when every frame is the same picture (a still): the caller may upload it once.
    virtual bool Still() const { return false; }
    // True for a decoded stream (video): a failed Read means the stream ended.
    virtual bool Streamed() const { return false; }
};

struct InputRequest
{
    std::string what = "clip"; // "clip", file.png, pattern_%04d.png, folder, video file
    int width = 0;             // for the clip (0: 640x360); other sources keep their own size
    int height = 0;
    double fps = 24.0;
    int maxFrames = -1; // video: stop decoding after this many
};

// nullptr with a one-line error ("cannot read input 'x': ...") on failure.
std::unique_ptr<FrameSource> OpenInput(const InputRequest& request, std::string& error);

} // namespace cli
} // namespace ffglhost
