// What a host sees of the plugin: identity blocks byte for byte, capabilities, the instance
// lifecycle on one and many objects, and host GL state left exactly as found.
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ffglhost;

// Works on the loaded library alone: no instance is created, so these answers must be available to
// a host before it sets anything up.
TEST(PluginAbi, InfoBlocksByteForByte)
{
    PluginLibrary lib;
    ASSERT_TRUE(lib.Load(FX_PLUGIN_PATH)) << lib.Error();
    const ffglhost::abi::PluginInfo* info = lib.GetInfo();
    ASSERT_NE(info, nullptr);
    const unsigned char expected[32] = {2,   0,   0,   0,   1,   0,   0,   0,   'Q', 'G', '0',
                                        '9', 'Q', 'u', 'a', 'r', 'n', 'i', ' ', 'G', 'l', 'i',
                                        'm', 'm', 'a', 'r', 'k', 0,   0,   0,   0,   0};
    // memcmp goes on past zero bytes, where a string comparison would already stop at the second
    // byte. A change in field order, width or padding therefore fails here too.
    EXPECT_EQ(std::memcmp(info, expected, 32), 0);

    const ffglhost::abi::ExtendedInfo* ext = lib.GetExtendedInfo();
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->pluginMajor, 1u);
    EXPECT_EQ(ext->pluginMinor, 0u);
    ASSERT_NE(ext->description, nullptr);
    ASSERT_NE(ext->about, nullptr);
    EXPECT_STREQ(ext->description, "");
    EXPECT_STREQ(ext->about, "");
    EXPECT_EQ(ext->extendedDataSize, 0u);
    EXPECT_EQ(ext->extendedData, nullptr);

    // The order matters: the V1 entry must refuse, and that refusal must not keep the current
    // entry from succeeding right after it.
    EXPECT_EQ(lib.InitialiseV1(), ffglhost::abi::kFail);
    EXPECT_EQ(lib.Initialise(), ffglhost::abi::kSuccess);
    EXPECT_EQ(lib.GetPluginCaps(5), 1u);
    EXPECT_EQ(lib.GetPluginCaps(10), 1u);
    EXPECT_EQ(lib.GetPluginCaps(11), 1u);
    // Together with 5, 10 and 11 above, this list covers every index from 0 to 17, so a capability
    // newly switched on in that range fails until it is moved out of the list.
    for (uint32_t cap : {0u, 1u, 2u, 3u, 4u, 6u, 7u, 8u, 9u, 12u, 13u, 14u, 15u, 16u, 17u})
        EXPECT_EQ(lib.GetPluginCaps(cap), 0u) << cap;
    EXPECT_EQ(lib.Deinitialise(), ffglhost::abi::kSuccess);
}

TEST(PluginAbi, ParameterTableAsHostsReadIt)
{
    PluginLibrary lib;
    ASSERT_TRUE(lib.Load(FX_PLUGIN_PATH)) << lib.Error();
    ASSERT_EQ(lib.Initialise(), ffglhost::abi::kSuccess);
    auto all = lib.DescribeAll();
    // Fatal on a mismatch because the checks below index by position up to 20. Inserting or
    // removing a parameter shifts those positions as well as the count.
    ASSERT_EQ(all.size(), 21u);
    EXPECT_EQ(all[17].name, "Scope");
    EXPECT_EQ(all[17].type, 11u);
    EXPECT_FLOAT_EQ(all[17].defaultValue, 0.0f);
    ASSERT_EQ(all[17].options.size(), 2u);
    EXPECT_EQ(all[17].options[0], "Full Frame");
    EXPECT_EQ(all[18].options[0], "Alpha (QuarnAlpha)");
    EXPECT_EQ(all[20].displayName, "Render Scale");
    EXPECT_TRUE(all[16].hasRange);
    EXPECT_FLOAT_EQ(all[16].max, 2.0f);
    for (const ParamDesc& p : all)
    {
        // find returns npos when no underscore occurs. Only the display name is held to this; the
        // internal name is just printed on failure.
        EXPECT_EQ(p.displayName.find('_'), std::string::npos) << p.name;
        EXPECT_EQ(lib.ParameterVisibility(p.index), 1u);
        EXPECT_EQ(lib.ParameterUsage(p.index), 0u);
    }
    lib.Deinitialise();
}

