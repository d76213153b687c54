#include "platform/FileTime.h"

#include "tests/common/TimeHelpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

using namespace platform;


TEST(FileTime, UnixConversionCountsFromSixteenHundredOne)
{
    EXPECT_EQ(FileTimeFromUnix(0, 0), 116'444'736'000'000'000);
    // Below 100 ns is dropped, not rounded.
    EXPECT_EQ(FileTimeFromUnix(1, 199), 116'444'736'010'000'001);
    EXPECT_EQ(FileTimeFromUnix(-UnixEpochSeconds, 0), 0);
    // Times a file system can hold but 64-bit ticks cannot stick to the ends instead of wrapping.
    EXPECT_EQ(FileTimeFromUnix(std::numeric_limits<std::int64_t>::max(), 0), std::numeric_limits<FileTime>::max());
    EXPECT_EQ(FileTimeFromUnix(std::numeric_limits<std::int64_t>::min(), 0), std::numeric_limits<FileTime>::min());
    EXPECT_EQ(CalendarToFileTime(Calendar(65535, 12, 31, 23, 59, 59, 999)), std::numeric_limits<FileTime>::max());
}

TEST(FileTime, UtcCalendarRoundTrips)
{
    struct Case {
        CalendarTime calendar;
        int dayOfWeek;
    };
    const Case cases[] = {
        {Calendar(1601, 1, 1, 0, 0, 0), 1},          // the zero file time, a Monday
        {Calendar(1970, 1, 1, 0, 0, 0), 4},          // Thursday
        {Calendar(2000, 2, 29, 23, 59, 59, 999), 2}, // leap day of a century leap year
        {Calendar(2024, 7, 3, 9, 5, 7, 250), 3},     {Calendar(2100, 3, 1, 12, 0, 0), 1},
        {Calendar(1600, 12, 31, 19, 0, 0), 0}, // before the zero file time
    };
    for (const Case& c : cases) {
        const FileTime time = CalendarToFileTime(c.calendar);
        CalendarTime back = ToUtcCalendar(time);
        EXPECT_EQ(back.dayOfWeek, c.dayOfWeek) << back.year << "-" << back.month << "-" << back.day;
        back.dayOfWeek = 0;
        EXPECT_EQ(back, c.calendar) << c.calendar.year;
    }
    EXPECT_EQ(CalendarToFileTime(Calendar(1601, 1, 1, 0, 0, 0)), 0);
    EXPECT_LT(CalendarToFileTime(Calendar(1600, 12, 31, 19, 0, 0)), 0);
}

TEST(FileTime, CalendarComparisonIsAtMillisecondResolution)
{
    const FileTime a = FileTimeFromUnix(1'700'000'000, 123'400'000);
    const FileTime b = FileTimeFromUnix(1'700'000'000, 123'999'999);
    EXPECT_EQ(CalendarToFileTime(ToUtcCalendar(a)), CalendarToFileTime(ToUtcCalendar(b)));
    const FileTime c = FileTimeFromUnix(1'700'000'000, 124'000'000);
    EXPECT_LT(CalendarToFileTime(ToUtcCalendar(a)), CalendarToFileTime(ToUtcCalendar(c)));
}

TEST(FileTime, OutOfRangeFieldsStillCompare)
{
    // The current time plus a year can land on 29 February of a common year.
    EXPECT_EQ(CalendarToFileTime(Calendar(2025, 2, 29, 0, 0, 0)), CalendarToFileTime(Calendar(2025, 3, 1, 0, 0, 0)));
    EXPECT_EQ(CalendarToFileTime(Calendar(2025, 13, 1, 0, 0, 0)), CalendarToFileTime(Calendar(2026, 1, 1, 0, 0, 0)));
    EXPECT_EQ(CalendarToFileTime(Calendar(2025, 0, 1, 0, 0, 0)), CalendarToFileTime(Calendar(2024, 12, 1, 0, 0, 0)));
}

TEST(FileTime, LocalCalendarFollowsTheZoneRulesOfThatDate)
{
    ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    const FileTime summer = CalendarToFileTime(Calendar(2024, 7, 3, 13, 5, 7, 42));
    const FileTime winter = CalendarToFileTime(Calendar(2024, 1, 3, 13, 5, 7));
    const auto summerLocal = ToLocalCalendar(summer);
    const auto winterLocal = ToLocalCalendar(winter);
    ASSERT_TRUE(summerLocal && winterLocal);
    EXPECT_EQ(summerLocal->hour, 9);
    EXPECT_EQ(summerLocal->millisecond, 42);
    EXPECT_EQ(summerLocal->dayOfWeek, 3);
    EXPECT_EQ(winterLocal->hour, 8);

    // West of UTC the zero file time falls in 1600: still a valid, earlier key.
    const auto zeroLocal = ToLocalCalendar(0);
    ASSERT_TRUE(zeroLocal);
    EXPECT_EQ(zeroLocal->year, 1600);
    EXPECT_LT(CalendarToFileTime(*zeroLocal), 0);
}

// Whatever the zone, the cached conversion gives what localtime_r gives: in zones that count leap seconds the
// clock is not UTC plus an offset, and a cache built on that arithmetic would be 27 s off today.
TEST(FileTime, LocalCalendarAgreesWithLocaltimeInEveryKindOfZone)
{
    const char* const zones[] = {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "right/UTC", "right/Europe/Berlin",
                                 "Australia/Lord_Howe"};
    // Both ends of a year, a leap second's hour (end of 2016), a change of daylight saving time, and now.
    const std::int64_t instants[] = {1'483'228'799, 1'483'228'800, 1'483'225'200, 1'710'054'000, 1'710'057'600,
                                     1'700'000'000, std::time(nullptr)};
    for (const char* zoneName : zones) {
        SCOPED_TRACE(zoneName);
        if (zoneName[0] == 'r' || zoneName[0] == 'A') {
            if (::access((std::string("/usr/share/zoneinfo/") + zoneName).c_str(), R_OK) != 0) {
                ADD_FAILURE() << "tzdata is missing " << zoneName;
                continue;
            }
        }
        ZoneGuard zone(zoneName);
        for (const std::int64_t instant : instants) {
            for (const std::int64_t second : {instant, instant + 1, instant - 1}) {
                SCOPED_TRACE(second);
                const std::time_t seconds = static_cast<std::time_t>(second);
                std::tm expected{};
                ASSERT_NE(localtime_r(&seconds, &expected), nullptr);
                const auto local = ToLocalCalendar(FileTimeFromUnix(second, 250'000'000));
                ASSERT_TRUE(local);
                EXPECT_EQ(local->year, expected.tm_year + 1900);
                EXPECT_EQ(local->month, expected.tm_mon + 1);
                EXPECT_EQ(local->day, expected.tm_mday);
                EXPECT_EQ(local->hour, expected.tm_hour);
                EXPECT_EQ(local->minute, expected.tm_min);
                EXPECT_EQ(local->second, expected.tm_sec);
                EXPECT_EQ(local->millisecond, 250);
            }
        }
    }
}

TEST(FileTime, LocalCalendarFailsOnlyBeyondTheCalendar)
{
    ZoneGuard zone("UTC0");
    EXPECT_EQ(ToLocalCalendar(FileTimeFromUnix(1'000'000'000, 0)), ToUtcCalendar(FileTimeFromUnix(1'000'000'000, 0)));
    const FileTime farAhead = std::numeric_limits<FileTime>::max();
    ASSERT_TRUE(ToLocalCalendar(farAhead).has_value());
    EXPECT_EQ(ToLocalCalendar(farAhead)->year, 30828);

    // Years before 0 do not fit the calendar fields: the fallback still gives a key (clamped to year 0).
    const FileTime farBack = std::numeric_limits<FileTime>::min();
    EXPECT_FALSE(ToLocalCalendar(farBack).has_value());
    EXPECT_EQ(ToLocalCalendarOrUtc(farBack).year, 0);
}

TEST(FileTime, CurrentUtcCalendarIsNow)
{
    const std::time_t before = std::time(nullptr);
    const FileTime now = CalendarToFileTime(CurrentUtcCalendar());
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(now, FileTimeFromUnix(before, 0));
    EXPECT_LT(now, FileTimeFromUnix(after + 1, 0));
}
