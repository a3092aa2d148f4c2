// GLFW windows of the live host (see LiveWindow.h).
#include "tools/live/LiveWindow.h"

#include "tools/host/HostGL.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ffglhost
{
namespace live
{
namespace
{

// Creates the GLFW windows and moves the drawn picture into them. Open comes first, since the
// other methods work on its window and context; OpenShowWindow may then add a second window
// sharing that context's textures. For a frame, Present resets the GL state, blits the target into
// the rectangle from OutputRect, repeats this on the show window if there is one, and goes back to
// the main context; Swap then shows the main window. ReadWindow and ReadOutputArea read the back
// buffer, so they belong between Present and Swap.
std::string GlfwError()
{
    const char* text = nullptr;
    // Fetches and clears GLFW's last error, so a second call for the same failure gives only the
    // fallback text.
    glfwGetError(&text);
    return text ? text : "unknown GLFW error";
}

// Copies colour into framebuffer 0 of whichever context is current, so the caller picks the window
// by making its context current first.
void BlitTo(unsigned fromFbo, int w, int h, const PixelRect& r)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fromFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // At equal size each pixel is copied unchanged; linear filtering is used only when the picture
    // is scaled.
    const bool oneToOne = r.w == w && r.h == h;
    glBlitFramebuffer(0, 0, w, h, r.x, r.y, r.x + r.w, r.y + r.h, GL_COLOR_BUFFER_BIT,
                      oneToOne ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Keeps the aspect ratio and takes the smaller of the two scales. 1920x1080 in a 1500x1000 area
// gives 0.78125, so 1500x844; y is 156 at the top (GL counts from the bottom), or 78 when centred.
// A size of zero or less gives an empty rectangle.
PixelRect Fit(int w, int h, int areaX, int areaW, int areaH, bool centre)
{
    PixelRect r;
    if (w <= 0 || h <= 0 || areaW <= 0 || areaH <= 0) return r;
    double scale = std::min(double(areaW) / w, double(areaH) / h);
    if (!centre) scale = std::min(scale, 1.0); // the window: 1:1 when it fits, never blown up
    r.w = std::max(1, int(std::lround(w * scale)));
    r.h = std::max(1, int(std::lround(h * scale)));
    r.x = areaX + (centre ? (areaW - r.w) / 2 : 0);
    r.y = centre ? (areaH - r.h) / 2 : areaH - r.h; // top-left in the window
    return r;
}

} // namespace

void ResetDrawingState()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    // With a pixel pack buffer still bound, glReadPixels would take its pointer argument as an
    // offset into that buffer.
    for (GLenum target : {GL_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER,
                          GL_COPY_WRITE_BUFFER, GL_UNIFORM_BUFFER})
        glBindBuffer(target, 0);
    // A sampler object left on a unit overrides the filtering and wrapping of the texture bound
    // there.
    for (GLuint unit = 0; unit < 16; ++unit)
        glBindSampler(unit, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
    // The scissor test would clip both the clear and the blit in Present.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    // The read methods size their buffers as width * height * 4, so rows must be packed without
    // gaps or skips.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

LiveWindow::~LiveWindow()
{
    if (show_)
    {
        // Framebuffer objects are not shared between contexts, so this one can only be deleted
        // with the show window's context current.
        glfwMakeContextCurrent(show_);
        if (showFbo_) glDeleteFramebuffers(1, &showFbo_);
        glfwDestroyWindow(show_);
    }
    if (window_) glfwDestroyWindow(window_);
    glfwTerminate();
}

bool LiveWindow::Open(int outputWidth, int outputHeight, const std::string& title, bool vsync,
                      std::string& error)
{
    if (!glfwInit())
    {
        error = "cannot open a window: " + GlfwError() + " (is DISPLAY set?)";
        return false;
    }
    outW_ = outputWidth;
    outH_ = outputHeight;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_SRGB_CAPABLE, GLFW_FALSE);
    // The height is at least 640 whatever the output's. A 1280x720 output asks for 1700x720, then
    // both sides are limited to the screen.
    int w = outputWidth + kPanelWidth, h = std::max(outputHeight, 640);
    if (const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor()))
    {
        w = std::min(w, mode->width);
        h = std::min(h, mode->height);
    }
    window_ = glfwCreateWindow(w, h, title.c_str(), nullptr, nullptr);
    if (!window_)
    {
        error = "cannot open an OpenGL 4.1 core window: " + GlfwError();
        return false;
    }
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(vsync ? 1 : 0);
    // Hints are only wishes, so the alpha depth the window really got is read back; HasAlpha
    // answers from it.
    GLint bits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &bits);
    alphaBits_ = bits;
    return true;
}

bool LiveWindow::OpenShowWindow(int monitor, std::string& error)
{
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    if (monitor < 0 || monitor >= count)
    {
        error = "--output-monitor " + std::to_string(monitor) + ": no such monitor (" +
                std::to_string(count) + " connected, numbered from 0)";
        return false;
    }
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[monitor]);
    // The context hints set in Open still hold, so only the alpha wish changes here.
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    show_ =
        glfwCreateWindow(mode->width, mode->height, "ffgl-host output", monitors[monitor], window_);
    if (!show_)
    {
        error = "cannot open the output window: " + GlfwError();
        return false;
    }
    glfwMakeContextCurrent(show_);
    glfwSwapInterval(0); // the main window waits for the vertical blank
    // Textures are shared with the main context but framebuffers are not, so the show window needs
    // its own to read the target texture.
    glGenFramebuffers(1, &showFbo_);
    glfwMakeContextCurrent(window_);
    glfwFocusWindow(window_);
    return true;
}

