#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform
{

// 100-ns intervals since 1601-01-01 00:00 UTC. 0 is the "zero file time" that a failed read yields; it stays the
// earliest instant any file can have, so such a file wins every election of an original.
using FileTime = std::int64_t;

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t UnixEpochSeconds = 11'644'473'600;
constexpr std::int64_t FileTimeTicksPerSecond = 10'000'000;

FileTime FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds);

// An instant in UTC at the full resolution of the file system: seconds since 1970-01-01 00:00 UTC and the
// nanoseconds within that second. Originals are elected by these; a 100-ns file time or a local calendar time
// would tie files that are not simultaneous, or order them by the zone's offset.
struct Instant {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    friend auto operator<=>(const Instant&, const Instant&) = default;
};

// The file time's instant (exact: every file time is a whole number of 100-ns ticks).
Instant InstantFromFileTime(FileTime time);
// The instant rounded down to its 100-ns tick, for display.
FileTime FileTimeFromInstant(const Instant& instant);

struct CalendarTime {
    std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const CalendarTime&, const CalendarTime&) = default;
};

// Local time under the zone rules in force on that date (localtime_r); nullopt when the C library cannot convert
// the instant or its year does not fit the calendar fields.
std::optional<CalendarTime> ToLocalCalendar(FileTime time);
// Local conversions are cached per thread by the hour; a thread that changed TZ (and called tzset) calls this.
void ForgetLocalTimeCache();

// The same instant as UTC, by arithmetic alone, so it never fails (years outside 0..65535 are clamped).
CalendarTime ToUtcCalendar(FileTime time);

// ToLocalCalendar, or ToUtcCalendar where the local conversion fails: a creation key that always exists.
CalendarTime ToLocalCalendarOrUtc(FileTime time);

CalendarTime CurrentUtcCalendar();

// Takes the fields as they are, without any zone, at millisecond resolution. Out-of-range fields are not rejected:
// day 29 of February in a common year simply counts as 1 March, so a comparison of two keys always works.
FileTime CalendarToFileTime(const CalendarTime& calendar);

// "%02d/%02d/%d  %02d:%02d:%02d": month, day, year, two blanks, 24-hour time.
std::string CalendarText(const CalendarTime& calendar);

} // namespace platform
