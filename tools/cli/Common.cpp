/*
 * Turns command-line text into checked values and condenses frame times into a one-line report.
 * Settings pass through two stages: ParseSettings splits the text without a plugin, then
 * ResolveSettings has the TestHost turn each name and value into a parameter index and a float.
 * Both stop at the first bad entry and explain it in error. Summarise reduces a list of
 * milliseconds to the figures that FormatStats prints.
 */
#include "tools/cli/Common.h"

#include "tools/host/TestHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace ffglhost
{
namespace cli
{

// The outputs can change even on failure: "1280x0" stores 1280 and 0, then returns false.
bool ParseSize(const std::string& text, int& width, int& height)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto parse = [](const std::string& s, int& out)
    {
        // Six digits at most keep atoi within int. The digit test also rejects signs, spaces and a
        // second x, as in "1280x720x2".
        if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::atoi(s.c_str());
        return out >= 1 && out <= 16384;
    };
    return parse(text.substr(0, x), width) && parse(text.substr(x + 1), height);
}

bool ParseSettings(const std::vector<std::string>& args, std::vector<ParamSetting>& out,
                   std::string& error)
{
    for (const std::string& a : args)
    {
        // Later equals signs stay in the value: "A=b=c" gives "A" and "b=c", and "A=" gives an
        // empty value.
        const size_t eq = a.find('=');
        if (eq == std::string::npos || eq == 0)
        {
            error = "--set " + a + ": expected Name=Value";
            return false;
        }
        out.push_back({a.substr(0, eq), a.substr(eq + 1)});
    }
    return true;
}

bool ResolveSettings(TestHost& host, const std::vector<ParamSetting>& settings,
                     std::vector<std::pair<unsigned, float>>& resolved, std::string& error)
{
    for (const ParamSetting& s : settings)
    {
        uint32_t index = 0;
        float value = 0;
        if (!host.ResolveParamText(s.name, s.value, index, value))
        {
            std::string why = host.Error();
            if (why.rfind(s.name + ": ", 0) == 0) // "Hue: ..." -> "..."
                why = why.substr(s.name.size() + 2);
            error = "--set " + s.name + "=" + s.value + ": " + why;
            return false;
        }
        resolved.emplace_back(index, value);
    }
    return true;
}

TimingStats Summarise(const std::vector<double>& ms)
{
    TimingStats s;
    s.count = int(ms.size());
    if (ms.empty()) return s;
    // Taken before sorting, since the first frame is the first in time and not the fastest.
    s.first = ms.front();
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    // An even count has no middle element, so the two central ones are averaged: 1, 2, 4, 9 gives
    // 3.
    s.median = v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    double sum = 0;
    for (double x : v)
        sum += x;
    s.mean = sum / double(v.size());
    // Nearest rank over indices 0 to n-1, where adding 0.5 rounds: 20 frames give 18.05 + 0.5, so
    // index 18, the second slowest.
    s.p95 = v[std::min(v.size() - 1, size_t(0.95 * double(v.size() - 1) + 0.5))];
    return s;
}

std::string FormatStats(const TimingStats& s)
{
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "min %.2f  median %.2f  mean %.2f  p95 %.2f  max %.2f ms (first frame %.2f ms)",
                  s.min, s.median, s.mean, s.p95, s.max, s.first);
    return buf;
}

double NowSeconds()
{
    using namespace std::chrono;
    // The clock's starting point is arbitrary, so these values make sense as differences within
    // one run.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace cli
} // namespace ffglhost
