// plugMain without a GL context: the prototype, parameter queries and bad input.
// This binary's only registration record lives here, with a factory that counts objects.
#include "effects/Vimo_Glimmark.h"
#include "kit/FFGLTypes.h"
#include "kit/PluginInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Drives plugMain as a host does, through numeric function codes and an FFMixed input, and checks
// the answers. The registration record gives plugMain a factory for counted objects, and U and P
// pack the input for each call. The object made to answer parameter queries outlives a single call
// and can outlive a test, so the counting test sends FF_DEINITIALISE first. Numeric answers come
// back through Call, while a pointer answer has to be read from plugMain directly.
FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue,
                                   FFInstanceID instanceID);

namespace
{
int g_made = 0;
// Never reset, unlike g_made, so it returns to zero only if each construction in the process meets
// its destruction.
int g_alive = 0;

class CountedGlimmark : public Vimo_Glimmark
{
public:
    CountedGlimmark()
    {
        ++g_made;
        ++g_alive;
    }
    // The override compiles only because the base destructor is virtual, so deleting through a
    // Vimo_Glimmark pointer still lowers the count.
    ~CountedGlimmark() override { --g_alive; }
};

FFResult Factory(CFFGLPluginManager** out)
{
    *out = new CountedGlimmark();
    return FF_SUCCESS;
}

// Namespace scope makes this constructor run before the tests start, so the factory is in place
// for the first plugMain call.
const CFFGLPluginInfo s_record(Factory, "QG09", "Quarni Glimmark", 2, 1, 1, 0, FF_EFFECT, "", "");

FFMixed U(FFUInt32 v)
{
    FFMixed m;
    // Clears the wider member first: on a 64-bit build UIntValue covers only four of the pointer's
    // eight bytes, and the rest would be indeterminate.
    m.PointerValue = nullptr;
    m.UIntValue = v;
    return m;
}

FFMixed P(const void* p)
{
    FFMixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
}

// Keeps only the 32-bit member of the answer, which would cut a 64-bit pointer in half.
FFUInt32 Call(FFUInt32 code, FFMixed in, void* inst = nullptr)
{
    return plugMain(code, in, inst).UIntValue;
}
} // namespace

TEST(KitPlugMain, QueriesMakeOnePrototypeWithoutGL)
{
    Call(FF_DEINITIALISE, U(0));
    g_made = 0;
    EXPECT_EQ(Call(FF_GET_NUM_PARAMETERS, U(0)), 21u);
    EXPECT_EQ(Call(FF_GET_PARAMETER_TYPE, U(14)), FF_TYPE_OPTION);
    EXPECT_EQ(Call(FF_INITIALISE_V2, U(0)), FF_SUCCESS);
    // The float travels as its bits: 0x3ED70A3D has exponent 125, so 2^-2, and fraction 0.68,
    // giving 0.25 * 1.68 = 0.42.
    EXPECT_EQ(Call(FF_GET_PARAMETER_DEFAULT, U(0)), 0x3ED70A3Du); // 0.42f
    // The count covers the four calls since the reset, so they all shared one object.
    EXPECT_EQ(g_made, 1);
    EXPECT_EQ(Call(FF_DEINITIALISE, U(0)), FF_SUCCESS);
    EXPECT_EQ(g_alive, 0);
}

TEST(KitPlugMain, ObjectWithoutGLIsDestroyedWithoutGLCalls)
{
    // GLEW is not initialised in this process: any GL call through it would crash.
    auto* fx = new CountedGlimmark();
    delete fx;
    SUCCEED();
}

