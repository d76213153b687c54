#include "platform/Thread.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace platform
{

namespace
{

struct Launch {
    std::function<void()> work;
    cpu_set_t cores{};
    bool widen = false; // started on fewer cores than its creator may use: give them all back first
};

void* Run(void* argument) noexcept
{
    const std::unique_ptr<Launch> start(static_cast<Launch*>(argument));
    if (start->widen)
        ::sched_setaffinity(0, sizeof start->cores, &start->cores);
    start->work();
    return nullptr;
}

} // namespace

Thread::Thread(std::function<void()> work, Start where)
{
    auto start = std::make_unique<Launch>();
    start->work = std::move(work);
    pthread_attr_t attributes;
    if (const int error = ::pthread_attr_init(&attributes); error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_attr_init");
    // The creator's own cores (the process's, unless narrowed) without the one it runs on now.
    if (where == Start::OnAnotherCore && ::sched_getaffinity(0, sizeof start->cores, &start->cores) == 0) {
        cpu_set_t others = start->cores;
        const int current = ::sched_getcpu();
        if (current >= 0 && current < CPU_SETSIZE)
            CPU_CLR(current, &others);
        if (CPU_COUNT(&others) > 0 && ::pthread_attr_setaffinity_np(&attributes, sizeof others, &others) == 0)
            start->widen = true;
    }
    const int error = ::pthread_create(&handle, &attributes, &Run, start.get());
    ::pthread_attr_destroy(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_create");
    start.release(); // the thread owns it now
    started = true;
}

Thread::Thread(Thread&& other) noexcept : handle(other.handle), started(std::exchange(other.started, false)) {}

Thread& Thread::operator=(Thread&& other) noexcept
{
    if (this != &other) {
        if (started)
            std::terminate();
        handle = other.handle;
        started = std::exchange(other.started, false);
    }
    return *this;
}

Thread::~Thread()
{
    if (started)
        std::terminate();
}

void Thread::join()
{
    if (!started)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "join");
    if (const int error = ::pthread_join(handle, nullptr); error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_join");
    started = false;
}

bool UseOwnDescriptorTable()
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer keeps one record of descriptors for the process: a number closed in this table while the
    // same number is in use in another would pass for a race on one descriptor.
    return false;
#else
    return ::close_range(3, ~0U, CLOSE_RANGE_UNSHARE) == 0;
#endif
}

} // namespace platform
