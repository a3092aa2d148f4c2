// The debris drawing text with its switches inserted after the version line.
#include "debris/DebrisDrawText.h"

extern const char kDebrisDrawFS[];

std::string DebrisDefine(const char* name, int value)
{
    return std::string("#define ") + name + " " + std::to_string(value) + "\n";
}

std::string DebrisDrawText(const std::string& defines)
{
    std::string text = kDebrisDrawFS;
    const size_t firstLineEnd = text.find('\n');
    text.insert(firstLineEnd == std::string::npos ? text.size() : firstLineEnd + 1, defines);
    return text;
}