bool LiveWindow::MakeCurrent() const
{
    glfwMakeContextCurrent(window_);
    return glfwGetCurrentContext() == window_;
}

bool LiveWindow::ShouldClose() const
{
    return glfwWindowShouldClose(window_);
}

void LiveWindow::ToggleFullScreen()
{
    if (fullScreen_)
    {
        glfwSetWindowMonitor(window_, nullptr, savedX_, savedY_, savedW_, savedH_, 0);
        fullScreen_ = false;
        return;
    }
    // Saved before the switch, because afterwards GLFW reports the full-screen geometry.
    glfwGetWindowPos(window_, &savedX_, &savedY_);
    glfwGetWindowSize(window_, &savedW_, &savedH_);
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr)
    {
        glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
        fullScreen_ = true;
    }
}

void LiveWindow::FramebufferSize(int& w, int& h) const
{
    glfwGetFramebufferSize(window_, &w, &h);
}

PixelRect LiveWindow::OutputRect(bool panel) const
{
    int fw = 0, fh = 0;
    FramebufferSize(fw, fh);
    int ww = 0, wh = 0;
    glfwGetWindowSize(window_, &ww, &wh);
    // The panel width is in window units and the rectangle in framebuffer pixels. With a 1700 wide
    // window on a 3400 pixel framebuffer, 420 becomes 840.
    const int panelPixels = panel && ww > 0 ? kPanelWidth * fw / ww : 0;
    // Centring and enlarging happen only in full screen with the panel hidden.
    return Fit(outW_, outH_, 0, std::max(1, fw - panelPixels), fh, fullScreen_ && !panel);
}

void LiveWindow::Present(unsigned targetFbo, unsigned targetTexture, int width, int height,
                         bool panel)
{
    ResetDrawingState();
    int fw = 0, fh = 0;
    FramebufferSize(fw, fh);
    glViewport(0, 0, fw, fh);
    glClearColor(0.1f, 0.1f, 0.11f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    BlitTo(targetFbo, width, height, OutputRect(panel));
    if (show_)
    {
        glFlush(); // the show context reads what this one drew
        glfwMakeContextCurrent(show_);
        // Attached again on each call, since the caller passes the texture anew.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, showFbo_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               targetTexture, 0);
        int sw = 0, sh = 0;
        glfwGetFramebufferSize(show_, &sw, &sh);
        glViewport(0, 0, sw, sh);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        BlitTo(showFbo_, width, height, Fit(width, height, 0, sw, sh, true));
        glfwSwapBuffers(show_);
        // The caller's next GL calls must land in the main context again.
        glfwMakeContextCurrent(window_);
    }
}

void LiveWindow::Swap()
{
    glfwSwapBuffers(window_);
}

Image8 LiveWindow::ReadWindow() const
{
    int fw = 0, fh = 0;
    FramebufferSize(fw, fh);
    ResetDrawingState();
    std::vector<uint8_t> bytes(size_t(fw) * size_t(fh) * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, fw, fh, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    Image8 img(fw, fh); // rows top-down
    const size_t row = size_t(fw) * 4;
    // GL returns the bottom row first, so rows are copied in reverse: with 3 rows, row 0 comes
    // from row 2.
    for (int y = 0; y < fh; ++y)
        std::copy_n(bytes.data() + size_t(fh - 1 - y) * row, row,
                    img.rgba.data() + size_t(y) * row);
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        img.rgba[i] = 255;
    return img;
}

Image LiveWindow::ReadOutputArea(bool panel) const
{
    const PixelRect r = OutputRect(panel);
    ResetDrawingState();
    std::vector<uint8_t> bytes(size_t(r.w) * size_t(r.h) * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    // Rows stay in GL's bottom-up order here, unlike in ReadWindow, and bytes become 0..1 floats.
    Image out(r.w, r.h);
    for (size_t i = 0; i < bytes.size(); ++i)
        out.rgba[i] = float(bytes[i]) / 255.0f;
    return out;
}

} // namespace live
} // namespace ffglhost
