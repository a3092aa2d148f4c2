// The subcommand registry of ffgl-host. A subcommand file defines a static Registrar:
//
//   static ffglhost::cli::Registrar reg("bench", [](CLI::App& app, ffglhost::cli::Command& c) {
//       auto* sub = app.add_subcommand("bench", "...");
//       ... options bound to static storage ...
//       c.sub = sub;
//       c.run = [] { return RunBench(); };
//   });
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI
{
class App;
}

namespace ffglhost
{
namespace cli
{

struct Command
{
    std::string name;
    std::function<void(CLI::App&, Command&)> setup;
    CLI::App* sub = nullptr;  // set by setup
    std::function<int()> run; // set by setup
    void add(CLI::App& app) { setup(app, *this); }
};

std::vector<Command>& Registry();

struct Registrar
{
    Registrar(const std::string& name, std::function<void(CLI::App&, Command&)> setup);
};

// Prints "ffgl-host: <message>" on one line to stderr and returns 1.
int Fail(const std::string& message);

} // namespace cli
} // namespace ffglhost
