// The Windows host's checks: one printed line each, counted into a report.
#pragma once

#include "tools/host/Image.h"

#include <string>

namespace winhost
{
class Report
{
public:
    // Prints "ok    <name>  <detail>" or "FAIL  <name>  <detail>" and counts it.
    bool Check(bool ok, const std::string& name, const std::string& detail = "");
    int Passed() const { return passed_; }
    int Failed() const { return failed_; }

private:
    int passed_ = 0;
    int failed_ = 0;
};

// Per-channel tolerance of every pixel comparison, the same as the Linux tests use.
constexpr float kPixelTolerance = 3.0f / 255.0f;

struct ImageDiff
{
    bool sameSize = false;
    float maxDiff = 0.0f; // largest per-channel difference
    int pixelsOver = 0;   // pixels with a channel beyond the tolerance
    std::string Describe() const;
    bool Within() const { return sameSize && pixelsOver == 0; }
};
ImageDiff CompareImages(const ffglhost::Image& got, const ffglhost::Image& want);

void CheckIdentity(Report& r, const std::string& plugin, const std::string& refDir);
void CheckScenarios(Report& r, const std::string& plugin, const std::string& refDir);
void CheckContextCache(Report& r, const std::string& plugin, const std::string& refDir);
void CheckPerfLog(Report& r, const std::string& plugin);
void CheckPlatform(Report& r);
} // namespace winhost
