#pragma once

#include "scan/ScanRoot.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// A row sink that remembers every update; `onUpdate` may change the answer or act on the root.
class RecordingSink : public RowSink
{
public:
    struct Update {
        std::uint64_t rowId;
        ScanState state;
        std::uint64_t filesFound;
        std::uint64_t totalBytes;
    };

    bool UpdateRow(std::uint64_t rowId, std::int32_t state, std::uint64_t filesFound, std::uint64_t totalBytes) override
    {
        const Update update{rowId, static_cast<ScanState>(state), filesFound, totalBytes};
        {
            std::scoped_lock lock(mutex);
            updates.push_back(update);
        }
        return onUpdate ? onUpdate(update) : true;
    }

    std::vector<Update> UpdatesOf(std::uint64_t rowId) const
    {
        std::scoped_lock lock(mutex);
        std::vector<Update> result;
        for (const Update& update : updates) {
            if (update.rowId == rowId)
                result.push_back(update);
        }
        return result;
    }

    // The states of a row with repeats folded: the texts a user would see change in its Status column.
    std::vector<ScanState> StatesOf(std::uint64_t rowId) const
    {
        std::vector<ScanState> states;
        for (const Update& update : UpdatesOf(rowId)) {
            if (states.empty() || states.back() != update.state)
                states.push_back(update.state);
        }
        return states;
    }

    std::function<bool(const Update&)> onUpdate; // set before the worker starts

private:
    mutable std::mutex mutex;
    std::vector<Update> updates;
};
