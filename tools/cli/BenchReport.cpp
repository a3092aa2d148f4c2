// Bench statistics, target checks and output formats.
#include "tools/cli/BenchReport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace ffglhost
{
namespace cli
{
namespace
{

// Turns lists of frame times into statistics, judges them against fixed limits and writes them as
// a table, JSON or plot columns. MakeBenchStats sorts the samples and reads the quartiles by
// interpolating between neighbours, which needs a sorted list that is not empty. CheckTargets
// stores its verdicts in the BenchResult, so it has to run before PrintTable and WriteJson, which
// only show what is stored there. The other ratios are worked out from the medians at output time.
double Quantile(const std::vector<double>& sorted, double q)
{
    // With 4 samples and q = 0.25 the position is 0.75: three quarters of the way from the first
    // sample to the second.
    const double at = q * double(sorted.size() - 1);
    const size_t i = size_t(at);
    // The clamp matters for a single sample or q = 1, where i is already the last index; the
    // interpolated part is then 0.
    const size_t j = std::min(i + 1, sorted.size() - 1);
    return sorted[i] + (sorted[j] - sorted[i]) * (at - double(i));
}

// The pointer leads into r.sizes and holds only while that vector is not changed. Null means the
// size was not run.
const SizeResult* FindSize(const BenchResult& r, int w, int h)
{
    for (const SizeResult& s : r.sizes)
        if (s.width == w && s.height == h) return &s;
    return nullptr;
}

// Accepts null so that a FindSize result can be passed straight in: a missing size and a missing
// scenario both end as null.
const ScenarioResult* FindScenario(const SizeResult* s, const std::string& name)
{
    if (!s) return nullptr;
    for (const ScenarioResult& c : s->scenarios)
        if (c.name == name) return &c;
    return nullptr;
}

// A base of zero gives 0 instead of a division by zero. The numerator may be negative, as when
// CheckTargets subtracts two medians.
double Ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

// Control characters, which JSON does not allow raw inside a string, become spaces: a line break
// is lost but the text stays parseable.
std::string Json(const std::string& s)
{
    std::string out = "\"";
    // The unsigned cast below matters where char is signed: bytes from 0x80 up would count as
    // negative and turn into spaces, which would break UTF-8 text.
    for (char c : s)
    {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out + "\"";
}

// JSON has no infinity or NaN, so these become null. Other values are rounded to four decimals.
std::string Num(double v)
{
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string StatsJson(const BenchStats& s)
{
    std::ostringstream o;
    o << "{\"frames\": " << s.count << ", \"median_ms\": " << Num(s.median)
      << ", \"p25_ms\": " << Num(s.p25) << ", \"p75_ms\": " << Num(s.p75)
      << ", \"min_ms\": " << Num(s.min) << ", \"max_ms\": " << Num(s.max)
      << ", \"spread_percent\": " << Num(s.SpreadPercent()) << "}";
    return o.str();
}

} // namespace

// Takes a copy because it sorts: the caller's samples keep their frame order.
BenchStats MakeBenchStats(std::vector<double> ms)
{
    BenchStats s;
    s.count = int(ms.size());
    // Quantile subtracts 1 from the unsigned size, which would wrap around for an empty list.
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    s.min = ms.front();
    s.max = ms.back();
    s.median = Quantile(ms, 0.5);
    s.p25 = Quantile(ms, 0.25);
    s.p75 = Quantile(ms, 0.75);
    return s;
}

// Starts from an empty list, so a second call adds no duplicates. A target whose sizes were not
// run stays listed with `measured` false.
void CheckTargets(BenchResult& r)
{
    r.targets.clear();

    TargetCheck t1{"default frame at 1920x1080 / bare threshold pass", 0, 6.0, false, false, ""};
    const SizeResult* hd = FindSize(r, 1920, 1080);
    // `hd` is not null inside this block, because FindScenario finds nothing in a null size; the
    // same holds for s8 once k8 is found.
    if (const ScenarioResult* d = FindScenario(hd, "defaults"))
    {
        t1.measured = true;
        // A 9 ms frame against a 2 ms threshold pass gives 4.5, within the limit of 6. The CPU
        // ratio goes only into the note and has no part in the verdict.
        t1.value = Ratio(d->frame.median, hd->threshold.median);
        char note[96];
        std::snprintf(note, sizeof note, "by process CPU time %.2fx",
                      Ratio(d->cpu.median, hd->thresholdCpu.median));
        t1.note = note;
    }
    r.targets.push_back(t1);

    // Auto renders above 4K at the 4K pixel count and scales back up: what 8K adds to the 4K
    // frame is the bilinear blit that writes every 8K pixel, against one copy pass at 8K.
    TargetCheck t3{"Auto: default frame at 7680x4320 minus at 3840x2160, / one 8K copy pass",
                   0,
                   1.20,
                   false,
                   false,
                   ""};
    const SizeResult* s8 = FindSize(r, 7680, 4320);
    const ScenarioResult* k8 = FindScenario(s8, "defaults");
    const ScenarioResult* k4 = FindScenario(FindSize(r, 3840, 2160), "defaults");
    if (k8 && k4)
    {
        t3.measured = true;
        // 30 ms at 8K, 24 ms at 4K and a 5 ms copy give 6 / 5 = 1.2, which is exactly the limit
        // and still passes.
        t3.value = Ratio(k8->frame.median - k4->frame.median, s8->copy.median);
        char note[160];
        std::snprintf(note, sizeof note,
                      "%.1f - %.1f ms against %.1f ms; by process CPU time %.2fx", k8->frame.median,
                      k4->frame.median, s8->copy.median,
                      Ratio(k8->cpu.median - k4->cpu.median, s8->copyCpu.median));
        t3.note = note;
    }
    r.targets.push_back(t3);

    // `pass` is also false for a target that was not measured, so readers must look at `measured`
    // first, as PrintTable does.
    for (TargetCheck& t : r.targets)
        t.pass = t.measured && t.value <= t.limit;
}

void PrintTable(const BenchResult& r, FILE* out)
{
    std::fprintf(out, "plugin   %s\nrenderer %s\n", r.plugin.c_str(), r.renderer.c_str());
    for (const SizeResult& s : r.sizes)
    {
        std::fprintf(out,
                     "\n%dx%d  (%d warm-up + %d frames; baselines: copy %.2f ms, threshold "
                     "%.2f ms)\n",
                     s.width, s.height, s.warmup, s.frames, s.copy.median, s.threshold.median);
        std::fprintf(out, "  %-10s %9s %7s %7s %7s %8s |", "scenario", "median", "spread", "xcopy",
                     "xthr", "cpu xthr");
        // The headings follow kSectionLabels while the rows count to kSectionCount, so the two
        // must agree in number and order.
        for (const char* label : kSectionLabels)
            std::fprintf(out, " %7s", label);
        std::fprintf(out, "\n");
        for (const ScenarioResult& c : s.scenarios)
        {
            std::fprintf(out, "  %-10s %6.2f ms %6.1f%% %7.2f %7.2f %8.2f |", c.name.c_str(),
                         c.frame.median, c.frame.SpreadPercent(),
                         Ratio(c.frame.median, s.copy.median),
                         Ratio(c.frame.median, s.threshold.median),
                         Ratio(c.cpu.median, s.thresholdCpu.median));
            for (int k = 0; k < kSectionCount; ++k)
            {
                // The dash keeps the columns aligned and tells a scenario without section times
                // from one that measured 0.00.
                if (c.haveSections)
                    std::fprintf(out, " %7.2f", c.sections[size_t(k)]);
                else
                    std::fprintf(out, " %7s", "-");
            }
            std::fprintf(out, "\n");
        }
    }
    std::fprintf(out, "\n(wall time with glFinish; spread: half the interquartile range; cpu xthr: "
                      "the same ratio by process CPU time, steadier on a shared machine; "
                      "sections: ms per frame, glFinish around each)\n\ntargets\n");
    // 52 is a minimum width: the longer 8K name is not cut but pushes its value to the right.
    for (const TargetCheck& t : r.targets)
    {
        if (!t.measured)
            std::fprintf(out, "  %-52s not measured\n", t.name.c_str());
        else
            std::fprintf(out, "  %-52s %6.2f (limit %.2f) %s%s%s\n", t.name.c_str(), t.value,
                         t.limit, t.pass ? "PASS" : "MISS", t.note.empty() ? "" : "  ",
                         t.note.c_str());
    }
}

// Builds the whole text in memory before opening the file. Section labels are written without
// Json, so they must contain nothing that needs escaping.
bool WriteJson(const BenchResult& r, const std::string& path, std::string& error)
{
    std::ostringstream o;
    o << "{\n  \"plugin\": " << Json(r.plugin) << ",\n  \"renderer\": " << Json(r.renderer)
      << ",\n  \"clip_frames\": " << r.clipFrames << ",\n  \"sizes\": [";
    for (size_t i = 0; i < r.sizes.size(); ++i)
    {
        const SizeResult& s = r.sizes[i];
        o << (i ? "," : "") << "\n    {\"width\": " << s.width << ", \"height\": " << s.height
          << ", \"warmup\": " << s.warmup << ", \"frames\": " << s.frames
          << ",\n     \"baselines\": {\"copy\": " << StatsJson(s.copy)
          << ",\n                   \"threshold\": " << StatsJson(s.threshold)
          << ",\n                   \"copy_cpu\": " << StatsJson(s.copyCpu)
          << ",\n                   \"threshold_cpu\": " << StatsJson(s.thresholdCpu)
          << "},\n     \"scenarios\": [";
        for (size_t j = 0; j < s.scenarios.size(); ++j)
        {
            const ScenarioResult& c = s.scenarios[j];
            o << (j ? "," : "") << "\n       {\"name\": " << Json(c.name)
              << ", \"settings\": " << Json(c.settings)
              << ",\n        \"frame\": " << StatsJson(c.frame)
              << ",\n        \"cpu\": " << StatsJson(c.cpu)
              << ",\n        \"ratio_threshold_cpu\": "
              << Num(Ratio(c.cpu.median, s.thresholdCpu.median))
              << ",\n        \"ratio_copy\": " << Num(Ratio(c.frame.median, s.copy.median))
              << ", \"ratio_threshold\": " << Num(Ratio(c.frame.median, s.threshold.median));
            // These keys exist only for scenarios with section times, so a reader has to treat
            // them as optional.
            if (c.haveSections)
            {
                o << ",\n        \"section_frames\": " << c.sectionFrames << ", \"sections_ms\": {";
                for (int k = 0; k < kSectionCount; ++k)
                    o << (k ? ", " : "") << "\"" << kSectionLabels[k]
                      << "\": " << Num(c.sections[size_t(k)]);
                o << "}";
            }
            o << "}";
        }
        o << "\n     ]}";
    }
    o << "\n  ],\n  \"targets\": [";
    for (size_t i = 0; i < r.targets.size(); ++i)
    {
        const TargetCheck& t = r.targets[i];
        o << (i ? "," : "") << "\n    {\"name\": " << Json(t.name)
          << ", \"measured\": " << (t.measured ? "true" : "false")
          << ", \"value\": " << Num(t.value) << ", \"limit\": " << Num(t.limit)
          << ", \"pass\": " << (t.pass ? "true" : "false") << ", \"note\": " << Json(t.note) << "}";
    }
    o << "\n  ]\n}\n";
    // A stream does not throw by default: after a failed open the write does nothing, and the one
    // test below catches both cases.
    std::ofstream f(path);
    f << o.str();
    if (!f)
    {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

// Writes one row per size with columns split by spaces, using wall time medians only.
bool WritePlotData(const BenchResult& r, const std::string& path, std::string& error)
{
    std::ofstream f(path);
    f << "# megapixels size copy threshold";
    // The scenario names come from the first size alone, so all sizes must list the same scenarios
    // in the same order for the heading to fit the rows.
    if (!r.sizes.empty())
        for (const ScenarioResult& c : r.sizes.front().scenarios)
            f << " " << c.name;
    f << "\n";
    for (const SizeResult& s : r.sizes)
    {
        // 1920x1080 gives 2.0736. The product is formed in double, so a large size cannot overflow
        // int.
        f << Num(double(s.width) * double(s.height) / 1e6) << " " << s.width << "x" << s.height
          << " " << Num(s.copy.median) << " " << Num(s.threshold.median);
        for (const ScenarioResult& c : s.scenarios)
            f << " " << Num(c.frame.median);
        f << "\n";
    }
    if (!f)
    {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

} // namespace cli
} // namespace ffglhost
