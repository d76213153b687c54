#include "cli/ScanCommand.h"

#include "cli/ScanReport.h"
#include "results/CategorySummary.h"
#include "results/Format.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"
#include "scan/WorkerTable.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

// The terminal is no list that can vanish, so every report succeeds; the live rows are drawn from the
// roots' own counters instead.
class TerminalRowSink : public RowSink {
public:
    bool UpdateRow(std::uint64_t, std::int32_t, std::uint64_t, std::uint64_t) override { return true; }
};

class LiveRows {
public:
    LiveRows(std::FILE* err, const WorkerTable& table) : err(err), table(table) {}

    void Draw()
    {
        std::string text;
        if (linesDrawn > 0)
            text += "\x1b[" + std::to_string(linesDrawn) + "F";
        for (std::size_t i = 0; i < table.size(); ++i) {
            const ScanRoot& root = table.root(i);
            // DELETABLE is bookkeeping, never a row's text: an ended root shows the state it ended with.
            const bool ended = root.GetState() == ScanState::Deletable;
            text += "\x1b[2K" + root.path + "  " + FormatNumber(root.filesFound.load(std::memory_order_relaxed)) +
                    " files  " + FormatNumber(root.totalBytes.load(std::memory_order_relaxed)) + " bytes  " +
                    ScanStateLabel(ended ? root.finalState : root.state.load(std::memory_order_relaxed)) + "\n";
        }
        linesDrawn = table.size();
        std::fputs(text.c_str(), err);
        std::fflush(err);
    }

private:
    std::FILE* err;
    const WorkerTable& table;
    std::size_t linesDrawn = 0;
};

} // namespace

std::string AbsoluteRootPath(const std::string& typed)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(typed, error);
    return NormalizeRootPath(error ? typed : path.lexically_normal().native());
}

int RunScanCommand(const ScanCommandOptions& options, std::FILE* out, std::FILE* err,
                   const std::atomic<bool>& interrupted)
{
    ScanIndex& index = TheScanIndex();
    ClearIndex(index);
    AssignCategoryNames(index.categories);

    const auto sink = std::make_shared<TerminalRowSink>();
    WorkerTable table(index);
    for (std::size_t row = 0; row < options.roots.size(); ++row) {
        const std::string path = AbsoluteRootPath(options.roots[row]);
        if (!table.StartRootWorker(static_cast<std::int32_t>(row), path, table.MakeRowId(), sink))
            std::fprintf(err, "Too many roots: %s is not scanned.\n", path.c_str());
    }

    LiveRows rows(err, table);
    auto lastDraw = std::chrono::steady_clock::now();
    bool stopSent = false;
    table.WaitForAllWorkers([&] {
        if (interrupted.load() && !stopSent) {
            table.StopAllWorkers();
            stopSent = true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (options.liveRows && now - lastDraw >= std::chrono::milliseconds(100)) {
            rows.Draw();
            lastDraw = now;
        }
        // Short naps keep the wait cheap and still end it within milliseconds of the last worker.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    });
    if (options.liveRows)
        rows.Draw();

    std::vector<RootResult> results;
    bool allCompleted = true;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ScanRoot& root = table.root(i);
        RootResult result;
        result.path = root.path;
        // A finished worker leaves DELETABLE behind; the state worth showing is the one before it.
        result.state = root.finalState;
        result.filesFound = root.filesFound.load();
        result.totalBytes = root.totalBytes.load();
        result.duplicatesFound = root.duplicatesFound.load();
        result.unreadableFolders = root.unreadableFolders;
        result.errors = root.errors;
        allCompleted = allCompleted && result.state == static_cast<std::int32_t>(ScanState::Completed);
        results.push_back(std::move(result));
    }
    if (table.size() < options.roots.size())
        allCompleted = false;

    RecountCategoryDuplicates(index.groups, index.categories);
    if (options.format == ReportFormat::Json)
        WriteJsonReport(out, results, index);
    else
        WriteTextReport(out, results, index);
    std::fflush(out);
    return allCompleted ? 0 : 1;
}
