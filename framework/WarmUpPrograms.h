// GL set-up's warm-up draws: the programs a knob turn brings into the frame, drawn once at load.
#pragma once

class FXBase;

// After the programs are made: the main programs (the one in use and the general one), the
// blit's, the studio look's, the motion history's and the debris programs, each drawn once into
// a 1x1 target with the formats a frame binds (gpu/WarmUp.h), once per program and GL context.
// Makes nothing that outlives the call.
void WarmUpPrograms(FXBase& fx);
