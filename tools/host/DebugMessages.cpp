/*
 * Receives the GL driver's debug messages and sorts them. Install registers OnMessage with the
 * object's address, and OnMessage passes each message to Receive, which keeps failing ones in that
 * object until Take or Clear, counts performance notes in the shared gPerformance and drops the
 * rest. Install needs a current debug context, and the object must outlive the callback's use.
 */
#include "tools/host/DebugMessages.h"

#include "tools/host/HostGL.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace ffglhost
{
namespace
{

const char* TypeName(unsigned type)
{
    switch (type)
    {
    case GL_DEBUG_TYPE_ERROR:
        return "error";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
        return "deprecated behaviour";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
        return "undefined behaviour";
    case GL_DEBUG_TYPE_PORTABILITY:
        return "portability";
    case GL_DEBUG_TYPE_PERFORMANCE:
        return "performance";
    case GL_DEBUG_TYPE_MARKER:
        return "marker";
    default:
        return "other";
    }
}

const char* SeverityName(unsigned severity)
{
    switch (severity)
    {
    case GL_DEBUG_SEVERITY_HIGH:
        return "high";
    case GL_DEBUG_SEVERITY_MEDIUM:
        return "medium";
    case GL_DEBUG_SEVERITY_LOW:
        return "low";
    default:
        return "notification";
    }
}

std::string Line(unsigned type, unsigned id, unsigned severity, std::string text)
{
    // Trailing newlines go first, so they do not turn into trailing spaces when inner ones are
    // replaced.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    char head[96];
    std::snprintf(head, sizeof head, "GL debug message id %u (%s, %s severity): ", id,
                  TypeName(type), SeverityName(severity));
    return head + text;
}

// Performance notes of the whole process, by text, written once at exit: to the file named by
// FX_GL_PERF_REPORT (appended), else to standard error.
struct PerformanceReport
{
    std::mutex mutex;
    std::map<std::string, int> counts;
    // Runs when static objects are destroyed. With nothing counted it returns before opening a
    // file.
    ~PerformanceReport()
    {
        if (counts.empty()) return;
        const char* path = std::getenv("FX_GL_PERF_REPORT");
        // An unset or empty variable, or a file that cannot be opened, leads to standard error.
        FILE* f = path && *path ? std::fopen(path, "a") : nullptr;
        FILE* out = f ? f : stderr;
        for (const auto& c : counts)
            std::fprintf(out, "%6d x %s\n", c.second, c.first.c_str());
        if (f) std::fclose(f);
    }
};
PerformanceReport gPerformance;

void APIENTRY OnMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                        const GLchar* message, const void* user)
{
    auto* self = static_cast<DebugMessages*>(const_cast<void*>(user));
    // A negative length means that the message is null-terminated.
    const std::string text =
        message ? (length >= 0 ? std::string(message, size_t(length)) : std::string(message))
                : std::string();
    self->Receive(source, type, id, severity, text);
}

} // namespace

// High severity fails whatever the type, so a high-severity performance note is kept as a failure
// and does not reach the report.
bool DebugMessageFails(unsigned type, unsigned severity)
{
    return type == GL_DEBUG_TYPE_ERROR || type == GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR ||
           type == GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR || type == GL_DEBUG_TYPE_PORTABILITY ||
           severity == GL_DEBUG_SEVERITY_HIGH;
}

bool DebugMessages::Install()
{
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if (!(flags & GL_CONTEXT_FLAG_DEBUG_BIT)) return false;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS); // on the calling thread, inside the call
    glDebugMessageCallback(&OnMessage, this);
    // Low-severity messages are off by default in GL; this turns on every source, type and
    // severity.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    // An error already pending before the call also makes this false.
    return glGetError() == GL_NO_ERROR;
}

std::vector<std::string> DebugMessages::Take()
{
    std::vector<std::string> out;
    // The swap hands over the messages and leaves the list empty for the next call.
    out.swap(failing_);
    return out;
}

void DebugMessages::Receive(unsigned source, unsigned type, unsigned id, unsigned severity,
                            const std::string& text)
{
    (void)source;
    if (DebugMessageFails(type, severity))
        failing_.push_back(Line(type, id, severity, text));
    else if (type == GL_DEBUG_TYPE_PERFORMANCE)
    {
        // The report is shared by all DebugMessages objects, so it is locked; failing_ belongs to
        // one object and is not.
        std::lock_guard<std::mutex> lock(gPerformance.mutex);
        ++gPerformance.counts[Line(type, id, severity, text)];
    }
}

} // namespace ffglhost
