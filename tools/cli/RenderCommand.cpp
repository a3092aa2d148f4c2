// ffgl-host render PLUGIN: frames from an input through the plugin into PNGs, a contact sheet
// and (with ffmpeg) an MP4, with a per-frame timing summary measured with glFinish.
#include "tools/cli/Commands.h"
#include "tools/cli/Common.h"
#include "tools/cli/Inputs.h"
#include "tools/cli/Outputs.h"
#include "tools/host/Png.h"
#include "tools/host/Preset.h"
#include "tools/host/TestHost.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ffglhost
{
namespace cli
{
namespace
{

// The initial values are the option defaults, since an option missing from the command line leaves
// its field untouched. Zero frames means the count is chosen from the source, and an empty `out`
// means render and time without writing files.
struct RenderArgs
{
    std::string plugin;
    std::string input = "clip";
    std::string out;
    std::string size;
    int frames = 0;
    double fps = 24.0;
    double time = 0.0;
    double bpm = 120.0;
    std::vector<std::string> sets;
    std::string preset;
    std::string inputFormat = "rgba8";
    std::string targetFormat = "rgba8";
    bool keepInput = false;
    bool noMp4 = false;
    bool strict = false;
    bool quiet = false;
};
// Lives at namespace scope because the options bind to its fields by reference and fill them
// during parsing, after the registration callback has returned.
RenderArgs gArgs;

// Leaves `f` unchanged when the name is not recognised, so callers must check the result before
// using it.
bool ParseFormat(const std::string& s, PixelFormat& f)
{
    if (s == "rgba8")
        f = PixelFormat::RGBA8;
    else if (s == "rgba16f")
        f = PixelFormat::RGBA16F;
    else if (s == "rgba32f")
        f = PixelFormat::RGBA32F;
    else
        return false;
    return true;
}

// Pads to at least four digits so names sort in frame order: 7 gives frame_0007.png. From 10000 on
// the name simply gets longer.
std::string FramePath(const std::string& dir, int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", frame);
    return (fs::path(dir) / name).string();
}

// Reports on stderr, which keeps the status apart from the summary lines on stdout. A total of 0
// means the length is unknown and drops the "/total" part.
class Progress
{
public:
    Progress(int total, bool quiet) : total_(total), quiet_(quiet), tty_(::isatty(2) == 1)
    {
        start_ = last_ = NowSeconds();
    }
    void Update(int done)
    {
        if (quiet_) return;
        const double now = NowSeconds();
        // A terminal line is redrawn at most five times a second, except that the last frame gets
        // through so the final count is shown. When stderr is redirected, a full line is printed
        // at most every two seconds.
        if (tty_ ? now - last_ < 0.2 && done != total_ : now - last_ < 2.0) return;
        last_ = now;
        const double rate = done / std::max(now - start_, 1e-6);
        const std::string of = total_ > 0 ? "/" + std::to_string(total_) : "";
        std::fprintf(stderr, "%srender: frame %d%s  %.1f frames/s%s", tty_ ? "\r" : "", done,
                     of.c_str(), rate, tty_ ? "   " : "\n");
        printed_ = true;
    }
    // The terminal status line is rewritten with a carriage return and has no newline of its own;
    // this ends it before other output follows.
    void Done()
    {
        if (printed_ && tty_) std::fprintf(stderr, "\n");
    }

private:
    int total_;
    bool quiet_, tty_;
    bool printed_ = false;
    double start_, last_;
};

// Checks run from cheap to expensive: arguments, plugin and parameters, input, then GL. Each
// failure up to there returns before a context exists. After the frame loop the plugin is shut
// down, the collected outputs are written, and only then are state violations and shutdown
// failures turned into the exit code.
int RunRender()
{
    const RenderArgs& a = gArgs;
    // Both stay 0 without --size, which later means "take the size of the source".
    int width = 0, height = 0;
    if (!a.size.empty() && !ParseSize(a.size, width, height))
        return Fail("--size " + a.size + ": expected WxH, e.g. 1280x720");
    // Written as a negated range so that NaN, which fails every comparison, is rejected too.
    if (!(a.fps > 0.0 && a.fps <= 1000.0)) return Fail("--fps must be between 0 and 1000");
    if (!(a.bpm > 0.0 && a.bpm < 10000.0)) return Fail("--bpm must be positive");
    if (a.frames < 0) return Fail("--frames must not be negative");
    PixelFormat inFormat, targetFormat;
    if (!ParseFormat(a.inputFormat, inFormat))
        return Fail("--input-format " + a.inputFormat + ": expected rgba8, rgba16f or rgba32f");
    if (!ParseFormat(a.targetFormat, targetFormat))
        return Fail("--target-format " + a.targetFormat + ": expected rgba8, rgba16f or rgba32f");
    std::vector<ParamSetting> settings;
    std::string error;
    if (!ParseSettings(a.sets, settings, error)) return Fail(error);

    // Plugin and parameters first (no GL needed), then the input, then GL.
    HostOptions options;
    options.optionalCodesMayFail = !a.strict;
    TestHost host(options);
    if (!host.Load(a.plugin)) return Fail(host.Error());
    if (!host.Initialise()) return Fail(a.plugin + ": " + host.Error());
    // A preset first, then --set on top of it.
    std::vector<std::pair<unsigned, float>> resolved;
    if (!a.preset.empty())
    {
        std::vector<PresetEntry> entries;
        if (!ReadPreset(a.preset, entries, error)) return Fail(error);
        const PresetOutcome outcome = ResolvePreset(host, entries);
        if (!outcome.Clean())
        {
            if (a.strict) return Fail("preset " + a.preset + ": " + outcome.Summary());
            std::fprintf(stderr, "ffgl-host: warning: preset %s: %s\n", a.preset.c_str(),
                         outcome.Summary().c_str());
        }
        resolved = outcome.values;
    }
    if (!ResolveSettings(host, settings, resolved, error)) return Fail(error);

    InputRequest req;
    req.what = a.input;
    req.width = width;
    req.height = height;
    req.fps = a.fps;
    req.maxFrames = a.frames > 0 ? a.frames : -1;
    std::unique_ptr<FrameSource> source = OpenInput(req, error);
    if (!source) return Fail(error);
    if (width == 0)
    {
        width = source->Width();
        height = source->Height();
    }
    // Frames to render: --frames, capped by what the source has; by default 48 of the clip, 1 of
    // a still, all of a sequence or video.
    constexpr int kUnbounded = 1 << 30;
    // An explicit --frames wins here; only 0 goes through the defaults below. Still is tested
    // before Count() == -1 because a still image is unbounded as well and would otherwise get the
    // clip's 48 frames.
    int total = a.frames;
    if (total == 0)
        total = source->Count() >= 0    ? source->Count()
                : source->Still()       ? 1
                : source->Count() == -1 ? 48
                                        : kUnbounded;
    // Asking for 100 frames of a 30-frame sequence renders 30. The negative counts are markers,
    // not lengths, and must not take part in the minimum.
    if (source->Count() >= 0) total = std::min(total, source->Count());
    // False only for an uncounted video without --frames. That run goes on until Read fails, and
    // the sheets and the progress line are given 0 as their total.
    const bool known = total < kUnbounded;
    const bool writing = !a.out.empty();
    if (writing)
    {
        std::error_code ec;
        // The error_code overload does not throw on a filesystem error. The is_directory test then
        // decides, which also accepts a folder that already existed.
        fs::create_directories(a.out, ec);
        if (!fs::is_directory(a.out)) return Fail("--out " + a.out + ": cannot create the folder");
        if (a.keepInput) fs::create_directories(fs::path(a.out) / "input", ec);
    }

    Image frame;
    // Frame 0 is read ahead of the GL setup so that an unreadable input fails early, and because
    // AddInput needs a picture to start from.
    if (!source->Read(0, frame, error))
        return Fail("cannot read input '" + a.input + "': " + error);
    if (host.CreateContext() < 0) return Fail(host.Error());
    if (!host.CreateTarget(width, height, targetFormat)) return Fail(host.Error());
    InputOptions inOpt;
    inOpt.format = inFormat;
    if (host.AddInput(frame, inOpt) < 0) return Fail(host.Error());
    const abi::Viewport vp{0, 0, uint32_t(width), uint32_t(height)};
    // The context, target and input must exist before the instance is created, and the parameters
    // are set once it is connected, so frame 0 already renders with them.
    if (!host.Instantiate(vp)) return Fail(a.plugin + ": " + host.Error());
    if (!host.Resize(vp) || !host.Connect()) return Fail(a.plugin + ": " + host.Error());
    for (const auto& [index, value] : resolved)
        if (!host.SetParam(index, value)) return Fail(host.Error());

    const PluginIdentity id = host.Plugin().Identity();
    if (!a.quiet)
        std::printf("rendering %s frames at %dx%d of %s through \"%s\"\n",
                    known ? std::to_string(total).c_str() : "all", width, height,
                    source->Describe().c_str(), id.name.c_str());

    ContactSheet sheet(known ? total : 0);
    ContactSheet inputSheet(known ? total : 0);
    Mp4Writer mp4;
    std::string mp4Note;
    if (writing && !a.noMp4)
    {
        // A missing or failing ffmpeg does not stop the render; the reason is kept and appended to
        // the closing summary.
        if (!Mp4Writer::Available())
            mp4Note = "no MP4 (ffmpeg not installed)";
        else if (!mp4.Open((fs::path(a.out) / "out.mp4").string(), width, height, a.fps, error))
            mp4Note = "no MP4: " + error;
    }

    std::vector<double> ms;
    Progress progress(known ? total : 0, a.quiet);
    int done = 0;
    for (int i = 0; i < total; ++i)
    {
        // Frame 0 was read and uploaded before the loop. Reading it again would break the in-order
        // rule of FrameSource.
        if (i > 0)
        {
            if (!source->Read(i, frame, error))
            {
                if (source->Streamed()) break; // the video ended (possibly before ffprobe's count)
                return Fail("cannot read input '" + a.input + "': " + error);
            }
            // A still keeps the texture uploaded by AddInput, so later frames skip the upload.
            if (!source->Still() && !host.UpdateInput(0, frame)) return Fail(host.Error());
        }
        // Time is computed from the frame index, not accumulated, so rounding errors do not build
        // up. At 24 fps and 120 bpm, frame 36 is at 1.5 s, which is beat 3 and phase 0.75 of a
        // four-beat bar.
        const double t = a.time + i / a.fps;
        const double beats = t * a.bpm / 60.0;
        const float barPhase = float(std::fmod(beats, 4.0) / 4.0);
        if (!host.SetTime(t) || !host.SetBeat(float(a.bpm), barPhase))
            return Fail(a.plugin + ": " + host.Error());
        host.ClearTarget();
        // GL calls may return before the GPU has done the work. This first glFinish drains the
        // upload and the clear so they are not charged to the plugin; the one after Process makes
        // the measurement include the plugin's own drawing.
        glFinish();
        const double t0 = NowSeconds();
        const bool ok = host.Process();
        glFinish();
        ms.push_back((NowSeconds() - t0) * 1000.0);
        if (!ok) return Fail(a.plugin + ": frame " + std::to_string(i) + ": " + host.Error());
        if (writing)
        {
            // Readback and PNG encoding come after the clock has stopped and do not affect the
            // timings.
            const Image out = host.ReadPixels();
            if (!WritePngPremultiplied(FramePath(a.out, i), out, &error)) return Fail(error);
            sheet.Add(i, out);
            // The result is not needed here: the writer remembers a failure, and Close reports it
            // as a warning while the PNG frames carry on.
            if (mp4.IsOpen()) mp4.Write(out);
            if (a.keepInput)
            {
                if (!WritePngPremultiplied(FramePath((fs::path(a.out) / "input").string(), i),
                                           frame, &error))
                    return Fail(error);
                inputSheet.Add(i, frame);
            }
        }
        // Counts completed frames. It can end below `total` when a video stops early, so the
        // summary uses it instead of the planned number.
        ++done;
        progress.Update(done);
    }
    progress.Done();
    if (done == 0) return Fail("cannot read input '" + a.input + "': no frames");

    // The results are held back until the end so that a failing shutdown does not cost the user
    // the contact sheet, video and timing file.
    const bool deinst = host.Deinstantiate();
    const bool deinit = host.Deinitialise();

    const TimingStats stats = Summarise(ms);
    if (!a.quiet)
        std::printf("timing: %d frames, process + glFinish per frame: %s\n", stats.count,
                    FormatStats(stats).c_str());
    if (writing)
    {
        std::string outputs = std::to_string(done) + " PNG frames";
        if (sheet.Write((fs::path(a.out) / "contact.png").string(), error))
            outputs += ", contact.png";
        else
            std::fprintf(stderr, "ffgl-host: warning: %s\n", error.c_str());
        if (a.keepInput &&
            inputSheet.Write((fs::path(a.out) / "input_contact.png").string(), error))
            outputs += ", input/ and input_contact.png";
        if (mp4.IsOpen())
        {
            if (mp4.Close(error))
                outputs += ", out.mp4";
            else
                std::fprintf(stderr, "ffgl-host: warning: %s\n", error.c_str());
        }
        if (FILE* f = std::fopen((fs::path(a.out) / "timing.txt").c_str(), "w"))
        {
            std::fprintf(f, "%d frames %dx%d, process + glFinish: %s\n", stats.count, width, height,
                         FormatStats(stats).c_str());
            // One line per frame, index and milliseconds, so a slow frame can be matched to its
            // PNG by number.
            for (size_t k = 0; k < ms.size(); ++k)
                std::fprintf(f, "%zu %.3f\n", k, ms[k]);
            std::fclose(f);
            outputs += ", timing.txt";
        }
        if (!a.quiet)
            std::printf("wrote %s: %s%s%s\n", a.out.c_str(), outputs.c_str(),
                        mp4Note.empty() ? "" : "; ", mp4Note.c_str());
    }
    const auto& violations = host.Violations();
    if (!violations.empty())
    {
        std::fprintf(stderr, "ffgl-host: %s%zu host GL state violation(s); first: %s\n",
                     a.strict ? "" : "warning: ", violations.size(),
                     violations.front().description.c_str());
        // With --strict a violation gives exit code 1 even though the files were written;
        // otherwise it is a warning and the run can still succeed.
        if (a.strict) return 1;
    }
    if (!deinst || !deinit) return Fail(a.plugin + ": " + host.Error());
    return 0;
}

// Constructing this global hands over the subcommand name and the callback that declares its
// options. The callback stores the parser and the run function in the Command.
Registrar reg(
    "render",
    [](CLI::App& app, Command& c)
    {
        RenderArgs& a = gArgs;
        CLI::App* sub = app.add_subcommand("render", "Render frames of an input through a plugin");
        sub->add_option("plugin", a.plugin, "Path of the plugin library (.so)")->required();
        sub->add_option("--input,-i", a.input,
                        "clip (built-in, default), a PNG, a PNG sequence (pattern_%04d.png or a "
                        "folder) or a video (needs ffmpeg)");
        sub->add_option("--out,-o", a.out, "Output folder: frame_NNNN.png, contact.png, out.mp4");
        sub->add_option("--size,-s", a.size,
                        "Output size WxH (default: the input's size; 640x360 for the clip)");
        sub->add_option(
            "--frames,-n", a.frames,
            "Number of frames (default: 48 for the clip, 1 for a PNG, all of a sequence)");
        sub->add_option("--fps", a.fps, "Frames per second of host time (default 24)");
        sub->add_option("--time", a.time, "Host time of the first frame, seconds (default 0)");
        sub->add_option("--bpm", a.bpm, "Tempo sent with beat info (default 120)");
        // take_all gathers repeated --set options into the vector. Limiting each one to a single
        // value keeps `--set A=1 plugin.so` from swallowing the plugin path as a second setting.
        sub->add_option("--set", a.sets,
                        "Name=Value, repeatable; option parameters also take their entry text "
                        "(--set Material=\"Gas Fire\")")
            ->take_all()
            ->expected(1)
            ->allow_extra_args(false);
        sub->add_option("--preset", a.preset,
                        "Parameter values from a preset file (as `live` saves them); --set "
                        "values apply on top");
        sub->add_option("--input-format", a.inputFormat, "rgba8 (default), rgba16f or rgba32f");
        sub->add_option("--target-format", a.targetFormat,
                        "Host framebuffer: rgba8 (default), rgba16f or rgba32f");
        sub->add_flag("--keep-input", a.keepInput,
                      "Also write the input frames (input/, input_contact.png)");
        sub->add_flag("--no-mp4", a.noMp4, "Do not encode out.mp4 even when ffmpeg is installed");
        sub->add_flag("--strict", a.strict,
                      "Fail when the plugin changed host GL state or failed a code it may leave "
                      "out (resize, connect, set time, beat info)");
        sub->add_flag("--quiet,-q", a.quiet, "No progress or summary lines");
        c.sub = sub;
        c.run = [] { return RunRender(); };
    });

} // namespace
} // namespace cli
} // namespace ffglhost
