/*
 * Reads and writes the additional-folders section of a project file. Read collects the folder keys
 * and the count through CIniFile::ReadSection and keeps the folders whose index lies below the
 * count. Write sets the count and one key per folder in a single WriteStrings call. Key names
 * match without regard to ASCII case, and a folder key counts only in the zero-padded form that
 * PathKey produces.
 */
#include "project/ProjectFolders.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

namespace ProjectFolders
{

namespace
{

constexpr std::string_view PathKeyPrefix = "Additional_Path_";

// The index of a folder key written as PathKey writes it; nullopt for any other key.
std::optional<std::uint64_t> IndexOfKey(std::string_view key)
{
    // A key no longer than the prefix has no digits, as with "Additional_Path_" alone.
    if (key.size() <= PathKeyPrefix.size())
        return std::nullopt;
    for (std::size_t i = 0; i < PathKeyPrefix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(key[i]) != lower(PathKeyPrefix[i]))
            return std::nullopt;
    }
    const std::string_view digits = key.substr(PathKeyPrefix.size());
    std::uint64_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // Only the form PathKey writes is taken: "Additional_Path_007" gives 7, while
    // "Additional_Path_7" is refused because PathKey(7) ends in "007".
    if (PathKey(index).substr(PathKeyPrefix.size()) != digits)
        return std::nullopt;
    return index;
}

std::optional<std::uint64_t> ParseCount(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars takes no sign for an unsigned type, so a leading plus is stripped here. " +3 "
    // reads as 3, while "-1", "3x" and an empty text give nullopt.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return count;
}

} // namespace

std::string PathKey(std::uint64_t index)
{
    char key[64];
    std::snprintf(key, sizeof key, "Additional_Path_%03llu", static_cast<unsigned long long>(index));
    return key;
}

StoredFolders Read(const CIniFile& file)
{
    StoredFolders stored;
    std::vector<std::pair<std::uint64_t, std::string>> present;
    std::string countText;
    bool hasCount = false;
    for (auto& [key, value] : file.ReadSection(Section)) {
        if (const std::optional<std::uint64_t> index = IndexOfKey(key)) {
            present.emplace_back(*index, std::move(value));
        } else if (!hasCount && key.size() == std::string_view(CountKey).size() &&
                   std::equal(key.begin(), key.end(), CountKey, [](char a, char b) {
                       return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
                   })) {
            hasCount = true;
            countText = value;
        }
    }
    // A missing count is a list of none.
    if (!hasCount)
        return stored;
    stored.countText = countText;
    const std::optional<std::uint64_t> count = ParseCount(countText);
    stored.countValid = count.has_value();
    // Sorting lets the loop stop at the first index at or above the count. With count 3 and keys
    // 000, 002 and 005, it takes two folders and reports one missing.
    std::sort(present.begin(), present.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::uint64_t taken = 0;
    for (auto& [index, value] : present) {
        if (count && index >= *count)
            break;
        stored.folders.push_back(std::move(value));
        ++taken;
    }
    if (count)
        stored.missingCount = *count - taken;
    return stored;
}

bool Write(CIniFile& file, const std::vector<std::string>& folders, std::string& error)
{
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(folders.size() + 1);
    // The count is the size of this list, so Read ignores any keys at or above it that a longer
    // list left behind.
    values.emplace_back(CountKey, std::to_string(folders.size()));
    for (std::size_t i = 0; i < folders.size(); ++i)
        values.emplace_back(PathKey(i), folders[i]);
    return file.WriteStrings(Section, values, error);
}

} // namespace ProjectFolders
