#pragma once

#include <pthread.h>

#include <functional>

namespace platform
{

// A thread for work meant to run beside its creator's. A new thread is queued on its creator's core, and a kernel
// that packs threads onto few cores leaves it there until the creator sleeps or the load is balanced: on the
// 2-core development machine a helper waited 2.7 ms (median) for its first instruction while its creator worked
// on, against 0.13 ms when started on the other core. So a creator that works on starts its helpers on another
// core than its own (where the process may use one), from where they are free to move to any; a creator that
// waits right after starting its last thread starts that one on its own core, which is about to be free. Like
// std::thread otherwise: join before destruction (a joinable Thread being destroyed ends the process), and an
// exception that leaves the work ends the process.
class Thread
{
public:
    enum class Start { OnAnotherCore, OnCallersCore };

    Thread() = default;
    // Throws std::system_error when no thread can be had.
    explicit Thread(std::function<void()> work, Start where = Start::OnAnotherCore);
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    bool joinable() const { return started; }
    void join();

private:
    pthread_t handle{};
    bool started = false;
};

} // namespace platform
