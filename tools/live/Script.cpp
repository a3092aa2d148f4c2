// Parsing of live-host scripts (the format is in Script.h).
#include "tools/live/Script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ffglhost
{
namespace live
{
namespace
{

// Turns a script file into a list of actions sorted by time. ReadScript takes a line at a time:
// Trim strips blanks and the carriage return of Windows line ends, Word splits off the time and
// the verb, and the verb decides how the rest is read. The first bad line ends the parse with its
// number in the error, and the caller's list is left as it was. RunsAfterDraw later tells on which
// side of the drawing an action belongs.
std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Splits off the first word of `rest`.
std::string Word(std::string& rest)
{
    rest = Trim(rest);
    const size_t end = rest.find_first_of(" \t");
    // "set Hue 0.3" returns "set" and leaves "Hue 0.3"; with no blank left, the whole text is the
    // word.
    std::string w = rest.substr(0, end);
    rest = end == std::string::npos ? "" : Trim(rest.substr(end));
    return w;
}

} // namespace

bool RunsAfterDraw(const ScriptAction& a)
{
    return a.verb != "set" && a.verb != "preset";
}

bool ReadScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = "script " + path + ": cannot open";
        return false;
    }
    std::string text;
    int lineNo = 0;
    std::vector<ScriptAction> actions;
    while (std::getline(in, text))
    {
        ++lineNo;
        std::string rest = Trim(text);
        if (rest.empty() || rest[0] == '#') continue;
        auto fail = [&](const std::string& why)
        {
            error = "script " + path + ": line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        ScriptAction a;
        a.line = lineNo;
        const std::string when = Word(rest);
        char* end = nullptr;
        a.time = std::strtod(when.c_str(), &end);
        // strtod must use up the whole word, so "1.0s" is refused. NaN is refused too, as it would
        // break the ordering in the sort below.
        if (when.empty() || *end != '\0' || !std::isfinite(a.time) || a.time < 0)
            return fail("expected a time in seconds, got '" + when + "'");
        a.verb = Word(rest);
        if (a.verb == "quit" || a.verb == "record")
        {
            if (!rest.empty()) return fail(a.verb + " takes nothing");
        }
        else if (a.verb == "set")
        {
            a.arg1 = Word(rest);
            // The rest of the line is kept whole, so a value may hold spaces.
            a.arg2 = rest;
            if (a.arg1.empty() || a.arg2.empty()) return fail("expected: set NAME VALUE");
        }
        else if (a.verb == "wait-change")
        {
            a.arg1 = Word(rest);
            a.arg2 = Word(rest);
            // The number is only checked here; arg2 keeps the text. Writing the test as !(s > 0)
            // also refuses NaN.
            const double s = std::strtod(a.arg2.c_str(), &end);
            if (a.arg1.empty() || a.arg2.empty() || *end != '\0' || !(s > 0) || !rest.empty())
                return fail("expected: wait-change NAME SECONDS");
        }
        else if (a.verb == "preset" || a.verb == "screenshot" || a.verb == "screenshot-output" ||
                 a.verb == "save-preset" || a.verb == "layout")
        {
            a.arg1 = rest; // a path may hold spaces
            if (a.arg1.empty()) return fail("expected: " + a.verb + " FILE");
        }
        else
            return fail("unknown action '" + a.verb +
                        "' (set, preset, screenshot, screenshot-output, save-preset, layout, "
                        "wait-change, record, quit)");
        actions.push_back(a);
    }
    // Stable, so actions with the same time keep their order in the file.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.time < y.time; });
    out = std::move(actions);
    return true;
}

} // namespace live
} // namespace ffglhost