TEST(KitPlugMain, BadInputFailsCleanly)
{
    // A real, non-null address that plugMain never handed out, so a null check alone would not
    // reject it.
    int garbage = 7;
    struct Case
    {
        FFUInt32 code;
        FFMixed input;
        void* instance;
    };
    const Case cases[] = {
        {3, U(0), nullptr},
        {99, U(0), nullptr},
        {0xFFFFFFFFu, U(0), nullptr},
        {FF_INITIALISE_V1, U(0), nullptr},
        // instance codes without an instance, or with one we never made
        {FF_GET_PARAMETER_DISPLAY, U(0), nullptr},
        {FF_SET_PARAMETER, U(0), nullptr},
        {FF_GET_PARAMETER, U(0), &garbage},
        {FF_GET_INPUT_STATUS, U(0), nullptr},
        {FF_PROCESS_OPENGL, U(0), &garbage},
        {FF_DEINSTANTIATE_GL, U(0), &garbage},
        {FF_SET_TIME, U(0), nullptr},
        {FF_CONNECT, U(0), nullptr},
        {FF_RESIZE, U(0), nullptr},
        {FF_SET_BEATINFO, U(0), nullptr},
        {FF_SET_PARAMETER_ELEMENT_VALUE, U(0), nullptr},
        // null records
        {FF_INSTANTIATE_GL, P(nullptr), nullptr},
        {FF_GET_PARAMETER_ELEMENT_NAME, P(nullptr), nullptr},
        {FF_GET_PARAMETER_ELEMENT_VALUE, P(nullptr), nullptr},
        {FF_GET_RANGE, P(nullptr), nullptr},
        {FF_GET_PARAMETER_DISPLAY_NAME, P(nullptr), nullptr},
        {FF_GET_PARAMETER_GROUP, P(nullptr), nullptr},
        {FF_SET_HOSTINFO, P(nullptr), nullptr},
        // out-of-range parameter indices
        {FF_GET_PARAMETER_NAME, U(21), nullptr},
        {FF_GET_PARAMETER_DEFAULT, U(9999), nullptr},
        {FF_GET_PARAMETER_TYPE, U(0xFFFFFFFFu), nullptr},
        {FF_GET_NUM_PARAMETER_ELEMENTS, U(21), nullptr},
        {FF_GET_PARAMETER_USAGE, U(21), nullptr},
        {FF_GET_PARAMETER_VISIBILITY, U(21), nullptr},
        {FF_GET_THUMBNAIL, U(0), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.code, c.input, c.instance), FF_FAIL) << "code " << c.code;

    // Parameter 14 has 12 entries, 0 to 11, so 12 is the first index past the end.
    GetParameterElementNameStruct badElement{14, 12};
    EXPECT_EQ(Call(FF_GET_PARAMETER_ELEMENT_NAME, P(&badElement)), FF_FAIL);
    GetParameterElementNameStruct notOption{0, 0};
    EXPECT_EQ(Call(FF_GET_PARAMETER_ELEMENT_NAME, P(&notOption)), FF_FAIL);
    RangeStruct badRange{21, 0, 0};
    EXPECT_EQ(Call(FF_GET_RANGE, P(&badRange)), FF_FAIL);
    char buf[8];
    ParamTextOutStruct badName{21, {buf, 8}};
    EXPECT_EQ(Call(FF_GET_PARAMETER_DISPLAY_NAME, P(&badName)), FF_FAIL);
    // The last two values become INT_MAX and -1 when narrowed to int; a signed test for index < 21
    // would let -1 through.
    for (FFUInt32 index : {21u, 22u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        // The fill makes stray writes visible: both failing text calls below must leave all eight
        // bytes as they are.
        std::memset(buf, '#', sizeof buf);
        ParamTextOutStruct group{index, {buf, 8}};
        EXPECT_EQ(Call(FF_GET_PARAMETER_GROUP, P(&group)), FF_FAIL) << index;
        ParamTextOutStruct name{index, {buf, 8}};
        EXPECT_EQ(Call(FF_GET_PARAMETER_DISPLAY_NAME, P(&name)), FF_FAIL) << index;
        EXPECT_EQ(std::string(buf, 8), "########") << index;
        GetParameterElementNameStruct element{index, 0};
        EXPECT_EQ(Call(FF_GET_PARAMETER_ELEMENT_VALUE, P(&element)), FF_FAIL) << index;
    }
}

TEST(KitPlugMain, AnswersEntriesRangesAndDisplayNames)
{
    GetParameterElementNameStruct gas{14, 7};
    auto* name = static_cast<const char*>(
        plugMain(FF_GET_PARAMETER_ELEMENT_NAME, P(&gas), nullptr).PointerValue);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Gas Fire");
    // Entry 7 has the value 7.0, returned as float bits; memcpy recovers it without breaking the
    // aliasing rules.
    FFUInt32 bits = Call(FF_GET_PARAMETER_ELEMENT_VALUE, P(&gas));
    float value;
    std::memcpy(&value, &bits, 4);
    EXPECT_FLOAT_EQ(value, 7.0f);
    EXPECT_EQ(Call(FF_GET_NUM_PARAMETER_ELEMENTS, U(14)), 12u);

    // Starts outside the expected 0 to 2, so a success that wrote nothing would show.
    RangeStruct range{16, -1, -1};
    EXPECT_EQ(Call(FF_GET_RANGE, P(&range)), FF_SUCCESS);
    EXPECT_FLOAT_EQ(range.min, 0.0f);
    EXPECT_FLOAT_EQ(range.max, 2.0f);

    char buf[32];
    std::memset(buf, '#', sizeof buf);
    ParamTextOutStruct dn{9, {buf, 5}};
    EXPECT_EQ(Call(FF_GET_PARAMETER_DISPLAY_NAME, P(&dn)), FF_SUCCESS);
    EXPECT_EQ(std::string(buf, 6), "Motio#"); // at most maxToWrite bytes, no terminator
    dn.out.maxToWrite = 32;
    EXPECT_EQ(Call(FF_GET_PARAMETER_DISPLAY_NAME, P(&dn)), FF_SUCCESS);
    EXPECT_EQ(std::string(buf, 12), "Motion Decay");

    EXPECT_EQ(Call(FF_GET_PLUGIN_CAPS, U(FF_CAP_SET_TIME)), 1u);
    EXPECT_EQ(Call(FF_GET_PLUGIN_CAPS, U(FF_CAP_MINIMUM_INPUT_FRAMES)), 1u);
    EXPECT_EQ(Call(FF_GET_PLUGIN_CAPS, U(FF_CAP_MAXIMUM_INPUT_FRAMES)), 1u);
    for (FFUInt32 cap : {0u, 1u, 2u, 3u, 4u, 6u, 12u, 15u, 16u, 17u, 100u})
        EXPECT_EQ(Call(FF_GET_PLUGIN_CAPS, U(cap)), 0u) << cap;
    EXPECT_EQ(Call(FF_GET_PLUGIN_SHORT_NAME, U(0)), 0u);
    Call(FF_DEINITIALISE, U(0));
}
