#pragma once

#include "project/CIniFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The additional folders as the project file keeps them: section "AdditionalPaths", the count under
// "Additional_Paths_Count" and each folder under "Additional_Path_%03d" from 000 on.
namespace ProjectFolders
{

inline constexpr const char* Section = "AdditionalPaths";
inline constexpr const char* CountKey = "Additional_Paths_Count";

// "Additional_Path_000", ..., "Additional_Path_999", "Additional_Path_1000", ...
std::string PathKey(std::uint64_t index);

struct StoredFolders {
    // The values of the folder keys below the count, in index order (an empty value included).
    std::vector<std::string> folders;
    // Keys below the count that the file does not hold.
    std::uint64_t missingCount = 0;
    // False when the count is not a whole number of 0 or more: then every folder key of the file is taken.
    bool countValid = true;
    std::string countText;
};

// Reads only the keys the file holds, so an absurd count costs nothing.
StoredFolders Read(const CIniFile& file);

// Writes the count and one key per folder in one rewrite; keys of an earlier, longer list stay. False with the
// reason when the file cannot be written.
bool Write(CIniFile& file, const std::vector<std::string>& folders, std::string& error);

} // namespace ProjectFolders
