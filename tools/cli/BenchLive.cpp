// The `live` scenario: a clip runs at the defaults and the switches that change the main program
// (and the first debris material) are turned one after another; every frame is timed, so a
// compile or a first draw that stalls shows as one slow frame among the twelve after a change.
#include "tools/cli/BenchLive.h"

#include "tools/cli/BenchReport.h"
#include "tools/cli/Common.h"
#include "tools/host/TestHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace ffglhost
{
namespace cli
{
namespace
{
// Measures how far a parameter change disturbs a running clip, then prints or saves the figures.
// RunLive hands one plugin instance to a Clip, whose frame counter keeps rising through warm-up,
// steady runs and changes, so the animation is never restarted. Each change is applied on top of
// the earlier ones and timed frame by frame; the steady run that follows gives its `after` median,
// which is also the `before` of the next change. The GL context must stay current throughout,
// since the timing relies on glFinish.
constexpr double kFps = 24.0;

// Adds up the CPU time of all threads in the process, so it can grow faster than wall time. Only
// the difference between two calls is used.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
// Also sets how many frames pass before the `after` median starts: a lower value would let slow
// settling frames into that median.
constexpr int kChangeFrames = 12;

struct Turn
{
    const char* name;
    const char* value;
};

// Each switch of the main program on, the first debris material, then two back off.
const Turn kTurns[] = {
    {"Studio_3D", "1"}, {"Volume_3D", "0.6"},     {"Motion_Mode", "Motion"}, {"Inertia", "0"},
    {"Inertia", "1"},   {"Material", "Fragment"}, {"Studio_3D", "0"},
};

// Owns neither the host nor the instance; RunLive destroys the instance. `inputs` must be at least
// 1, because Next takes a remainder by it.
struct Clip
{
    TestHost& host;
    void* inst;
    int inputs;
    int frame = 0;

    // Renders one frame and gives its times in milliseconds. If setting the time or beat fails,
    // both outputs are left untouched; a failed render still fills them.
    bool Next(double& ms, double& cpu)
    {
        // Time comes from the frame number and not from a clock, so a slow machine sees the same
        // animation: frame 48 is at 2.0 s.
        const double t = double(frame) / kFps;
        // One input per frame in rotation: with 3 inputs, frames 0 to 4 use 0, 1, 2, 0, 1.
        std::vector<int> input(1, frame % inputs);
        ++frame;
        // At 120 beats a minute four beats last 2 s, so the phase wraps every 2 s: t = 2.5 gives
        // 0.25.
        if (!host.SetTime(t, inst) || !host.SetBeat(120.0f, float(std::fmod(t * 0.5, 1.0)), inst))
            return false;
        host.ClearTarget();
        // Drains the clear and earlier queued GL work, which would otherwise be charged to this
        // frame.
        glFinish();
        const double t0 = NowSeconds(), c0 = CpuSeconds();
        const bool ok = host.ProcessInputs(input, inst);
        // GL calls may return before their work is done; waiting here brings the whole render into
        // the measured span.
        glFinish();
        ms = (NowSeconds() - t0) * 1000.0;
        cpu = (CpuSeconds() - c0) * 1000.0;
        return ok;
    }

    // Wall and CPU medians are taken separately and may come from different frames. A failed frame
    // ends the run with both outputs unchanged; n = 0 sets both to 0.
    bool Median(int n, double& median, double& cpuMedian)
    {
        std::vector<double> v, c;
        for (int i = 0; i < n; ++i)
        {
            double ms = 0, cpu = 0;
            if (!Next(ms, cpu)) return false;
            v.push_back(ms);
            c.push_back(cpu);
        }
        median = MakeBenchStats(v).median;
        cpuMedian = MakeBenchStats(c).median;
        return true;
    }
};
// "textures 12, framebuffers 14" (only the kinds that changed), "none" when nothing did.
std::string Made(const GLObjectCounts& c)
{
    // These are differences, so a kind that shrank shows a negative number, as in "textures 2,
    // buffers -1".
    const std::pair<const char*, int> kinds[] = {{"textures", c.textures},
                                                 {"framebuffers", c.framebuffers},
                                                 {"renderbuffers", c.renderbuffers},
                                                 {"programs", c.programs},
                                                 {"shaders", c.shaders},
                                                 {"queries", c.queries},
                                                 {"buffers", c.buffers},
                                                 {"vertex arrays", c.vertexArrays}};
    std::string out;
    for (const auto& [name, n] : kinds)
        if (n != 0) out += (out.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(n);
    return out.empty() ? "none" : out;
}
} // namespace

double LiveChange::Worst() const
{
    return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
}

// A tie names the earliest frame. Adding 1 leaves 0 free to mean that there are no frames.
int LiveChange::WorstFrame() const
{
    return ms.empty() ? 0 : int(std::max_element(ms.begin(), ms.end()) - ms.begin()) + 1;
}

// Dividing by the larger median keeps a lasting slowdown from looking like a stall: before 4 ms,
// after 10 ms and worst 15 ms give 1.5, not 3.75.
double LiveChange::Ratio() const
{
    const double steady = std::max(before, after);
    return steady > 0 ? Worst() / steady : 0.0;
}

// The peak is searched in `cpu` alone, so it need not be the frame that WorstFrame names.
double LiveChange::CpuRatio() const
{
    const double steady = std::max(cpuBefore, cpuAfter);
    return steady > 0 && !cpu.empty() ? *std::max_element(cpu.begin(), cpu.end()) / steady : 0.0;
}

bool RunLive(TestHost& host, int inputs, int warmup, int steadyFrames, bool sections,
             LiveResult& out, std::string& error)
{
    const abi::Viewport vp{0, 0, uint32_t(host.TargetWidth()), uint32_t(host.TargetHeight())};
    void* inst = host.Instantiate(vp);
    if (!inst || !host.Resize(vp, inst) || !host.Connect(inst))
    {
        error = host.Error();
        return false;
    }
    out.width = host.TargetWidth();
    out.height = host.TargetHeight();
    out.steadyFrames = steadyFrames;
    Clip clip{host, inst, inputs};
    double before = 0, cpuBefore = 0;
    // Both runs write the same variables, so the steady medians replace those of the warm-up and
    // its slow first frames never reach the baseline.
    bool ok =
        clip.Median(warmup, before, cpuBefore) && clip.Median(steadyFrames, before, cpuBefore);
    for (const Turn& turn : kTurns)
    {
        if (!ok) break;
        if (host.ParamIndex(turn.name) < 0) continue; // a plugin without this switch
        LiveChange c;
        c.label = std::string(turn.name) + "=" + turn.value;
        c.before = before;
        c.cpuBefore = cpuBefore;
        glFinish();
        // Counted before the parameter is set, so objects created by the setting itself are part
        // of `made`.
        const GLObjectCounts objects = host.LiveObjects();
        // Not timed: only work done while rendering shows in the frame times.
        ok = host.SetParamText(turn.name, turn.value, inst);
        for (int i = 0; i < kChangeFrames && ok; ++i)
        {
            double ms = 0, cpu = 0;
            StderrCapture capture;
            if (sections && !capture.Begin(error)) return false;
            ok = clip.Next(ms, cpu);
            // Stored even for a failed frame, so `ms` and `cpu` keep equal lengths; PrintLive
            // indexes both with one counter.
            c.ms.push_back(ms);
            c.cpu.push_back(cpu);
            if (!sections) continue;
            const std::vector<SectionTimes> lines = ParseSectionsText(capture.End());
            // The last line wins if there are several. A frame without one still adds an entry, so
            // index i means the same frame here as in `ms`.
            c.sections.push_back(lines.empty() ? SectionTimes{} : lines.back());
        }
        glFinish();
        // An object both created and deleted within these frames cancels out, and one made during
        // the settling run below is not counted.
        c.made = host.LiveObjects() - objects;
        ok = ok && clip.Median(steadyFrames, c.after, c.cpuAfter);
        before = c.after;
        cpuBefore = c.cpuAfter;
        out.changes.push_back(c);
    }
    if (!ok) error = host.Error();
    host.Deinstantiate(inst);
    return ok;
}

void PrintLive(const std::vector<LiveResult>& results, bool cacheOn, FILE* out)
{
    std::fprintf(out,
                 "\nLive changes (shader cache %s; worst of the %d frames after each change "
                 "against the larger steady median around it; goal at most 1.5x)\n",
                 cacheOn ? "on" : "off", kChangeFrames);
    for (const LiveResult& r : results)
    {
        std::fprintf(out, "%dx%d\n", r.width, r.height);
        std::fprintf(out, "  %-20s %9s %6s %9s %9s %6s %6s  %s\n", "change", "worst ms", "frame",
                     "before ms", "after ms", "ratio", "(CPU)", "GL objects made");
        for (const LiveChange& c : r.changes)
        {
            const std::string made = Made(c.made);
            std::fprintf(out, "  %-20s %9.1f %6d %9.1f %9.1f %5.2fx %5.2fx  %s\n", c.label.c_str(),
                         c.Worst(), c.WorstFrame(), c.before, c.after, c.Ratio(), c.CpuRatio(),
                         made.c_str());
            std::string frames = "    frames ms:", cpu = "    CPU ms:   ";
            char buf[32];
            for (size_t i = 0; i < c.ms.size(); ++i)
            {
                std::snprintf(buf, sizeof buf, " %5.0f", c.ms[i]);
                frames += buf;
                std::snprintf(buf, sizeof buf, " %5.0f", c.cpu[i]);
                cpu += buf;
            }
            std::fprintf(out, "%s\n%s\n", frames.c_str(), cpu.c_str());
            // Sections are stored per frame but printed one per row, so a column is the same frame
            // in all rows.
            for (int k = 0; k < kSectionCount && !c.sections.empty(); ++k)
            {
                std::string line = "    " + std::string(kSectionLabels[k]);
                // Pads or cuts the label to 14 characters, the width of the "frames ms:" and "CPU
                // ms:" prefixes with their spaces.
                line.resize(14, ' ');
                for (const SectionTimes& t : c.sections)
                {
                    std::snprintf(buf, sizeof buf, " %5.0f", t[size_t(k)]);
                    line += buf;
                }
                std::fprintf(out, "%s\n", line.c_str());
            }
        }
    }
}

// Holds the frame times to three decimals where the table rounds to whole milliseconds; section
// times are left out.
bool WriteLiveJson(const std::vector<LiveResult>& results, const std::string& path,
                   std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
    {
        error = path + ": cannot write";
        return false;
    }
    std::fprintf(f, "{\"live\": [");
    for (size_t i = 0; i < results.size(); ++i)
    {
        const LiveResult& r = results[i];
        std::fprintf(f, "%s\n {\"width\": %d, \"height\": %d, \"changes\": [", i ? "," : "",
                     r.width, r.height);
        for (size_t k = 0; k < r.changes.size(); ++k)
        {
            const LiveChange& c = r.changes[k];
            std::fprintf(f,
                         "%s\n  {\"change\": \"%s\", \"worst_ms\": %.3f, \"worst_frame\": %d, "
                         "\"before_ms\": %.3f, \"after_ms\": %.3f, \"ratio\": %.3f, "
                         "\"cpu_ratio\": %.3f, \"gl_objects_made\": \"%s\", \"frames_ms\": [",
                         k ? "," : "", c.label.c_str(), c.Worst(), c.WorstFrame(), c.before,
                         c.after, c.Ratio(), c.CpuRatio(), Made(c.made).c_str());
            for (size_t j = 0; j < c.ms.size(); ++j)
                std::fprintf(f, "%s%.3f", j ? ", " : "", c.ms[j]);
            std::fprintf(f, "], \"frames_cpu_ms\": [");
            for (size_t j = 0; j < c.cpu.size(); ++j)
                std::fprintf(f, "%s%.3f", j ? ", " : "", c.cpu[j]);
            std::fprintf(f, "]}");
        }
        std::fprintf(f, "]}");
    }
    std::fprintf(f, "\n]}\n");
    // Output is buffered, so a write error may first surface when fclose flushes it.
    const bool ok = std::fclose(f) == 0;
    if (!ok) error = path + ": write failed";
    return ok;
}
} // namespace cli
} // namespace ffglhost
