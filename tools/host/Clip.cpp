/*
 * Draws one frame of a walking and waving figure from arithmetic alone. RenderClipFrame turns the
 * frame number into seconds, MakePose turns seconds into joint positions, and MakeParts turns the
 * joints into tapered capsules in paint order. For each pixel inside ClipFigureBox it measures the
 * distance to the capsules, then colours, lights and blends the near ones back to front. Positions
 * are in image heights with y up, so x runs from 0 to width / height. No state is kept between
 * calls, so frames can be rendered in any order.
 */
#include "tools/host/Clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ffglhost
{
namespace
{

constexpr float kPi = 3.14159265358979f;

struct V2
{
    float x, y;
};
V2 operator+(V2 a, V2 b)
{
    return {a.x + b.x, a.y + b.y};
}
V2 operator-(V2 a, V2 b)
{
    return {a.x - b.x, a.y - b.y};
}
V2 operator*(V2 a, float s)
{
    return {a.x * s, a.y * s};
}
float Dot(V2 a, V2 b)
{
    return a.x * b.x + a.y * b.y;
}
float Len(V2 a)
{
    return std::sqrt(Dot(a, a));
}

// Direction at angle `a` from straight down, positive towards +x.
V2 Down(float a)
{
    // With y up, Down(0) is (0, -1) and Down(kPi / 2) is (1, 0).
    return {std::sin(a), -std::cos(a)};
}

// Cubic step from 0 at e0 to 1 at e1, flat at both ends. The edges must differ, because their
// difference is the divisor.
float Smooth(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Repeatable pseudo-random value in 0..1 for a lattice point. The arithmetic is unsigned, so
// negative coordinates and overflow wrap in a defined way.
float Hash(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFu) / 65535.0f;
}

// Blends the hashes of the four surrounding lattice points. Neighbouring cells share corners, so
// the result is continuous, and it stays in 0..1.
float ValueNoise(float x, float y)
{
    // floor rather than a plain cast keeps fx and fy in 0..1 for negative input, which occurs on
    // one side of a limb's axis.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - float(ix), fy = y - float(iy);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1),
                d = Hash(ix + 1, iy + 1);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Selects the colour rule in Albedo, so a new value needs a case there.
enum class Material
{
    Shirt,
    Sleeve,
    Skin,
    Pants,
    Shoe,
    Head,
};

// A capsule from a to b with radii ra at a and rb at b (a tapered limb), or a disc when a == b.
struct Part
{
    V2 a, b;
    float ra, rb;
    Material material;
};

struct Pose
{
    V2 hip, neck, head;
    V2 shoulderL, shoulderR, hipL, hipR;
    V2 elbowL, handL, elbowR, handR;
    V2 kneeL, footL, kneeR, footR;
};

// Figure scale S (units: image heights). All parts hang from the pose.
Pose MakePose(double seconds, float aspect, float S)
{
    const float t = float(seconds);
    // Walk: from x = 0.18 * aspect to 0.55 * aspect, easing out at the end.
    const float walkT = std::clamp(t / float(kClipWalkEnd), 0.0f, 1.0f);
    // Quadratic ease-out whose speed reaches zero at the end: walkT 0.5 gives 0.75, which puts cx
    // at 0.4575 * aspect.
    const float ease = 1.0f - (1.0f - walkT) * (1.0f - walkT);
    const float cx = aspect * (0.18f + 0.37f * ease);
    // Gait: amplitude fades out as the walk ends.
    const float gaitAmp =
        (1.0f - Smooth(0.75f, 1.0f, walkT)) * (t < float(kClipWalkEnd) ? 1.0f : 0.0f);
    // 1.8 leg cycles per second. The phase is held after the walk, when gaitAmp is 0 and it no
    // longer moves anything.
    const float phase = 2.0f * kPi * 1.8f * std::min(t, float(kClipWalkEnd));
    const float swing = 0.42f * gaitAmp * std::sin(phase);
    const float bob = 0.012f * S * gaitAmp * std::fabs(std::sin(phase));
    // Wave: right arm up between kClipWalkEnd and kClipWaveEnd, blended in and out.
    const float wave = Smooth(float(kClipWalkEnd) - 0.05f, float(kClipWalkEnd) + 0.12f, t) *
                       (1.0f - Smooth(float(kClipWaveEnd) - 0.15f, float(kClipWaveEnd), t));
    // Three swings per second, starting from 0 at kClipWalkEnd so that the forearm begins at its
    // middle angle.
    const float waveOsc = std::sin(2.0f * kPi * 3.0f * (t - float(kClipWalkEnd)));

    const float thigh = 0.23f * S, shin = 0.23f * S, ground = 0.07f;
    Pose p;
    const float legDrop =
        thigh * std::cos(std::fabs(swing)) + shin * std::cos(std::fabs(swing) * 0.6f);
    // The hip height follows from the legs, which keeps the feet near the ground while they swing.
    // At rest legDrop is 0.46 * S, so with S = 0.72 the hip is at 0.07 + 0.3312 + 0.0252 = 0.4264.
    p.hip = {cx, ground + legDrop + 0.035f * S + bob};
    p.neck = p.hip + V2{0.01f * S * gaitAmp, 0.30f * S};
    p.head = p.neck + V2{0.0f, 0.115f * S};
    p.shoulderL = p.neck + V2{-0.10f * S, -0.03f * S};
    p.shoulderR = p.neck + V2{0.10f * S, -0.03f * S};
    p.hipL = p.hip + V2{-0.05f * S, 0.0f};
    p.hipR = p.hip + V2{0.05f * S, 0.0f};
    // Legs: thigh angles opposite, knees bend on the back swing.
    const float kneeBendL = 0.55f * gaitAmp * std::max(0.0f, std::sin(phase + 1.2f));
    // Half a cycle after the left knee. The max with 0 lets a knee bend one way only.
    const float kneeBendR = 0.55f * gaitAmp * std::max(0.0f, std::sin(phase + 1.2f + kPi));
    p.kneeL = p.hipL + Down(swing) * thigh;
    // Subtracting the bend turns the shin towards -x, which is behind a figure walking to +x.
    p.footL = p.kneeL + Down(swing - kneeBendL) * shin;
    p.kneeR = p.hipR + Down(-swing) * thigh;
    p.footR = p.kneeR + Down(-swing - kneeBendR) * shin;
    // Arms swing against the legs; the right one waves.
    const float upper = 0.17f * S, fore = 0.16f * S;
    const float armL = -0.12f - 0.8f * swing;
    p.elbowL = p.shoulderL + Down(armL) * upper;
    p.handL = p.elbowL + Down(armL + 0.25f * gaitAmp + 0.1f) * fore;
    const float armRWalk = 0.12f + 0.8f * swing;
    // About 135 degrees from straight down, so the upper arm points up and outwards.
    const float armRWave = 2.35f;
    const float armR = armRWalk + (armRWave - armRWalk) * wave;
    const float foreRWalk = armRWalk - 0.25f * gaitAmp - 0.1f;
    // Close to kPi, which is straight up, and rocking 0.55 radians to each side.
    const float foreRWave = 3.1f + 0.55f * waveOsc;
    const float foreR = foreRWalk + (foreRWave - foreRWalk) * wave;
    p.elbowR = p.shoulderR + Down(armR) * upper;
    p.handR = p.elbowR + Down(foreR) * fore;
    return p;
}

// The order of the list is the paint order: RenderClipFrame lays each part over the earlier ones,
// so moving an entry changes what hides what.
std::vector<Part> MakeParts(const Pose& p, float S)
{
    // Back to front: left (far) arm and leg, torso, head, right (near) leg and arm.
    std::vector<Part> parts;
    // Thigh and shin have the same radius at the knee, so the outline has no step there.
    parts.push_back({p.hipL, p.kneeL, 0.055f * S, 0.045f * S, Material::Pants});
    parts.push_back({p.kneeL, p.footL, 0.045f * S, 0.038f * S, Material::Pants});
    parts.push_back(
        {p.footL, p.footL + V2{0.05f * S, 0.0f}, 0.03f * S, 0.026f * S, Material::Shoe});
    parts.push_back({p.shoulderL, p.elbowL, 0.038f * S, 0.033f * S, Material::Sleeve});
    parts.push_back({p.elbowL, p.handL, 0.030f * S, 0.026f * S, Material::Skin});
    // Runs from hip to neck, so h grows upwards and Albedo counts the stripes from the hip.
    parts.push_back({p.hip + V2{0, 0.02f * S}, p.neck + V2{0, -0.04f * S}, 0.085f * S, 0.10f * S,
                     Material::Shirt});
    parts.push_back({p.neck, p.neck + V2{0, 0.05f * S}, 0.03f * S, 0.03f * S, Material::Skin});
    parts.push_back({p.head, p.head, 0.085f * S, 0.085f * S, Material::Head});
    parts.push_back({p.hipR, p.kneeR, 0.055f * S, 0.045f * S, Material::Pants});
    parts.push_back({p.kneeR, p.footR, 0.045f * S, 0.038f * S, Material::Pants});
    parts.push_back(
        {p.footR, p.footR + V2{0.05f * S, 0.0f}, 0.03f * S, 0.026f * S, Material::Shoe});
    parts.push_back({p.shoulderR, p.elbowR, 0.038f * S, 0.033f * S, Material::Sleeve});
    parts.push_back({p.elbowR, p.handR, 0.030f * S, 0.026f * S, Material::Skin});
    return parts;
}

// Signed distance to a tapered capsule, with the position along (h in 0..1) and the local
// radius at the closest point.
float CapsuleDistance(const Part& part, V2 q, float& h, float& radius, V2& closest)
{
    // Projects q onto the axis, clamps to its ends and subtracts the radius there, so the result
    // is negative inside. For a = (0,0), b = (2,0), radii 0.5 and 0.1 and q = (1,1), h is 0.5, the
    // radius 0.3 and the result 0.7.
    const V2 ba = part.b - part.a;
    const float len2 = Dot(ba, ba);
    // The head has a == b, and the test avoids dividing by its zero length.
    h = len2 > 0 ? std::clamp(Dot(q - part.a, ba) / len2, 0.0f, 1.0f) : 0.0f;
    closest = part.a + ba * h;
    radius = part.ra + (part.rb - part.ra) * h;
    return Len(q - closest) - radius;
}

struct Rgb
{
    float r, g, b;
};

// Surface colour before lighting. Pattern coordinates are divided by S so that the patterns scale
// with the figure.
Rgb Albedo(Material m, const Part& part, V2 q, float h, float S, V2 local)
{
    switch (m)
    {
    case Material::Shirt:
    {
        // Horizontal stripes in the torso's frame plus a little weave noise.
        const float along = Len(part.b - part.a) * h / S;
        // Bands are S / 22 wide. At along = 0.1 the sum is 12.2, remainder 0.2, a light stripe; at
        // 0.06 it is 11.32, remainder 1.32, red.
        const bool stripe = std::fmod(along * 22.0f + 10.0f, 2.0f) < 1.0f;
        // The factor is 0.9 to 1.1, so a channel can slightly exceed 1 here; RenderClipFrame
        // clamps after shading.
        const float n = 0.9f + 0.2f * ValueNoise(q.x / S * 120.0f, q.y / S * 120.0f);
        return stripe ? Rgb{0.93f * n, 0.88f * n, 0.72f * n} : Rgb{0.72f * n, 0.12f * n, 0.14f * n};
    }
    case Material::Sleeve:
        return {0.72f, 0.12f, 0.14f};
    case Material::Skin:
        return {0.86f, 0.64f, 0.50f};
    case Material::Pants:
    {
        // The lower frequency along the limb makes the grain three times as long as it is wide,
        // and the local frame makes it follow the leg.
        const float n = ValueNoise(local.x / S * 90.0f, local.y / S * 30.0f);
        const float seam = std::fabs(local.x) < 0.004f * S ? 0.6f : 1.0f;
        return {(0.12f + 0.10f * n) * seam, (0.18f + 0.10f * n) * seam, (0.38f + 0.15f * n) * seam};
    }
    case Material::Shoe:
        return {0.07f, 0.06f, 0.06f};
    case Material::Head:
    {
        const V2 d = (q - part.a) * (1.0f / part.ra); // -1..1 in the head disc
        // The hairline is lowest in the middle, at 0.10, and rises to about 0.37 at the sides. It
        // is tested before the face, so hair wins where they meet.
        if (d.y > 0.25f - 0.15f * std::cos(d.x * 2.5f))
        {
            const float n = ValueNoise(d.x * 14.0f, d.y * 30.0f);
            return {0.10f + 0.08f * n, 0.07f + 0.05f * n, 0.05f + 0.03f * n}; // hair
        }
        const V2 eyeL{0.30f, 0.05f}, eyeR{0.62f, 0.05f}; // facing +x (walking direction)
        if (Len(d - eyeL) < 0.09f || Len(d - eyeR) < 0.09f) return {0.05f, 0.05f, 0.08f};
        if (d.y < -0.45f && d.y > -0.55f && d.x > 0.25f && d.x < 0.65f)
            return {0.55f, 0.22f, 0.22f}; // mouth
        return {0.88f, 0.68f, 0.54f};
    }
    }
    // Magenta for a value that none of the cases handles.
    return {1, 0, 1};
}

} // namespace

// The height and options.fps must not be 0, as both are divisors. RenderClipFrame returns for an
// empty image before it calls this.
ClipBox ClipFigureBox(int frame, int width, int height, const ClipOptions& options)
{
    const float H = float(height);
    const float aspect = float(width) / H;
    // Has to equal S in RenderClipFrame, or the box would not fit the figure drawn there.
    const float S = 0.72f;
    const Pose pose = MakePose(frame / options.fps, aspect, S);
    const std::vector<Part> parts = MakeParts(pose, S);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Part& p : parts)
    {
        // The larger radius is used at both ends, so the box may be a little loose but does not
        // cut a part.
        const float r = std::max(p.ra, p.rb);
        x0 = std::min({x0, p.a.x - r, p.b.x - r});
        x1 = std::max({x1, p.a.x + r, p.b.x + r});
        y0 = std::min({y0, p.a.y - r, p.b.y - r});
        y1 = std::max({y1, p.a.y + r, p.b.y + r});
    }
    // The soft edge reaches this far beyond the outline, with the same 0.5 minimum as in
    // RenderClipFrame, plus two spare pixels.
    const float pad = std::max(options.edgePixels, 0.5f) + 2.0f;
    ClipBox box;
    // Rounds outwards, then clamps. A figure wholly outside the image gives equal bounds, and the
    // pixel loops do nothing.
    box.x0 = std::clamp(int(std::floor(x0 * H - pad)), 0, width);
    box.x1 = std::clamp(int(std::ceil(x1 * H + pad)), 0, width);
    box.y0 = std::clamp(int(std::floor(y0 * H - pad)), 0, height);
    box.y1 = std::clamp(int(std::ceil(y1 * H + pad)), 0, height);
    return box;
}

Image RenderClipFrame(int frame, int width, int height, const ClipOptions& options)
{
    // Negative sizes become 0 and take the early return below.
    Image img(std::max(width, 0), std::max(height, 0));
    if (img.Empty()) return img;
    const float H = float(height);
    const float aspect = float(width) / H;
    const float S = 0.72f;
    const Pose pose = MakePose(frame / options.fps, aspect, S);
    const std::vector<Part> parts = MakeParts(pose, S);
    const ClipBox box = ClipFigureBox(frame, width, height, options);
    const float edge = std::max(options.edgePixels, 0.5f) / H; // in image heights
    // Light from the upper left, towards the viewer.
    const float lx = -0.45f, ly = 0.55f, lz = 0.70f;

    // Pixels outside the box are not written and keep the values the image was constructed with.
    for (int y = box.y0; y < box.y1; ++y)
    {
        for (int x = box.x0; x < box.x1; ++x)
        {
            // Samples at the pixel centre. Both axes are divided by the height, so the figure is
            // not stretched by the aspect ratio.
            const V2 q{(x + 0.5f) / H, (y + 0.5f) / H};
            float outR = 0, outG = 0, outB = 0, outA = 0;
            for (const Part& part : parts)
            {
                float h, radius;
                V2 closest;
                const float d = CapsuleDistance(part, q, h, radius, closest);
                if (d > edge) continue;
                // Coverage is 1 at edge inside the outline, 0.5 on it and 0 at edge outside.
                const float cover = 1.0f - Smooth(-edge, edge, d);
                if (cover <= 0.0f) continue;
                // Round normal from the distance to the axis.
                const V2 off = (q - closest) * (1.0f / std::max(radius, 1e-6f));
                // In the soft rim outside the outline the offset is longer than the radius;
                // without the limit the square root below would get a negative number.
                const float r2 = std::min(Dot(off, off), 1.0f);
                const float nz = std::sqrt(1.0f - r2);
                const float lambert = std::max(0.0f, off.x * lx + off.y * ly + nz * lz);
                const float gloss =
                    std::pow(std::max(0.0f, nz * 0.9f + off.y * 0.3f - off.x * 0.2f), 24.0f);
                // Local coordinates on the limb: across (x) and along (y).
                const V2 axis = part.b - part.a;
                const float alen = Len(axis);
                // The head disc has no axis, so straight up stands in and avoids a division by
                // zero.
                const V2 dir = alen > 0 ? axis * (1.0f / alen) : V2{0, 1};
                const V2 rel = q - part.a;
                // x is the signed distance from the axis, positive to the right when looking from
                // a to b.
                const V2 local{rel.x * dir.y - rel.y * dir.x, Dot(rel, dir)};
                const Rgb c = Albedo(part.material, part, q, h, S, local);
                // 0.28 is the light left on surfaces turned away, so shade stays at or below about
                // 1.
                const float shade = 0.28f + 0.72f * lambert;
                const float sr = std::min(1.0f, c.r * shade + 0.25f * gloss);
                const float sg = std::min(1.0f, c.g * shade + 0.25f * gloss);
                const float sb = std::min(1.0f, c.b * shade + 0.25f * gloss);
                // Premultiplied "over", back to front.
                outR = sr * cover + outR * (1 - cover);
                outG = sg * cover + outG * (1 - cover);
                outB = sb * cover + outB * (1 - cover);
                // Two parts that each cover half give 0.5, then 0.5 + 0.5 * 0.5 = 0.75.
                outA = cover + outA * (1 - cover);
            }
            float* px = img.At(x, y);
            px[0] = outR;
            px[1] = outG;
            px[2] = outB;
            px[3] = outA;
        }
    }
    return img;
}

} // namespace ffglhost
