// Small helpers shared by ffgl-host subcommands (render, and later bench).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ffglhost
{
class TestHost;

namespace cli
{

// "1280x720" -> (1280, 720); false for anything else or sizes outside 1..16384.
bool ParseSize(const std::string& text, int& width, int& height);

// "Name=Value" pairs as given to --set, split at the first '='.
struct ParamSetting
{
    std::string name;
    std::string value;
};
bool ParseSettings(const std::vector<std::string>& args, std::vector<ParamSetting>& out,
                   std::string& error);

// Checks every setting against the plugin (names, option entries, ranges) without an instance.
bool ResolveSettings(TestHost& host, const std::vector<ParamSetting>& settings,
                     std::vector<std::pair<unsigned, float>>& resolved, std::string& error);

// Per-frame timing summary.
struct TimingStats
{
    int count = 0;
    double min = 0, median = 0, mean = 0, p95 = 0, max = 0, first = 0;
};
TimingStats Summarise(const std::vector<double>& ms);
std::string FormatStats(const TimingStats& s); // "min 1.2  median 1.4 ... ms"

// Monotonic seconds.
double NowSeconds();

} // namespace cli
} // namespace ffglhost
