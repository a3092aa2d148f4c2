// The rendering scenarios both hosts run (Linux writes the references, Windows compares against
// them): input, size, parameter settings and frame times, and how one is rendered.
#pragma once

#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <string>
#include <vector>

namespace winhost
{
struct Setting
{
    const char* name;
    const char* value; // a number or an option's entry text
};

struct Scenario
{
    const char* name;
    bool clip; // the built-in clip (moving figure); else the grey ramp
    int width;
    int height;
    int frames; // rendered at t = frame / 24 s; the last one is kept
    std::vector<Setting> settings;
    const char* baseline; // an earlier scenario the feature must visibly change, or null
};

constexpr double kScenarioFps = 24.0;

inline const std::vector<Scenario>& Scenarios()
{
    static const std::vector<Scenario> all = {
        {"ramp-defaults", false, 256, 8, 3, {}, nullptr},
        {"ramp-hue-mix",
         false,
         256,
         8,
         3,
         {{"Hue", "0.1"}, {"Mix", "0.5"}, {"Threshold", "0.6"}},
         "ramp-defaults"},
        {"clip-defaults", true, 160, 90, 12, {}, nullptr},
        {"clip-motion",
         true,
         160,
         90,
         12,
         {{"Motion_Mode", "Motion"}, {"Motion_Sens", "0.8"}},
         "clip-defaults"},
        {"clip-half-scale", true, 160, 90, 12, {{"Render_Scale", "50%"}}, nullptr},
        // Studio 3D and debris work on the keyed figure: a full-frame mask has no edge.
        {"clip-person", true, 160, 90, 12, {{"Scope", "Person"}}, "clip-defaults"},
        {"clip-studio3d",
         true,
         160,
         90,
         12,
         {{"Scope", "Person"}, {"Studio_3D", "1"}, {"Volume_3D", "0.6"}},
         "clip-person"},
        {"clip-debris",
         true,
         160,
         90,
         12,
         {{"Scope", "Person"}, {"Debris", "1"}, {"Material", "Fragment"}},
         "clip-person"},
    };
    return all;
}

// Opaque grey ramp, black on the left to white on the right, in every row.
inline ffglhost::Image GreyRamp(int width, int height)
{
    ffglhost::Image img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float* p = img.At(x, y);
            p[0] = p[1] = p[2] = width > 1 ? float(x) / float(width - 1) : 0.0f;
            p[3] = 1.0f;
        }
    return img;
}

inline ffglhost::Image ScenarioInput(const Scenario& s, int frame)
{
    return s.clip ? ffglhost::RenderClipFrame(frame, s.width, s.height)
                  : GreyRamp(s.width, s.height);
}

// Applies the settings to an instance of the host (its primary one when null).
inline bool ApplySettings(ffglhost::TestHost& host, const Scenario& s, std::string& error,
                          void* instance = nullptr)
{
    for (const Setting& set : s.settings)
        if (!host.SetParamText(set.name, set.value, instance))
        {
            error = std::string("setting ") + set.name + ": " + host.Error();
            return false;
        }
    return true;
}

// Renders every frame of the scenario on an instance whose context already holds the scenario's
// input as input 0; the host framebuffer then holds the last frame.
inline bool RenderFrames(ffglhost::TestHost& host, const Scenario& s, std::string& error,
                         void* instance = nullptr)
{
    for (int f = 0; f < s.frames; ++f)
    {
        if (s.clip && f > 0 && !host.UpdateInput(0, ScenarioInput(s, f)))
        {
            error = "input update: " + host.Error();
            return false;
        }
        if (!host.RenderAt(f / kScenarioFps, instance))
        {
            error = "frame " + std::to_string(f) + ": " + host.Error();
            return false;
        }
    }
    return true;
}

// One scenario from a fresh host: load, context, instance, settings, frames, read-back.
inline bool RenderScenario(const std::string& plugin, const Scenario& s, ffglhost::Image& out,
                           std::string& error, const ffglhost::HostOptions& options = {})
{
    ffglhost::TestHost host(options);
    if (!host.Start(plugin, s.width, s.height))
    {
        error = host.Error();
        return false;
    }
    if (host.AddInput(ScenarioInput(s, 0)) < 0)
    {
        error = host.Error();
        return false;
    }
    if (!ApplySettings(host, s, error) || !RenderFrames(host, s, error)) return false;
    out = host.ReadPixels();
    if (!host.Violations().empty())
    {
        error = "host state or GL error: " + host.ViolationReport();
        return false;
    }
    return true;
}
} // namespace winhost
