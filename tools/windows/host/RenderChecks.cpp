// Rendered pixels of every scenario against the Linux library's renders, and the grey ramps also
// against the CPU model of the look.
#include "tests/reference/GlimmarkReference.h"
#include "tools/windows/host/Checks.h"
#include "tools/windows/host/Pam.h"
#include "tools/windows/host/Scenarios.h"

#include <cstdlib>
#include <map>

namespace winhost
{
namespace
{
// The CPU model's output for a ramp scenario's input and settings.
ffglhost::Image CpuModel(const Scenario& s)
{
    glimmark_ref::Params p;
    for (const Setting& set : s.settings)
    {
        const float v = float(std::atof(set.value));
        const std::string n = set.name;
        if (n == "Threshold") p.threshold = v;
        if (n == "Softness") p.softness = v;
        if (n == "Hue") p.hue = v;
        if (n == "Dark") p.dark = v;
        if (n == "Mix") p.mix = v;
    }
    const ffglhost::Image in = ScenarioInput(s, 0);
    ffglhost::Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
        {
            const auto px = glimmark_ref::Pixel(in.Pixel(x, y), p);
            for (int k = 0; k < 4; ++k)
                out.At(x, y)[k] = px[size_t(k)];
        }
    return out;
}
} // namespace

void CheckScenarios(Report& r, const std::string& plugin, const std::string& refDir)
{
    std::map<std::string, ffglhost::Image> rendered;
    for (const Scenario& s : Scenarios())
    {
        ffglhost::Image got, want;
        std::string error;
        const std::string name = std::string("render ") + s.name;
        if (!r.Check(RenderScenario(plugin, s, got, error), name, error)) continue;
        rendered[s.name] = got;
        if (s.baseline && rendered.count(s.baseline))
        {
            // The feature must show: a few hundred pixels change at this size.
            const ImageDiff change = CompareImages(got, rendered[s.baseline]);
            r.Check(change.pixelsOver >= 100, name + " differs from " + s.baseline,
                    std::to_string(change.pixelsOver) + " pixels changed");
        }
        if (!s.clip)
        {
            const ImageDiff cpu = CompareImages(got, CpuModel(s));
            r.Check(cpu.Within(), name + " = CPU model", cpu.Describe());
        }
        const std::string path = refDir + "/" + s.name + ".pam";
        if (!r.Check(ReadPam(path, want), name + " reference", path)) continue;
        const ImageDiff d = CompareImages(got, want);
        r.Check(d.Within(), name + " = Linux", d.Describe());
    }
}
} // namespace winhost
