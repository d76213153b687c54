/*
 * Opens the folders a scan recorded and removes files in them only through descriptors, refusing
 * when a path now leads somewhere else. OpenScannedFolder opens the recorded root as named and
 * checks its device and inode. It then resolves the rest of the path with openat2, which forbids
 * links and mount crossings, or falls back to a component-by-component walk with the same
 * refusals, and finally checks the identity of the folder it reached. SystemFileRemover caches
 * these descriptors by folder key until EndRun, so Probe and Remove for one file act on the same
 * open folder. Each file name is copied into a member buffer that the next call overwrites.
 */
#include "platform/FileRemover.h"

#include "platform/SystemCalls.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform
{

namespace
{

// O_PATH yields a descriptor usable only as the base of *at calls and statx, not for reading;
// O_CLOEXEC keeps it out of executed child programs.
constexpr int FolderOpenFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

std::error_code LastError()
{
    // Must be read right after the failing call, before anything else can overwrite errno.
    return std::error_code(errno, std::generic_category());
}

void CloseDescriptor(int fd)
{
    // Don't retry close() on EINTR: the descriptor is already released.
    if (fd >= 0)
        ::close(fd);
}

class RemovalErrorCategory final : public std::error_category
{
public:
    const char* name() const noexcept override { return "removal"; }
    // Values outside the enum fall through the switch to the generic text.
    std::string message(int value) const override
    {
        switch (static_cast<RemovalError>(value)) {
        case RemovalError::FolderChanged:
            return "the folder changed since the scan";
        case RemovalError::FileChanged:
            return "the file changed since the scan";
        case RemovalError::FolderNotRecorded:
            return "the scan recorded no identity for the folder";
        }
        return "unknown removal error";
    }
};

// Closes `fd` and hands `why` to the caller's error: the way down ends here.
int Refuse(int fd, std::error_code why, std::error_code& error)
{
    CloseDescriptor(fd);
    error = why;
    // Returning -1 lets callers end with a single `return Refuse(...)`.
    return -1;
}

// Whether the folder open as `fd` is the one the scan recorded; its status is left in `status`.
std::error_code CheckFolder(int fd, const FolderIdentity& expected, FileStatus& status)
{
    // An empty path makes QueryFileStatus describe what the descriptor itself is open as.
    if (const std::error_code error = QueryFileStatus(fd, "", FollowLinks::No, status))
        return error;
    // An unknown expected identity skips the comparison, so only `status` is filled in; the root
    // is checked this way when no root was recorded.
    if (expected.Known() && FolderIdentity{status.device, status.inode} != expected)
        return RemovalError::FolderChanged;
    return {};
}

bool IsGone(const std::error_code& error)
{
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// `below` (components separated by "/", maybe ending in one) opened under `rootFd` one component at a time, for
// kernels without openat2 and paths too long for it: no link is followed, no mount is crossed.
int OpenBelowStepByStep(int rootFd, std::uint64_t rootDevice, std::string_view below, std::error_code& error)
{
    const SystemCalls& calls = CurrentSystemCalls();
    int fd = rootFd;
    std::string component;
    std::size_t start = 0;
    // The end > start test skips empty components from repeated slashes, and start = end + 1 steps
    // over the slash; past the last component start exceeds the size and the loop ends. Example:
    // "a//b" opens "a", skips the empty piece, then opens "b".
    while (start < below.size()) {
        std::size_t end = below.find('/', start);
        if (end == std::string_view::npos)
            end = below.size();
        if (end > start) {
            component.assign(below.substr(start, end - start));
            const int child = calls.openAt(fd, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                error = LastError();
                // A link where a folder was: not the scanned folder, whatever it points to.
                FileStatus status;
                // The open's errno is already saved in `error`, since this query may change errno;
                // a name that is now a symbolic link, or an ELOOP from O_NOFOLLOW, means the path
                // no longer leads to the scanned folder.
                if (IsGone(error) && !QueryFileStatus(fd, component.c_str(), FollowLinks::No, status) &&
                    status.type == FileType::Symlink)
                    error = RemovalError::FolderChanged;
                else if (error == std::errc::too_many_symbolic_link_levels)
                    error = RemovalError::FolderChanged;
                // rootFd belongs to the caller, so only descriptors opened here are closed.
                if (fd != rootFd)
                    CloseDescriptor(fd);
                return -1;
            }
            // The parent is closed only after the child is open, because the child was opened
            // relative to it.
            if (fd != rootFd)
                CloseDescriptor(fd);
            fd = child;
            FileStatus status;
            if (const std::error_code identifyError = QueryFileStatus(fd, "", FollowLinks::No, status))
                return Refuse(fd, identifyError, error);
            // A child on another device, or a mount root (a bind mount keeps the device number),
            // means the walk has left the scanned file system.
            if (status.type != FileType::Directory || status.device != rootDevice || status.mountRoot)
                return Refuse(fd, RemovalError::FolderChanged, error);
        }
        start = end + 1;
    }
    // With at least one component opened, rootFd is no longer held here and stays the caller's to
    // close.
    return fd;
}

} // namespace

const std::error_category& RemovalCategory()
{
    // A single instance: std::error_code compares categories by address, so every RemovalError
    // must use this one.
    static const RemovalErrorCategory category;
    return category;
}

std::error_code make_error_code(RemovalError error)
{
    // Found by argument-dependent lookup once is_error_code_enum is specialised, which lets a
    // RemovalError be assigned to a std::error_code directly.
    return {static_cast<int>(error), RemovalCategory()};
}

int OpenScannedFolder(const ScannedFolder& folder, std::error_code& error)
{
    error.clear();
    if (!folder.folder.Known()) {
        error = RemovalError::FolderNotRecorded;
        return -1;
    }
    // Without a recorded root the path is resolved from "/" with no link at all.
    const bool hasRoot = !folder.rootPath.empty() && folder.rootPath.back() == '/' &&
                         folder.key.substr(0, folder.rootPath.size()) == folder.rootPath;
    // Example: rootPath "/data/" with key "/data/photos/2020/" uses the recorded root and leaves
    // "photos/2020/" below it. A rootPath without its trailing slash, or one that is not a prefix
    // of the key, falls back to "/" with the whole key below.
    const std::string_view rootPath = hasRoot ? folder.rootPath : std::string_view("/");
    if (folder.key.empty() || folder.key.front() != '/') {
        error = std::make_error_code(std::errc::invalid_argument);
        return -1;
    }
    // The root is opened with links followed, as the user named it.
    const int rootFd = OpenFolderForCalls(rootPath, error);
    if (rootFd < 0)
        return -1;
    FileStatus root;
    // With no recorded root an empty identity is passed, so "/" is only queried for its device,
    // which the step-by-step walk compares against.
    if (const std::error_code rootError = CheckFolder(rootFd, hasRoot ? folder.root : FolderIdentity(), root))
        return Refuse(rootFd, rootError, error);

    std::string_view below = folder.key.substr(rootPath.size());
    // Trailing slashes are dropped. A key equal to the root leaves nothing below, and the root
    // descriptor itself is then checked against the folder's identity.
    while (!below.empty() && below.back() == '/')
        below.remove_suffix(1);
    int fd = rootFd;
    if (!below.empty()) {
        fd = -1;
        // Paths of PATH_MAX bytes or more skip openat2 and go straight to the walk; for example
        // 5000 bytes below the root with a PATH_MAX of 4096.
        if (below.size() < PATH_MAX) {
            const std::string path(below);
            open_how how{};
            how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
            // Links (including /proc magic links) and mount crossings make the kernel fail the
            // call instead of resolving through them.
            how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
            fd = static_cast<int>(::syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how));
            if (fd < 0) {
                error = LastError();
                // A link or a mount on the way: not the way the scan went.
                if (error == std::errc::too_many_symbolic_link_levels || error == std::errc::cross_device_link)
                    error = RemovalError::FolderChanged;
            }
        }
        // ENOSYS from a kernel without openat2, and EPERM, fall back to the walk, which applies
        // the same refusals; any other openat2 failure is returned as it is.
        if (fd < 0 && (below.size() >= PATH_MAX || error == std::errc::function_not_supported ||
                       error == std::errc::operation_not_permitted)) {
            // Cleared so that an openat2 error does not remain after a walk that succeeds.
            error.clear();
            fd = OpenBelowStepByStep(rootFd, root.device, below, error);
        }
        // Both ways of opening resolve relative to rootFd and no longer need it once they finish.
        CloseDescriptor(rootFd);
        if (fd < 0)
            return -1;
    }

    FileStatus opened;
    // The final folder must carry the recorded device and inode, so a different folder now at the
    // same path is refused.
    if (const std::error_code folderError = CheckFolder(fd, folder.folder, opened))
        return Refuse(fd, folderError, error);
    return fd;
}

bool IsPlainFileName(std::string_view name)
{
    // The NUL test matters because the name is later passed as a C string, where a NUL byte would
    // cut it short.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

int OpenFolderForCalls(std::string_view folderKey, std::error_code& error)
{
    error.clear();
    // A NUL byte would end the C string early and name a different path.
    if (folderKey.empty() || folderKey.find('\0') != std::string_view::npos) {
        error = std::make_error_code(std::errc::invalid_argument);
        return -1;
    }
    const SystemCalls& calls = CurrentSystemCalls();
    if (folderKey.size() < PATH_MAX) {
        const std::string path(folderKey);
        // Without O_NOFOLLOW, links anywhere in the key are followed.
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
    // The same splitting as the walk below a root, but here links are followed and no device is
    // checked.
    while (start < folderKey.size()) {
        std::size_t end = folderKey.find('/', start);
        if (end == std::string_view::npos)
            end = folderKey.size();
        if (end > start) {
            component.assign(folderKey.substr(start, end - start));
            const int child = calls.openAt(fd, component.c_str(), FolderOpenFlags);
            if (child < 0) {
                error = LastError();
                CloseDescriptor(fd);
                return -1;
            }
            // Each parent is closed only after its child is open.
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
    // Cleared so that later lookups reopen and recheck each folder.
    openFolders.clear();
}

int SystemFileRemover::OpenFolder(const ScannedFolder& folder, std::error_code& error)
{
    error.clear();
    // The key is copied into a member string so it can be looked up in a map keyed by std::string.
    lookupKey.assign(folder.key);
    if (const auto found = openFolders.find(lookupKey); found != openFolders.end())
        return found->second;
    const int fd = OpenScannedFolder(folder, error);
    if (fd < 0)
        return -1;
    // At MaxOpenFolders (256) entries, every descriptor is closed and the map starts over with
    // just this one; descriptors handed out earlier are then closed.
    if (openFolders.size() >= MaxOpenFolders)
        CloseAll();
    openFolders.emplace(lookupKey, fd);
    return fd;
}

int SystemFileRemover::OpenFolderOfFile(const ScannedFolder& folder, std::string_view name, std::error_code& error)
{
    if (!IsPlainFileName(name)) {
        error = std::make_error_code(std::errc::invalid_argument);
        return -1;
    }
    const int fd = OpenFolder(folder, error);
    // nameBuffer gives the *at call that follows a NUL-terminated copy of the name; the next Probe
    // or Remove overwrites it.
    if (fd >= 0)
        nameBuffer.assign(name);
    return fd;
}

std::error_code SystemFileRemover::Probe(const ScannedFolder& folder, std::string_view name, FollowLinks follow,
                                         FileStatus& status)
{
    std::error_code error;
    const int fd = OpenFolderOfFile(folder, name, error);
    if (fd < 0)
        return error;
    // With FollowLinks::No, a symbolic link reports on itself rather than on its target.
    return QueryFileStatus(fd, nameBuffer.c_str(), follow, status);
}

std::error_code SystemFileRemover::Remove(const ScannedFolder& folder, std::string_view name)
{
    std::error_code error;
    const int fd = OpenFolderOfFile(folder, name, error);
    if (fd < 0)
        return error;
    // RemoveEntry is virtual, so a derived class decides how the entry is taken away; this class
    // unlinks it.
    return RemoveEntry(fd, folder, nameBuffer.c_str());
}

std::error_code SystemFileRemover::RemoveEntry(int folderFd, const ScannedFolder& folder, const char* name)
{
    (void)folder;
    // Without AT_REMOVEDIR a folder is refused (EISDIR), and a symbolic link is removed rather than its target.
    if (::unlinkat(folderFd, name, 0) != 0)
        return LastError();
    return {};
}

} // namespace platform