TEST(PluginAbi, InstancesAreIndependentAndSurviveRepeatedSetUp)
{
    TestHost host;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, 32, 32)) << host.Error();
    void* a = host.Primary();
    void* b = host.Instantiate();
    ASSERT_NE(b, nullptr) << host.Error();
    ASSERT_NE(a, b);
    ASSERT_TRUE(host.SetParam("Hue", 0.25f, a));
    EXPECT_FLOAT_EQ(host.GetParam("Hue", a), 0.25f);
    // The write to a must not reach b, which still reads the default 0.5; storage shared between
    // instances would give 0.25 here.
    EXPECT_FLOAT_EQ(host.GetParam("Hue", b), 0.5f);

    // Display text in real units, and refusal of non-finite values.
    auto text = host.Plugin().ParameterDisplay(a, uint32_t(host.ParamIndex("Hue")));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "0.25");
    auto mat = host.Plugin().ParameterDisplay(a, uint32_t(host.ParamIndex("Material")));
    ASSERT_TRUE(mat.has_value());
    EXPECT_EQ(*mat, "None");
    // A refused value must also leave the stored one alone, hence the read back of 0.25 after both
    // attempts.
    EXPECT_FALSE(host.SetParam("Hue", NAN, a));
    EXPECT_FALSE(host.SetParam("Hue", INFINITY, a));
    EXPECT_FLOAT_EQ(host.GetParam("Hue", a), 0.25f);

    Image opaque(32, 32);
    opaque.Fill(1, 1, 1, 1);
    host.AddInput(opaque);
    ASSERT_TRUE(host.RenderAt(1.0, a)) << host.Error();
    // Reference picture, taken while a has Hue 0.25 and before any instance is released.
    Image first = host.ReadPixels();

    // Release and set up again, on one object and then on many.
    for (int round = 0; round < 3; ++round)
    {
        // b is replaced three times while a stays alive; afterwards a is released while the last b
        // lives on, so neither teardown may take away what the other instance needs.
        ASSERT_TRUE(host.Deinstantiate(b));
        b = host.Instantiate();
        ASSERT_NE(b, nullptr) << host.Error();
    }
    ASSERT_TRUE(host.Deinstantiate(a));
    a = host.Instantiate();
    ASSERT_NE(a, nullptr) << host.Error();
    // A fresh instance starts from the defaults, so Hue has to be set to 0.25 again before its
    // picture can match the first one.
    ASSERT_TRUE(host.SetParam("Hue", 0.25f, a));
    ASSERT_TRUE(host.RenderAt(1.0, a)) << host.Error();
    Image again = host.ReadPixels();
    // Fatal on a mismatch, since the loop uses the first picture's size to index both.
    ASSERT_EQ(first.rgba.size(), again.rgba.size());
    for (size_t i = 0; i < first.rgba.size(); ++i)
        ASSERT_NEAR(first.rgba[i], again.rgba[i], 1e-6);
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}

TEST(PluginAbi, ZeroInputsFailAndLeaveTheFramebufferAlone)
{
    TestHost host;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, 16, 16)) << host.Error();
    // Three different colour values, so that a clear to one grey level or swapped channels would
    // show. The tolerance below leaves room for rounding: an 8-bit target would hold 0.25 as
    // 64/255, about 0.251.
    host.ClearTarget(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_FALSE(host.ProcessInputs({}));
    Image out = host.ReadPixels();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            auto p = out.Pixel(x, y);
            ASSERT_NEAR(p[0], 0.25f, 1e-2);
            ASSERT_NEAR(p[1], 0.5f, 1e-2);
            ASSERT_NEAR(p[2], 0.75f, 1e-2);
        }
    // Here the count claims one texture but the array pointer is null; the next record has an
    // array whose only entry is null. The pixels were read before these two calls, which are
    // judged by their return value and the violation list.
    ffglhost::abi::FrameRecord nullArray{1, nullptr, host.TargetFramebuffer()};
    EXPECT_EQ(host.ProcessRecord(nullArray), ffglhost::abi::kFail);
    ffglhost::abi::Texture* none[1] = {nullptr};
    ffglhost::abi::FrameRecord nullFirst{1, none, host.TargetFramebuffer()};
    EXPECT_EQ(host.ProcessRecord(nullFirst), ffglhost::abi::kFail);
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
