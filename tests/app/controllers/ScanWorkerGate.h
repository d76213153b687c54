#pragma once

#include "scan/ScanRoot.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Holds scan workers at their RUNNING report until released: a scan caught in the middle. Hook Arrive into
// ScanRowSink::SetReportObserver, and release before the workers are joined, or the join waits forever.
class ScanWorkerGate
{
public:
    void HoldAll() { holdAll = true; }
    void Release()
    {
        {
            std::scoped_lock lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    void Arrive(std::int32_t state)
    {
        if (!holdAll || state != static_cast<std::int32_t>(ScanState::Running))
            return;
        std::unique_lock lock(mutex);
        ++heldCount;
        changed.wait(lock, [this] { return released; });
    }
    int held()
    {
        std::scoped_lock lock(mutex);
        return heldCount;
    }

private:
    std::atomic<bool> holdAll{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int heldCount = 0;
};
