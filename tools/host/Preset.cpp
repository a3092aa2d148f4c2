// Reading and writing preset files: a small JSON reader for the one shape presets have (an
// object whose "parameters" member maps names to numbers, strings or booleans).
#include "tools/host/Preset.h"

#include "tools/host/HostAbi.h"
#include "tools/host/TestHost.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace ffglhost
{
namespace
{

// A recursive-descent reader over one text with a single cursor, i_. Each method starts at the
// cursor and leaves it just past what it read. A false return means the first error is already in
// error_, except for a missing opening quote in String, where the caller adds the message.
class JsonReader
{
public:
    explicit JsonReader(const std::string& text) : s_(text) {}

    // The whole document: an object, members visited with `member(key)`, which reads the value.
    bool Document(std::vector<PresetEntry>& out)
    {
        // Two nested visits: the outer one skips every top-level member but "parameters", and the
        // inner one collects that member's scalars. Entries keep the file's order and a repeated
        // name is added twice. A document without "parameters" succeeds with an empty list.
        if (!Object(
                [&](const std::string& key)
                {
                    if (key != "parameters") return Skip();
                    return Object(
                        [&](const std::string& name)
                        {
                            std::string text;
                            if (!Scalar(text)) return false;
                            out.push_back({name, text});
                            return true;
                        });
                }))
            return false;
        Space();
        if (i_ != s_.size()) return Fail("unexpected text after the preset");
        return true;
    }
    // The line comes from where the cursor stands now, so this has to be asked straight after the
    // failure. Blank space is skipped first, so a missing value is reported on the line of the
    // next token.
    std::string Error() const { return "line " + std::to_string(Line()) + ": " + error_; }

private:
    // Calls member(key) with the cursor just after the colon; the callback must consume exactly
    // the value, since a comma or closing brace is expected next.
    template <class Member> bool Object(Member member)
    {
        Space();
        if (!Eat('{')) return Fail("expected '{'");
        Space();
        // The empty object is settled here because the loop insists on a member name. For the same
        // reason a trailing comma, as in {"a": 1,}, is an error.
        if (Eat('}')) return true;
        for (;;)
        {
            Space();
            std::string key;
            if (!String(key)) return Fail("expected a member name in double quotes");
            Space();
            if (!Eat(':')) return Fail("expected ':' after \"" + key + "\"");
            if (!member(key)) return false;
            Space();
            if (Eat(',')) continue;
            if (Eat('}')) return true;
            return Fail("expected ',' or '}'");
        }
    }
    // A number, string or boolean as text; null is refused (a preset stores values).
    bool Scalar(std::string& text)
    {
        Space();
        if (i_ < s_.size() && s_[i_] == '"') return String(text);
        // This tests a prefix only: "trueish" reads as true and the leftover "ish" then fails in
        // Object. The cursor never passes the end of the text, so compare at the very end sees an
        // empty piece and does not throw.
        for (const char* word : {"true", "false"})
            if (s_.compare(i_, std::char_traits<char>::length(word), word) == 0)
            {
                text = word;
                i_ += text.size();
                return true;
            }
        // Collects number characters without checking their grammar. The text is kept as written,
        // and TestHost::ResolveParamText decides later whether it is a number, so "1-2" passes
        // here and is refused there.
        const size_t start = i_;
        while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) ||
                                  std::string("+-.eE").find(s_[i_]) != std::string::npos))
            ++i_;
        if (i_ == start) return Fail("expected a number, a string, true or false");
        text = s_.substr(start, i_ - start);
        return true;
    }
    // Reads any value and drops it, nested ones included, so members the host does not use must
    // still be well formed.
    bool Skip()
    {
        Space();
        if (i_ >= s_.size()) return Fail("expected a value");
        if (s_[i_] == '{') return Object([&](const std::string&) { return Skip(); });
        if (s_[i_] == '[')
        {
            ++i_;
            Space();
            if (Eat(']')) return true;
            for (;;)
            {
                if (!Skip()) return false;
                Space();
                if (Eat(',')) continue;
                if (Eat(']')) return true;
                return Fail("expected ',' or ']'");
            }
        }
        // null is accepted here only, among skipped values; Scalar refuses it for a parameter.
        if (s_.compare(i_, 4, "null") == 0)
        {
            i_ += 4;
            return true;
        }
        std::string ignored;
        return Scalar(ignored);
    }
    bool String(std::string& out)
    {
        if (!Eat('"')) return false;
        out.clear();
        while (i_ < s_.size() && s_[i_] != '"')
        {
            char c = s_[i_++];
            if (c == '\\')
            {
                // This break leaves the while loop, not the switch below, so a backslash at the
                // very end is reported as an unterminated string.
                if (i_ >= s_.size()) break;
                const char e = s_[i_++];
                switch (e)
                {
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 'b':
                    c = '\b';
                    break;
                case 'f':
                    c = '\f';
                    break;
                case 'u':
                {
                    // Names and entries are ASCII; other code points become '?'.
                    if (i_ + 4 > s_.size()) return Fail("bad \\u escape");
                    const unsigned long cp = std::strtoul(s_.substr(i_, 4).c_str(), nullptr, 16);
                    i_ += 4;
                    c = cp < 0x80 ? char(cp) : '?';
                    break;
                }
                // Covers the escaped quote, backslash and slash, which stand for themselves.
                default:
                    c = e;
                    break;
                }
            }
            out += c;
        }
        if (!Eat('"')) return Fail("unterminated string");
        return true;
    }
    void Space()
    {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
    }
    bool Eat(char c)
    {
        if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
        return false;
    }
    bool Fail(const std::string& why)
    {
        // The first message wins because it comes from the innermost reader. A bad escape inside a
        // key keeps its own message although Object fails again with a more general one.
        if (error_.empty()) error_ = why;
        return false;
    }
    int Line() const
    {
        int line = 1;
        for (size_t k = 0; k < i_ && k < s_.size(); ++k)
            line += s_[k] == '\n';
        return line;
    }

    // A reference, so the text must outlive the reader.
    const std::string& s_;
    size_t i_ = 0;
    std::string error_;
};

