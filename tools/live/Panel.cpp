// Drawing of the live host's panel and the parameter controls (see Panel.h).
#include "tools/live/Panel.h"

#include "tools/host/HostAbi.h"
#include "tools/host/TestHost.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ffglhost
{
namespace live
{
namespace
{

// A plugin's display text as an ImGui format string: shown as is, '%' doubled.
std::string AsFormat(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        out += c;
        // SliderFloat treats its format as a printf string, so "50%" has to be passed as "50%%" to
        // show one percent sign.
        if (c == '%') out += '%';
    }
    return out;
}

const ImVec4 kWarning(1.0f, 0.8f, 0.2f, 1.0f);
const ImVec4 kRecording(0.9f, 0.2f, 0.2f, 1.0f);

} // namespace

// values_ and display_ run parallel to params_ and share its position k, so all three are resized
// together. The defaults stand in until the first Refresh.
void ParamPanel::Describe(std::vector<ParamDesc> params)
{
    params_ = std::move(params);
    values_.assign(params_.size(), 0.0f);
    display_.assign(params_.size(), "");
    for (size_t k = 0; k < params_.size(); ++k)
        values_[k] = params_[k].defaultValue;
}

void ParamPanel::Refresh(TestHost& host)
{
    const PluginLibrary& lib = host.Plugin();
    void* instance = host.Primary();
    // Without an instance the last values and texts stay on show.
    if (!instance) return;
    for (size_t k = 0; k < params_.size(); ++k)
    {
        const float v = host.GetParam(params_[k].index);
        // A NaN or infinite answer is dropped and the last finite value kept, so the controls have
        // a number to draw.
        if (std::isfinite(v)) values_[k] = v;
        // No display text becomes an empty string, which makes DrawParam print the number instead.
        display_[k] = lib.ParameterDisplay(instance, params_[k].index).value_or("");
    }
}

// A press appends 1 in DrawParam and is remembered; this appends the matching 0 and forgets it. It
// has to run before the next Draw, not right after the same one, or the 1 and the 0 would go out
// together.
void ParamPanel::ReleaseEvents(std::vector<std::pair<unsigned, float>>& changes)
{
    for (unsigned index : eventsDown_)
        changes.emplace_back(index, 0.0f);
    eventsDown_.clear();
}

// Works on a copy of the value: an edit only goes into `changes`, and values_ follows when Refresh
// reads the plugin again. `k` is the position in params_, while changes carry the plugin's own
// p.index.
void ParamPanel::DrawParam(size_t k, std::vector<std::pair<unsigned, float>>& changes)
{
    const ParamDesc& p = params_[k];
    const std::string label = p.displayName.empty() ? p.name : p.displayName;
    // ImGui tells widgets apart by label, so the position is added to keep two parameters with the
    // same label separate.
    ImGui::PushID(int(k));
    // Taken before the widget is drawn, as drawing moves the cursor on.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float controlWidth = ImGui::CalcItemWidth();
    float v = values_[k];
    switch (p.type)
    {
    case abi::kTypeOption:
    {
        // The current entry is found by exact match on its value, not its position: with values 0,
        // 0.5 and 1, a value of 0.5 selects entry 1. No match shows "?".
        int current = -1;
        for (size_t e = 0; e < p.optionValues.size(); ++e)
            if (p.optionValues[e] == v) current = int(e);
        const char* preview = current >= 0 ? p.options[size_t(current)].c_str() : "?";
        if (ImGui::BeginCombo(label.c_str(), preview))
        {
            for (size_t e = 0; e < p.options.size(); ++e)
            {
                const bool selected = int(e) == current;
                if (ImGui::Selectable(p.options[e].c_str(), selected))
                    changes.emplace_back(p.index, p.optionValues[e]);
                if (selected) ImGui::SetItemDefaultFocus();
            }
            ImGui::EndCombo();
        }
        break;
    }
    case abi::kTypeBoolean:
    {
        // Exactly 0.5 counts as off.
        bool on = v > 0.5f;
        if (ImGui::Checkbox(label.c_str(), &on)) changes.emplace_back(p.index, on ? 1.0f : 0.0f);
        break;
    }
    case abi::kTypeEvent:
        if (ImGui::Button(label.c_str()))
        {
            changes.emplace_back(p.index, 1.0f);
            eventsDown_.push_back(p.index);
        }
        break;
    case abi::kTypeBuffer:
    case abi::kTypeFile:
    case abi::kTypeText:
        ImGui::TextDisabled("%s (%s, not shown)", label.c_str(), abi::ParamTypeName(p.type));
        break;
    default:
    {
        // A range given backwards is put in order; without a range the slider runs from 0 to 1.
        const float lo = p.hasRange ? std::min(p.min, p.max) : 0.0f;
        const float hi = p.hasRange ? std::max(p.min, p.max) : 1.0f;
        char number[32];
        std::snprintf(number, sizeof number, "%.3f", double(v));
        const std::string format = AsFormat(display_[k].empty() ? number : display_[k]);
        // The format usually holds plain display text, so ImGui must not round the value to the
        // format's precision. NoInput turns off typing a value with Ctrl+click.
        if (ImGui::SliderFloat(label.c_str(), &v, lo, hi, format.c_str(),
                               ImGuiSliderFlags_NoRoundToFormat | ImGuiSliderFlags_NoInput))
        {
            // The slider moves continuously, so integers are rounded before they are sent: 2.6
            // goes out as 3.
            if (p.type == abi::kTypeInteger) v = std::round(v);
            changes.emplace_back(p.index, v);
        }
        // IsItemHovered asks about the last widget drawn, so this must directly follow the slider.
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0))
            changes.emplace_back(p.index, p.defaultValue); // double click: back to the default
        break;
    }
    }
    // Keyed by the plugin's name, not the label shown; the width covers the control without its
    // label.
    layout_[p.name] = {at.x, at.y, controlWidth, ImGui::GetFrameHeight()};
    ImGui::PopID();
}

