// Identity and parameter table of the DLL, against the values the plugin must report and against
// the canonical dump of the Linux library.
#include "tools/windows/host/CanonicalDump.h"
#include "tools/windows/host/Checks.h"

#include <fstream>
#include <sstream>

namespace winhost
{
namespace
{
// Compares what the loaded plugin reports about itself with fixed values and with a stored text
// dump. CheckIdentity stops if the library does not load; after that each check runs regardless of
// the others. The dump is compared byte for byte, and FirstDifference only words the failure.
std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line ends as stored, so a stray carriage return counts as a difference. A
    // file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// "line N: got ... / want ..." for the first differing line.
std::string FirstDifference(const std::string& got, const std::string& want)
{
    std::istringstream a(got), b(want);
    std::string la, lb;
    for (int n = 1;; ++n)
    {
        const bool ha = bool(std::getline(a, la)), hb = bool(std::getline(b, lb));
        // Reached when all lines agree but the texts do not, as with "a" against "a\n".
        if (!ha && !hb) return "lengths differ";
        // The flags catch an extra empty line: for "a\n" against "a\n\n" both second lines are
        // empty, but only one was read.
        if (la != lb || ha != hb)
            return "line " + std::to_string(n) + ": got '" + la + "', want '" + lb + "'";
    }
}
} // namespace

void CheckIdentity(Report& r, const std::string& plugin, const std::string& refDir)
{
    ffglhost::PluginLibrary lib;
    if (!r.Check(lib.Load(plugin), "load", lib.Loaded() ? plugin : lib.Error())) return;
    r.Check(lib.HasSetLogCallback(), "export SetLogCallback");
    const ffglhost::PluginIdentity id = lib.Identity();
    r.Check(id.id == "QG09" && id.name == "Quarni Glimmark" && id.apiMajor == 2 &&
                id.apiMinor == 1 && id.type == 0,
            "info block",
            "\"" + id.id + "\" \"" + id.name + "\" API " + std::to_string(id.apiMajor) + "." +
                std::to_string(id.apiMinor));
    r.Check(id.hasExtended && id.pluginMajor == 1 && id.pluginMinor == 0 &&
                id.description.empty() && id.about.empty() && id.extendedDataSize == 0,
            "extended info block",
            "version " + std::to_string(id.pluginMajor) + "." + std::to_string(id.pluginMinor));
    // Passes when the call is refused, so kFail is the wanted answer here.
    r.Check(lib.InitialiseV1() == ffglhost::abi::kFail, "initialise v1 refused");

    const std::string dump = CanonicalDump(lib);
    const std::string want = ReadFile(refDir + "/canonical.txt");
    // The newlines on both sides demand a whole line, so a count of 210 does not match.
    const bool has21 = dump.find("\nparameters      21\n") != std::string::npos;
    r.Check(has21, "21 parameters");
    // An empty reference must fail by itself, or a missing file would equal an empty dump.
    r.Check(!want.empty() && dump == want, "identity and table as Linux",
            want.empty()   ? "no Linux dump in " + refDir
            : dump == want ? std::to_string(dump.size()) + " bytes identical"
                           : FirstDifference(dump, want));
}
} // namespace winhost
