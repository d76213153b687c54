/*
 * Time-zone and calendar helpers shared by time tests. ZoneGuard sets TZ for its lifetime,
 * restores the old value or unsets it on destruction, and after each change reapplies the zone
 * through tzset and platform::ForgetLocalTimeCache. Calendar builds a platform::CalendarTime from
 * plain ints.
 */
#pragma once

#include "platform/FileTime.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Pins the process's time zone for one test and puts the old one back.
class ZoneGuard
{
public:
    // Saves TZ before overwriting it so the destructor can restore exactly the prior state,
    // including its absence.
    explicit ZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous = old;
        setenv("TZ", zone, 1);
        Apply();
    }
    // An unset original TZ is restored by unsetting, not by setting an empty value.
    ~ZoneGuard()
    {
        if (previous)
            setenv("TZ", previous->c_str(), 1);
        else
            unsetenv("TZ");
        Apply();
    }
    // A copy would restore the saved zone twice, possibly over a guard made later.
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    // tzset rereads TZ for the C library; the platform cache is cleared too so it cannot keep
    // answering for the previous zone.
    static void Apply()
    {
        tzset();
        platform::ForgetLocalTimeCache();
    }

    // Empty when TZ was not set at construction.
    std::optional<std::string> previous;
};

// Value-initialised so fields not set here are zero; every argument is narrowed to uint16_t.
inline platform::CalendarTime Calendar(int year, int month, int day, int hour, int minute, int second,
                                       int millisecond = 0)
{
    platform::CalendarTime c{};
    c.year = static_cast<std::uint16_t>(year);
    c.month = static_cast<std::uint16_t>(month);
    c.day = static_cast<std::uint16_t>(day);
    c.hour = static_cast<std::uint16_t>(hour);
    c.minute = static_cast<std::uint16_t>(minute);
    c.second = static_cast<std::uint16_t>(second);
    c.millisecond = static_cast<std::uint16_t>(millisecond);
    return c;
}
