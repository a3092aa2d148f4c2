// Lookups by name that remember the name's address: the small map itself, and the parameter
// search the framework runs every frame, which must never answer for a text it was not asked.
#include "effects/Vimo_Glimmark.h"
#include "kit/NameCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(NameCache, KeysAreAddressesAndAFullTableStillAnswers)
{
    NameCache<int, 8> cache;
    static const char a[] = "time";
    static const char b[] = "time"; // the same text at another address
    EXPECT_EQ(cache.Find(a), nullptr);
    EXPECT_TRUE(cache.Insert(a, 1));
    EXPECT_FALSE(cache.Insert(a, 2)) << "an address is stored once";
    ASSERT_NE(cache.Find(a), nullptr);
    EXPECT_EQ(*cache.Find(a), 1);
    EXPECT_EQ(cache.Find(b), nullptr);
    EXPECT_EQ(cache.Find(nullptr), nullptr);
    EXPECT_FALSE(cache.Insert(nullptr, 3));

    // Fill it: seven entries fit, the eighth is refused, and every lookup (hit or miss) ends.
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
        names.push_back("n" + std::to_string(i));
    int stored = 1;
    for (int i = 0; i < 10; ++i)
        stored += cache.Insert(names[size_t(i)].c_str(), 10 + i);
    EXPECT_EQ(stored, 7);
    EXPECT_TRUE(cache.Full());
    for (int i = 0; i < 6; ++i)
    {
        ASSERT_NE(cache.Find(names[size_t(i)].c_str()), nullptr) << i;
        EXPECT_EQ(*cache.Find(names[size_t(i)].c_str()), 10 + i);
    }
    EXPECT_EQ(cache.Find(names[9].c_str()), nullptr);
    EXPECT_EQ(cache.Find(b), nullptr);

    cache.Clear();
    EXPECT_EQ(cache.count, 0);
    EXPECT_EQ(cache.Find(a), nullptr);
}

TEST(FindParam, AnswersForTheTextEvenWhenItsMemoryIsReused)
{
    Vimo_Glimmark fx;
    char name[32];
    struct Case
    {
        const char* text;
        bool present;
    };
    // One buffer, asked again and again with other texts: each answer is that text's parameter.
    const Case cases[] = {{"Threshold", true}, {"Hue", true},       {"No_Such", false},
                          {"Softness", true},  {"Threshold", true}, {"", false}};
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
        {
            std::strcpy(name, c.text);
            const ffglqs::Param* p = fx.FindParam(name);
            if (!c.present)
            {
                EXPECT_EQ(p, nullptr) << c.text;
                continue;
            }
            ASSERT_NE(p, nullptr) << c.text;
            EXPECT_EQ(p->name, c.text);
        }
    // Literals, as the framework asks: the same parameter object every time.
    EXPECT_EQ(fx.FindParam("Studio_3D"), fx.FindParam("Studio_3D"));
    EXPECT_EQ(fx.FindParam("Studio_3D")->name, "Studio_3D");
    EXPECT_EQ(fx.FindParam(nullptr), nullptr);
}
