#include "platform/Trash.h"

#include "platform/FileRemover.h"
#include "platform/SystemCalls.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform
{

namespace
{

constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// Every folder of the Trash itself is opened without following a link, so a planted link cannot send the
// files somewhere else.
constexpr int TrashFolderFlags = FolderFlags | O_NOFOLLOW;
constexpr mode_t TrashFolderMode = 0700;
constexpr int MaxNameAttempts = 1000;
constexpr std::string_view InfoSuffix = ".trashinfo";
constexpr std::size_t NameMax = 255;
constexpr std::size_t MaxTrashNameSize = NameMax - InfoSuffix.size();
// Longer "extensions" are part of the name, and keeping them whole would leave little of the rest.
constexpr std::size_t MaxExtensionSize = 32;

// ---- Error category ----

// An error of our category carries the kind in its low bits and, above them, the slot of a detail text (a
// path) kept for the life of the process. The values thereby stay above every errno value, so even a caller
// that looks at value() alone never reads one of them as ENOENT.
constexpr int KindBits = 8;
constexpr int KindMask = (1 << KindBits) - 1;
// Details are the few Trash folders of one session; the cap only guards against a runaway caller.
constexpr std::size_t MaxDetails = 1024;

class DetailRegistry
{
public:
    // The slot of `detail`, 0 when it could not be kept.
    int Keep(std::string_view detail)
    {
        std::scoped_lock lock(mutex);
        for (std::size_t i = 0; i < details.size(); ++i) {
            if (details[i] == detail)
                return static_cast<int>(i) + 1;
        }
        if (details.size() >= MaxDetails)
            return 0;
        try {
            details.emplace_back(detail);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return static_cast<int>(details.size());
    }

    std::string Get(int slot) const
    {
        std::scoped_lock lock(mutex);
        if (slot <= 0 || static_cast<std::size_t>(slot) > details.size())
            return {};
        return details[static_cast<std::size_t>(slot) - 1];
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> details;
};

DetailRegistry& Details()
{
    // Never destroyed: an error code may be read while the process exits.
    static DetailRegistry* const registry = new DetailRegistry;
    return *registry;
}

class TrashErrorCategory final : public std::error_category
{
public:
    const char* name() const noexcept override { return "trash"; }

    std::string message(int value) const override
    {
        std::string text;
        std::string_view beforeDetail = ": ";
        switch (static_cast<TrashError>(value & KindMask)) {
        case TrashError::UnusableFolder:
            text = "the Trash folder is not a usable folder";
            break;
        case TrashError::NoTrash:
            text = "no Trash on this file system, and none can be made";
            beforeDetail = " at ";
            break;
        case TrashError::OtherFileSystem:
            text = "the Trash is on another file system than the file";
            break;
        case TrashError::NoFreeName:
            text = "no free name left in the Trash";
            break;
        default:
            text = "unknown Trash failure";
            break;
        }
        const std::string detail = Details().Get((value >> KindBits) - 1);
        if (!detail.empty()) {
            text += beforeDetail;
            text += detail;
        }
        return text;
    }

    std::error_condition default_error_condition(int value) const noexcept override
    {
        return std::error_condition(value & KindMask, *this);
    }
};

std::error_code MakeError(TrashError kind, std::string_view detail)
{
    const int slot = detail.empty() ? 0 : Details().Keep(detail);
    return std::error_code(((slot + 1) << KindBits) | static_cast<int>(kind), TrashCategory());
}

std::error_code SystemError(int value)
{
    return std::error_code(value, std::generic_category());
}

// A failure to reach a folder of the Trash. Missing, a plain file or a link there is about the Trash, not the
// file being moved, and must not read as ENOENT or ENOTDIR.
std::error_code TrashFolderError(int value, std::string_view path)
{
    if (value == ENOENT || value == ENOTDIR || value == ELOOP)
        return MakeError(TrashError::UnusableFolder, path);
    return SystemError(value);
}

// ---- Descriptors and status ----

class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd, other.fd);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        // Don't retry close() on EINTR: the descriptor is already released.
        if (fd >= 0)
            ::close(fd);
    }

    int Get() const { return fd; }
    bool IsOpen() const { return fd >= 0; }

private:
    int fd = -1;
};

struct EntryStatus {
    dev_t device = 0;
    std::uint64_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    bool mountRoot = false;
};

// Status of `path` below `dirFd` (or of `dirFd` itself for ""); links are not followed unless asked. Returns
// 0 or the errno value.
int QueryStatus(int dirFd, const char* path, EntryStatus& status, bool followLinks = false)
{
    struct statx buffer {
    };
    const int flags = AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT | (*path == '\0' ? AT_EMPTY_PATH : 0) |
                      (followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
    const unsigned int mask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO;
    if (CurrentSystemCalls().queryStatus(dirFd, path, flags, mask, &buffer) != 0)
        return errno;
    status.device = makedev(buffer.stx_dev_major, buffer.stx_dev_minor);
    status.inode = buffer.stx_ino;
    status.mode = buffer.stx_mode;
    status.owner = buffer.stx_uid;
    status.mountRoot = (buffer.stx_attributes_mask & buffer.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return 0;
}

// Opens `path` below `dirFd` into `folder` (closing what it held). Returns 0 or the errno value.
int OpenAt(int dirFd, const std::string& path, int flags, Descriptor& folder)
{
    const int fd = CurrentSystemCalls().openAt(dirFd, path.c_str(), flags);
    // Read before the assignment below closes what `folder` held, which may change errno.
    const int failure = fd < 0 ? errno : 0;
    folder = Descriptor(fd);
    return failure;
}

std::string ParentPath(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// ---- Reaching the Trash ----

// A Trash with its two folders open, and the paths for messages.
struct OpenTrash {
    Descriptor files;
    Descriptor info;
    std::string path;
};

// The device the home Trash is (or would be made) on: its own, or that of its nearest existing ancestor.
std::optional<dev_t> HomeTrashDevice(const std::string& homeTrash)
{
    std::string path = homeTrash;
    // The Trash itself is judged where it stands, so a Trash that is a link is refused later rather than
    // trading the file's device for the link target's. Its ancestors are followed like any path.
    bool followLinks = false;
    for (;;) {
        EntryStatus status;
        if (QueryStatus(AT_FDCWD, path.c_str(), status, followLinks) == 0)
            return status.device;
        if (path == "/")
            return std::nullopt;
        path = ParentPath(path);
        followLinks = true;
    }
}

// Opens the folder `name` of `parentFd` without following a link, making it first when it is missing.
std::error_code OpenTrashFolder(int parentFd, const std::string& name, const std::string& path, Descriptor& folder)
{
    int failure = OpenAt(parentFd, name, TrashFolderFlags, folder);
    if (failure == ENOENT) {
        // Another process making it at the same moment is no failure.
        if (::mkdirat(parentFd, name.c_str(), TrashFolderMode) != 0 && errno != EEXIST)
            return TrashFolderError(errno, path);
        failure = OpenAt(parentFd, name, TrashFolderFlags, folder);
    }
    if (failure != 0)
        return TrashFolderError(failure, path);
    return {};
}

// Opens the folder `path`, making it and its missing ancestors. Links along the way are followed: they are
// the user's own layout (a linked ~/.local, say), not part of the Trash.
std::error_code OpenFolderMakingParents(const std::string& path, Descriptor& folder)
{
    const int failure = OpenAt(AT_FDCWD, path, FolderFlags, folder);
    if (failure == 0)
        return {};
    if (failure != ENOENT || path == "/")
        return TrashFolderError(failure, path);
    Descriptor parent;
    if (const std::error_code error = OpenFolderMakingParents(ParentPath(path), parent))
        return error;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (::mkdirat(parent.Get(), name.c_str(), TrashFolderMode) != 0 && errno != EEXIST)
        return TrashFolderError(errno, path);
    if (const int openFailure = OpenAt(parent.Get(), name, FolderFlags, folder))
        return TrashFolderError(openFailure, path);
    return {};
}

std::error_code OpenHomeTrash(const std::string& homeTrash, Descriptor& trash)
{
    Descriptor parent;
    if (const std::error_code error = OpenFolderMakingParents(ParentPath(homeTrash), parent))
        return error;
    return OpenTrashFolder(parent.Get(), homeTrash.substr(homeTrash.find_last_of('/') + 1), homeTrash, trash);
}

// The top folder of the mount holding `folderFd`, and how many levels above the folder it is. `maxSteps` is
// how many levels the folder's key has; a walk that goes higher means the key does not name this folder.
std::error_code FindTopFolder(int folderFd, std::size_t maxSteps, Descriptor& top, std::size_t& steps)
{
    steps = 0;
    Descriptor current;
    if (const int failure = OpenAt(folderFd, ".", FolderFlags, current))
        return SystemError(failure);
    EntryStatus currentStatus;
    if (const int failure = QueryStatus(current.Get(), "", currentStatus))
        return SystemError(failure);
    // Kernels before 5.8 don't report mount roots; there the change of device is all that tells.
    while (!currentStatus.mountRoot) {
        Descriptor parent;
        if (const int failure = OpenAt(current.Get(), "..", FolderFlags, parent))
            return SystemError(failure);
        EntryStatus parentStatus;
        if (const int failure = QueryStatus(parent.Get(), "", parentStatus))
            return SystemError(failure);
        if (parentStatus.device != currentStatus.device || parentStatus.inode == currentStatus.inode)
            break;
        if (steps == maxSteps)
            return std::make_error_code(std::errc::invalid_argument);
        current = std::move(parent);
        currentStatus = parentStatus;
        ++steps;
    }
    top = std::move(current);
    return {};
}

// `.Trash/$uid` below the top folder, when an administrator made `.Trash` for all users. Any failed check
// means this Trash is not to be used (another user may have planted the $uid entry), not that trashing fails.
bool OpenSharedTrash(int topFd, const std::string& uidName, uid_t uid, Descriptor& trash)
{
    Descriptor shared;
    EntryStatus status;
    // Without the sticky bit any user could rename away another user's Trash.
    if (OpenAt(topFd, ".Trash", TrashFolderFlags, shared) != 0 || QueryStatus(shared.Get(), "", status) != 0 ||
        (status.mode & S_ISVTX) == 0)
        return false;
    int failure = OpenAt(shared.Get(), uidName, TrashFolderFlags, trash);
    if (failure == ENOENT) {
        if (::mkdirat(shared.Get(), uidName.c_str(), TrashFolderMode) != 0 && errno != EEXIST)
            return false;
        failure = OpenAt(shared.Get(), uidName, TrashFolderFlags, trash);
    }
    return failure == 0 && QueryStatus(trash.Get(), "", status) == 0 && status.owner == uid;
}

std::error_code OpenTopTrash(int topFd, const std::string& topPath, uid_t uid, Descriptor& trash,
                             std::string& trashPath)
{
    const std::string uidName = std::to_string(uid);
    if (OpenSharedTrash(topFd, uidName, uid, trash)) {
        trashPath = JoinPath(topPath, ".Trash/" + uidName);
        return {};
    }

    const std::string name = ".Trash-" + uidName;
    trashPath = JoinPath(topPath, name);
    int failure = OpenAt(topFd, name, TrashFolderFlags, trash);
    if (failure == ENOENT) {
        if (::mkdirat(topFd, name.c_str(), TrashFolderMode) != 0 && errno != EEXIST) {
            // A top folder the user may not write to (a disk mounted by root, say) just has no Trash; a
            // read-only or full disk is better told as such.
            if (errno == EACCES || errno == EPERM || errno == ENOENT || errno == ENOTDIR)
                return MakeError(TrashError::NoTrash, trashPath);
            return SystemError(errno);
        }
        failure = OpenAt(topFd, name, TrashFolderFlags, trash);
    }
    if (failure != 0)
        return TrashFolderError(failure, trashPath);
    EntryStatus status;
    if (const int statusFailure = QueryStatus(trash.Get(), "", status))
        return TrashFolderError(statusFailure, trashPath);
    if (status.owner != uid)
        return MakeError(TrashError::UnusableFolder, trashPath);
    return {};
}

std::error_code OpenTrashContents(const Descriptor& trashFolder, OpenTrash& trash)
{
    if (const std::error_code error =
            OpenTrashFolder(trashFolder.Get(), "files", JoinPath(trash.path, "files"), trash.files))
        return error;
    return OpenTrashFolder(trashFolder.Get(), "info", JoinPath(trash.path, "info"), trash.info);
}

// The components of a folder key, without empty ones.
std::vector<std::string_view> KeyComponents(std::string_view folderKey)
{
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (start < folderKey.size()) {
        std::size_t end = folderKey.find('/', start);
        if (end == std::string_view::npos)
            end = folderKey.size();
        if (end > start)
            components.push_back(folderKey.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// Opens the Trash for a file of `folderFd` on `device`, and says what its Path= line holds: the absolute path
// in the home Trash, the path below the top folder in a top-folder Trash (so a disk mounted elsewhere later
// can still restore it).
std::error_code OpenTrashFor(int folderFd, dev_t device, std::string_view folderKey, std::string_view name,
                             const TrashOwner& owner, OpenTrash& trash, std::string& restorePath)
{
    Descriptor trashFolder;
    const std::string homeTrash = WithoutTrailingSlashes(owner.homeTrash);
    // A relative home Trash would move with the working folder: then there is no home Trash at all.
    if (!homeTrash.empty() && homeTrash.front() == '/' && HomeTrashDevice(homeTrash) == device) {
        trash.path = homeTrash;
        if (const std::error_code error = OpenHomeTrash(homeTrash, trashFolder))
            return error;
        restorePath.assign(folderKey);
        restorePath += name;
        return OpenTrashContents(trashFolder, trash);
    }

    const std::vector<std::string_view> components = KeyComponents(folderKey);
    Descriptor top;
    std::size_t steps = 0;
    if (const std::error_code error = FindTopFolder(folderFd, components.size(), top, steps)) {
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
            return MakeError(TrashError::NoTrash, {});
        return error;
    }
    std::string topPath = "/";
    for (std::size_t i = 0; i + steps < components.size(); ++i) {
        topPath += components[i];
        topPath += '/';
    }
    if (const std::error_code error = OpenTopTrash(top.Get(), topPath, owner.uid, trashFolder, trash.path))
        return error;
    restorePath.clear();
    for (std::size_t i = components.size() - steps; i < components.size(); ++i) {
        restorePath += components[i];
        restorePath += '/';
    }
    restorePath += name;
    return OpenTrashContents(trashFolder, trash);
}

// ---- The name in the Trash and the .trashinfo ----

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// `text` cut to at most `size` bytes, before a UTF-8 character rather than inside one.
std::string_view CutAtCharacter(std::string_view text, std::size_t size)
{
    if (text.size() <= size)
        return text;
    std::size_t cut = size;
    while (cut > 0 && size - cut < 3 && IsContinuationByte(text[cut]))
        --cut;
    // Not UTF-8 here: any byte boundary will do.
    if (cut == 0 || IsContinuationByte(text[cut]))
        cut = size;
    return text.substr(0, cut);
}

// The name the file gets in the Trash on the given attempt: its own first, then "report.2.pdf",
// "report.3.pdf"…, the extension kept so that the file still opens from the Trash. Long names are cut so that
// the .trashinfo name stays within NAME_MAX; Path= keeps the whole name for the restore.
std::string TrashName(std::string_view name, int attempt)
{
    const std::string number = attempt > 1 ? "." + std::to_string(attempt) : std::string();
    std::string_view stem = name;
    std::string_view extension;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size() && name.size() - dot <= MaxExtensionSize) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    if (number.empty() && name.size() <= MaxTrashNameSize)
        return std::string(name);
    std::string trashName(CutAtCharacter(stem, MaxTrashNameSize - number.size() - extension.size()));
    trashName += number;
    trashName += extension;
    return trashName;
}

// A URI path: a line feed, '%', blanks and bytes that are not UTF-8 all come back unchanged on a restore.
std::string EncodePath(std::string_view path)
{
    constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~' || byte == '/';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::error_code InfoText(std::string_view restorePath, std::string& text)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char date[32];
    if (::localtime_r(&now, &local) == nullptr || std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local) == 0)
        return SystemError(EOVERFLOW);
    text = "[Trash Info]\nPath=" + EncodePath(restorePath) + "\nDeletionDate=" + date + "\n";
    return {};
}

std::error_code WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return SystemError(errno);
        }
        if (written == 0)
            return SystemError(EIO);
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Writes the whole .trashinfo and makes it durable before the file moves, so that a crash can leave an info
// file without its file (harmless) but never a trashed file nobody can restore. EEXIST when the name is taken.
std::error_code WriteInfoFile(int infoFd, const std::string& infoName, std::string_view text)
{
    const int fd = ::openat(infoFd, infoName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return SystemError(errno);
    std::error_code error = WriteAll(fd, text);
    if (!error && ::fsync(fd) != 0)
        error = SystemError(errno);
    // Don't retry close() on EINTR: the descriptor is already released, and the data may not have made it.
    if (::close(fd) != 0 && !error)
        error = SystemError(errno);
    if (error)
        ::unlinkat(infoFd, infoName.c_str(), 0);
    return error;
}

// Removes the .trashinfo again unless the move went through, whatever way the attempt ends.
class InfoFileGuard
{
public:
    InfoFileGuard(int infoFd, const std::string& infoName) : infoFd(infoFd), infoName(infoName) {}
    ~InfoFileGuard()
    {
        if (!kept)
            ::unlinkat(infoFd, infoName.c_str(), 0);
    }
    InfoFileGuard(const InfoFileGuard&) = delete;
    InfoFileGuard& operator=(const InfoFileGuard&) = delete;
    void Keep() { kept = true; }

private:
    int infoFd;
    const std::string& infoName;
    bool kept = false;
};

int RenameNoReplace(int fromFd, const char* from, int toFd, const char* to)
{
    // The system call itself: glibc wraps it only from 2.28 on.
    return static_cast<int>(::syscall(SYS_renameat2, fromFd, from, toFd, to, RENAME_NOREPLACE));
}

std::error_code MoveEntryToTrash(int folderFd, std::string_view folderKey, std::string_view name,
                                 const TrashOwner& owner)
{
    if (!IsPlainFileName(name) || folderKey.empty() || folderKey.front() != '/' || folderKey.back() != '/' ||
        folderKey.find('\0') != std::string_view::npos)
        return std::make_error_code(std::errc::invalid_argument);
    const std::string entryName(name);

    // A missing file is told before any Trash is made for it; a folder is not ours to move.
    EntryStatus entry;
    if (const int failure = QueryStatus(folderFd, entryName.c_str(), entry))
        return SystemError(failure);
    if (S_ISDIR(entry.mode))
        return SystemError(EISDIR);
    EntryStatus folder;
    if (const int failure = QueryStatus(folderFd, "", folder))
        return SystemError(failure);

    OpenTrash trash;
    std::string restorePath;
    if (const std::error_code error = OpenTrashFor(folderFd, folder.device, folderKey, name, owner, trash, restorePath))
        return error;
    std::string text;
    if (const std::error_code error = InfoText(restorePath, text))
        return error;

    for (int attempt = 1; attempt <= MaxNameAttempts; ++attempt) {
        const std::string trashName = TrashName(name, attempt);
        const std::string infoName = trashName + std::string(InfoSuffix);
        if (const std::error_code error = WriteInfoFile(trash.info.Get(), infoName, text)) {
            if (error == std::errc::file_exists)
                continue;
            return TrashFolderError(error.value(), JoinPath(trash.path, "info"));
        }
        InfoFileGuard guard(trash.info.Get(), infoName);
        if (RenameNoReplace(folderFd, entryName.c_str(), trash.files.Get(), trashName.c_str()) == 0) {
            guard.Keep();
            return {};
        }
        const int failure = errno;
        if (failure == EEXIST)
            continue;
        if (failure == EXDEV)
            return MakeError(TrashError::OtherFileSystem, JoinPath(trash.path, "files"));
        if (failure == ENOENT || failure == ENOTDIR) {
            // Either the file went away meanwhile, or files/ did.
            if (QueryStatus(folderFd, entryName.c_str(), entry) == ENOENT)
                return SystemError(ENOENT);
            return MakeError(TrashError::UnusableFolder, JoinPath(trash.path, "files"));
        }
        return SystemError(failure);
    }
    return MakeError(TrashError::NoFreeName, trash.path);
}

// The home folder from the user database, for a process started without HOME.
std::string PasswordHome(uid_t uid)
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int failure = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        if (failure == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (failure != 0 || found == nullptr || found->pw_dir == nullptr)
            return {};
        return found->pw_dir;
    }
}

} // namespace

const std::error_category& TrashCategory()
{
    static const TrashErrorCategory category;
    return category;
}

std::error_condition make_error_condition(TrashError error)
{
    return std::error_condition(static_cast<int>(error), TrashCategory());
}

TrashOwner TrashOwner::FromEnvironment()
{
    TrashOwner owner;
    owner.uid = ::getuid();
    try {
        // A relative XDG_DATA_HOME is invalid and to be ignored.
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        if (dataHome != nullptr && dataHome[0] == '/') {
            owner.homeTrash = WithoutTrailingSlashes(dataHome) + "/Trash";
        } else {
            const char* homeVariable = std::getenv("HOME");
            const std::string home = homeVariable != nullptr && homeVariable[0] != '\0' ? std::string(homeVariable)
                                                                                        : PasswordHome(owner.uid);
            if (!home.empty())
                owner.homeTrash = WithoutTrailingSlashes(home) + "/.local/share/Trash";
        }
    } catch (const std::bad_alloc&) {
        // Without a home Trash a file can still go to its disk's top-folder Trash, or fails to move.
        owner.homeTrash.clear();
    }
    return owner;
}

std::error_code MoveToTrash(int folderFd, std::string_view folderKey, std::string_view name, const TrashOwner& owner)
{
    try {
        return MoveEntryToTrash(folderFd, folderKey, name, owner);
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
}

} // namespace platform
