// Glimmark's fragment source: the Vimo helpers followed by the effect's entry.
#include "effects/GlimmarkSource.h"

extern const char kVimoHelpers[];
extern const char kGlimmarkMain[];

std::string GlimmarkFragmentSource()
{
    return std::string(kVimoHelpers) + kGlimmarkMain;
}
