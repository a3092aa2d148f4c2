// A headless OpenGL 4.1 core context (debug, forward-compatible) through EGL on Mesa's surfaceless
// platform.
// Several contexts may live in one process (tests of caches keyed by the GL context need two);
// they share one EGL display, initialised on first use and terminated with the last context.
#pragma once

#include <string>

namespace ffglhost
{

class HeadlessGL
{
public:
    HeadlessGL() = default;
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // Creates the context (GL 4.1 core, debug, forward-compatible, no surface) and makes it
    // current. `shareWith` shares objects with another context. Returns false with Error() set on
    // failure.
    bool Create(const HeadlessGL* shareWith = nullptr);
    bool MakeCurrent() const;
    static bool ReleaseCurrent();
    bool IsCurrent() const;
    void Destroy();

    bool Valid() const { return context_ != nullptr; }
    void* Context() const { return context_; } // the EGLContext
    static void* CurrentContext();             // eglGetCurrentContext()
    const std::string& Error() const { return error_; }

    // GL_VERSION / GL_RENDERER of the current context, and the context's profile and version.
    static std::string VersionString();
    static std::string RendererString();
    static int MajorVersion();
    static int MinorVersion();
    static bool IsCoreProfile();

private:
    void* context_ = nullptr;
    bool holdsDisplay_ = false;
    std::string error_;
};

// Convenience: create-and-make-current in one line, for tests that just need a context.
// Throws std::runtime_error with a one-line message on failure.
void RequireContext(HeadlessGL& gl);

} // namespace ffglhost
