#pragma once

#include "scan/ContentCheck.h"
#include "scan/GroupIndex.h"

#include <string>

enum class ExportStatus : std::uint8_t {
    Written,
    UnknownFormat, // the file name ends in none of .csv, .json, .html (.htm): the ending decides the format
    Failed,        // the file could not be written; `error` says why
};

struct ExportOutcome {
    ExportStatus status = ExportStatus::Written;
    std::string error;
};

// "Export Results...": the results as they stand, deletions included, to a CSV, JSON or HTML file named by the
// caller (the window asks for it). What "Compare Contents" found goes along, as far as it still holds for the
// files as they are now.
class ExportController
{
public:
    ExportController(ScanIndex& index, const ContentVerdictCache& verdicts) : index(index), verdicts(verdicts) {}

    // `path` is the file name's bytes.
    ExportOutcome Export(const std::string& path) const;

private:
    ScanIndex& index;
    const ContentVerdictCache& verdicts;
};
