// Looping input and the V4L2 camera of the live host (see LiveInput.h).
#include "tools/live/LiveInput.h"

#include "tools/cli/Subprocess.h"

#include <cstdio>
#include <sys/stat.h>

namespace ffglhost
{
namespace live
{
namespace
{

// A V4L2 device decoded by ffmpeg into raw RGBA over a pipe; the path goes to ffmpeg as one
// argument, never through a shell.
class CameraSource : public cli::FrameSource
{
public:
    // Asks ffprobe for the picture size, then starts the decoder that Read drains. The probe has
    // finished before the decoder starts, as a capture device generally streams to one user at a
    // time.
    bool Open(const std::string& device, int width, int height, std::string& error)
    {
        device_ = device;
        struct stat st;
        if (::stat(device.c_str(), &st) != 0)
        {
            error = "no camera at " + device;
            return false;
        }
        // Stops a regular file with a matching name from being handed to the v4l2 reader.
        if (!S_ISCHR(st.st_mode))
        {
            error = device + " is not a camera device";
            return false;
        }
        const std::string ffmpeg = cli::FindExecutable("ffmpeg");
        const std::string ffprobe = cli::FindExecutable("ffprobe");
        if (ffmpeg.empty() || ffprobe.empty())
        {
            error = "a camera needs ffmpeg (apt-get install ffmpeg)";
            return false;
        }
        std::vector<std::string> input = {"-f", "v4l2"};
        // Placed before -i because ffmpeg applies options to the input that follows them. Without
        // a width, the device's own size is used.
        if (width > 0)
            input.insert(input.end(),
                         {"-video_size", std::to_string(width) + "x" + std::to_string(height)});
        input.insert(input.end(), {"-i", device});
        std::vector<std::string> probeArgs = {ffprobe, "-v", "error"};
        probeArgs.insert(probeArgs.end(), input.begin(), input.end());
        probeArgs.insert(probeArgs.end(), {"-select_streams", "v:0", "-show_entries",
                                           "stream=width,height", "-of", "csv=p=0:s=x"});
        cli::Subprocess probe;
        if (!probe.Start(probeArgs, cli::Subprocess::Pipe::FromChild, true))
        {
            error = "camera " + device + ": " + probe.Error();
            return false;
        }
        const std::string out = probe.ReadAll();
        // The size comes from the answer, not the request: "640x480" sets w_ to 640 and h_ to 480.
        // A failed exit, unreadable text or a size of zero is refused.
        if (probe.Finish() != 0 || std::sscanf(out.c_str(), "%dx%d", &w_, &h_) != 2 || w_ <= 0 ||
            h_ <= 0)
        {
            error = "camera " + device + ": cannot open it (busy, or not a video capture device)";
            return false;
        }
        // -nostdin keeps ffmpeg from taking the terminal's keys. Raw video has no headers, so
        // frames are told apart by their byte count alone, which depends on w_ and h_.
        std::vector<std::string> argv = {ffmpeg, "-nostdin", "-v", "error"};
        argv.insert(argv.end(), input.begin(), input.end());
        argv.insert(argv.end(), {"-an", "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
        if (!decoder_.Start(argv, cli::Subprocess::Pipe::FromChild))
        {
            error = "camera " + device + ": " + decoder_.Error();
            return false;
        }
        return true;
    }
    int Width() const override { return w_; }
    int Height() const override { return h_; }
    int Count() const override { return -2; }
    // The index is ignored, as a live stream can only give its next frame. At 640x480 that is 640
    // * 480 * 4 = 1228800 bytes.
    bool Read(int, Image& out, std::string& error) override
    {
        Image8 raw(w_, h_);
        if (!decoder_.ReadExactly(raw.rgba.data(), raw.rgba.size()))
        {
            error = "camera " + device_ + " stopped";
            return false;
        }
        out = PremultipliedFromStraight8(raw);
        return true;
    }
    std::string Describe() const override { return device_ + " (camera through ffmpeg)"; }
    bool Streamed() const override { return true; }

private:
    std::string device_;
    int w_ = 0, h_ = 0;
    cli::Subprocess decoder_;
};

} // namespace

// Works from the values Open stored, so that Frame can call it again to restart a video. On
// failure it returns null with the reason in error.
std::unique_ptr<cli::FrameSource> LiveInput::OpenSource(std::string& error)
{
    if (camera_)
    {
        auto cam = std::make_unique<CameraSource>();
        if (!cam->Open(what_, width_, height_, error)) return nullptr;
        return cam;
    }
    cli::InputRequest req;
    req.what = what_;
    req.width = width_;
    req.height = height_;
    req.fps = fps_;
    return cli::OpenInput(req, error);
}

bool LiveInput::Open(const std::string& what, int width, int height, double fps, std::string& error)
{
    what_ = what;
    width_ = width;
    height_ = height;
    fps_ = fps;
    camera_ = what.rfind("/dev/video", 0) == 0;
    source_ = OpenSource(error);
    return source_ != nullptr;
}

// The caller keeps out between calls: when fresh comes back false with a true result, the picture
// in it still stands.
bool LiveInput::Frame(long index, Image& out, bool& fresh, std::string& error)
{
    fresh = false;
    // The empty check makes the first call read a picture even if its index equals last_.
    if (index == last_ && !out.Empty()) return true;
    if (source_->Still())
    {
        // A still picture is read once; later calls report nothing new, which spares the upload.
        fresh = !stillSent_;
        stillSent_ = true;
        last_ = index;
        return fresh ? source_->Read(0, out, error) : true;
    }
    if (camera_)
    {
        // Each new index takes one camera frame, however far the index jumped.
        last_ = index;
        fresh = source_->Read(0, out, error);
        return fresh;
    }
    if (!source_->Streamed())
    {
        const int count = source_->Count();
        // Loops a sequence by remainder: with 10 pictures, index 23 reads picture 3. Without a
        // positive count the index is passed on unchanged.
        const long k = count > 0 ? index % count : index;
        last_ = index;
        fresh = source_->Read(int(k), out, error);
        return fresh;
    }
    // A video: decode forward to the index; at its end, start it over.
    for (int tries = 0; last_ < index; ++tries)
    {
        if (!source_->Read(read_, out, error))
        {
            // A source that fails on its very first frame would otherwise be reopened over and
            // over.
            if (read_ == 0 || tries > 100000)
            {
                error = "cannot read input '" + what_ + "': " + error;
                return false;
            }
            source_ = OpenSource(error);
            if (!source_) return false;
            // Only the position in the file restarts; last_ counts on across loops. In a 10-frame
            // video, index 10 fails at read 10, reopens and shows frame 0.
            read_ = 0;
            continue;
        }
        ++read_;
        ++last_;
        fresh = true;
    }
    return true;
}

} // namespace live
} // namespace ffglhost
