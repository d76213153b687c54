#include "platform/FileTime.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace platform
{

Instant InstantFromFileTime(FileTime time)
{
    // Floor division: file times before 1970 are negative seconds with non-negative nanoseconds.
    std::int64_t seconds = time / FileTimeTicksPerSecond;
    std::int64_t ticks = time % FileTimeTicksPerSecond;
    if (ticks < 0) {
        ticks += FileTimeTicksPerSecond;
        --seconds;
    }
    return Instant{seconds - UnixEpochSeconds, static_cast<std::uint32_t>(ticks * 100)};
}

FileTime FileTimeFromInstant(const Instant& instant)
{
    return FileTimeFromUnix(instant.seconds, instant.nanoseconds);
}

namespace
{

constexpr std::int64_t TicksPerMillisecond = 10'000;
constexpr std::int64_t SecondsPerDay = 86'400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

struct CivilDate {
    std::int64_t year;
    int month, day;
};

CivilDate CivilFromDays(std::int64_t days)
{
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const std::int64_t dayOfEra = days - era * 146'097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Milliseconds within the second, also for instants before 1601.
int MillisecondOf(FileTime time)
{
    std::int64_t ticks = time % FileTimeTicksPerSecond;
    if (ticks < 0)
        ticks += FileTimeTicksPerSecond;
    return static_cast<int>(ticks / TicksPerMillisecond);
}

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor)
{
    std::int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0)
        --quotient;
    return quotient;
}

CalendarTime FromTm(const std::tm& tm, int millisecond)
{
    CalendarTime calendar;
    calendar.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    calendar.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    calendar.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    calendar.day = static_cast<std::uint16_t>(tm.tm_mday);
    calendar.hour = static_cast<std::uint16_t>(tm.tm_hour);
    calendar.minute = static_cast<std::uint16_t>(tm.tm_min);
    calendar.second = static_cast<std::uint16_t>(std::min(tm.tm_sec, 59)); // a leap second shows as :59
    calendar.millisecond = static_cast<std::uint16_t>(millisecond);
    return calendar;
}

// Seconds since 1601 plus ticks below a second; file systems may hold times far outside what 64-bit ticks can
// express, and those stick to the ends of the range instead of overflowing.
FileTime SaturatingFileTime(std::int64_t secondsSince1601, std::int64_t ticks)
{
    constexpr std::int64_t Largest = std::numeric_limits<FileTime>::max() / FileTimeTicksPerSecond - 100;
    constexpr std::int64_t Smallest = std::numeric_limits<FileTime>::min() / FileTimeTicksPerSecond + 100;
    if (secondsSince1601 > Largest)
        return std::numeric_limits<FileTime>::max();
    if (secondsSince1601 < Smallest)
        return std::numeric_limits<FileTime>::min();
    return secondsSince1601 * FileTimeTicksPerSecond + ticks;
}

} // namespace

