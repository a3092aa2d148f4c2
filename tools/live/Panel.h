// The live host's panel (Dear ImGui): transport and status at the top, then one control per
// parameter as the plugin describes it: a slider for standard parameters (the plugin's display
// text on it, its own range), a list for option parameters, a checkbox for booleans, a button for
// events; parameters of a named group sit in a collapsible section.
#pragma once

#include "tools/host/PluginLibrary.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ffglhost
{
class TestHost;

namespace live
{

struct WidgetRect
{
    float x = 0, y = 0, w = 0, h = 0; // window coordinates, origin top-left
};

// What the panel shows besides the parameters, and what its buttons ask for.
struct PanelStatus
{
    std::string plugin;
    std::string input;
    int width = 0, height = 0;
    double frameMs = 0, fps = 0, processMs = 0;
    bool paused = false;
    bool recording = false;
    bool fullScreen = false;
    std::vector<std::string> warnings; // yellow lines (state changes by the plugin, bad input)
    std::string note;                  // last action's result
};

struct PanelRequests
{
    bool togglePause = false, step = false, toggleFullScreen = false, toggleRecord = false;
    bool savePreset = false, loadPreset = false;
    bool quit = false;
};

class ParamPanel
{
public:
    void Describe(std::vector<ParamDesc> params);
    // Values (code 9) and display texts (code 7) of the primary instance.
    void Refresh(TestHost& host);
    // Builds the panel window at (x, 0) of the given size. Parameter changes are appended.
    void Draw(float x, float width, float height, PanelStatus& status, PanelRequests& requests,
              std::vector<std::pair<unsigned, float>>& changes);
    // Events pressed last frame go back to 0 now.
    void ReleaseEvents(std::vector<std::pair<unsigned, float>>& changes);
    const std::map<std::string, WidgetRect>& Layout() const { return layout_; }
    std::string& PresetPath() { return presetPath_; }

private:
    void DrawParam(size_t k, std::vector<std::pair<unsigned, float>>& changes);

    std::vector<ParamDesc> params_;
    std::vector<float> values_;
    std::vector<std::string> display_;
    std::vector<unsigned> eventsDown_;
    std::map<std::string, WidgetRect> layout_;
    std::string presetPath_ = "preset.json";
};

} // namespace live
} // namespace ffglhost
