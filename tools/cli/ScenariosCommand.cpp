// ffgl-host scenarios PLUGIN OUTDIR: renders the Windows host's scenarios here, one PAM each,
// as the references the Windows build must match.
#include "tools/cli/Commands.h"
#include "tools/windows/host/Pam.h"
#include "tools/windows/host/Scenarios.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace ffglhost
{
namespace cli
{
namespace
{
// Filled by the option parser and read by RunScenarios, so they must outlive the registration
// callback that binds them by reference.
std::string gPlugin;
std::string gOutDir;
bool gStrict = false;

// Stops at the first scenario that fails to render or write; PAM files from earlier ones stay in
// the folder. Each path is printed after its file was written, so stdout lists the completed
// references.
int RunScenarios()
{
    HostOptions options;
    options.optionalCodesMayFail = !gStrict;
    for (const winhost::Scenario& s : winhost::Scenarios())
    {
        Image img;
        std::string error;
        if (!winhost::RenderScenario(gPlugin, s, img, error, options))
            return Fail(std::string(s.name) + ": " + error);
        // The folder is not created here, so a missing one surfaces as a write failure on the
        // first scenario.
        const std::string path = gOutDir + "/" + s.name + ".pam";
        if (!winhost::WritePam(path, img)) return Fail("cannot write " + path);
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

Registrar
    reg("scenarios",
        [](CLI::App& app, Command& c)
        {
            CLI::App* sub = app.add_subcommand(
                "scenarios",
                "Render the cross-platform scenarios into PAM files (Windows references)");
            sub->add_option("plugin", gPlugin, "Path of the plugin library")->required();
            sub->add_option("outdir", gOutDir, "Existing folder for the PAM files")->required();
            sub->add_flag("--strict", gStrict,
                          "Fail when the plugin fails a code it may leave out (set time)");
            c.sub = sub;
            c.run = [] { return RunScenarios(); };
        });
} // namespace
} // namespace cli
} // namespace ffglhost
