// ffgl-host: a headless FFGL 2 host. Subcommands live in their own files and register
// themselves with the registry in Commands.h.
#include "tools/cli/Commands.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    CLI::App app{"ffgl-host: a headless FFGL 2 host on Mesa (EGL surfaceless, OpenGL 4.1 core)"};
    app.set_version_flag("--version", std::string("ffgl-host ") + FX_VERSION_TEXT);
    app.require_subcommand(1);
    for (ffglhost::cli::Command& c : ffglhost::cli::Registry())
        c.add(app);
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        return app.exit(e);
    }
    for (const ffglhost::cli::Command& c : ffglhost::cli::Registry())
        if (c.run && c.sub && c.sub->parsed()) return c.run();
    return 2;
}
