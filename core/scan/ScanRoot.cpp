/*
 * Turns a root's numeric state into its Status text, tells which states still walk, and pushes a
 * root's state and counters to its sink. It also matches folder names against the exclusion
 * patterns and gives root paths exactly one trailing slash.
 */
#include "scan/ScanRoot.h"

#include <fnmatch.h>

#include <array>

namespace
{

// Indexed by the ScanState value, so the order must follow the enum: 19 labels, AwaitingStart (0)
// to Deletable (18).
constexpr std::array<const char*, 19> StateLabels{
    "AWAITING START",
    "INITIALIZING",
    "STARTED",
    "RUNNING",
    "SCANNING",
    "COMPUTING CRC32C",
    "SEARCHING DUPLICATES",
    "AWAITING TIMER",
    "AWAITING TIMER [Errors]",
    "SUSPENDED",
    "RESUMED",
    "STOPPED",
    "FINALIZING",
    "FINISHED",
    "FINISHED [w/Errors]",
    "PREPARING TO FINISH",
    "FORCED STOP",
    "COMPLETED",
    "DELETABLE",
};

} // namespace

const char* ScanStateLabel(std::int32_t state)
{
    if (state < 0 || state >= static_cast<std::int32_t>(StateLabels.size()))
        return "?";
    return StateLabels[static_cast<std::size_t>(state)];
}

bool IsActiveState(std::int32_t state)
{
    // Initializing through AwaitingTimerErrors (1..8) plus Resumed (10); Suspended (9) and every
    // end state count as not active.
    return (state >= static_cast<std::int32_t>(ScanState::Initializing) &&
            state <= static_cast<std::int32_t>(ScanState::AwaitingTimerErrors)) ||
           state == static_cast<std::int32_t>(ScanState::Resumed);
}

bool ReportScanState(ScanRoot& root)
{
    // The sink is held only for this call, so a list closed meanwhile is not kept alive by the
    // worker.
    const std::shared_ptr<RowSink> sink = root.sink.lock();
    if (!sink)
        return false;
    // Relaxed loads: the three values may come from slightly different moments, which a progress
    // row tolerates.
    return sink->UpdateRow(root.rowId, root.state.load(std::memory_order_relaxed),
                           root.filesFound.load(std::memory_order_relaxed),
                           root.totalBytes.load(std::memory_order_relaxed));
}

bool ScanFilters::ExcludesFolder(std::string_view name) const
{
    if (excludedFolderPatterns.empty())
        return false;
    // fnmatch needs a NUL-terminated string, which a string_view need not be.
    const std::string terminated(name);
    for (const std::string& pattern : excludedFolderPatterns) {
        // With FNM_PERIOD a leading dot must be matched literally, so "*" does not exclude ".git".
        if (::fnmatch(pattern.c_str(), terminated.c_str(), FNM_PERIOD) == 0)
            return true;
    }
    return false;
}

std::string NormalizeRootPath(std::string path)
{
    if (path.empty())
        return path;
    // Example: "/home//" trims to "/home" and gets "/home/"; "///" trims to "/" and stays so.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path != "/")
        path.push_back('/');
    return path;
}
