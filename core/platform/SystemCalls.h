#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace platform
{

// The operating-system calls behind the file status query and the directory walker. Tests install a
// replacement to make one call fail (a folder that cannot be opened, a status query that reports EIO) and
// check how the failure is reported; production code always runs the real calls. Each function returns -1
// and sets errno on failure, like the system call it stands for.
struct SystemCalls {
    int (*queryStatus)(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer);
    int (*openAt)(int dirFd, const char* path, int flags);
    long (*readEntries)(int fd, void* buffer, std::size_t length);
};

SystemCalls RealSystemCalls();
const SystemCalls& CurrentSystemCalls();

// Installs `calls` for as long as it lives. Install before the threads that use the calls start and
// remove after they were joined.
class ScopedSystemCalls
{
public:
    explicit ScopedSystemCalls(const SystemCalls& calls);
    ~ScopedSystemCalls();
    ScopedSystemCalls(const ScopedSystemCalls&) = delete;
    ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

private:
    SystemCalls installed;
    const SystemCalls* previous;
};

} // namespace platform
