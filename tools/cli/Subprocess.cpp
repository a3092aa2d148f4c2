/*
 * Runs a child process with one pipe, connected to either its stdout or its stdin. Start spawns
 * it, the read and write loops move bytes through the parent's end, and Finish closes that end and
 * collects the exit code. The destructor calls Finish too, so destroying a running Subprocess
 * waits for the child.
 */
#include "tools/cli/Subprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ffglhost
{
namespace cli
{

std::string FindExecutable(const std::string& name)
{
    // A name with a slash is taken as a path and is not looked up in PATH.
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon count as an empty last entry, which means the current
    // directory: "/bin:" searches /bin and then ".".
    while (start <= p.size())
    {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (dir.empty()) dir = ".";
        const std::string full = dir + "/" + name;
        struct stat st;
        // Directories can also pass the X_OK test, hence the regular-file check.
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(full.c_str(), X_OK) == 0)
            return full;
        start = end + 1;
    }
    return "";
}

Subprocess::~Subprocess()
{
    Finish();
}

bool Subprocess::Start(const std::vector<std::string>& argv, Pipe pipe, bool quietStderr)
{
    if (argv.empty())
    {
        error_ = "empty command";
        return false;
    }
    // Writing to a child that died must give EPIPE, not kill us.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    // Close-on-exec keeps the original descriptors out of the child; the copy made by dup2 stays
    // open. Without it a child reading stdin would hold its own write end and never see end of
    // file.
    if (::pipe2(fds, O_CLOEXEC) != 0)
    {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipe == Pipe::FromChild)
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    if (quietStderr)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno.
    if (rc != 0)
    {
        ::close(fds[0]);
        ::close(fds[1]);
        error_ = argv[0] + ": " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    // The parent drops the child's end, otherwise reads would not reach end of file and writes to
    // a dead child would not fail.
    if (pipe == Pipe::FromChild)
    {
        ::close(fds[1]);
        fd_ = fds[0];
    }
    else
    {
        ::close(fds[0]);
        fd_ = fds[1];
    }
    return true;
}

// Loops because a pipe may deliver fewer bytes than asked. False also covers a stream ending
// partway, with the buffer partly filled.
bool Subprocess::ReadExactly(void* data, size_t n)
{
    char* p = static_cast<char*>(data);
    while (n > 0)
    {
        const ssize_t got = ::read(fd_, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

std::string Subprocess::ReadAll()
{
    std::string out;
    char buf[4096];
    for (;;)
    {
        const ssize_t got = ::read(fd_, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        out.append(buf, size_t(got));
    }
    return out;
}

bool Subprocess::WriteAll(const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0)
    {
        const ssize_t put = ::write(fd_, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

// Closing before waiting matters: a child reading stdin exits on end of file, and waiting first
// would block both sides. Returns -1 when there is no child or it did not exit normally, so
// repeated calls do no harm.
int Subprocess::Finish()
{
    if (fd_ >= 0)
    {
        ::close(fd_);
        fd_ = -1;
    }
    if (pid_ < 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR)
    {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace cli
} // namespace ffglhost
