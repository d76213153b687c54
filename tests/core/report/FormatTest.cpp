/*
 * Pins the text forms of the report: thousands separators, sizes in 1024-based units, and file
 * times shown month first in the local zone. Each time test fixes the zone with a POSIX TZ rule
 * through ZoneGuard. One test sets a real file's times with utimensat and reads them back through
 * GetFileTimeTexts.
 */
#include "report/Format.h"

#include "tests/common/TimeHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>


// Commas go between groups of three digits, but only up to five groups; any digits ahead of those
// stay in one run, so 10^15 prints 1000 before four more groups.
TEST(Format, NumberGroupsOfThree)
{
    const struct {
        std::uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1023, "1,023"},
        {1000001, "1,000,001"},
        {999'999'999, "999,999,999"},
        {1'000'000'000, "1,000,000,000"},
        {123'456'789'012, "123,456,789,012"},
        {999'999'999'999, "999,999,999,999"},
        {1'000'000'000'000, "1,000,000,000,000"},
        {1'234'567'890'123, "1,234,567,890,123"},
        {1'000'000'000'000'000, "1000,000,000,000,000"}, // five groups at most
        {std::numeric_limits<std::uint64_t>::max(), "18446744,073,709,551,615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

// The unit is the largest of B, KB, MB and GB that the value reaches, with two decimals above
// plain bytes; GB is the top unit, so 5 × 2^40 bytes reads 5120.00 GB and 2^64 − 1 reads 2^34,
// that is 17179869184.00 GB.
TEST(Format, SizeUnitsInPowersOf1024)
{
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"}, // the unit is chosen before rounding
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {5ull << 40, "5120.00 GB"},
        {std::numeric_limits<std::uint64_t>::max(), "17179869184.00 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;
}

TEST(Format, FileTimeIsLocalAndMonthFirst)
{
    ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    // 3 July 2024 13:05:07 UTC is 09:05:07 daylight time in New York.
    const platform::FileTime time = platform::FileTimeFromUnix(1'720'011'907, 0);
    EXPECT_EQ(FormatFileTime(time), "07/03/2024  09:05:07");
    // File time zero is 1 January 1601 UTC, five hours ahead of this zone's January standard time,
    // so it prints as 19:00 on the day before.
    EXPECT_EQ(FormatFileTime(0), "12/31/1600  19:00:00");
}

TEST(Format, GetFileTimeTextsReadsTheFile)
{
    ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("ferrulo-format-test-" + std::to_string(getpid()));
    std::ofstream(path) << "x";
    // Accessed 1 January 2024 12:00:00 local, written 3 July 2024 09:05:07 local.
    const struct timespec times[2] = {{1'704'128'400, 0}, {1'720'011'907, 0}};
    // Access and write times are set in one call; flags 0 make it follow a symbolic link.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    // The birth time cannot be set; it is whatever the file system recorded, or the write time where it keeps
    // none. Read it here through the kernel, to the second, and make the text by hand.
    struct statx status {
    };
    ASSERT_EQ(::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &status), 0);
    // A birth time counts only when its bit comes back in stx_mask; otherwise the write time is
    // what GetFileTimeTexts must report.
    const std::time_t born = (status.stx_mask & STATX_BTIME) != 0 ? static_cast<std::time_t>(status.stx_btime.tv_sec)
                                                                  : static_cast<std::time_t>(status.stx_mtime.tv_sec);
    std::tm local{};
    ASSERT_NE(localtime_r(&born, &local), nullptr);
    char expectedCreated[96];
    std::snprintf(expectedCreated, sizeof expectedCreated, "%02d/%02d/%d  %02d:%02d:%02d", local.tm_mon + 1,
                  local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);

    const FileTimeTexts texts = GetFileTimeTexts(path.string());
    // The file is removed before the checks so it does not outlast a failing expectation.
    std::filesystem::remove(path);
    EXPECT_EQ(texts.accessed, "01/01/2024  12:00:00");
    EXPECT_EQ(texts.modified, "07/03/2024  09:05:07");
    EXPECT_EQ(texts.created, expectedCreated);
}

TEST(Format, GetFileTimeTextsOfAMissingFileShowTheZeroTime)
{
    ZoneGuard zone("UTC0");
    const FileTimeTexts texts = GetFileTimeTexts("/nonexistent-ferrulo-folder/file.txt");
    // With no file to read, all three times fall back to zero, which under UTC prints as the 1601
    // epoch itself.
    EXPECT_EQ(texts.created, "01/01/1601  00:00:00");
    EXPECT_EQ(texts.accessed, "01/01/1601  00:00:00");
    EXPECT_EQ(texts.modified, "01/01/1601  00:00:00");
}
