// Results of `ffgl-host bench`: statistics, the target checks, the terminal table, the JSON file
// and the gnuplot data table.
#pragma once

#include "tools/cli/BenchSections.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ffglhost
{
namespace cli
{

struct BenchStats
{
    int count = 0;
    double median = 0, p25 = 0, p75 = 0, min = 0, max = 0; // ms
    // Half the interquartile range as a share of the median, in percent.
    double SpreadPercent() const { return median > 0 ? 50.0 * (p75 - p25) / median : 0.0; }
};
BenchStats MakeBenchStats(std::vector<double> ms);

struct ScenarioResult
{
    std::string name;
    std::string settings; // "Scope=Person, Studio_3D=1" or "(defaults)"
    BenchStats frame;
    BenchStats cpu; // process CPU time per frame, every thread
    bool haveSections = false;
    SectionTimes sections{}; // median of each section over the section frames, ms
    int sectionFrames = 0;
};

struct SizeResult
{
    int width = 0, height = 0;
    int warmup = 0, frames = 0;
    BenchStats copy, threshold;
    BenchStats copyCpu, thresholdCpu;
    std::vector<ScenarioResult> scenarios;
};

struct TargetCheck
{
    std::string name;
    double value = 0, limit = 0;
    bool measured = false; // false: the sizes or sections needed were not run
    bool pass = false;
    std::string note;
};

struct BenchResult
{
    std::string plugin, renderer;
    int clipFrames = 0;
    std::vector<SizeResult> sizes;
    std::vector<TargetCheck> targets;
};

// Fills result.targets from the measured sizes.
void CheckTargets(BenchResult& result);

void PrintTable(const BenchResult& result, FILE* out);
bool WriteJson(const BenchResult& result, const std::string& path, std::string& error);
// One row per size: megapixels, label, copy, threshold, then each scenario's median (ms).
bool WritePlotData(const BenchResult& result, const std::string& path, std::string& error);

} // namespace cli
} // namespace ffglhost
