// Glimmark: the two-tone luminance threshold effect.
#pragma once

#include "framework/FXBase.h"

class Vimo_Glimmark : public FXBase
{
public:
    Vimo_Glimmark();
    ~Vimo_Glimmark() override;
};
