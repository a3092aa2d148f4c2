// The live host's windows (GLFW): the main window, whose OpenGL 4.1 core context the plugin runs
// on, with the output on the left and the panel on the right; and, on request, a second window
// full screen on a chosen monitor showing the output alone (a context sharing the main one's
// objects). Reads the window back for screenshots.
#pragma once

#include "tools/host/Image.h"

#include <string>

struct GLFWwindow;

namespace ffglhost
{
namespace live
{

struct PixelRect
{
    int x = 0, y = 0, w = 0, h = 0; // framebuffer pixels, origin bottom-left (GL)
};

class LiveWindow
{
public:
    static constexpr int kPanelWidth = 420;

    LiveWindow() = default;
    ~LiveWindow();
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Window sized for the output at 1:1 beside the panel (shrunk to fit the screen). False with
    // a one-line error (no display, no OpenGL 4.1 core).
    bool Open(int outputWidth, int outputHeight, const std::string& title, bool vsync,
              std::string& error);
    // The show window, full screen on monitor `monitor` (0 = primary).
    bool OpenShowWindow(int monitor, std::string& error);
    GLFWwindow* Handle() const { return window_; }
    bool MakeCurrent() const;
    bool ShouldClose() const;
    void ToggleFullScreen();
    bool FullScreen() const { return fullScreen_; }

    // Where the output goes: fitted into the space left of the panel (or the whole window),
    // at 1:1 when it fits, top-left aligned.
    PixelRect OutputRect(bool panel) const;
    // Puts the host's GL state back to what the window's own drawing assumes (after the plugin's
    // calls left the test host's bait state), clears the window and draws the target into the
    // output rectangle; the show window gets it too.
    void Present(unsigned targetFbo, unsigned targetTexture, int width, int height, bool panel);
    void Swap();

    // Back buffer reads (call before Swap): the whole window opaque, and the output rectangle
    // with its alpha (premultiplied, as the plugin drew it).
    Image8 ReadWindow() const;
    Image ReadOutputArea(bool panel) const;
    bool HasAlpha() const { return alphaBits_ >= 8; }
    void FramebufferSize(int& w, int& h) const;

private:
    GLFWwindow* window_ = nullptr;
    GLFWwindow* show_ = nullptr;
    unsigned showFbo_ = 0; // on the show window's context
    bool fullScreen_ = false;
    int savedX_ = 0, savedY_ = 0, savedW_ = 0, savedH_ = 0;
    int outW_ = 0, outH_ = 0;
    int alphaBits_ = 0;
};

// Puts back the GL state the window's drawing relies on (framebuffer 0, no program, unit 0, no
// samplers, no pixel buffers, blend and scissor off).
void ResetDrawingState();

} // namespace live
} // namespace ffglhost
