// The bench's own baseline passes: a copy of the input and a bare threshold pass, drawn by the
// host into its framebuffer so the plugin's frame can be read as a multiple of them.
#pragma once

#include <string>

namespace ffglhost
{
namespace cli
{

enum class Baseline
{
    Copy,      // one texture fetch per pixel, written out: the floor of any effect
    Threshold, // the two-tone threshold math alone in one shader: what a minimal effect costs
};

const char* BaselineName(Baseline b);

// Programs and an empty vertex array in the current context. Create once per context.
class BaselinePasses
{
public:
    BaselinePasses() = default;
    ~BaselinePasses();
    BaselinePasses(const BaselinePasses&) = delete;
    BaselinePasses& operator=(const BaselinePasses&) = delete;

    bool Create(std::string& error);
    // Draws pass b into framebuffer fbo over (0, 0, width, height), sampling texture with
    // maxUV (u, v). Leaves program, vertex array, texture unit 0 and framebuffer unbound.
    void Draw(Baseline b, unsigned fbo, int width, int height, unsigned texture, float u,
              float v) const;

private:
    unsigned programs_[2] = {0, 0};
    int maxUV_[2] = {-1, -1};
    unsigned vao_ = 0;
};

} // namespace cli
} // namespace ffglhost
