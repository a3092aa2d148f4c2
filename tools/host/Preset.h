// Presets: every parameter's value as a JSON file, written by `ffgl-host live` and read by `live`
// and `render --preset`, so a look tuned in the window renders offline unchanged.
//
//   {
//     "plugin": "Quarni Glimmark",
//     "parameters": {
//       "Hue": 0.3,
//       "Material": "Gas Fire",
//       "Debris_On": true
//     }
//   }
//
// Standard parameters are numbers in their own range, option parameters their entry's text,
// booleans true/false. Names are the plugin's parameter names (code 5); events are not stored.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ffglhost
{
class TestHost;

struct PresetEntry
{
    std::string name;
    std::string text; // as TestHost::ResolveParamText takes it: "0.3", "Gas Fire", "true"
};

// False with a one-line error ("preset.json: line 3: expected a value") on a file that is not a
// preset. An unknown parameter is not an error here: ResolvePreset lists it.
bool ReadPreset(const std::string& path, std::vector<PresetEntry>& out, std::string& error);
bool ParsePreset(const std::string& json, std::vector<PresetEntry>& out, std::string& error);

// The current value of every storable parameter of the host's primary instance (codes 9, 35, 36).
std::vector<PresetEntry> CapturePreset(TestHost& host);
std::string PresetJson(const std::string& pluginName, const std::vector<PresetEntry>& entries);
bool WritePreset(const std::string& path, const std::string& pluginName,
                 const std::vector<PresetEntry>& entries, std::string& error);

struct PresetOutcome
{
    std::vector<std::pair<unsigned, float>> values; // resolved: index, value to send with code 8
    std::vector<std::string> unknown;               // names the plugin lacks
    std::vector<std::string> rejected;              // "Hue: 7 is outside its range 0 .. 1"
    bool Clean() const { return unknown.empty() && rejected.empty(); }
    // "applied 20 of 21 values; unknown parameter(s): Foo" (empty problems: "applied 21 values")
    std::string Summary() const;
};

// Checks every entry against the plugin (no instance needed); the good ones land in `values`.
PresetOutcome ResolvePreset(TestHost& host, const std::vector<PresetEntry>& entries);

} // namespace ffglhost
