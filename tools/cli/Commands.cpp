#include "tools/cli/Commands.h"

#include <algorithm>
#include <cstdio>

namespace ffglhost
{
namespace cli
{

std::vector<Command>& Registry()
{
    static std::vector<Command> commands;
    return commands;
}

Registrar::Registrar(const std::string& name, std::function<void(CLI::App&, Command&)> setup)
{
    auto& r = Registry();
    Command c;
    c.name = name;
    c.setup = std::move(setup);
    // Keep a stable order in --help whatever the static initialisation order is.
    auto at = std::find_if(r.begin(), r.end(), [&](const Command& o) { return o.name > name; });
    r.insert(at, std::move(c));
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "ffgl-host: %s\n", message.c_str());
    return 1;
}

} // namespace cli
} // namespace ffglhost
