/*
 * Exports the results in the format chosen by the file name's ending, attaching each file's
 * still-valid content state from the verdicts. A non-empty error from the writer becomes Failed.
 */
#include "controllers/ExportController.h"

#include "report/ContentCheckTasks.h"
#include "report/ResultsExport.h"

ExportOutcome ExportController::Export(const std::string& path) const
{
    const std::optional<ExportFormat> format = ExportFormatForFileName(path);
    if (!format)
        return {ExportStatus::UnknownFormat, {}};
    std::string error = ExportResults(path, *format, index, [this](const DuplicateGroup& group, std::size_t i) {
        return KnownContentState(index, verdicts, group, i);
    });
    if (!error.empty())
        return {ExportStatus::Failed, std::move(error)};
    return {};
}
