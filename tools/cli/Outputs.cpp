/*
 * Turns finished frames into a PNG grid of thumbnails and an H.264 video. The sheet shrinks each
 * wanted frame as it arrives, so full-size pictures are not held, and chooses and lays out its
 * cells only when written. The video writer starts ffmpeg, pushes raw RGBA into its stdin and
 * learns the result when the child exits. Its calls therefore run Open, Write per frame, Close,
 * and a failed write is remembered until Close reports it.
 */
#include "tools/cli/Outputs.h"

#include "tools/host/Png.h"

#include <algorithm>
#include <cstdio>

namespace ffglhost
{
namespace cli
{

ContactSheet::ContactSheet(int total, int cells, int columns, int thumbWidth)
    : cells_(std::max(cells, 1)), columns_(std::max(1, columns)),
      thumbWidth_(std::max(16, thumbWidth))
{
    unknown_ = total <= 0;
    if (unknown_) return;
    const int n = std::min(total, cells_);
    for (int i = 0; i < n; ++i)
    {
        // First and last frame are both picked when n > 1: 48 frames in 12 cells give i * 47 / 11
        // = 0, 4, 8, 12, 17 and so on up to 47. A single cell takes frame 0, which avoids dividing
        // by zero.
        const int f = n == 1 ? 0 : int((long long)i * (total - 1) / (n - 1));
        if (picks_.empty() || picks_.back() != f) picks_.push_back(f);
    }
}

bool ContactSheet::Wants(int frame) const
{
    if (unknown_) return frame % stride_ == 0;
    return std::find(picks_.begin(), picks_.end(), frame) != picks_.end();
}

void ContactSheet::Add(int frame, const Image& image)
{
    if (!Wants(frame) || image.Empty()) return;
    const int tw = std::min(thumbWidth_, image.width);
    // Keeps the aspect ratio, so 1280x720 becomes 320x180; very wide images still get one row. The
    // Empty test above protects this division.
    const int th = std::max(1, int((long long)image.height * tw / image.width));
    thumbs_.emplace_back(
        frame, Resample8(FlattenOver(image, 0, 0, 0, std::max(4, image.width / 40)), tw, th));
    // Bounds memory for a stream of unknown length. With 12 cells, the 48th thumbnail (frame 47)
    // raises the stride to 2 and leaves the 24 even frames; Wants then accepts even frames only.
    if (unknown_ && int(thumbs_.size()) >= 4 * cells_)
    {
        // Keep every other one and double the stride.
        stride_ *= 2;
        std::vector<std::pair<int, Image8>> kept;
        for (auto& t : thumbs_)
            if (t.first % stride_ == 0) kept.push_back(std::move(t));
        thumbs_ = std::move(kept);
    }
}

bool ContactSheet::Write(const std::string& path, std::string& error) const
{
    if (thumbs_.empty())
    {
        error = path + ": no frames for the contact sheet";
        return false;
    }
    std::vector<const Image8*> chosen;
    const int n = std::min(int(thumbs_.size()), cells_);
    for (int i = 0; i < n; ++i)
    {
        const size_t k =
            n == 1 ? 0 : size_t((long long)i * (long long)(thumbs_.size() - 1) / (n - 1));
        chosen.push_back(&thumbs_[k].second);
    }
    const int gap = 4;
    // The first thumbnail sets the cell size. The copy below clips to it, so a larger one cannot
    // run into its neighbour.
    const int tw = chosen[0]->width, th = chosen[0]->height;
    const int cols = std::min(columns_, int(chosen.size()));
    // Rounds up so a partly filled last row gets space: 10 thumbnails in 4 columns need 3 rows.
    const int rows = (int(chosen.size()) + cols - 1) / cols;
    Image8 sheet(cols * tw + (cols + 1) * gap, rows * th + (rows + 1) * gap);
    for (size_t i = 0; i < sheet.rgba.size(); i += 4)
    {
        sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 24;
        sheet.rgba[i + 3] = 255;
    }
    for (size_t k = 0; k < chosen.size(); ++k)
    {
        // Cell 5 of 4 columns is column 1, row 1; with 320x180 thumbnails it starts at (328, 188).
        const int cx = gap + int(k % size_t(cols)) * (tw + gap);
        const int cy = gap + int(k / size_t(cols)) * (th + gap);
        const Image8& t = *chosen[k];
        for (int y = 0; y < std::min(th, t.height); ++y)
            std::copy_n(t.At(0, y), size_t(std::min(tw, t.width)) * 4, sheet.At(cx, cy + y));
    }
    return WritePng(path, sheet, &error);
}

bool Mp4Writer::Available()
{
    return !FindExecutable("ffmpeg").empty();
}

bool Mp4Writer::Open(const std::string& path, int width, int height, double fps, std::string& error)
{
    const std::string ffmpeg = FindExecutable("ffmpeg");
    if (ffmpeg.empty())
    {
        error = "ffmpeg not found";
        return false;
    }
    char size[32], rate[32];
    std::snprintf(size, sizeof size, "%dx%d", width, height);
    std::snprintf(rate, sizeof rate, "%g", fps);
    // The pad filter rounds odd sizes up (641x361 to 642x362) because yuv420p halves both
    // dimensions for chroma. The "file:" prefix keeps a path containing a colon from being parsed
    // as a protocol.
    const std::vector<std::string> argv = {ffmpeg,
                                           "-nostdin",
                                           "-v",
                                           "error",
                                           "-y",
                                           "-f",
                                           "rawvideo",
                                           "-pix_fmt",
                                           "rgba",
                                           "-s",
                                           size,
                                           "-r",
                                           rate,
                                           "-i",
                                           "-",
                                           "-vf",
                                           "pad=ceil(iw/2)*2:ceil(ih/2)*2",
                                           "-c:v",
                                           "libx264",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-movflags",
                                           "+faststart",
                                           "file:" + path};
    if (!ffmpeg_.Start(argv, Subprocess::Pipe::ToChild))
    {
        error = ffmpeg_.Error();
        return false;
    }
    width_ = width;
    height_ = height;
    path_ = path;
    open_ = true;
    failed_ = false;
    return true;
}

bool Mp4Writer::Write(const Image& image)
{
    // Raw video has no frame headers, so one frame of another size would shift every later frame
    // in the stream.
    if (!open_ || failed_ || image.width != width_ || image.height != height_) return false;
    const Image8 flat = FlattenOver(image, 0, 0, 0);
    if (!ffmpeg_.WriteAll(flat.rgba.data(), flat.rgba.size())) failed_ = true;
    return !failed_;
}

bool Mp4Writer::Close(std::string& error)
{
    if (!open_) return true;
    open_ = false;
    // Finish closes the pipe first; that end of input is what lets ffmpeg complete the file and
    // exit.
    const int rc = ffmpeg_.Finish();
    if (failed_ || rc != 0)
    {
        error = path_ + ": ffmpeg failed (exit " + std::to_string(rc) + ")";
        return false;
    }
    return true;
}

} // namespace cli
} // namespace ffglhost
