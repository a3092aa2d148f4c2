// What the driver says through GL_KHR_debug while the test host's contexts are current: the
// messages a plugin call must not raise (errors, undefined or deprecated use, portability, any
// high severity) are kept for the host to judge; performance notes go to one process-wide report.
#pragma once

#include <string>
#include <vector>

namespace ffglhost
{

class DebugMessages
{
public:
    // Installs the callback on the current context (synchronous output). False when the context
    // has no GL_KHR_debug.
    bool Install();

    // Failing messages since the last Take(), one line each, with their id.
    std::vector<std::string> Take();
    void Clear() { failing_.clear(); }

    // Called by the driver.
    void Receive(unsigned source, unsigned type, unsigned id, unsigned severity,
                 const std::string& text);

private:
    std::vector<std::string> failing_;
};

// Whether a message of this type and severity fails the call that raised it.
bool DebugMessageFails(unsigned type, unsigned severity);

} // namespace ffglhost
