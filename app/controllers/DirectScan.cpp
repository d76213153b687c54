/*
 * Fills an index from folders with one worker per folder and a sink that ignores row reports. It
 * then waits for every worker and returns how many folders started.
 */
#include "controllers/DirectScan.h"

#include "scan/GroupIndex.h"
#include "scan/WorkerTable.h"

#include <memory>

namespace
{

// Nobody watches the rows; a sink that accepts every report keeps the workers walking.
class SilentRowSink : public RowSink
{
public:
    // Returning true means no worker ever sees its report refused.
    bool UpdateRow(std::uint64_t, std::int32_t, std::uint64_t, std::uint64_t) override { return true; }
};

} // namespace

int ScanFoldersDirectly(ScanIndex& index, const std::vector<std::string>& folders)
{
    ClearIndex(index);
    auto sink = std::make_shared<SilentRowSink>();
    int started = 0;
    {
        WorkerTable workers(index);
        for (const std::string& folder : folders) {
            // `started` doubles as the row number, so folders that fail to start use no row.
            if (workers.StartRootWorker(started, NormalizeRootPath(folder), workers.MakeRowId(), sink))
                ++started;
        }
        // The inner scope destroys the table after the wait, before the count is returned.
        workers.WaitForAllWorkers({});
    }
    return started;
}
