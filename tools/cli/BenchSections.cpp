// Section-timing load of the plugin and the capture of its stderr lines.
#include "tools/cli/BenchSections.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ffglhost
{
namespace cli
{

// The order is part of the line format: ParseSectionsLine checks the k-th label it reads against
// entry k and stores the time at index k, so a changed order here rejects the plugin's lines.
const char* const kSectionLabels[kSectionCount] = {"stab",  "fields", "hist", "pre",
                                                   "state", "main",   "blit", "debris"};

// dir_ stays empty until mkdtemp succeeds, so a failed Make leaves nothing to delete, while a
// failed copy still gets its folder removed. The error_code overload keeps a failed removal from
// throwing out of the destructor.
SectionsPluginCopy::~SectionsPluginCopy()
{
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

bool SectionsPluginCopy::Make(const std::string& plugin, std::string& error)
{
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    std::string pattern = (fs::temp_directory_path() / "ffgl-bench-XXXXXX").string();
    if (!mkdtemp(&pattern[0]))
    {
        error = "cannot make a temporary folder for the section-timing copy";
        return false;
    }
    dir_ = pattern;
    path_ = (fs::path(dir_) / fs::path(plugin).filename()).string();
    std::error_code ec;
    if (!fs::copy_file(plugin, path_, ec))
    {
        error = plugin + ": cannot copy for section timing: " + ec.message();
        return false;
    }
    return true;
}

StderrCapture::~StderrCapture()
{
    // saved_ is non-negative while the old stream is held, so leaving scope early still restores
    // standard error.
    if (saved_ >= 0) End();
}

bool StderrCapture::Begin(std::string& error)
{
    char name[] = "/tmp/ffgl-bench-stderr-XXXXXX";
    file_ = mkstemp(name);
    if (file_ < 0)
    {
        error = "cannot make a temporary file for the section lines";
        return false;
    }
    // The open descriptor keeps the unlinked file alive, and its space is freed on close even if
    // the process dies first.
    unlink(name);
    // Text buffered before the switch belongs to the old stream, so it is flushed before
    // descriptor 2 moves.
    std::fflush(stderr);
    saved_ = dup(2);
    if (saved_ < 0 || dup2(file_, 2) < 0)
    {
        error = "cannot redirect standard error";
        return false;
    }
    return true;
}

std::string StderrCapture::End()
{
    std::string text;
    if (saved_ < 0) return text;
    // Flushing before the restore puts the last buffered lines into the file.
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
    // Descriptor 2 and file_ share one offset, which writing left at the end, so reading needs a
    // rewind.
    if (lseek(file_, 0, SEEK_SET) == 0)
    {
        char buf[4096];
        ssize_t n;
        while ((n = read(file_, buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
    }
    close(file_);
    file_ = -1;
    return text;
}

bool ParseSectionsLine(const std::string& line, SectionTimes& out)
{
    static const char kPrefix[] = "sections ms:";
    const size_t at = line.find(kPrefix);
    if (at == std::string::npos) return false;
    // sizeof counts the terminating NUL of the prefix, hence the minus one.
    std::istringstream in(line.substr(at + sizeof kPrefix - 1));
    for (int k = 0; k < kSectionCount; ++k)
    {
        std::string label;
        double ms = 0;
        // A missing number or a label out of order rejects the whole line, though out may already
        // hold the earlier sections.
        if (!(in >> label >> ms) || label != kSectionLabels[k]) return false;
        out[size_t(k)] = ms;
    }
    return true;
}

std::vector<SectionTimes> ParseSectionsText(const std::string& text)
{
    std::vector<SectionTimes> frames;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        SectionTimes t{};
        if (ParseSectionsLine(line, t)) frames.push_back(t);
    }
    return frames;
}

} // namespace cli
} // namespace ffglhost