// Requests are only ever set to true here, so the caller has to clear them between frames.
void ParamPanel::Draw(float x, float width, float height, PanelStatus& s, PanelRequests& r,
                      std::vector<std::pair<unsigned, float>>& changes)
{
    ImGui::SetNextWindowPos(ImVec2(x, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    ImGui::Begin("Parameters", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoTitleBar);
    ImGui::TextUnformatted(s.plugin.c_str());
    ImGui::Text("%dx%d  %s", s.width, s.height, s.input.c_str());
    ImGui::Text("frame %.1f ms  %.1f fps  plugin %.2f ms", s.frameMs, s.fps, s.processMs);
    if (ImGui::Button(s.paused ? "Play" : "Pause")) r.togglePause = true;
    ImGui::SameLine();
    if (ImGui::Button("Step")) r.step = true;
    ImGui::SameLine();
    if (ImGui::Button(s.fullScreen ? "Window" : "Full screen")) r.toggleFullScreen = true;
    ImGui::SameLine();
    // Push and pop test the same flag, which a click does not alter here: it only sets a request.
    // That keeps ImGui's style stack balanced.
    if (s.recording) ImGui::PushStyleColor(ImGuiCol_Button, kRecording);
    if (ImGui::Button(s.recording ? "Stop" : "Record")) r.toggleRecord = true;
    if (s.recording) ImGui::PopStyleColor();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    ImGui::TextWrapped("keys: space pause  . step  F full screen  R record  Tab panel  Esc quit");
    ImGui::PopStyleColor();

    char path[512];
    // InputText edits a fixed buffer of up to 511 characters; presetPath_ is replaced only when
    // the user edits the text.
    std::snprintf(path, sizeof path, "%s", presetPath_.c_str());
    ImGui::SetNextItemWidth(width * 0.5f);
    if (ImGui::InputText("##preset", path, sizeof path)) presetPath_ = path;
    ImGui::SameLine();
    if (ImGui::Button("Save")) r.savePreset = true;
    ImGui::SameLine();
    if (ImGui::Button("Load")) r.loadPreset = true;
    // Passed through "%s" because the note may itself contain percent signs.
    if (!s.note.empty()) ImGui::TextWrapped("%s", s.note.c_str());
    for (const std::string& w : s.warnings)
    {
        ImGui::PushStyleColor(ImGuiCol_Text, kWarning);
        ImGui::TextWrapped("%s", w.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::Separator();

    // DrawParam gets this width back from CalcItemWidth.
    ImGui::PushItemWidth(width * 0.55f);
    // Ungrouped parameters first, in the plugin's order; then each group in order of appearance.
    std::vector<std::string> groups;
    for (size_t k = 0; k < params_.size(); ++k)
    {
        if (params_[k].group.empty())
            DrawParam(k, changes);
        else if (std::find(groups.begin(), groups.end(), params_[k].group) == groups.end())
            groups.push_back(params_[k].group);
    }
    // A group's members need not be adjacent: parameters in groups A, B, A give section A with the
    // first and third, then B.
    for (const std::string& g : groups)
        if (ImGui::CollapsingHeader(g.c_str(), ImGuiTreeNodeFlags_DefaultOpen))
            for (size_t k = 0; k < params_.size(); ++k)
                if (params_[k].group == g) DrawParam(k, changes);
    ImGui::PopItemWidth();
    // ImGui requires End after Begin whatever Begin returned.
    ImGui::End();
}

} // namespace live
} // namespace ffglhost
