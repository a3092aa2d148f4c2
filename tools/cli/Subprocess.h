// Child processes without a shell: posix_spawnp with an argument vector, one pipe to the child's
// stdin or from its stdout. Used for Debian's ffmpeg/ffprobe (decode and encode video).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ffglhost
{
namespace cli
{

// Full path of an executable found in PATH, or "" when there is none.
std::string FindExecutable(const std::string& name);

class Subprocess
{
public:
    enum class Pipe
    {
        FromChild, // we read the child's stdout
        ToChild,   // we write the child's stdin
    };

    Subprocess() = default;
    ~Subprocess(); // closes the pipe and waits
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    // argv[0] is looked up in PATH. The child's stderr is inherited unless quietStderr.
    bool Start(const std::vector<std::string>& argv, Pipe pipe, bool quietStderr = false);
    // Reads exactly n bytes; false at end of stream or error.
    bool ReadExactly(void* data, size_t n);
    // Reads everything until end of stream.
    std::string ReadAll();
    bool WriteAll(const void* data, size_t n);
    // Closes our end of the pipe and waits; returns the exit status (-1 when killed/not started).
    int Finish();
    const std::string& Error() const { return error_; }

private:
    int pid_ = -1;
    int fd_ = -1;
    std::string error_;
};

} // namespace cli
} // namespace ffglhost
