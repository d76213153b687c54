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

// Gives the calling thread a descriptor table of its own that holds only the standard descriptors (0 to 2), for a
// thread that opens and closes descriptors by the hundred thousand and needs no one else's: a walker. While
// threads share a table, the kernel takes and drops a reference on a folder's descriptor for every status query
// made relative to it (another thread could close it meanwhile); in a table of one thread it does not, and that
// took 2 to 3 % off the time of two roots walked on two cores. What the thread opens afterwards is its own and is
// closed when the thread ends; what other threads open it does not see, and its copies of the descriptors open
// before are closed at once, so nothing it writes can reach another thread's file by a stale number. So no code
// that runs on the thread may use a descriptor it did not open, such as another thread's event loop's wake-up.
// false (the table stays shared) when the kernel cannot (before Linux 5.9) or under ThreadSanitizer.
bool UseOwnDescriptorTable();

} // namespace platform
