// Local time stamps of the performance log: calendar order and field widths, as read from the
// C runtime's broken-down time.
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace
{
// "YYYY-MM-DD hh:mm:ss" of a time, composed field by field.
std::string Expected(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}
} // namespace

TEST(LocalTime, StampIsYearMonthDayThenTime)
{
    const std::time_t before = std::time(nullptr);
    char stamp[32] = {};
    ASSERT_TRUE(platform::LocalTimeStamp(stamp, sizeof stamp));
    const std::time_t after = std::time(nullptr);
    // The clock may tick between the reads: the stamp is one of the seconds in between.
    bool matched = false;
    for (std::time_t t = before; t <= after && !matched; ++t)
        matched = Expected(t) == stamp;
    EXPECT_TRUE(matched) << stamp << " vs " << Expected(before);

    char small[8] = {};
    EXPECT_FALSE(platform::LocalTimeStamp(small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(platform::LocalTimeStamp(nullptr, 32));
}
