// Reliability checks shared by the matrix, bad-input, many-instance and soak tests: the feature
// switches as host parameters, the feature matrix, and the frame checks (finite, premultiplied).
#pragma once

#include "tools/host/TestHost.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace reliability
{

// One combination of the framework's feature switches. Option parameters carry their index.
struct Features
{
    int renderScale = 0; // Auto, Full, 75%, 50%
    int scope = 1;       // Full Frame, Person
    int motionMode = 0;  // No Motion, Motion
    float studio3D = 0.0f;
    int material = 0; // None, Auto, Fragment, ... Digital
    float debris = 0.0f;
    float inertia = 1.0f;

    std::string Describe() const
    {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "scale %d scope %d motion %d 3d %.1f material %d debris %.2f inertia %.1f",
                      renderScale, scope, motionMode, double(studio3D), material, double(debris),
                      double(inertia));
        return buf;
    }
};

// Sets every switch that the plugin exposes; a switch the plugin lacks is skipped, so the
// tests pick up features as they land. False when the host refuses a value.
inline bool ApplyFeatures(ffglhost::TestHost& host, const Features& f, void* instance = nullptr)
{
    const struct
    {
        const char* name;
        float value;
    } values[] = {
        {"Render_Scale", float(f.renderScale)},
        {"Scope", float(f.scope)},
        {"Motion_Mode", float(f.motionMode)},
        {"Motion", 1.0f},
        {"Studio_3D", f.studio3D},
        {"Material", float(f.material)},
        {"Debris", f.debris},
        {"Inertia", f.inertia},
    };
    for (const auto& v : values)
        if (host.ParamIndex(v.name) >= 0 && !host.SetParam(v.name, v.value, instance)) return false;
    return true;
}

// Render scale x scope x motion mode x studio 3D x debris material x inertia.
inline std::vector<Features> FeatureMatrix()
{
    struct Debris
    {
        int material;
        float amount;
    };
    // None (the debris path stays off), Fragment at full amount, Sparks.
    const Debris debris[] = {{0, 0.35f}, {2, 1.0f}, {9, 0.6f}};
    std::vector<Features> out;
    for (int scale = 0; scale < 4; ++scale)
        for (int scope = 0; scope < 2; ++scope)
            for (int motion = 0; motion < 2; ++motion)
                for (float studio : {0.0f, 1.0f})
                    for (const Debris& d : debris)
                        for (float inertia : {0.0f, 2.0f})
                            out.push_back(
                                {scale, scope, motion, studio, d.material, d.amount, inertia});
    return out;
}

// Every pixel finite, alpha in 0..1 and colour not above alpha (premultiplied). Empty when
// the frame is sound, else the first fault.
inline std::string FrameFault(const ffglhost::Image& img)
{
    const float eps = 2e-3f;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
        {
            const float* p = img.At(x, y);
            bool ok = std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) &&
                      std::isfinite(p[3]) && p[3] >= -eps && p[3] <= 1.0f + eps;
            for (int c = 0; c < 3 && ok; ++c)
                ok = p[c] >= -eps && p[c] <= p[3] + eps;
            if (!ok)
            {
                char buf[160];
                std::snprintf(buf, sizeof buf, "pixel (%d, %d) = (%g, %g, %g, %g)", x, y,
                              double(p[0]), double(p[1]), double(p[2]), double(p[3]));
                return buf;
            }
        }
    return {};
}

} // namespace reliability