std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (char c : s)
    {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20)
        {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        }
        else
            out += c;
    }
    return out + "\"";
}

// True only if strtod consumes the whole text: "0.3" counts as a number, "0.3x" does not.
bool IsNumber(const std::string& text)
{
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

} // namespace

bool ParsePreset(const std::string& json, std::vector<PresetEntry>& out, std::string& error)
{
    JsonReader reader(json);
    // Entries gather in a local list, so a failed parse leaves the caller's `out` as it was.
    std::vector<PresetEntry> entries;
    if (!reader.Document(entries))
    {
        error = reader.Error();
        return false;
    }
    out = std::move(entries);
    return true;
}

bool ReadPreset(const std::string& path, std::vector<PresetEntry>& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "preset " + path + ": cannot open";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!ParsePreset(text.str(), out, error))
    {
        error = "preset " + path + ": " + error;
        return false;
    }
    return true;
}

std::vector<PresetEntry> CapturePreset(TestHost& host)
{
    std::vector<PresetEntry> out;
    const PluginLibrary& lib = host.Plugin();
    const uint32_t n = lib.NumParameters();
    // The cap bounds the loop whatever count the plugin reports.
    for (uint32_t i = 0; i < n && i < 4096; ++i)
    {
        const uint32_t type = lib.ParameterType(i);
        if (type == abi::kTypeEvent || type == abi::kTypeBuffer || type == abi::kTypeFile ||
            type == abi::kTypeText)
            continue;
        const std::optional<std::string> name = lib.ParameterName(i);
        // NaN means the value could not be read; the isfinite test below then leaves the parameter
        // out.
        const float v = host.GetParam(i);
        if (!name || !std::isfinite(v)) continue;
        std::string text;
        if (type == abi::kTypeBoolean)
            text = v > 0.5f ? "true" : "false";
        else if (type == abi::kTypeOption)
        {
            // Finds the entry whose value equals the current one, taking the entry's index where
            // the plugin gives no value. The loop ends at the first name found. With no match or
            // an empty name, text stays empty and the number is written instead.
            const uint32_t entries = lib.NumParameterElements(i);
            for (uint32_t e = 0; e < entries && e < 4096 && text.empty(); ++e)
                if (lib.ParameterElementValue(i, e).value_or(float(e)) == v)
                    text = lib.ParameterElementName(i, e).value_or("");
        }
        if (text.empty())
        {
            // The shortest text that reads back as the same float.
            char buf[32];
            // Nine significant digits are enough for any float. 0.3f already reads back from "0.3"
            // at six digits; its upper neighbour needs eight, "0.30000004".
            for (int digits = 6; digits <= 9; ++digits)
            {
                std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
                if (std::strtof(buf, nullptr) == v) break;
            }
            text = buf;
        }
        out.push_back({*name, text});
    }
    return out;
}

