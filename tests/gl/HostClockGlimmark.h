// Test effect: Glimmark whose `time` follows the host clock, so two instances see the same time.
#pragma once

#include "effects/Vimo_Glimmark.h"

class HostClockGlimmark : public Vimo_Glimmark
{
public:
    void UpdateClock() override { AdvanceClockWith(clock, true, 0); }
};
