// ffgl-host live PLUGIN: the plugin's output in a window, drawn live, with a panel of every
// parameter it describes. The plugin runs on the window's context exactly as `render` runs it
// (the test host's hostile state before each call, its state checked after); the panel draws
// after it. `--script` replays timed actions on a fixed-step clock for tests.
#include "tools/cli/Commands.h"
#include "tools/cli/Common.h"
#include "tools/cli/Outputs.h"
#include "tools/host/Png.h"
#include "tools/host/Preset.h"
#include "tools/host/TestHost.h"
#include "tools/live/LiveInput.h"
#include "tools/live/LiveWindow.h"
#include "tools/live/Panel.h"
#include "tools/live/Script.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <utility>

namespace ffglhost
{
namespace cli
{
namespace
{

// Filled in place by the command-line options that reg binds to gArgs, so an option left out keeps
// the default written here. An empty size means the input's own, and a negative outputMonitor
// means no second window.
struct LiveArgs
{
    std::string plugin;
    std::string input = "clip";
    std::string size;
    double fps = 24.0;
    double bpm = 120.0;
    std::vector<std::string> sets;
    std::string preset;
    std::string script;
    int outputMonitor = -1;
    std::string recordDir = ".";
};
// Defined above reg, so it is constructed before the code that takes references to its fields.
LiveArgs gArgs;

// Keys, read once per frame when the panel does not want the keyboard.
struct Keys
{
    bool pause = false, step = false, fullScreen = false, record = false, panel = false,
         quit = false;
};
// OnKey sets these flags during glfwPollEvents, and Run reads and clears them in the same frame.
// Two presses of a key within one poll therefore count as one.
Keys gKeys;

void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    // Run replaces the key callback that ImGui installed, so the event has to be passed on here or
    // the panel would get no keys.
    ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
    // Key repeats are dropped with the releases, so holding a key toggles once.
    if (action != GLFW_PRESS || ImGui::GetIO().WantCaptureKeyboard) return;
    switch (key)
    {
    case GLFW_KEY_SPACE:
        gKeys.pause = true;
        break;
    case GLFW_KEY_PERIOD:
    case GLFW_KEY_RIGHT:
        gKeys.step = true;
        break;
    case GLFW_KEY_F:
    case GLFW_KEY_F11:
        gKeys.fullScreen = true;
        break;
    case GLFW_KEY_R:
        gKeys.record = true;
        break;
    case GLFW_KEY_TAB:
        gKeys.panel = true;
        break;
    case GLFW_KEY_ESCAPE:
        gKeys.quit = true;
        break;
    default:
        break;
    }
}

std::string Stamp()
{
    char buf[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", std::localtime(&now));
    return buf;
}

class LiveSession
{
public:
    int Run();

private:
    bool Apply(const std::vector<std::pair<unsigned, float>>& values);
    void LoadPreset(const std::string& path);
    void SavePreset(const std::string& path);
    void ToggleRecord();
    bool RunAction(const live::ScriptAction& a, bool& quit);
    void Say(const std::string& line); // the panel's note, and stdout
    void WriteLayout(const std::string& path);

    // The window outlives the host: the host frees its GL objects on the window's context.
    live::LiveWindow window_;
    // Declared after window_ because members are destroyed in reverse order.
    TestHost host_{[]
                   {
                       HostOptions o;
                       o.optionalCodesMayFail = true;
                       return o;
                   }()};
    live::LiveInput input_;
    live::ParamPanel panel_;
    // Shared between Run, which fills it, and the panel, which shows it. Its paused flag is also
    // the one the clock obeys.
    live::PanelStatus status_;
    Mp4Writer mp4_;
    std::string mp4Path_;
    // How many entries of host_.Violations() were already reported; Run reacts when the list
    // outgrows it.
    size_t violationsSeen_ = 0;
    // Set when a script action fails. The script carries on, but the exit code becomes 1.
    bool failed_ = false;
    bool stateWarned_ = false;
    bool showPanel_ = true;
    std::string pluginName_;
    // wait-change: the parameter and its value when the wait began
    int waitIndex_ = -1;
    float waitFrom_ = 0;
    // A deadline on the NowSeconds clock, not in host time, so a wait expires in real seconds even
    // under a script.
    double waitUntil_ = 0;
};

// The note holds just the latest line, while stdout keeps the whole sequence. The flush lets a
// program reading through a pipe see each line at once.
void LiveSession::Say(const std::string& line)
{
    status_.note = line;
    std::printf("live: %s\n", line.c_str());
    std::fflush(stdout);
}

// A rejected value is reported and the remaining ones are still sent; the result is false if at
// least one was refused.
bool LiveSession::Apply(const std::vector<std::pair<unsigned, float>>& values)
{
    bool ok = true;
    for (const auto& [index, value] : values)
        if (!host_.SetParam(index, value))
        {
            Say("set parameter " + std::to_string(index) + ": " + host_.Error());
            ok = false;
        }
    return ok;
}

// Reading comes before any change, so an unreadable file leaves the parameters as they were. The
// outcome goes to the note, not to the caller.
void LiveSession::LoadPreset(const std::string& path)
{
    std::vector<PresetEntry> entries;
    std::string error;
    if (!ReadPreset(path, entries, error))
    {
        Say(error);
        return;
    }
    const PresetOutcome o = ResolvePreset(host_, entries);
    Apply(o.values);
    Say("preset " + path + ": " + o.Summary());
}

void LiveSession::SavePreset(const std::string& path)
{
    std::string error;
    if (WritePreset(path, pluginName_, CapturePreset(host_), error))
        Say("saved preset " + path);
    else
        Say(error);
}

// Whether the writer is open decides between start and stop, so Run can also call this after its
// loop to finish a running recording.
void LiveSession::ToggleRecord()
{
    std::string error;
    if (mp4_.IsOpen())
    {
        // RunAction recognises a successful stop by the word "recorded " at the start of this
        // note; change the two together.
        if (mp4_.Close(error))
            Say("recorded " + mp4Path_);
        else
            Say("recording failed: " + error);
        status_.recording = false;
        return;
    }
    if (!Mp4Writer::Available())
    {
        Say("recording needs ffmpeg (apt-get install ffmpeg)");
        return;
    }
    mp4Path_ = gArgs.recordDir + "/ffgl-host-" + Stamp() + ".mp4";
    // The picture size and rate are fixed for the whole file here, taken from the host's target
    // and --fps.
    if (!mp4_.Open(mp4Path_, host_.TargetWidth(), host_.TargetHeight(), gArgs.fps, error))
    {
        Say("cannot record: " + error);
        return;
    }
    status_.recording = true;
    Say("recording to " + mp4Path_);
}

void LiveSession::WriteLayout(const std::string& path)
{
    // Written aside and renamed, so a test waiting for the file never reads half of it.
    const std::string part = path + ".part";
    {
        // The inner block closes the stream before the rename, so the data has left its buffer
        // when the file gets its final name.
        std::ofstream out(part);
        int wx = 0, wy = 0;
        glfwGetWindowPos(window_.Handle(), &wx, &wy);
        out << "window " << wx << " " << wy << "\n";
        for (const auto& [name, r] : panel_.Layout())
            out << name << " " << int(r.x) << " " << int(r.y) << " " << int(r.w) << " " << int(r.h)
                << "\n";
        if (!out) return Say("cannot write layout " + path);
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) Say("cannot write layout " + path);
}

// False marks the run as failed, though Run goes on to the next action. A verb that matches none
// of the branches does nothing and counts as success.
bool LiveSession::RunAction(const live::ScriptAction& a, bool& quit)
{
    std::string error;
    if (a.verb == "set")
    {
        uint32_t index = 0;
        float value = 0;
        if (!host_.ResolveParamText(a.arg1, a.arg2, index, value))
        {
            Say("script line " + std::to_string(a.line) + ": " + host_.Error());
            return false;
        }
        return Apply({{index, value}});
    }
    if (a.verb == "preset")
    {
        LoadPreset(a.arg1);
        return true;
    }
    if (a.verb == "save-preset")
    {
        SavePreset(a.arg1);
        return true;
    }
    if (a.verb == "layout")
    {
        WriteLayout(a.arg1);
        return true;
    }
    if (a.verb == "screenshot")
    {
        // The comma expression reports the error and then yields false as the result.
        if (!WritePng(a.arg1, window_.ReadWindow(), &error)) return Say(error), false;
        Say("screenshot " + a.arg1);
        return true;
    }
    if (a.verb == "screenshot-output")
    {
        if (!window_.HasAlpha()) Say("warning: the window has no alpha channel; alpha reads 1");
        if (!WritePngPremultiplied(a.arg1, window_.ReadOutputArea(showPanel_), &error))
            return Say(error), false;
        Say("screenshot of the output " + a.arg1);
        return true;
    }
    if (a.verb == "wait-change")
    {
        // A negative index doubles as "no wait", so an unknown name leaves the script running.
        waitIndex_ = host_.ParamIndex(a.arg1);
        if (waitIndex_ < 0)
        {
            Say("script line " + std::to_string(a.line) + ": no parameter named '" + a.arg1 + "'");
            return false;
        }
        waitFrom_ = host_.GetParam(uint32_t(waitIndex_));
        // atof gives 0 for text that is not a number, so such a wait expires at a following check
        // unless the value has changed by then.
        waitUntil_ = NowSeconds() + std::atof(a.arg2.c_str());
        return true;
    }
    if (a.verb == "record")
    {
        ToggleRecord();
        // One verb both starts and stops. An open writer means the start worked; otherwise the
        // note must begin with "recorded ", which "recording failed: ..." and "cannot record: ..."
        // do not.
        return mp4_.IsOpen() || status_.note.rfind("recorded ", 0) == 0;
    }
    if (a.verb == "quit") quit = true;
    return true;
}

int LiveSession::Run()
{
    const LiveArgs& a = gArgs;
    // Zero stands for "take the input's size" until the input is open.
    int width = 0, height = 0;
    if (!a.size.empty() && !ParseSize(a.size, width, height))
        return Fail("--size " + a.size + ": expected WxH, e.g. 1280x720");
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    if (!(a.fps > 0.0 && a.fps <= 1000.0)) return Fail("--fps must be between 0 and 1000");
    if (!(a.bpm > 0.0 && a.bpm < 10000.0)) return Fail("--bpm must be positive");
    std::vector<ParamSetting> settings;
    std::string error;
    if (!ParseSettings(a.sets, settings, error)) return Fail(error);
    std::vector<live::ScriptAction> script;
    const bool scripted = !a.script.empty();
    if (scripted && !live::ReadScript(a.script, script, error)) return Fail(error);

    // Plugin and parameters first, then the input, then the window.
    if (!host_.Load(a.plugin)) return Fail(host_.Error());
    if (!host_.Initialise()) return Fail(a.plugin + ": " + host_.Error());
    // Values are just collected here; Apply sends them once the plugin instance exists.
    std::vector<std::pair<unsigned, float>> start;
    std::string presetNote;
    if (!a.preset.empty())
    {
        std::vector<PresetEntry> entries;
        if (!ReadPreset(a.preset, entries, error)) return Fail(error);
        const PresetOutcome o = ResolvePreset(host_, entries);
        start = o.values;
        presetNote = "preset " + a.preset + ": " + o.Summary();
    }
    if (!ResolveSettings(host_, settings, start, error)) return Fail(error);
    pluginName_ = host_.Plugin().Identity().name;
    panel_.Describe(host_.Plugin().DescribeAll());

    if (!input_.Open(a.input, width, height, a.fps, error)) return Fail(error);
    if (width == 0)
    {
        width = input_.Width();
        height = input_.Height();
    }
    Image frame;
    bool fresh = false;
    // Frame 0 is decoded before the window opens, so an unreadable input ends the run without a
    // window, and AddInput has a picture to start from.
    if (!input_.Frame(0, frame, fresh, error)) return Fail(error);

    if (!window_.Open(width, height, "ffgl-host live: " + pluginName_, !scripted, error))
        return Fail(error);
    if (a.outputMonitor >= 0 && !window_.OpenShowWindow(a.outputMonitor, error)) return Fail(error);
    if (host_.AdoptCurrentContext([this] { return window_.MakeCurrent(); }) < 0)
        return Fail(host_.Error());
    if (!host_.CreateTarget(width, height)) return Fail(host_.Error());
    if (host_.AddInput(frame) < 0) return Fail(host_.Error());
    const abi::Viewport vp{0, 0, uint32_t(width), uint32_t(height)};
    if (!host_.Instantiate(vp)) return Fail(a.plugin + ": cannot instantiate: " + host_.Error());
    if (!host_.Resize(vp) || !host_.Connect()) return Fail(a.plugin + ": " + host_.Error());
    // The result is ignored on purpose of flow: a refused start value is reported, and the session
    // still opens.
    Apply(start);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // no imgui.ini next to the user's files
    ImGui::StyleColorsDark();
    live::ResetDrawingState();
    ImGui_ImplGlfw_InitForOpenGL(window_.Handle(), true);
    // Must follow the ImGui set-up. Installed earlier, OnKey would be saved by ImGui as the
    // previous callback and called back from the handler it forwards to, without end.
    glfwSetKeyCallback(window_.Handle(), OnKey);
    ImGui_ImplOpenGL3_Init("#version 410 core");

    // Keeps the file name alone: "/usr/lib/a.so" gives "a.so". Without a slash, npos + 1 wraps to
    // 0 and the whole path stays.
    status_.plugin = pluginName_ + "  (" + a.plugin.substr(a.plugin.find_last_of('/') + 1) + ")";
    status_.input = input_.Describe();
    status_.width = width;
    status_.height = height;
    if (!presetNote.empty()) Say(presetNote);

    size_t nextAction = 0;
    long frameNo = 0;      // frames drawn with the clock running
    double hostTime = 0.0; // seconds of host time of the frame being drawn
    double lastWall = NowSeconds();
    double smoothedMs = 0;
    bool quit = false;
    int exitCode = 0;
    std::vector<std::pair<unsigned, float>> changes;
    // Order within a pass: events, clock, due script actions, plugin, window, panel, late actions,
    // swap, and last the panel's requests. Setting quit does not cut the pass short; the frame is
    // finished first.
    for (long drawn = 0; !quit && !window_.ShouldClose(); ++drawn)
    {
        glfwPollEvents();
        const double wall = NowSeconds();
        const double dt = wall - lastWall;
        lastWall = wall;
        // A running average with one tenth of the new value; dt * 100 is milliseconds times 0.1.
        // From 16 ms, a frame of 26 ms gives 14.4 + 2.6 = 17 ms.
        smoothedMs = drawn == 0 ? dt * 1000 : smoothedMs * 0.9 + dt * 100;
        status_.frameMs = smoothedMs;
        status_.fps = smoothedMs > 0 ? 1000.0 / smoothedMs : 0;

        live::PanelRequests req;
        // Keys and panel share one request set. It is acted on after the swap, so a pause pressed
        // now holds the clock from the next frame.
        req.togglePause = std::exchange(gKeys.pause, false);
        req.step = std::exchange(gKeys.step, false);
        req.toggleFullScreen = std::exchange(gKeys.fullScreen, false);
        req.toggleRecord = std::exchange(gKeys.record, false);
        if (std::exchange(gKeys.panel, false)) showPanel_ = !showPanel_;
        if (std::exchange(gKeys.quit, false)) quit = true;

        // The clock: fixed steps under a script, wall time otherwise; paused, only a step moves it.
        const bool advance = !status_.paused || req.step;
        // The scripted time is computed from the frame count rather than summed, so rounding does
        // not build up: frame 48 at 24 fps is 2 s. Wall steps are capped at 0.25 s, so a stall of
        // 3 s moves the plugin's time by a quarter second.
        if (scripted)
            hostTime = double(frameNo) / a.fps;
        else if (drawn > 0 && advance)
            hostTime += status_.paused ? 1.0 / a.fps : std::min(dt, 0.25);

        // Actions due before this frame is drawn; a wait holds the script.
        bool waiting = waitIndex_ >= 0;
        // Frames go on being drawn during a wait, and scripted time goes on with them unless
        // paused. Actions that fell due meanwhile run together once the wait ends.
        if (waiting)
        {
            const float now = host_.GetParam(uint32_t(waitIndex_));
            if (now != waitFrom_)
            {
                Say("parameter changed: " + std::to_string(waitFrom_) + " -> " +
                    std::to_string(now));
                waitIndex_ = -1;
                waiting = false;
            }
            else if (NowSeconds() > waitUntil_)
            {
                Say("wait-change: the parameter did not change in time");
                exitCode = 1;
                quit = true;
            }
        }
        // Holds pointers into script, which stays unchanged after it is read.
        std::vector<const live::ScriptAction*> after;
        // The scan stops at the first action not yet due, so later lines wait behind it. The 1e-9
        // lets an action timed at k / fps run on frame k despite rounding.
        for (; !waiting && nextAction < script.size() && script[nextAction].time <= hostTime + 1e-9;
             ++nextAction)
        {
            const live::ScriptAction& act = script[nextAction];
            if (live::RunsAfterDraw(act))
            {
                // Queued actions run after the draw, so on the same frame they follow the direct
                // ones even if the script lists them earlier. A wait also ends the scan, which
                // keeps the lines after it from running before its result.
                after.push_back(&act);
                if (act.verb == "wait-change") waiting = true;
                continue;
            }
            if (!RunAction(act, quit)) failed_ = true;
        }

        // The plugin's frame.
        if (advance || drawn == 0)
        {
            // In wall time several passes can share an index: 1.03 s at 24 fps is 24.72, so frame
            // 24. The 1e-6 keeps a product just under a whole number from falling back one frame.
            const long index = scripted ? frameNo : long(std::floor(hostTime * a.fps + 1e-6));
            std::string e;
            // A failed read becomes a warning, and the plugin still draws with the input uploaded
            // before.
            if (!input_.Frame(index, frame, fresh, e))
            {
                status_.warnings = {e};
            }
            else if (fresh && !host_.UpdateInput(0, frame))
                status_.warnings = {host_.Error()};
            // The position is sent as a fraction of a four-beat bar: 1.25 s at 120 bpm is 2.5
            // beats, so 0.625.
            const double beats = hostTime * a.bpm / 60.0;
            host_.SetTime(hostTime);
            host_.SetBeat(float(a.bpm), float(std::fmod(beats, 4.0) / 4.0));
            host_.ClearTarget();
            const double t0 = NowSeconds();
            if (!host_.Process())
                status_.note = "frame " + std::to_string(frameNo) + ": " + host_.Error();
            status_.processMs = (NowSeconds() - t0) * 1000.0;
            // Taken from the host's target, not the window, so the panel is not in the recording.
            // It comes after processMs is set, so the readback is not part of that figure.
            if (mp4_.IsOpen()) mp4_.Write(host_.ReadPixels());
            // Counted only when the plugin draws, which is what makes a pause hold the scripted
            // clock.
            ++frameNo;
        }
        if (host_.Violations().size() > violationsSeen_)
        {
            const auto& v = host_.Violations();
            violationsSeen_ = v.size();
            const std::string w = "the plugin changed host GL state (" + std::to_string(v.size()) +
                                  " in all); last: " + v.back().description;
            // The text contains the running count, so a new violation gives a new line, which
            // replaces the list instead of growing it.
            if (std::find(status_.warnings.begin(), status_.warnings.end(), w) ==
                status_.warnings.end())
                status_.warnings.assign(1, w);
            if (!stateWarned_) // once on the terminal; the panel keeps the count
                std::fprintf(stderr, "ffgl-host: warning: %s\n", w.c_str());
            stateWarned_ = true;
        }
        // Here changes still holds what the panel sent in the previous pass, so an edit is read
        // back at once; otherwise every sixth pass does. Clearing the list has to stay below this
        // line.
        if (drawn % 6 == 0 || !changes.empty()) panel_.Refresh(host_);

        // The window: output, then the panel over the window's own state.
        window_.Present(host_.TargetFramebuffer(), host_.TargetTexture(), width, height,
                        showPanel_);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        changes.clear();
        // Releases go in ahead of the panel's new values, and Apply sends the list in order.
        panel_.ReleaseEvents(changes);
        status_.fullScreen = window_.FullScreen();
        int fw = 0, fh = 0;
        // Window units rather than framebuffer pixels, because the ImGui GLFW backend lays out in
        // them. The panel takes the rightmost kPanelWidth.
        glfwGetWindowSize(window_.Handle(), &fw, &fh);
        if (showPanel_)
            panel_.Draw(float(fw - live::LiveWindow::kPanelWidth),
                        float(live::LiveWindow::kPanelWidth), float(fh), status_, req, changes);
        // Runs with the panel hidden too, since ImGui needs each NewFrame to be closed before the
        // next.
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        // Before the swap, because the back buffer's content is undefined after it; by now the
        // panel has been drawn as well.
        for (const live::ScriptAction* act : after)
            if (!RunAction(*act, quit)) failed_ = true;
        window_.Swap();

        // The plugin has already drawn this pass, so a panel edit shows in its next frame.
        Apply(changes);
        if (req.togglePause) status_.paused = !status_.paused;
        if (req.toggleFullScreen) window_.ToggleFullScreen();
        if (req.toggleRecord) ToggleRecord();
        if (req.savePreset) SavePreset(panel_.PresetPath());
        if (req.loadPreset) LoadPreset(panel_.PresetPath());
        if (req.quit) quit = true;
    }
    // Closes a recording still running at exit, so that the file is finished.
    if (mp4_.IsOpen()) ToggleRecord();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    // The plugin's teardown frees GL objects, which needs the window's context to be current.
    window_.MakeCurrent();
    if (!host_.Deinstantiate() || !host_.Deinitialise())
        return Fail(a.plugin + ": " + host_.Error());
    // A timed-out wait has its own code and comes first; failed script actions give 1.
    return exitCode != 0 ? exitCode : failed_ ? 1 : 0;
}

int RunLive()
{
    // A local object, so the early returns of Run also destroy the host and then the window.
    LiveSession session;
    return session.Run();
}

// Registration happens while the program's static objects are built. The parser fills gArgs later,
// and c.run starts the session from it.
Registrar reg(
    "live",
    [](CLI::App& app, Command& c)
    {
        LiveArgs& a = gArgs;
        CLI::App* sub =
            app.add_subcommand("live", "Play a plugin in a window with a panel of its parameters");
        sub->add_option("plugin", a.plugin, "Path of the plugin library (.so)")->required();
        sub->add_option("--input,-i", a.input,
                        "clip (built-in, default), a PNG, a PNG sequence, a video (needs ffmpeg; "
                        "played in a loop) or a camera (/dev/video0, needs ffmpeg)");
        sub->add_option("--size,-s", a.size,
                        "Output size WxH (default: the input's size; 640x360 for the clip)");
        sub->add_option("--fps", a.fps, "Frames per second of the input and the recording (24)");
        sub->add_option("--bpm", a.bpm, "Tempo sent with beat info (default 120)");
        // One value per --set, so in "--set A=1 plugin.so" the path is left for the positional
        // argument instead of joining the list.
        sub->add_option("--set", a.sets, "Name=Value, repeatable, as for render")
            ->take_all()
            ->expected(1)
            ->allow_extra_args(false);
        sub->add_option("--preset", a.preset, "Start from a preset file");
        sub->add_option("--script", a.script,
                        "Replay timed actions on a fixed-step clock (set, preset, screenshot, "
                        "screenshot-output, save-preset, layout, wait-change, record, quit)");
        sub->add_option("--output-monitor", a.outputMonitor,
                        "Also show the output full screen on monitor N (0 = primary)");
        sub->add_option("--record-dir", a.recordDir, "Where recordings go (default: here)");
        c.sub = sub;
        c.run = [] { return RunLive(); };
    });

} // namespace
} // namespace cli
} // namespace ffglhost
