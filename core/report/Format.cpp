#include "report/Format.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{

// Every text fits easily: the longest is a size of about 17 billion GB.
constexpr std::size_t TextBufferSize = 260;

platform::FileTime FromStatx(const struct statx_timestamp& stamp)
{
    return platform::FileTimeFromUnix(stamp.tv_sec, stamp.tv_nsec);
}

} // namespace

std::string FormatNumber(std::uint64_t value)
{
    // Groups of three are cut from the right, four at the most: beyond 10^15 the first group simply grows,
    // as it does with the printf patterns "%d,%03d,%03d,%03d,%03d". Written by hand because reports format
    // hundreds of thousands of numbers and printf's parsing dominated that.
    char buffer[TextBufferSize];
    char* const end = buffer + sizeof buffer;
    char* first = end;
    for (int group = 0; group < 4 && value >= 1'000; ++group) {
        const auto units = static_cast<unsigned>(value % 1'000);
        value /= 1'000;
        *--first = static_cast<char>('0' + units % 10);
        *--first = static_cast<char>('0' + units / 10 % 10);
        *--first = static_cast<char>('0' + units / 100);
        *--first = ',';
    }
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::string(first, end);
}

std::string FormatSize(std::uint64_t bytes)
{
    constexpr double Kilo = 1024.0;
    constexpr double Mega = 1024.0 * 1024.0;
    constexpr double Giga = 1024.0 * 1024.0 * 1024.0;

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
    if (statx(AT_FDCWD, fullPath.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_ATIME | STATX_MTIME, &status) ==
        0) {
        accessed = FromStatx(status.stx_atime);
        modified = FromStatx(status.stx_mtime);
        created = (status.stx_mask & STATX_BTIME) != 0 ? FromStatx(status.stx_btime) : modified;
    }
    return {FormatFileTime(created), FormatFileTime(accessed), FormatFileTime(modified)};
}
