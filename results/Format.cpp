/*
 * Turns numbers, byte sizes and file times into display text. Each formatter writes into a fixed
 * stack buffer with snprintf. File times are read with statx and go through the platform's
 * calendar conversion.
 */
#include "results/Format.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{

// Every text fits easily: the longest is a size of about 17 billion GB.
constexpr std::size_t TextBufferSize = 260;

platform::FileTime FromStatx(const struct statx_timestamp& stamp)
{
    // Passes both the seconds and the nanoseconds, so sub-second precision is kept.
    return platform::FileTimeFromUnix(stamp.tv_sec, stamp.tv_nsec);
}

} // namespace

std::string FormatNumber(std::uint64_t value)
{
    constexpr std::uint64_t Thousand = 1'000;
    constexpr std::uint64_t Million = 1'000'000;
    constexpr std::uint64_t Billion = 1'000'000'000;
    constexpr std::uint64_t Trillion = 1'000'000'000'000;
    using Unsigned = unsigned long long;

    char buffer[TextBufferSize];
    // In each band the leading group prints unpadded and the rest zero-padded to three digits:
    // 1,002,034 splits into 1, 2 and 34 and prints as "1,002,034".
    if (value < Thousand) {
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<Unsigned>(value));
    } else if (value < Million) {
        std::snprintf(buffer, sizeof buffer, "%llu,%03llu", static_cast<Unsigned>(value / Thousand),
                      static_cast<Unsigned>(value % Thousand));
    } else if (value < Billion) {
        std::snprintf(buffer, sizeof buffer, "%llu,%03llu,%03llu", static_cast<Unsigned>(value / Million),
                      static_cast<Unsigned>(value / Thousand % Thousand), static_cast<Unsigned>(value % Thousand));
    } else if (value < Trillion) {
        std::snprintf(buffer, sizeof buffer, "%llu,%03llu,%03llu,%03llu", static_cast<Unsigned>(value / Billion),
                      static_cast<Unsigned>(value / Million % Thousand),
                      static_cast<Unsigned>(value / Thousand % Thousand), static_cast<Unsigned>(value % Thousand));
    } else {
        // Five groups at most: beyond 10^15 the first group simply grows.
        std::snprintf(buffer, sizeof buffer, "%llu,%03llu,%03llu,%03llu,%03llu",
                      static_cast<Unsigned>(value / Trillion), static_cast<Unsigned>(value / Billion % Thousand),
                      static_cast<Unsigned>(value / Million % Thousand),
                      static_cast<Unsigned>(value / Thousand % Thousand), static_cast<Unsigned>(value % Thousand));
    }
    return buffer;
}

std::string FormatSize(std::uint64_t bytes)
{
    constexpr double Kilo = 1024.0;
    constexpr double Mega = 1024.0 * 1024.0;
    constexpr double Giga = 1024.0 * 1024.0 * 1024.0;

    // The thresholds are binary, so 1,536 bytes prints as "1.50 KB" and 1,023 bytes stays "1023
    // B", without separators.
    const auto value = static_cast<double>(bytes);
    char buffer[TextBufferSize];
    if (value < Kilo)
        std::snprintf(buffer, sizeof buffer, "%llu B", static_cast<unsigned long long>(bytes));
    else if (value < Mega)
        std::snprintf(buffer, sizeof buffer, "%.02f KB", value / Kilo);
    else if (value < Giga)
        std::snprintf(buffer, sizeof buffer, "%.02f MB", value / Mega);
    else
        std::snprintf(buffer, sizeof buffer, "%.02f GB", value / Giga);
    return buffer;
}

std::string FormatCalendarTime(const platform::CalendarTime& calendar)
{
    return platform::CalendarText(calendar);
}

std::string FormatFileTime(platform::FileTime time)
{
    return FormatCalendarTime(platform::ToLocalCalendarOrUtc(time));
}

FileTimeTexts GetFileTimeTexts(const std::string& fullPath)
{
    platform::FileTime created = 0, accessed = 0, modified = 0;
    struct statx status {
    };
    // The mask asks for the birth, access and modification times. If the call fails, all three
    // stay 0 and are still formatted.
    if (statx(AT_FDCWD, fullPath.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_ATIME | STATX_MTIME, &status) ==
        0) {
        accessed = FromStatx(status.stx_atime);
        modified = FromStatx(status.stx_mtime);
        // Not every file system reports a birth time, so stx_mask is checked, and the modification
        // time stands in for creation when it is missing.
        created = (status.stx_mask & STATX_BTIME) != 0 ? FromStatx(status.stx_btime) : modified;
    }
    return {FormatFileTime(created), FormatFileTime(accessed), FormatFileTime(modified)};
}
