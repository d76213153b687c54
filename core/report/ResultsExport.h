#pragma once

#include "scan/ContentCheck.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct ScanIndex;
struct DuplicateGroup;

enum class ExportFormat { Csv, Json, Html };

// By the file name's extension, in any letter case: .csv, .json, .html or .htm; nullopt for anything else.
std::optional<ExportFormat> ExportFormatForFileName(std::string_view fileName);

// Writes the current results: every group that has duplicates with its members, which is the original, which
// are deleted and what their content check found (`contentOf`, the member's position to its state; empty for
// none), and the category totals. JSON has the schema of `ferrulo-cli scan --json` with "deleted" and "content"
// arrays; CSV has one row per member, then the category totals; HTML is one self-contained page.
// The file is written beside its final name and renamed over it only when complete, so a failure never leaves
// half a report in place of an older one. Returns "" or a message that names the file and the reason.
// The category figures must have been recounted (RecountCategoryDuplicates).
std::string ExportResults(const std::string& path, ExportFormat format, ScanIndex& index,
                          const std::function<ContentState(const DuplicateGroup&, std::size_t)>& contentOf);
