/*
 * Opens folders as O_PATH descriptors and queries or removes files relative to them, so each name
 * given to the kernel is a single component. OpenFolderForCalls opens a key in one call when it
 * fits under PATH_MAX and otherwise descends one component at a time. SystemFileRemover caches
 * those descriptors by key; Probe and Remove both go through OpenFolderOfFile, which checks the
 * name, fetches a cached or fresh descriptor and leaves the name in nameBuffer for the call right
 * after. The cache is emptied whole once it reaches MaxOpenFolders.
 */
#include "platform/FileRemover.h"

#include "platform/SystemCalls.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace platform
{

namespace
{

// O_PATH gives a descriptor usable as an *at base without opening the folder for reading;
// O_DIRECTORY refuses anything but a folder, and O_CLOEXEC keeps it out of child processes.
constexpr int FolderOpenFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

std::error_code LastError()
{
    return std::error_code(errno, std::generic_category());
}

void CloseDescriptor(int fd)
{
    // Don't retry close() on EINTR: the descriptor is already released.
    if (fd >= 0)
        ::close(fd);
}

} // namespace

bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

int OpenFolderForCalls(std::string_view folderKey, std::error_code& error)
{
    error.clear();
    if (folderKey.empty() || folderKey.find('\0') != std::string_view::npos) {
        error = std::make_error_code(std::errc::invalid_argument);
        return -1;
    }
    const SystemCalls& calls = CurrentSystemCalls();
    // Strictly below PATH_MAX so the copy and its NUL fit one call: with PATH_MAX 4096, a
    // 4095-byte key opens directly and a 4096-byte key is walked.
    if (folderKey.size() < PATH_MAX) {
        const std::string path(folderKey);
        const int fd = calls.openAt(AT_FDCWD, path.c_str(), FolderOpenFlags);
        if (fd < 0)
            error = LastError();
        return fd;
    }

    // Too long for one call: walk down from "/" (or the working folder) one component at a time.
    int fd = calls.openAt(AT_FDCWD, folderKey.front() == '/' ? "/" : ".", FolderOpenFlags);
    if (fd < 0) {
        error = LastError();
        return -1;
    }
    std::size_t start = 0;
    std::string component;
    while (start < folderKey.size()) {
        std::size_t end = folderKey.find('/', start);
        if (end == std::string_view::npos)
            end = folderKey.size();
        // Empty components, from the leading "/" or from "//", are skipped.
        if (end > start) {
            component.assign(folderKey.substr(start, end - start));
            const int child = calls.openAt(fd, component.c_str(), FolderOpenFlags);
            if (child < 0) {
                error = LastError();
                CloseDescriptor(fd);
                return -1;
            }
            // The parent is closed only after the child opened, so at most two descriptors are
            // held at once.
            CloseDescriptor(fd);
            fd = child;
        }
        start = end + 1;
    }
    return fd;
}

SystemFileRemover::~SystemFileRemover()
{
    CloseAll();
}

void SystemFileRemover::CloseAll()
{
    for (const auto& [key, fd] : openFolders)
        CloseDescriptor(fd);
    openFolders.clear();
}

int SystemFileRemover::OpenFolder(std::string_view folderKey, std::error_code& error)
{
    error.clear();
    lookupKey.assign(folderKey);
    if (const auto found = openFolders.find(lookupKey); found != openFolders.end())
        return found->second;
    const int fd = OpenFolderForCalls(folderKey, error);
    if (fd < 0)
        return -1;
    // Emptied before the insert, so the descriptor returned here stays valid until the next
    // OpenFolder.
    if (openFolders.size() >= MaxOpenFolders)
        CloseAll();
    openFolders.emplace(lookupKey, fd);
    return fd;
}

int SystemFileRemover::OpenFolderOfFile(std::string_view folderKey, std::string_view name, std::error_code& error)
{
    if (!IsPlainFileName(name)) {
        error = std::make_error_code(std::errc::invalid_argument);
        return -1;
    }
    const int folder = OpenFolder(folderKey, error);
    // Copied only on success; callers read nameBuffer only after checking the descriptor.
    if (folder >= 0)
        nameBuffer.assign(name);
    return folder;
}

std::error_code SystemFileRemover::Probe(std::string_view folderKey, std::string_view name, FileStatus& status)
{
    std::error_code error;
    const int folder = OpenFolderOfFile(folderKey, name, error);
    if (folder < 0)
        return error;
    return QueryFileStatus(folder, nameBuffer.c_str(), FollowLinks::Yes, status);
}

std::error_code SystemFileRemover::Remove(std::string_view folderKey, std::string_view name)
{
    std::error_code error;
    const int folder = OpenFolderOfFile(folderKey, name, error);
    if (folder < 0)
        return error;
    // Without AT_REMOVEDIR a folder is refused (EISDIR), and a symbolic link is removed rather than its target.
    if (::unlinkat(folder, nameBuffer.c_str(), 0) != 0)
        return LastError();
    return {};
}

} // namespace platform
