#pragma once

#include "deletion/DeletionEngine.h"

#include <cstddef>
#include <string_view>

// What a deletion asks of the person at the window: the confirmations and the progress of a long run. The window
// answers with its dialogs; tests answer with fixed replies.
class DeletionPrompts
{
public:
    virtual ~DeletionPrompts() = default;
    // "You are about to delete ...": true to go ahead. `count` is what the run would try to delete.
    virtual bool ConfirmDeletion(DeletionMode mode, int count) = 0;
    // After every duplicate was deleted: true to scan again.
    virtual bool OfferNewScan() = 0;
    // A run that lasts: `done` of `expected` files (done may pass expected), the file just dealt with.
    virtual void ShowProgress(std::size_t done, std::size_t expected, std::string_view currentPath) = 0;
    // Asked after every file once the progress shows: true stops the run after that file.
    virtual bool StopRequested() = 0;
    // The run is over: whatever shows the progress goes.
    virtual void EndProgress() = 0;
};
