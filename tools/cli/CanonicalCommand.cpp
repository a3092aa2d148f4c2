// ffgl-host canonical PLUGIN: the identity and parameter dump the Windows host compares with.
#include "tools/cli/Commands.h"
#include "tools/windows/host/CanonicalDump.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace ffglhost
{
namespace cli
{
namespace
{
// Static storage, because the option keeps a reference to it from registration until the command
// line is parsed, before run is called.
std::string gPlugin;

// Load errors go to stderr through Fail, so stdout carries nothing but the dump.
int RunCanonical()
{
    PluginLibrary lib;
    if (!lib.Load(gPlugin)) return Fail(lib.Error());
    const std::string dump = winhost::CanonicalDump(lib);
    // fwrite takes the length from the string, so the bytes go out unformatted, and a short write
    // becomes exit code 1.
    return std::fwrite(dump.data(), 1, dump.size(), stdout) == dump.size() ? 0 : 1;
}

Registrar reg("canonical",
              [](CLI::App& app, Command& c)
              {
                  CLI::App* sub = app.add_subcommand(
                      "canonical",
                      "Dump identity blocks and parameter table in the cross-platform form");
                  sub->add_option("plugin", gPlugin, "Path of the plugin library")->required();
                  c.sub = sub;
                  c.run = [] { return RunCanonical(); };
              });
} // namespace
} // namespace cli
} // namespace ffglhost
