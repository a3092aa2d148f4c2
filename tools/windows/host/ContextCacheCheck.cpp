// The shared target cache keys by WGL context: two contexts without shared objects, one instance
// each at half render scale, both correct; releasing one leaves the other correct.
#include "tools/windows/host/Checks.h"
#include "tools/windows/host/Pam.h"
#include "tools/windows/host/Scenarios.h"

namespace winhost
{
namespace
{
const Scenario* HalfScale()
{
    for (const Scenario& s : Scenarios())
        if (std::string(s.name) == "clip-half-scale") return &s;
    return nullptr;
}

// Context with its own host framebuffer, input 0 and one instance with the scenario's settings.
void* Prepare(ffglhost::TestHost& host, const Scenario& s, std::string& error)
{
    if (host.CreateContext() < 0 || !host.CreateTarget(s.width, s.height) ||
        host.AddInput(ScenarioInput(s, 0)) < 0)
    {
        error = host.Error();
        return nullptr;
    }
    void* inst = host.Instantiate();
    if (!inst || !ApplySettings(host, s, error, inst))
    {
        if (error.empty()) error = host.Error();
        return nullptr;
    }
    return inst;
}

bool Frame(ffglhost::TestHost& host, int context, void* inst, const Scenario& s, int f)
{
    return host.MakeCurrent(context) && host.UpdateInput(0, ScenarioInput(s, f)) &&
           host.RenderAt(f / kScenarioFps, inst);
}

ImageDiff Compare(ffglhost::TestHost& host, int context, const ffglhost::Image& want)
{
    host.MakeCurrent(context);
    return CompareImages(host.ReadPixels(), want);
}
} // namespace

void CheckContextCache(Report& r, const std::string& plugin, const std::string& refDir)
{
    const Scenario* s = HalfScale();
    ffglhost::Image want;
    if (!r.Check(s && ReadPam(refDir + "/clip-half-scale.pam", want), "two contexts reference"))
        return;
    ffglhost::TestHost host;
    std::string error;
    if (!r.Check(host.Load(plugin) && host.CreateContext() == 0 && host.Initialise(),
                 "two contexts set-up", host.Error()))
        return;
    // Context 0 only carries the library's initialisation; the instances live on 1 and 2.
    void* a = Prepare(host, *s, error);
    void* b = a ? Prepare(host, *s, error) : nullptr;
    if (!r.Check(a && b, "two contexts instances", error)) return;
    const bool distinct = host.Context(1).Context() != host.Context(2).Context();
    r.Check(distinct, "two contexts distinct", "WGL contexts without shared objects");

    bool ok = true;
    for (int f = 0; f < s->frames && ok; ++f)
    {
        ok = Frame(host, 1, a, *s, f);
        if (ok && f + 1 < s->frames) ok = Frame(host, 2, b, *s, f);
    }
    if (!r.Check(ok, "two contexts render", host.Error())) return;
    const ImageDiff da = Compare(host, 1, want);
    r.Check(da.Within(), "two contexts first correct", da.Describe());

    ok = host.Deinstantiate(a) && Frame(host, 2, b, *s, s->frames - 1);
    r.Check(ok, "release first, render second", host.Error());
    const ImageDiff db = Compare(host, 2, want);
    r.Check(db.Within(), "second correct after release", db.Describe());
    r.Check(host.Violations().empty(), "two contexts host state",
            host.Violations().empty() ? "unchanged, no GL error" : host.ViolationReport());
}
} // namespace winhost
