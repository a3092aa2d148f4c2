// The optional services an effect enables: echo ring ("hist"), pre pass ("pre"), state pass
// ("state").
#pragma once

class FXBase;
struct FrameContext;

void RunEchoCapture(FXBase& fx, FrameContext& fc);
void RunPrePass(FXBase& fx, FrameContext& fc);
void RunStatePass(FXBase& fx, FrameContext& fc);

// With the main program current: echo, state and pre textures and uniforms (units 9-12, 8, 4).
void BindServicesForMain(FXBase& fx, const FrameContext& fc);
// Sets texture 0 on the units BindServicesForMain used.
void UnbindServicesForMain(FXBase& fx);

// Releases the ring, the pre target and the state pair and resets their sizes and times.
void ReleaseServices(FXBase& fx);
