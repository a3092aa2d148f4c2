// `ffgl-host live --script FILE`: timed actions replayed on a fixed-step clock, so a run under
// Xvfb is the same every time. One action a line, after the host time it runs at (seconds):
//
//   # comment
//   0    set Hue 0.3                  set a parameter (value as --set takes it: "Gas Fire" etc.)
//   0    preset looks/warm.json       load a preset
//   1.0  screenshot out/window.png    the whole window as shown
//   1.0  screenshot-output out/o.png  the window's output area alone, with its alpha
//   1.0  save-preset out/p.json       every parameter's current value
//   0.5  layout out/layout.txt        where each parameter's control is: "NAME X Y W H" a line
//   0.5  wait-change Hue 60           hold the script until the plugin reports a new Hue (at
//                                     most 60 s of wall time; then the run fails)
//   1.0  record                       start recording the output (again: stop; --record-dir)
//   2.0  quit
//
// An action runs on the first frame whose host time is at or after its time, before that frame
// is drawn (set, preset) or after it (screenshots, layout, save-preset, quit).
#pragma once

#include <string>
#include <vector>

namespace ffglhost
{
namespace live
{

struct ScriptAction
{
    double time = 0;
    std::string verb; // set, preset, screenshot, screenshot-output, save-preset, layout,
                      // wait-change, record, quit
    std::string arg1; // parameter name or path
    std::string arg2; // value (rest of the line) or seconds
    int line = 0;
};

// False with a one-line error ("script.txt: line 3: unknown action 'jump'").
bool ReadScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error);

// Actions that run after the frame is drawn.
bool RunsAfterDraw(const ScriptAction& a);

} // namespace live
} // namespace ffglhost
