/*
 * Turns the input text of a request into a FrameSource that hands out premultiplied frames.
 * OpenInput tests in a fixed order: the built-in clip, a numbered pattern, a folder, then a single
 * file, where the PNG signature decides between a still and a video. Stills and sequences decode
 * their first image while opening, so size and read errors surface before rendering starts. Video
 * comes through an ffmpeg pipe and must be read frame by frame in order. A failed open returns
 * null with the reason in error.
 */
#include "tools/cli/Inputs.h"

#include "tools/cli/Subprocess.h"
#include "tools/host/Clip.h"
#include "tools/host/Png.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace ffglhost
{
namespace cli
{
namespace
{

// Frames are computed on request from their number, so they can be read in any order and there is
// no last one; Count says so with -1.
class ClipSource : public FrameSource
{
public:
    ClipSource(int w, int h, double fps) : w_(w), h_(h) { options_.fps = fps; }
    int Width() const override { return w_; }
    int Height() const override { return h_; }
    int Count() const override { return -1; }
    bool Read(int frame, Image& out, std::string&) override
    {
        out = RenderClipFrame(frame, w_, h_, options_);
        return true;
    }
    std::string Describe() const override { return "built-in clip"; }

private:
    int w_, h_;
    ClipOptions options_;
};

// Holds one decoded image and copies it out for whatever frame number is asked, so it too has no
// end.
class StillSource : public FrameSource
{
public:
    StillSource(std::string path, Image img) : path_(std::move(path)), img_(std::move(img)) {}
    int Width() const override { return img_.width; }
    int Height() const override { return img_.height; }
    int Count() const override { return -1; }
    bool Read(int, Image& out, std::string&) override
    {
        out = img_;
        return true;
    }
    std::string Describe() const override { return path_; }
    bool Still() const override { return true; }

private:
    std::string path_;
    Image img_;
};

// The first image sets the size for the whole sequence. Later files are decoded when read, so a
// bad or differently sized one is reported at that frame and not at opening.
class SequenceSource : public FrameSource
{
public:
    SequenceSource(std::string label, std::vector<std::string> files, Image first)
        : label_(std::move(label)), files_(std::move(files)), first_(std::move(first))
    {
    }
    int Width() const override { return first_.width; }
    int Height() const override { return first_.height; }
    int Count() const override { return int(files_.size()); }
    bool Read(int frame, Image& out, std::string& error) override
    {
        if (frame < 0 || frame >= int(files_.size()))
        {
            error = "no frame " + std::to_string(frame) + " in " + label_;
            return false;
        }
        // The first image was decoded while opening, so frame 0 is copied from memory instead of
        // read again.
        if (frame == 0 && !first_.Empty())
        {
            out = first_;
            return true;
        }
        std::string e;
        if (!ReadPngPremultiplied(files_[size_t(frame)], out, &e))
        {
            error = "cannot read input frame " + e;
            return false;
        }
        // out already holds the mismatched image at this point, so callers must go by the return
        // value.
        if (out.width != first_.width || out.height != first_.height)
        {
            error = files_[size_t(frame)] + ": size differs from the first frame's";
            return false;
        }
        return true;
    }
    std::string Describe() const override
    {
        return label_ + " (" + std::to_string(files_.size()) + " frames)";
    }

private:
    std::string label_;
    std::vector<std::string> files_;
    Image first_;
};

// Open has to succeed before the first Read, because it sets the frame size and starts the
// decoder. next_ then tracks the one frame the pipe can deliver.
class VideoSource : public FrameSource
{
public:
    // Runs ffprobe to completion for size and length, then leaves ffmpeg running with its output
    // piped to Read.
    bool Open(const std::string& path, int maxFrames, std::string& error)
    {
        path_ = path;
        const std::string ffmpeg = FindExecutable("ffmpeg");
        const std::string ffprobe = FindExecutable("ffprobe");
        if (ffmpeg.empty() || ffprobe.empty())
        {
            error = "cannot read input '" + path +
                    "': not a PNG, and decoding video needs ffmpeg (apt-get install ffmpeg)";
            return false;
        }
        Subprocess probe;
        // Size and frame count (packets counted without decoding).
        if (!probe.Start({ffprobe, "-v", "error", "-select_streams", "v:0", "-count_packets",
                          "-show_entries", "stream=width,height,nb_read_packets", "-of",
                          "csv=p=0:s=x", "-i", "file:" + path},
                         Subprocess::Pipe::FromChild, true))
        {
            error = "cannot read input '" + path + "': " + probe.Error();
            return false;
        }
        const std::string out = probe.ReadAll();
        const int rc = probe.Finish();
        int packets = -1;
        // "1920x1080x250" fills three fields. Without a packet number two fields remain, which is
        // still enough to decode.
        const int fields = std::sscanf(out.c_str(), "%dx%dx%d", &w_, &h_, &packets);
        if (rc != 0 || fields < 2 || w_ <= 0 || h_ <= 0)
        {
            error = "cannot read input '" + path + "': not an image or a video ffmpeg can decode";
            return false;
        }
        // A missing or zero packet count becomes -2, so the length stays unknown rather than zero.
        count_ = fields == 3 && packets > 0 ? packets : -2;
        // 250 packets with maxFrames 100 give 100. An unknown length stays -2, but the limit
        // passed to ffmpeg below still applies.
        if (count_ > 0 && maxFrames > 0) count_ = std::min(count_, maxFrames);
        // The "file:" prefix keeps a colon in the path from being taken for a protocol name, and
        // -nostdin stops ffmpeg from reading the terminal.
        std::vector<std::string> argv = {ffmpeg, "-nostdin", "-v", "error", "-i", "file:" + path};
        if (maxFrames > 0)
        {
            argv.push_back("-frames:v");
            argv.push_back(std::to_string(maxFrames));
        }
        // Raw RGBA has no headers between frames, so each is exactly width * height * 4 bytes and
        // Read can cut the stream by size alone.
        for (const char* a : {"-an", "-f", "rawvideo", "-pix_fmt", "rgba", "-"})
            argv.push_back(a);
        if (!decoder_.Start(argv, Subprocess::Pipe::FromChild))
        {
            error = "cannot read input '" + path + "': " + decoder_.Error();
            return false;
        }
        return true;
    }
    int Width() const override { return w_; }
    int Height() const override { return h_; }
    // Packets counted by ffprobe, or -2: unknown until the end of the stream.
    int Count() const override { return count_; }
    bool Read(int frame, Image& out, std::string& error) override
    {
        // A pipe cannot go back or skip, so any number but the next is refused without consuming
        // data.
        if (frame != next_)
        {
            error = "video frames must be read in order";
            return false;
        }
        Image8 raw(w_, h_);
        // A partial frame counts as the end, and next_ stays where it was.
        if (!decoder_.ReadExactly(raw.rgba.data(), raw.rgba.size()))
        {
            error = "end of video";
            return false;
        }
        ++next_;
        // ffmpeg delivers straight alpha, while the PNG sources already deliver premultiplied
        // pixels.
        out = PremultipliedFromStraight8(raw);
        return true;
    }
    std::string Describe() const override { return path_ + " (video through ffmpeg)"; }
    bool Streamed() const override { return true; }

private:
    std::string path_;
    int w_ = 0, h_ = 0;
    int next_ = 0;
    int count_ = -2;
    Subprocess decoder_;
};

// Ignores case, so "A.PNG" matches. The lambda takes unsigned char because tolower is undefined
// for negative values.
bool EndsWithPng(const std::string& s)
{
    if (s.size() < 4) return false;
    std::string ext = s.substr(s.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png";
}

// A printf pattern with exactly one integer conversion (%d, %04d, ...), nothing else.
bool ValidPattern(const std::string& s)
{
    // Format passes this text to snprintf with a single int, so other conversions must be ruled
    // out first. "f_%04d.png" passes; "%s" fails on its letter, "%d_%d" on a count of two, and
    // "100%%" on a count of zero.
    int conversions = 0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != '%') continue;
        if (i + 1 < s.size() && s[i + 1] == '%')
        {
            ++i;
            continue;
        }
        size_t j = i + 1;
        if (j < s.size() && s[j] == '0') ++j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j;
        if (j >= s.size() || (s[j] != 'd' && s[j] != 'i' && s[j] != 'u')) return false;
        ++conversions;
        // Continues after the conversion letter, so its digits are not scanned again.
        i = j;
    }
    return conversions == 1;
}

std::string Format(const std::string& pattern, int n)
{
    // The 64 extra bytes leave room for the number and its padding, and snprintf stops at the end
    // of the buffer.
    std::vector<char> buf(pattern.size() + 64);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buf.data(), buf.size(), pattern.c_str(), n);
#pragma GCC diagnostic pop
    return buf.data();
}

} // namespace

