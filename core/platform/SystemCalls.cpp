/*
 * Sends the status query, folder opening and directory reads through a table of function pointers
 * that starts at the real system calls; ScopedSystemCalls points it at its own copy and restores
 * the previous table on destruction, so nested scopes must end in reverse order.
 */
#include "platform/SystemCalls.h"

#include <dirent.h>
#include <fcntl.h>

#include <atomic>

namespace platform
{

namespace
{

int RealQueryStatus(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer)
{
    return ::statx(dirFd, path, flags, mask, buffer);
}

int RealOpenAt(int dirFd, const char* path, int flags)
{
    return ::openat(dirFd, path, flags);
}

long RealReadEntries(int fd, void* buffer, std::size_t length)
{
    return static_cast<long>(::getdents64(fd, buffer, length));
}

const SystemCalls realCalls{&RealQueryStatus, &RealOpenAt, &RealReadEntries};
std::atomic<const SystemCalls*> currentCalls{&realCalls};

} // namespace

SystemCalls RealSystemCalls()
{
    return realCalls;
}

const SystemCalls& CurrentSystemCalls()
{
    return *currentCalls.load(std::memory_order_acquire);
}

// `installed` is declared before `previous`, so it is filled before its address is published.
ScopedSystemCalls::ScopedSystemCalls(const SystemCalls& calls)
    : installed(calls), previous(currentCalls.exchange(&installed, std::memory_order_acq_rel))
{
}

ScopedSystemCalls::~ScopedSystemCalls()
{
    currentCalls.store(previous, std::memory_order_release);
}

} // namespace platform