FileTime FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds)
{
    if (seconds > std::numeric_limits<std::int64_t>::max() - UnixEpochSeconds)
        return std::numeric_limits<FileTime>::max();
    return SaturatingFileTime(seconds + UnixEpochSeconds, static_cast<std::int64_t>(nanoseconds % 1'000'000'000 / 100));
}

namespace
{

constexpr std::int64_t SecondsPerHour = 3'600;

std::optional<CalendarTime> ConvertWithLocaltime(std::int64_t unixSeconds, int millisecond)
{
    const auto seconds = static_cast<std::time_t>(unixSeconds);
    if (static_cast<std::int64_t>(seconds) != unixSeconds)
        return std::nullopt;
    std::tm tm{};
    if (localtime_r(&seconds, &tm) == nullptr)
        return std::nullopt;
    if (tm.tm_year + 1900 < 0 || tm.tm_year + 1900 > 65'535)
        return std::nullopt;
    return FromTm(tm, millisecond);
}

std::optional<long> UtcOffsetAt(std::int64_t unixSeconds)
{
    const auto seconds = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (static_cast<std::int64_t>(seconds) != unixSeconds || localtime_r(&seconds, &tm) == nullptr)
        return std::nullopt;
    return tm.tm_gmtoff;
}

// In zones that count leap seconds ("right/..."), the clock's seconds are not UTC seconds, so local time is not
// UTC plus the offset: it is behind by the leap seconds so far. Such an hour, and an hour with a leap second in
// it, is converted by localtime_r alone.
bool OffsetArithmeticHolds(std::int64_t hourStart, long offset)
{
    for (const std::int64_t second : {hourStart, hourStart + SecondsPerHour - 1}) {
        const std::optional<CalendarTime> exact = ConvertWithLocaltime(second, 0);
        const FileTime instant = (second + UnixEpochSeconds) * FileTimeTicksPerSecond;
        if (!exact || !(*exact == ToUtcCalendar(instant + static_cast<FileTime>(offset) * FileTimeTicksPerSecond)))
            return false;
    }
    return true;
}

// localtime_r costs a lock and a zone-table search per call, a large share of a scan that converts every
// file's creation time. Files made close together share an hour, so each thread remembers the UTC offset of
// the last hour it converted, trusted only when the offset is the same at both ends of that hour (no zone
// change inside it). Like localtime_r itself, it does not notice a changed TZ until told (ForgetLocalTimeCache).
struct OffsetCache {
    std::int64_t hourStart = std::numeric_limits<std::int64_t>::min();
    long offset = 0;
};
thread_local OffsetCache offsetCache;

// Far enough from the ends of the range that adding any zone offset cannot overflow.
constexpr FileTime CacheableLimit = std::numeric_limits<FileTime>::max() / 2;


} // namespace

std::optional<CalendarTime> ToLocalCalendar(FileTime time)
{
    const std::int64_t unixSeconds = FloorDiv(time, FileTimeTicksPerSecond) - UnixEpochSeconds;
    const int millisecond = MillisecondOf(time);
    const std::int64_t hourStart = FloorDiv(unixSeconds, SecondsPerHour) * SecondsPerHour;
    if (time > CacheableLimit || time < -CacheableLimit)
        return ConvertWithLocaltime(unixSeconds, millisecond);
    OffsetCache& cache = offsetCache;
    if (cache.hourStart != hourStart) {
        const std::optional<long> atStart = UtcOffsetAt(hourStart);
        const std::optional<long> atEnd = UtcOffsetAt(hourStart + SecondsPerHour - 1);
        if (!atStart || !atEnd || *atStart != *atEnd || !OffsetArithmeticHolds(hourStart, *atStart))
            return ConvertWithLocaltime(unixSeconds, millisecond);
        cache.hourStart = hourStart;
        cache.offset = *atStart;
    }
    const CalendarTime local = ToUtcCalendar(time + static_cast<FileTime>(cache.offset) * FileTimeTicksPerSecond);
    // The clamped years at the edges of the range are no real local times.
    if (local.year == 0 || local.year == 65'535)
        return ConvertWithLocaltime(unixSeconds, millisecond);
    return local;
}

CalendarTime ToUtcCalendar(FileTime time)
{
    const std::int64_t totalSeconds = FloorDiv(time, FileTimeTicksPerSecond);
    const int millisecond = MillisecondOf(time);
    const std::int64_t unixSeconds = totalSeconds - UnixEpochSeconds;
    const std::int64_t days = FloorDiv(unixSeconds, SecondsPerDay);
    const std::int64_t secondOfDay = unixSeconds - days * SecondsPerDay;
    const CivilDate date = CivilFromDays(days);

    CalendarTime calendar;
    calendar.year = static_cast<std::uint16_t>(std::clamp<std::int64_t>(date.year, 0, 65'535));
    calendar.month = static_cast<std::uint16_t>(date.month);
    calendar.day = static_cast<std::uint16_t>(date.day);
    // 1970-01-01 was a Thursday (4).
    calendar.dayOfWeek = static_cast<std::uint16_t>(((days % 7) + 7 + 4) % 7);
    calendar.hour = static_cast<std::uint16_t>(secondOfDay / 3600);
    calendar.minute = static_cast<std::uint16_t>(secondOfDay / 60 % 60);
    calendar.second = static_cast<std::uint16_t>(secondOfDay % 60);
    calendar.millisecond = static_cast<std::uint16_t>(millisecond);
    return calendar;
}

CalendarTime ToLocalCalendarOrUtc(FileTime time)
{
    if (auto local = ToLocalCalendar(time))
        return *local;
    return ToUtcCalendar(time);
}

CalendarTime CurrentUtcCalendar()
{
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    std::tm tm{};
    gmtime_r(&now.tv_sec, &tm);
    return FromTm(tm, static_cast<int>(now.tv_nsec / 1'000'000));
}

FileTime CalendarToFileTime(const CalendarTime& calendar)
{
    // Months outside 1..12 are folded into the year so that the day arithmetic stays defined.
    std::int64_t year = calendar.year;
    std::int64_t month = calendar.month;
    if (month < 1 || month > 12) {
        const std::int64_t zeroBased = month - 1;
        year += FloorDiv(zeroBased, 12);
        month = zeroBased - FloorDiv(zeroBased, 12) * 12 + 1;
    }
    const std::int64_t days = DaysFromCivil(year, month, 1) + static_cast<std::int64_t>(calendar.day) - 1;
    const std::int64_t seconds =
        (days * SecondsPerDay) + calendar.hour * 3600 + calendar.minute * 60 + calendar.second + UnixEpochSeconds;
    return SaturatingFileTime(seconds, static_cast<std::int64_t>(calendar.millisecond) * TicksPerMillisecond);
}

std::string CalendarText(const CalendarTime& calendar)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d  %02d:%02d:%02d", calendar.month, calendar.day, calendar.year,
                  calendar.hour, calendar.minute, calendar.second);
    return buffer;
}

void ForgetLocalTimeCache()
{
    offsetCache = OffsetCache{};
}

} // namespace platform