std::string PresetJson(const std::string& pluginName, const std::vector<PresetEntry>& entries)
{
    std::string out = "{\n  \"plugin\": " + Quote(pluginName) + ",\n  \"parameters\": {";
    for (size_t k = 0; k < entries.size(); ++k)
    {
        const std::string& t = entries[k].text;
        // Numbers and booleans go out bare, all else in quotes. An option entry called "2" is
        // therefore written bare, which is harmless because Scalar returns the same text either
        // way.
        const bool bare = t == "true" || t == "false" || IsNumber(t);
        out += (k ? ",\n    " : "\n    ") + Quote(entries[k].name) + ": " + (bare ? t : Quote(t));
    }
    return out + "\n  }\n}\n";
}

bool WritePreset(const std::string& path, const std::string& pluginName,
                 const std::vector<PresetEntry>& entries, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << PresetJson(pluginName, entries);
    // Closing flushes the buffer, so the test below also catches a write that only fails at the
    // end. A failed open leaves the stream in a failed state and is caught there too.
    out.close();
    if (!out)
    {
        error = "preset " + path + ": cannot write";
        return false;
    }
    return true;
}

std::string PresetOutcome::Summary() const
{
    const size_t total = values.size() + unknown.size() + rejected.size();
    std::string s = "applied " + std::to_string(values.size()) +
                    (Clean() ? "" : " of " + std::to_string(total)) + " values";
    if (!unknown.empty())
    {
        s += "; unknown parameter(s): ";
        for (size_t k = 0; k < unknown.size(); ++k)
            s += (k ? ", " : "") + unknown[k];
    }
    for (const std::string& r : rejected)
        s += "; " + r;
    return s;
}

// Only checks and translates; nothing is sent to the plugin.
PresetOutcome ResolvePreset(TestHost& host, const std::vector<PresetEntry>& entries)
{
    PresetOutcome o;
    for (const PresetEntry& e : entries)
    {
        uint32_t index = 0;
        float value = 0;
        // ResolveParamText returns false for a missing name and for a bad value alike, so the name
        // is looked up first to tell the two apart. The retry with underscores mirrors the one
        // there: "Debris On" finds "Debris_On". The two must stay in step.
        if (host.ParamIndex(e.name) < 0)
        {
            std::string underscored = e.name;
            for (char& c : underscored)
                if (c == ' ') c = '_';
            if (host.ParamIndex(underscored) < 0)
            {
                o.unknown.push_back(e.name);
                continue;
            }
        }
        if (host.ResolveParamText(e.name, e.text, index, value))
            o.values.emplace_back(index, value);
        else
            o.rejected.push_back(host.Error());
    }
    return o;
}

} // namespace ffglhost
