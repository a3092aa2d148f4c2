// Per-section costs for `ffgl-host bench`: a private copy of the bench build of the plugin (the
// only build that reads FX_BENCH_SECTIONS) loaded with the switch set, and its per-frame
// "sections ms:" lines read back from standard error.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace ffglhost
{
namespace cli
{

constexpr int kSectionCount = 8;
extern const char* const
    kSectionLabels[kSectionCount]; // stab fields hist pre state main blit debris

using SectionTimes = std::array<double, kSectionCount>; // ms

// Copies the plugin into a fresh temporary folder (the switch is read when a library is loaded,
// and a second dlopen of the same path would return the library already loaded).
class SectionsPluginCopy
{
public:
    ~SectionsPluginCopy();
    bool Make(const std::string& plugin, std::string& error);
    const std::string& Path() const { return path_; }

private:
    std::string dir_, path_;
};

// Sends standard error (file descriptor 2) to a temporary file between Begin and End; End puts
// the old stream back and returns what was written.
class StderrCapture
{
public:
    ~StderrCapture();
    bool Begin(std::string& error);
    std::string End();

private:
    int saved_ = -1;
    int file_ = -1;
};

// "sections ms: stab 0.123 fields ... debris 0.000" -> times; other lines are skipped.
bool ParseSectionsLine(const std::string& line, SectionTimes& out);
std::vector<SectionTimes> ParseSectionsText(const std::string& text);

} // namespace cli
} // namespace ffglhost
