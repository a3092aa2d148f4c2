// Parameter kinds of the kit: ranged floats and option lists, as the host sees them.
#pragma once

#include "kit/FFGLTypes.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ffglqs
{
class Param
{
public:
    virtual ~Param() = default;

    const std::string& GetName() const { return name; }
    const std::string& GetDisplayName() const { return displayName; }
    FFUInt32 GetType() const { return type; }
    float GetDefault() const { return defaultValue; }
    float GetValue() const { return value; }
    virtual float GetMin() const { return 0.0f; }
    virtual float GetMax() const { return 1.0f; }

    // Stores a host value held inside [GetMin(), GetMax()], the range code 41 reports. Returns
    // false (keeping the old value) for NaN and infinities.
    virtual bool SetValue(float v) = 0;
    // The current value as text in real units.
    virtual void FormatValue(char* out, size_t size) const = 0;

    std::string name;
    std::string displayName;
    FFUInt32 type = FF_TYPE_STANDARD;
    float defaultValue = 0.0f;
    float value = 0.0f;
};

class ParamRange : public Param
{
public:
    float GetMin() const override { return min; }
    float GetMax() const override { return max; }
    bool SetValue(float v) override;
    void FormatValue(char* out, size_t size) const override;

    float min = 0.0f;
    float max = 1.0f;
};

class ParamOption : public Param
{
public:
    struct Option
    {
        std::string name;
        float value;
    };

    float GetMin() const override { return 0.0f; }
    float GetMax() const override { return options.empty() ? 0.0f : float(options.size() - 1); }
    // Stores an entry index: the value held inside 0 .. last index, then the nearest entry
    // (below the first gives the first, past the last gives the last, 1.5 gives 2).
    bool SetValue(float v) override;
    void FormatValue(char* out, size_t size) const override;

    std::vector<Option> options;
};

std::shared_ptr<ParamRange> MakeRangeParam(const std::string& name, float defaultValue, float min,
                                           float max);
// Option i carries the value i. A default index outside the list becomes 0.
std::shared_ptr<ParamOption>
MakeOptionParam(const std::string& name, const std::vector<std::string>& labels, int defaultIndex);
} // namespace ffglqs
