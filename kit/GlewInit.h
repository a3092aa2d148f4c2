// GLEW initialisation, once per process, in the host's context.
#pragma once

// Initialises GLEW the first time it is called with a current context and remembers the outcome.
// On Linux an EGL context makes glewInit report a missing GLX display after it has loaded the
// core entry points; that is accepted when every entry point the plugin uses is present.
// Returns false, with a one-line reason, when the plugin cannot render in this process.
bool EnsureGlew(const char** reason);
