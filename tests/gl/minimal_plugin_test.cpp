// A plugin that answers only the codes it cannot leave out (tests/plugins/MinimalEffect): a host
// that takes the optional codes as real hosts do goes on past resize, connect, set time, beat info
// and disconnect and gets the plugin's pixels; a strict host stops at each of them.
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace ffglhost;

namespace
{

const std::string kMinimal = std::string(FX_TEST_PLUGIN_DIR) + "/MinimalEffect.so";
constexpr int kW = 40, kH = 24;

// Premultiplied colours and alphas on 8-bit steps, so the RGBA8 input holds them exactly.
Image Pattern()
{
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const int a = 80 + 25 * ((x + 2 * y) % 7);
            float* p = img.At(x, y);
            p[0] = float(a * x / (kW - 1)) / 255.0f;
            p[1] = float(a * y / (kH - 1)) / 255.0f;
            p[2] = float(a / 3) / 255.0f;
            p[3] = float(a) / 255.0f;
        }
    return img;
}

// out = in + mix * ((a - rgb, a) - in)
float MaxErrorAgainstReference(const Image& in, const Image& out, float mix)
{
    float worst = 0.0f;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const float* c = in.At(x, y);
            const float* o = out.At(x, y);
            for (int k = 0; k < 4; ++k)
            {
                const float inv = k < 3 ? c[3] - c[k] : c[3];
                worst = std::max(worst, std::fabs(o[k] - (c[k] + mix * (inv - c[k]))));
            }
        }
    return worst;
}

struct OptionalCall
{
    const char* label; // as the host names the code in its messages
    uint32_t code;
    std::function<bool(TestHost&)> call;
};

const std::vector<OptionalCall>& OptionalCalls()
{
    static const std::vector<OptionalCall> calls = {
        {"resize (23)", ffglhost::abi::kResize,
         [](TestHost& h) {
             return h.Resize(ffglhost::abi::Viewport{0, 0, kW, kH});
         }},
        {"connect (21)", ffglhost::abi::kConnect, [](TestHost& h) { return h.Connect(); }},
        {"set time (20)", ffglhost::abi::kSetTime, [](TestHost& h) { return h.SetTime(0.5); }},
        {"beat info (38)", ffglhost::abi::kSetBeatInfo,
         [](TestHost& h) { return h.SetBeat(120.0f, 0.25f); }},
        {"disconnect (22)", ffglhost::abi::kDisconnect, [](TestHost& h) { return h.Disconnect(); }},
    };
    return calls;
}

} // namespace

TEST(MinimalPlugin, OptionalCodesAreThoseAHostCanDoWithout)
{
    for (uint32_t code : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 15u, 17u, 18u, 19u, 34u})
        EXPECT_FALSE(ffglhost::abi::IsOptionalCode(code)) << code;
    for (uint32_t code : {7u,  9u,  10u, 13u, 16u, 20u, 21u, 22u, 23u, 31u, 32u, 33u, 35u,
                          36u, 37u, 38u, 39u, 40u, 41u, 42u, 45u, 46u, 49u, 50u, 51u})
        EXPECT_TRUE(ffglhost::abi::IsOptionalCode(code)) << code;
    EXPECT_FALSE(ffglhost::abi::IsOptionalCode(52u));
    EXPECT_FALSE(ffglhost::abi::IsOptionalCode(0xFFFFFFFFu));
}

TEST(MinimalPlugin, TolerantHostGoesOnAndGetsThePixels)
{
    HostOptions options;
    options.optionalCodesMayFail = true;
    options.drawBait = false; // the bare plugin draws under whatever switches the host holds
    TestHost host(options);
    ASSERT_TRUE(host.Start(kMinimal, kW, kH)) << host.Error();
    const Image input = Pattern();
    ASSERT_GE(host.AddInput(input), 0) << host.Error();
    for (const OptionalCall& c : OptionalCalls())
        EXPECT_TRUE(c.call(host)) << c.label << ": " << host.Error();

    for (float mix : {1.0f, 0.0f, 0.25f})
    {
        ASSERT_TRUE(host.SetParam("Mix", mix)) << host.Error();
        ASSERT_TRUE(host.SetTime(1.0)) << host.Error();
        host.ClearTarget(0.3f, 0.6f, 0.9f, 1.0f);
        ASSERT_TRUE(host.Process()) << host.Error();
        EXPECT_LE(MaxErrorAgainstReference(input, host.ReadPixels(), mix), 1.01f / 255.0f)
            << "Mix " << mix;
    }

    std::vector<uint32_t> expected;
    for (const OptionalCall& c : OptionalCalls())
        expected.push_back(c.code);
    EXPECT_EQ(host.SkippedCodes(), expected) << "each code once, in first-seen order";

    // Codes the plugin cannot leave out still fail: a frame without an input, a NaN value.
    EXPECT_FALSE(host.ProcessInputs({})) << "process (17) is not optional";
    EXPECT_FALSE(host.SetParam("Mix", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
    EXPECT_TRUE(host.Deinstantiate()) << host.Error();
    EXPECT_TRUE(host.Deinitialise()) << host.Error();
}

TEST(MinimalPlugin, StrictHostStopsAtEachOptionalCode)
{
    TestHost host;
    ASSERT_TRUE(host.Start(kMinimal, kW, kH)) << host.Error();
    ASSERT_GE(host.AddInput(Pattern()), 0) << host.Error();
    for (const OptionalCall& c : OptionalCalls())
    {
        EXPECT_FALSE(c.call(host)) << c.label;
        EXPECT_NE(host.Error().find(std::string(c.label) + " failed"), std::string::npos)
            << host.Error();
        EXPECT_NE(host.Error().find("may leave this code out"), std::string::npos) << host.Error();
    }
    EXPECT_TRUE(host.SkippedCodes().empty());
    ASSERT_TRUE(host.Process()) << host.Error();
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
