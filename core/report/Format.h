#pragma once

#include "platform/FileTime.h"

#include <cstdint>
#include <string>

// Texts never depend on the user's locale: comma groups, full-stop decimals, month-first dates.

// Comma groups of three; at most five groups, so 10^15 and above show a first group of four or more digits.
std::string FormatNumber(std::uint64_t value);

// "%lld B" below 1,024, else KB, MB or GB (powers of 1,024) with two decimals; the unit is chosen before rounding,
// so 1,048,575 bytes show as "1024.00 KB".
std::string FormatSize(std::uint64_t bytes);

// "%02d/%02d/%d  %02d:%02d:%02d" (month, day, year, two blanks, 24-hour time) in local time.
// Where the local conversion fails, the UTC calendar of the instant is written instead.
std::string FormatFileTime(platform::FileTime time);
std::string FormatCalendarTime(const platform::CalendarTime& calendar);

struct FileTimeTexts {
    std::string created, accessed, modified;
};

// Reads the file's times with statx (birth time, else last write, stands for creation). When the file cannot be
// read, all three texts are those of the zero file time.
FileTimeTexts GetFileTimeTexts(const std::string& fullPath);
