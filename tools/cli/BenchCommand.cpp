// ffgl-host bench PLUGIN: frame cost per output size and scenario against a copy and a bare
// threshold pass drawn by the host in the same run, with per-section costs from a second load:
// the bench build of the plugin with its section switch on. Wall time around glFinish throughout:
// on a software rasteriser timer queries see only the submission.
#include "tools/cli/BenchBaselines.h"
#include "tools/cli/BenchLive.h"
#include "tools/cli/BenchReport.h"
#include "tools/cli/BenchSections.h"
#include "tools/cli/Commands.h"
#include "tools/cli/Common.h"
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace ffglhost
{
namespace cli
{
namespace
{

// Times the plugin frame by frame for each output size and scenario, and sets the result against
// two baseline passes drawn in the same context. RunBench checks the arguments, loads the plugin
// in one rig for timing and, unless told not to, in a second one for section costs. For each size
// it renders a clip, gives it to the rigs, then runs the live scenario, the baselines and the
// scenarios in that order. Environment switches are set only around a load, because that is when a
// library reads them. Results collect in BenchResult and are printed and written at the end.
struct Setting
{
    const char* name;
    const char* value;
};

// One named set of parameter values. It is applied to a fresh instance, so whatever it leaves out
// keeps the plugin's default.
struct Scenario
{
    const char* name;
    std::vector<Setting> settings;
};

// The table is built once and lives until exit, so RunBench can keep pointers to its entries. The
// live scenario is not in it and runs only when named.
const std::vector<Scenario>& Scenarios()
{
    static const std::vector<Scenario> all = {
        {"defaults", {}},
        {"person3d", {{"Scope", "Person"}, {"Studio_3D", "1"}}},
        {"motion", {{"Motion_Mode", "Motion"}}},
        {"debris", {{"Material", "Fragment"}, {"Debris", "1"}}},
        {"all",
         {{"Scope", "Person"},
          {"Studio_3D", "1"},
          {"Motion_Mode", "Motion"},
          {"Material", "Fragment"},
          {"Debris", "1"}}},
    };
    return all;
}

// The command line parser writes straight into these members, so their initial values are the
// defaults of the options.
struct BenchArgs
{
    std::string plugin;
    std::vector<std::string> sizes = {"1280x720", "1920x1080", "3840x2160", "7680x4320"};
    std::vector<std::string> scenarios;
    int frames = 8;
    int framesLarge = 2; // above 4 million output pixels
    // At least four: the plugin compiles the main program of a changed combination of switches
    // once it has held for three frames, so the timed frames see the steady program.
    int warmup = 4;
    int warmupLarge = 4;
    double debrisSectionsMaxMpx = 10.0; // debris draws every output pixel: minutes per 8K frame
    int sectionFrames = 2;
    int clipFrames = 4;
    // Checked between frames, so a slow frame that has started is still finished and counted.
    double budget = 5.0; // seconds of timed frames per scenario and size
    std::vector<std::string> sets;
    std::string sectionsPlugin; // the bench build, loaded with FX_BENCH_SECTIONS; empty: plugin
    bool noSections = false;
    bool strict = false;
    std::string json;
    std::string plotData;
    int liveSteady = 8; // steady frames timed before the first change and after each
    std::string liveJson;
    std::string liveCache = "off"; // off: every compile cold; on: the driver's cache as it is
    bool liveSections = false;     // the plugin is the bench build: each frame's sections too
    bool quiet = false;
};
BenchArgs gArgs;

// Shared by the clip and by the time given to the plugin, so movement in the picture agrees with
// the plugin's clock.
constexpr double kFps = 24.0;

// CPU seconds of every thread of the process (the rasteriser's included): unlike wall time it
// does not grow when other processes share the cores.
double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Both vectors grow together, and entry n of each belongs to the same timed frame.
struct FrameTimes
{
    std::vector<double> wall, cpu; // ms
};
// Frames of the clip's walk, where the figure moves; the run cycles through them.
constexpr int kFirstClipFrame = 4;
// With the default of four clip frames the inputs are frames 4, 8, 12 and 16. The step makes
// neighbouring inputs differ clearly, so motion effects have something to work on.
constexpr int kClipFrameStep = 4;

// The debris scenario reads "Material=Fragment, Debris=1".
std::string SettingsText(const Scenario& s)
{
    if (s.settings.empty()) return "(defaults)";
    std::string t;
    for (const Setting& x : s.settings)
        t += (t.empty() ? "" : ", ") + std::string(x.name) + "=" + x.value;
    return t;
}

// One timing host: the plugin loaded, a context, the host target and the clip as inputs.
struct Rig
{
    std::unique_ptr<TestHost> host;
    int width = 0, height = 0, inputs = 0;

    // Has to succeed before SetSize or Run is called, since both use the host without checking for
    // it.
    bool Start(const std::string& plugin, bool strict, std::string& error)
    {
        HostOptions o;
        o.hostileState = false; // a plain host: no bait state, no blending
        o.checkState = false;   // no state snapshots inside the timed call
        // Unless strict is asked for, a plugin may fail the optional calls, such as resize or beat
        // info, and still be timed.
        o.optionalCodesMayFail = !strict;
        host = std::make_unique<TestHost>(o);
        if (!host->Load(plugin) || !host->Initialise() || host->CreateContext() < 0)
        {
            error = plugin + ": " + host->Error();
            return false;
        }
        return true;
    }

    // Replaces target and inputs for a new output size. The clip must not be empty, because its
    // length becomes the divisor that picks the input of each frame. Width, height and count are
    // stored only once everything has succeeded.
    bool SetSize(int w, int h, const std::vector<Image>& clip, std::string& error)
    {
        host->MakeCurrent(0);
        // The old inputs go first, so those of the previous size do not stay in the list and shift
        // the indices.
        host->ClearInputs();
        if (!host->CreateTarget(w, h))
        {
            error = host->Error();
            return false;
        }
        for (const Image& frame : clip)
            if (host->AddInput(frame) < 0)
            {
                error = host->Error();
                return false;
            }
        width = w;
        height = h;
        inputs = int(clip.size());
        return true;
    }

    // Warm-up plus up to `frames` timed frames of one scenario (and the extra settings) on a
    // fresh instance, stopping early once `budget` seconds of timed frames have passed; ms.
    bool Run(const Scenario& sc, const std::vector<ParamSetting>& extra, int warmup, int frames,
             double budget, FrameTimes& ms, std::string& error)
    {
        // Two hosts share the thread: a host only switches contexts it knows it left.
        host->MakeCurrent(0);
        const abi::Viewport vp{0, 0, uint32_t(width), uint32_t(height)};
        void* inst = host->Instantiate(vp);
        if (!inst || !host->Resize(vp, inst) || !host->Connect(inst))
        {
            error = host->Error();
            return false;
        }
        std::vector<ParamSetting> all;
        for (const Setting& s : sc.settings)
            all.push_back({s.name, s.value});
        // Extra settings come after the scenario's own and are applied in order, so a --set for
        // the same parameter has the last word.
        all.insert(all.end(), extra.begin(), extra.end());
        for (const ParamSetting& s : all)
            if (!host->SetParamText(s.name, s.value, inst))
            {
                error = host->Error();
                host->Deinstantiate(inst);
                return false;
            }
        std::vector<int> input(1, 0);
        bool ok = true;
        double spent = 0.0;
        // The test i <= warmup lets the first timed frame run whatever the budget, so the
        // statistics are never empty. With a warm-up of 4, frames 0 to 4 always run, and from
        // frame 5 on the time spent decides.
        for (int i = 0; i < warmup + frames && ok && (i <= warmup || spent < budget); ++i)
        {
            // Cycles through the clip. The warm-up counts too, so the first timed frame carries on
            // where the warm-up ended.
            input[0] = i % inputs;
            const double t = double(i) / kFps;
            // At 120 beats a minute a bar of four beats lasts 2 s, so its phase grows by 0.5 per
            // second. Frame 12 is at 0.5 s and has phase 0.25.
            ok = host->SetTime(t, inst) &&
                 host->SetBeat(120.0f, float(std::fmod(t * 0.5, 1.0)), inst);
            host->ClearTarget();
            // Drains the clear and all earlier work before the clock is read, so none of it is
            // charged to the plugin.
            glFinish();
            const double t0 = NowSeconds(), c0 = ProcessCpuSeconds();
            ok = ok && host->ProcessInputs(input, inst);
            // Without this the clocks would stop once the commands are queued, before the picture
            // is drawn.
            glFinish();
            // Warm-up frames do the full work, glFinish included, and only their times are
            // dropped. They do not use up the budget either.
            if (i < warmup) continue;
            ms.wall.push_back((NowSeconds() - t0) * 1000.0);
            ms.cpu.push_back((ProcessCpuSeconds() - c0) * 1000.0);
            spent += ms.wall.back() / 1000.0;
        }
        if (!ok) error = sc.name + std::string(": ") + host->Error();
        host->Deinstantiate(inst);
        return ok;
    }
};

// Measures a baseline the same way as Run measures the plugin, with the same inputs and the same
// glFinish on both sides, so that the two can be divided. There is no time budget here.
bool TimeBaseline(Rig& rig, const BaselinePasses& passes, Baseline b, int warmup, int frames,
                  BenchStats& out, BenchStats& cpu)
{
    rig.host->MakeCurrent(0);
    FrameTimes ms;
    for (int i = 0; i < warmup + frames; ++i)
    {
        const abi::Texture in = rig.host->InputRecord(i % rig.inputs);
        // Share of the texture that holds the picture: 1920 pixels in a texture 2048 wide give
        // 0.9375.
        const float u = float(in.width) / float(in.hardwareWidth);
        const float v = float(in.height) / float(in.hardwareHeight);
        glFinish();
        const double t0 = NowSeconds(), c0 = ProcessCpuSeconds();
        passes.Draw(b, rig.host->TargetFramebuffer(), rig.width, rig.height, in.handle, u, v);
        glFinish();
        if (i < warmup) continue;
        ms.wall.push_back((NowSeconds() - t0) * 1000.0);
        ms.cpu.push_back((ProcessCpuSeconds() - c0) * 1000.0);
    }
    out = MakeBenchStats(ms.wall);
    cpu = MakeBenchStats(ms.cpu);
    // Read once after all frames, so the error checks stay out of the timed part. An error in any
    // of them spoils the whole measurement.
    return glGetError() == GL_NO_ERROR;
}

// Takes the median of each section on its own. The values may come from different frames, so they
// need not add up to the median of a whole frame.
SectionTimes MedianSections(const std::vector<SectionTimes>& frames)
{
    SectionTimes out{};
    for (int k = 0; k < kSectionCount; ++k)
    {
        std::vector<double> v;
        for (const SectionTimes& f : frames)
            v.push_back(f[size_t(k)]);
        out[size_t(k)] = MakeBenchStats(v).median;
    }
    return out;
}

// Multiplied as doubles so that big sizes cannot overflow an int. 1920 x 1080 is about 2.1 million
// and not large, 3840 x 2160 is about 8.3 million and is.
bool Large(int w, int h)
{
    return double(w) * double(h) > 4.0e6;
}

// Looks for the Material setting, which in the table appears exactly in the scenarios that also
// turn debris on. Values given with --set are not considered.
bool HasDebris(const Scenario& sc)
{
    for (const Setting& s : sc.settings)
        if (std::string(s.name) == "Material") return true;
    return false;
}

// The format must contain exactly one %s, which is why callers without a value pass an empty
// string. The flush shows the progress line while it is still without a line break.
void Note(const BenchArgs& a, const char* fmt, const std::string& s)
{
    if (a.quiet) return;
    std::printf(fmt, s.c_str());
    std::fflush(stdout);
}

int RunBench()
{
    const BenchArgs& a = gArgs;
    // At least one clip frame is needed because the input index is taken modulo their number. At
    // least one timed frame is needed to have a median.
    if (a.frames < 1 || a.framesLarge < 1 || a.warmup < 0 || a.sectionFrames < 1 ||
        a.clipFrames < 1 || a.clipFrames > 8)
        return Fail("--frames, --frames-large, --section-frames must be at least 1, --warmup at "
                    "least 0, --clip-frames 1 to 8");
    std::vector<std::pair<int, int>> sizes;
    for (const std::string& s : a.sizes)
    {
        int w = 0, h = 0;
        if (!ParseSize(s, w, h)) return Fail("--sizes " + s + ": expected WxH, e.g. 1920x1080");
        sizes.emplace_back(w, h);
    }
    std::vector<ParamSetting> extra;
    std::string parseError;
    if (!ParseSettings(a.sets, extra, parseError)) return Fail(parseError);
    std::vector<const Scenario*> scenarios;
    // Walks the table and not the arguments, so scenarios run in table order however they were
    // given. No names at all selects every entry.
    for (const Scenario& sc : Scenarios())
        if (a.scenarios.empty() ||
            std::find(a.scenarios.begin(), a.scenarios.end(), sc.name) != a.scenarios.end())
            scenarios.push_back(&sc);
    // Searched for separately because the table does not hold it. When it is the only name given,
    // scenarios stays empty, and later steps use that to skip baselines, sections and the table.
    const bool live =
        std::find(a.scenarios.begin(), a.scenarios.end(), "live") != a.scenarios.end();
    if (scenarios.empty() && !live)
        return Fail("--scenario: none of defaults, person3d, motion, debris, all, live");
    if (live && a.liveSteady < 1) return Fail("--live-steady must be at least 1");
    if (a.liveCache != "off" && a.liveCache != "on") return Fail("--live-cache: off or on");
    if (a.liveSections && !scenarios.empty())
        return Fail("--live-sections: only with --scenario live alone (the sections' glFinish "
                    "calls would land in the scenarios' frames)");
    // By default every compile of the live run is cold, as after a driver update; Mesa reads
    // this when the first context is made, so it holds for every scenario of this run.
    if (live && a.liveCache == "off") setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    std::vector<LiveResult> liveResults;

    // Both switches are read when a library loads: the timing load must see neither.
    unsetenv("FX_BENCH_SECTIONS");
    unsetenv("FX_PASS_TIMES");
    std::string error;
    Rig timing;
    if (a.liveSections) setenv("FX_BENCH_SECTIONS", "1", 1);
    // The result is kept instead of tested at once, so that the switch is cleared again on failure
    // as well as on success.
    const bool timingStarted = timing.Start(a.plugin, a.strict, error);
    unsetenv("FX_BENCH_SECTIONS");
    if (!timingStarted) return Fail(error);
    BaselinePasses passes;
    // Built in the timing rig's context, the one that TimeBaseline makes current before it draws.
    if (!passes.Create(error)) return Fail(error);

    // Only a bench build reads FX_BENCH_SECTIONS; the shipped library has no such switch.
    const std::string& sectionsPlugin = a.sectionsPlugin.empty() ? a.plugin : a.sectionsPlugin;
    // The second load needs its own path: asked for a library that is already loaded, the system
    // loader returns the same one, whose switches were read while FX_BENCH_SECTIONS was unset.
    // Declared before the rig, the copy outlives the host that has it loaded.
    SectionsPluginCopy copy;
    Rig sections;
    // A live run alone has no scenario to attach section costs to, so the second load is skipped.
    const bool noSections = a.noSections || scenarios.empty();
    if (!noSections)
    {
        if (!copy.Make(sectionsPlugin, error)) return Fail(error);
        setenv("FX_BENCH_SECTIONS", "1", 1);
        const bool started = sections.Start(copy.Path(), a.strict, error);
        unsetenv("FX_BENCH_SECTIONS");
        if (!started) return Fail(error);
    }

    BenchResult result;
    result.plugin = a.plugin;
    timing.host->MakeCurrent(0);
    result.renderer = HeadlessGL::RendererString();
    result.clipFrames = a.clipFrames;
    for (const auto& [w, h] : sizes)
    {
        SizeResult sr;
        sr.width = w;
        sr.height = h;
        // Large sizes can only lower the counts. With --frames 1, an 8K size also gets one frame
        // and not the two of framesLarge.
        sr.warmup = Large(w, h) ? std::min(a.warmup, a.warmupLarge) : a.warmup;
        sr.frames = Large(w, h) ? std::min(a.frames, a.framesLarge) : a.frames;
        char label[64];
        std::snprintf(label, sizeof label, "%dx%d", w, h);
        Note(a, "%s: clip", label);

        std::vector<Image> clip;
        for (int k = 0; k < a.clipFrames; ++k)
            clip.push_back(
                RenderClipFrame(kFirstClipFrame + k * kClipFrameStep, w, h, ClipOptions{kFps}));
        if (!timing.SetSize(w, h, clip, error)) return Fail(error);
        // The second rig has a context of its own and needs its own target and inputs, made from
        // the same clip so that both time the same pictures.
        if (!noSections && !sections.SetSize(w, h, clip, error)) return Fail(error);
        clip.clear();

        if (live)
        {
            Note(a, ", live%s", "");
            LiveResult lr;
            if (!RunLive(*timing.host, timing.inputs, sr.warmup, a.liveSteady, a.liveSections, lr,
                         error))
                return Fail("live: " + error);
            liveResults.push_back(lr);
        }
        // With live alone the size ends here and adds nothing to result, so no half-filled row can
        // reach the table.
        if (scenarios.empty())
        {
            Note(a, "%s\n", "");
            continue;
        }

        Note(a, ", baselines%s", "");
        // The baselines use the full warm-up even at large sizes, where the plugin may get the
        // shorter one. The number of timed frames is the same as the plugin's.
        if (!TimeBaseline(timing, passes, Baseline::Copy, a.warmup, sr.frames, sr.copy,
                          sr.copyCpu) ||
            !TimeBaseline(timing, passes, Baseline::Threshold, a.warmup, sr.frames, sr.threshold,
                          sr.thresholdCpu))
            return Fail("baseline passes raised a GL error");

        for (const Scenario* sc : scenarios)
        {
            Note(a, ", %s", sc->name);
            ScenarioResult r;
            r.name = sc->name;
            r.settings = SettingsText(*sc);
            FrameTimes ms;
            // Timed on the rig without section switches, since the glFinish calls between sections
            // would slow the frame that is being reported.
            if (!timing.Run(*sc, extra, sr.warmup, sr.frames, a.budget, ms, error))
                return Fail(error);
            r.frame = MakeBenchStats(ms.wall);
            r.cpu = MakeBenchStats(ms.cpu);
            // With the default limit of 10, debris at 3840 x 2160 (8.3 Mpixel) still gets section
            // costs, while at 7680 x 4320 (33.2 Mpixel) it does not.
            const bool sectionsHere =
                !noSections &&
                !(HasDebris(*sc) && double(w) * double(h) / 1e6 > a.debrisSectionsMaxMpx);
            if (sectionsHere)
            {
                // The bench build reports its sections as text on stderr, so the stream is
                // captured for just this run.
                StderrCapture capture;
                if (!capture.Begin(error)) return Fail(error);
                // The times themselves are distorted by the sections and not reported. Only their
                // number is used, to tell how many frames were timed.
                FrameTimes unused;
                const bool ok =
                    sections.Run(*sc, extra, sr.warmup, std::min(a.sectionFrames, sr.frames),
                                 a.budget, unused, error);
                // The capture ends before the result is tested, so an error message goes to the
                // real stderr.
                std::vector<SectionTimes> lines = ParseSectionsText(capture.End());
                if (!ok) return Fail(error);
                if (lines.empty())
                    return Fail(sectionsPlugin +
                                ": printed no section lines; per-section costs need the bench "
                                "build of the plugin (--sections-plugin "
                                "build/bench-plugin/GlimmarkBench.so) or --no-sections");
                // The last lines belong to the timed frames; the warm-up's come first.
                const size_t keep = std::min(lines.size(), unused.wall.size());
                // With 4 warm-up and 2 timed frames there are 6 lines: keep is 2 and the first 4
                // are erased. The budget may have ended the run early, so the count comes from the
                // frames actually timed.
                lines.erase(lines.begin(), lines.end() - long(keep));
                if (!lines.empty())
                {
                    r.haveSections = true;
                    r.sections = MedianSections(lines);
                    r.sectionFrames = int(lines.size());
                }
            }
            sr.scenarios.push_back(r);
        }
        Note(a, "%s\n", "");
        result.sizes.push_back(sr);
    }
    if (!liveResults.empty())
    {
        PrintLive(liveResults, a.liveCache == "on", stdout);
        if (!a.liveJson.empty() && !WriteLiveJson(liveResults, a.liveJson, error))
            return Fail(error);
    }
    // Live results are already printed and written by now, and there is no table to make without a
    // scenario.
    if (scenarios.empty()) return 0;
    if (live && !a.quiet)
        std::printf("(shader cache off for the whole run: the live scenario was asked for)\n");
    if (!noSections && !a.quiet)
        std::printf("(section costs from %s loaded with FX_BENCH_SECTIONS, not for debris above "
                    "%.0f Mpixel; timed frames: %d, %d above 4 Mpixel, fewer where %.0f s ran "
                    "out)\n",
                    sectionsPlugin.c_str(), a.debrisSectionsMaxMpx, a.frames,
                    std::min(a.frames, a.framesLarge), a.budget);

    // Runs before any output because it works on result itself, which the table, the JSON and the
    // plot data are then made from.
    CheckTargets(result);
    std::printf("\n");
    PrintTable(result, stdout);
    if (!a.json.empty() && !WriteJson(result, a.json, error)) return Fail(error);
    if (!a.plotData.empty() && !WritePlotData(result, a.plotData, error)) return Fail(error);
    return 0;
}

// A global object, so the command is entered before main runs. The first part only describes the
// options.
Registrar reg(
    "bench",
    [](CLI::App& app, Command& c)
    {
        CLI::App* sub = app.add_subcommand(
            "bench",
            "Frame cost per output size and scenario, against copy and threshold baselines");
        sub->add_option("plugin", gArgs.plugin, "Path of the plugin library (.so)")->required();
        // Sizes given here replace the default list and do not add to it.
        sub->add_option("--sizes", gArgs.sizes, "Output sizes WxH")->delimiter(',');
        sub->add_option(
               "--scenario", gArgs.scenarios,
               "Scenarios to run: defaults, person3d, motion, debris, all (default: every one), "
               "and live (knob turns, by default with the shader cache off; only when named)")
            ->delimiter(',');
        sub->add_option("--frames", gArgs.frames, "Timed frames per scenario and size");
        sub->add_option("--frames-large", gArgs.framesLarge,
                        "Timed frames at sizes above 4 Mpixel (fewer, to keep the run short)");
        sub->add_option("--warmup", gArgs.warmup, "Untimed frames before the timed ones");
        sub->add_option("--warmup-large", gArgs.warmupLarge, "Untimed frames above 4 Mpixel");
        sub->add_option("--debris-sections-max-mpx", gArgs.debrisSectionsMaxMpx,
                        "Largest output (Mpixel) at which debris scenarios also get section costs");
        sub->add_option("--section-frames", gArgs.sectionFrames,
                        "Frames timed per section (second load of the plugin)");
        sub->add_option("--clip-frames", gArgs.clipFrames, "Distinct clip frames cycled as input");
        sub->add_option(
            "--budget", gArgs.budget,
            "Seconds of timed frames per scenario and size before stopping early (at least "
            "one frame is timed)");
        sub->add_option("--set", gArgs.sets,
                        "Name=Value applied in every scenario (after its own)");
        sub->add_option("--sections-plugin", gArgs.sectionsPlugin,
                        "The bench build of the plugin (build/bench-plugin/GlimmarkBench.so) for "
                        "the per-section costs (default: the plugin itself)");
        sub->add_flag("--no-sections", gArgs.noSections, "Skip the per-section costs");
        sub->add_flag("--strict", gArgs.strict,
                      "Fail when the plugin fails a code it may leave out (resize, connect, set "
                      "time, beat info)");
        sub->add_option("--json", gArgs.json, "Write the results as JSON");
        sub->add_option("--plot-data", gArgs.plotData, "Write a gnuplot data table");
        sub->add_flag("--quiet", gArgs.quiet, "Only the table");
        sub->add_option("--live-steady", gArgs.liveSteady,
                        "Live: steady frames timed before the first change and after each");
        sub->add_option("--live-json", gArgs.liveJson, "Live: write its results as JSON");
        sub->add_option("--live-cache", gArgs.liveCache,
                        "Live: off (default; Mesa's shader cache off, every compile cold) or on "
                        "(the cache as it is: a second run finds it warm)");
        sub->add_flag("--live-sections", gArgs.liveSections,
                      "Live alone: the plugin is the bench build, loaded with FX_BENCH_SECTIONS; "
                      "prints each frame's section costs after a change");
        c.sub = sub;
        // Called only after parsing, when gArgs holds the values from the command line.
        c.run = [] { return RunBench(); };
    });

} // namespace
} // namespace cli
} // namespace ffglhost
