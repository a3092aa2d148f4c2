// Parameter kinds of the kit.
#include "kit/Params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ffglqs
{
bool ParamRange::SetValue(float v)
{
    // A NaN or infinite value would poison every uniform and CPU read downstream.
    if (!std::isfinite(v)) return false;
    // Held inside the published range: the shaders' edges (smoothstep, mix) assume it.
    value = std::min(std::max(v, std::min(min, max)), std::max(min, max));
    return true;
}

void ParamRange::FormatValue(char* out, size_t size) const
{
    std::snprintf(out, size, "%.2f", double(value));
}

bool ParamOption::SetValue(float v)
{
    if (!std::isfinite(v)) return false;
    // Held inside 0 .. last index, then the nearest entry (halves up): every reader, the display
    // text and code 9 then agree on the one index stored.
    const float last = GetMax();
    value = std::round(std::min(std::max(v, 0.0f), last));
    return true;
}

void ParamOption::FormatValue(char* out, size_t size) const
{
    size_t i = size_t(value);
    const char* text = i < options.size() ? options[i].name.c_str() : "";
    std::snprintf(out, size, "%s", text);
}

std::shared_ptr<ParamRange> MakeRangeParam(const std::string& name, float defaultValue, float min,
                                           float max)
{
    auto p = std::make_shared<ParamRange>();
    p->name = name;
    p->displayName = name;
    p->type = FF_TYPE_STANDARD;
    p->defaultValue = defaultValue;
    p->value = defaultValue;
    p->min = min;
    p->max = max;
    return p;
}

std::shared_ptr<ParamOption>
MakeOptionParam(const std::string& name, const std::vector<std::string>& labels, int defaultIndex)
{
    auto p = std::make_shared<ParamOption>();
    p->name = name;
    p->displayName = name;
    p->type = FF_TYPE_OPTION;
    for (size_t i = 0; i < labels.size(); ++i)
        p->options.push_back({labels[i], float(i)});
    if (defaultIndex < 0 || size_t(defaultIndex) >= labels.size()) defaultIndex = 0;
    p->defaultValue = float(defaultIndex);
    p->value = p->defaultValue;
    return p;
}
} // namespace ffglqs