std::unique_ptr<FrameSource> OpenInput(const InputRequest& req, std::string& error)
{
    const std::string& what = req.what;
    const std::string prefix = "cannot read input '" + what + "': ";
    if (what.empty() || what == "clip")
    {
        // Each dimension falls back by itself: a width of 1280 with no height gives 1280x360.
        const int w = req.width > 0 ? req.width : 640;
        const int h = req.height > 0 ? req.height : 360;
        return std::make_unique<ClipSource>(w, h, req.fps);
    }
    // Tested before the file system is asked, so a path containing a percent sign is treated as a
    // pattern even if such a file exists.
    if (what.find('%') != std::string::npos)
    {
        if (!ValidPattern(what))
        {
            error = prefix + "a sequence pattern needs exactly one %d-style number";
            return nullptr;
        }
        int start = -1;
        // Numbering may begin at 0 or 1; when both files exist, 0 wins.
        for (int s : {0, 1})
            if (fs::is_regular_file(Format(what, s)))
            {
                start = s;
                break;
            }
        if (start < 0)
        {
            error = prefix + "no file " + Format(what, 0) + " or " + Format(what, 1);
            return nullptr;
        }
        std::vector<std::string> files;
        // The sequence ends at the first gap: files 0, 1 and 3 give two frames.
        for (int n = start; fs::is_regular_file(Format(what, n)); ++n)
            files.push_back(Format(what, n));
        Image first;
        std::string e;
        if (!ReadPngPremultiplied(files[0], first, &e))
        {
            error = "cannot read input " + e;
            return nullptr;
        }
        return std::make_unique<SequenceSource>(what, std::move(files), std::move(first));
    }
    std::error_code ec;
    if (fs::is_directory(what, ec))
    {
        std::vector<std::string> files;
        // Looks at the folder's own entries and not into subfolders.
        for (const auto& entry : fs::directory_iterator(what, ec))
            if (entry.is_regular_file() && EndsWithPng(entry.path().string()))
                files.push_back(entry.path().string());
        // Directory order is unspecified, so names are sorted as text: "f10.png" comes before
        // "f2.png", and numbers need zero padding to play in order.
        std::sort(files.begin(), files.end());
        if (files.empty())
        {
            error = prefix + "folder holds no .png files";
            return nullptr;
        }
        Image first;
        std::string e;
        if (!ReadPngPremultiplied(files[0], first, &e))
        {
            error = "cannot read input " + e;
            return nullptr;
        }
        return std::make_unique<SequenceSource>(what, std::move(files), std::move(first));
    }
    if (!fs::exists(what, ec))
    {
        error = prefix + "no such file";
        return nullptr;
    }
    if (!fs::is_regular_file(what, ec))
    {
        error = prefix + "not a file";
        return nullptr;
    }
    FILE* f = std::fopen(what.c_str(), "rb");
    if (!f)
    {
        error = prefix + "cannot open";
        return nullptr;
    }
    unsigned char sig[8] = {};
    const size_t got = std::fread(sig, 1, 8, f);
    std::fclose(f);
    const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The content decides, not the name, so a PNG with another extension still opens as a still. A
    // file shorter than eight bytes cannot match.
    if (got == 8 && std::equal(sig, sig + 8, pngSig))
    {
        Image img;
        std::string e;
        if (!ReadPngPremultiplied(what, img, &e))
        {
            error = "cannot read input " + e;
            return nullptr;
        }
        return std::make_unique<StillSource>(what, std::move(img));
    }
    // A file named .png without the signature is reported here instead of being passed to ffmpeg
    // as a video.
    if (EndsWithPng(what))
    {
        error = prefix + "not a PNG file";
        return nullptr;
    }
    auto video = std::make_unique<VideoSource>();
    // Open writes the complete message itself, so no prefix is added.
    if (!video->Open(what, req.maxFrames, error)) return nullptr;
    return video;
}

} // namespace cli
} // namespace ffglhost
