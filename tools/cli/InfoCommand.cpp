// ffgl-host info PLUGIN: identity, capabilities and the parameter table.
#include "tools/cli/Commands.h"
#include "tools/host/PluginLibrary.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace ffglhost
{
namespace cli
{
namespace
{

struct InfoArgs
{
    std::string plugin;
};
// CLI11 writes the parsed path here through the reference bound at registration.
InfoArgs gArgs;

// %g keeps six significant digits and drops trailing zeros, so 1.0 prints as 1 and 0.25 as 0.25.
std::string Num(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string Quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

// A failed initialise does not stop the report: identity, capabilities and parameters are still
// printed, and the failure shows in its own line and in exit code 1. A failed load ends the
// command before anything is printed.
int RunInfo()
{
    PluginLibrary lib;
    if (!lib.Load(gArgs.plugin)) return Fail(lib.Error());
    const PluginIdentity id = lib.Identity();
    const uint32_t init = lib.Initialise();
    std::printf("plugin        %s\n", gArgs.plugin.c_str());
    std::printf("id            %s\n", Quoted(id.id).c_str());
    std::printf("name          %s\n", Quoted(id.name).c_str());
    std::printf("API version   %u.%u\n", id.apiMajor, id.apiMinor);
    std::printf("type          %u (%s)\n", id.type, abi::PluginTypeName(id.type));
    if (id.hasExtended)
    {
        std::printf("version       %u.%u\n", id.pluginMajor, id.pluginMinor);
        std::printf("description   %s\n", Quoted(id.description).c_str());
        std::printf("about         %s\n", Quoted(id.about).c_str());
        std::printf("extended data %u bytes\n", id.extendedDataSize);
    }
    else
    {
        std::printf("extended info (none: code 13 failed)\n");
    }
    std::printf("initialise    %s\n", init == abi::kSuccess ? "ok" : "FAILED (code 34)");
    // Capability questions are optional: a failed answer shows as "-".
    auto count = [&lib](uint32_t cap)
    {
        const uint32_t n = lib.GetPluginCaps(cap);
        return n == abi::kFail ? std::string("-") : std::to_string(n);
    };
    // The two yes/no answers count anything other than kTrue as "no", a failed call included,
    // while the input counts tell a failure apart as "-".
    std::printf("capabilities  set time %s, min inputs %s, max inputs %s, top-left textures %s\n",
                lib.GetPluginCaps(abi::kCapSetTime) == abi::kTrue ? "yes" : "no",
                count(abi::kCapMinInputs).c_str(), count(abi::kCapMaxInputs).c_str(),
                lib.GetPluginCaps(abi::kCapTopLeftTextureOrientation) == abi::kTrue ? "yes" : "no");

    const std::vector<ParamDesc> params = lib.DescribeAll();
    std::printf("parameters    %zu\n\n", params.size());
    // Columns sized to their contents; options last (the default entry marked with *).
    std::vector<std::vector<std::string>> rows;
    // The titles are an ordinary first row, so they take part in the width calculation below.
    rows.push_back({"#", "name", "type", "default", "range", "display name", "options"});
    for (const ParamDesc& p : params)
    {
        const bool option = p.type == abi::kTypeOption;
        std::string options;
        // optionValues is read with the index of options, so both lists need the same length.
        for (size_t e = 0; e < p.options.size(); ++e)
        {
            // Entries "Off" and "On" with values 0 and 1 and default 1 become 0 "Off", 1 "On"*.
            // Were the value of "On" 0.5 and also the default, it would read 1 "On"=0.5*.
            options += (e ? ", " : "") + std::to_string(e) + " " + Quoted(p.options[e]);
            // The value is shown where it differs from the entry's position, which keeps the usual
            // 0, 1, 2 numbering short.
            if (p.optionValues[e] != float(e)) options += "=" + Num(p.optionValues[e]);
            // An exact float comparison: a default that equals no entry's value leaves the list
            // without a star, and entries sharing the default value are each marked.
            if (p.optionValues[e] == p.defaultValue) options += "*";
        }
        // The cells must follow the order of the titles, since alignment and widths go by column
        // number.
        rows.push_back({std::to_string(p.index), p.name, abi::ParamTypeName(p.type),
                        Num(p.defaultValue),
                        option || !p.hasRange ? "-" : Num(p.min) + " .. " + Num(p.max),
                        p.displayName.empty() ? "-" : p.displayName, options});
    }
    // Seven matches the number of titles; a new column needs this raised too, or the loop below
    // writes past the end.
    std::vector<size_t> width(7, 0);
    for (const auto& r : rows)
        for (size_t k = 0; k < r.size(); ++k)
            width[k] = std::max(width[k], r[k].size());
    // Printing needs a second pass because a column's width is known after its last row has been
    // measured.
    for (const auto& r : rows)
    {
        std::string line;
        for (size_t k = 0; k < r.size(); ++k)
        {
            std::string cell = r[k];
            // The options column is last and can be long, so it gets no padding.
            if (k + 1 < r.size())
            {
                // Numbers right-aligned, text left-aligned.
                const bool right = k == 0 || k == 3;
                // width[k] is the maximum over these same cells, so the subtraction cannot wrap.
                // Sizes are in bytes, so names with multi-byte characters take fewer screen
                // columns than counted.
                const std::string pad(width[k] - cell.size(), ' ');
                cell = right ? pad + cell : cell + pad;
                cell += "  ";
            }
            line += cell;
        }
        // A parameter without options ends in padding from the column before, which is trimmed
        // here.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::printf("%s\n", line.c_str());
    }
    // Deinitialise is paired with a successful initialise and skipped after a failed one.
    if (init == abi::kSuccess) lib.Deinitialise();
    return init == abi::kSuccess ? 0 : 1;
}

Registrar
    reg("info",
        [](CLI::App& app, Command& c)
        {
            CLI::App* sub =
                app.add_subcommand("info", "Show a plugin's identity, capabilities and parameters");
            sub->add_option("plugin", gArgs.plugin, "Path of the plugin library (.so)")->required();
            c.sub = sub;
            c.run = [] { return RunInfo(); };
        });

} // namespace
} // namespace cli
} // namespace ffglhost
