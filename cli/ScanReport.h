#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ScanIndex;

// What the command line prints of one root once its worker has ended.
struct RootResult {
    std::string path;
    std::int32_t state = 0;
    std::uint64_t filesFound = 0;
    std::uint64_t totalBytes = 0;
    std::int32_t duplicatesFound = 0;
    std::vector<std::string> unreadableFolders;
    std::vector<std::string> errors;
};

// Both reports read the index as the scan left it; the category figures must have been recounted first.
void WriteTextReport(std::FILE* out, const std::vector<RootResult>& roots, ScanIndex& index);
void WriteJsonReport(std::FILE* out, const std::vector<RootResult>& roots, ScanIndex& index);
