#pragma once

#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/Thread.h"

namespace platform
{

// Runs `lower` on this thread and `upper` on a second one, and returns once both are done; an exception of
// either reaches the caller (after both are done). Without a second core, when the caller finds the work too
// small to pay for a thread (`worthASecondThread` false), or when no thread can be had, both run on this thread,
// `lower` first. For readers of the whole index after a scan, which split their work in two halves.
template <class Lower, class Upper> void RunSideBySide(bool worthASecondThread, Lower&& lower, Upper&& upper)
{
    std::exception_ptr upperFailure;
    std::optional<Thread> second;
    if (worthASecondThread && std::thread::hardware_concurrency() > 1) {
        try {
            second.emplace([&upper, &upperFailure] {
                try {
                    upper();
                } catch (...) {
                    upperFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: both halves below.
        }
    }
    if (!second) {
        lower();
        upper();
        return;
    }
    try {
        lower();
    } catch (...) {
        second->join();
        throw;
    }
    second->join();
    if (upperFailure)
        std::rethrow_exception(upperFailure);
}

} // namespace platform
