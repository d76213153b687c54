#include "ScanCommand.h"

#include "platform/FileStatus.h"
#include "report/ScanReport.h"
#include "report/TextEncoding.h"
#include "report/CategorySummary.h"
#include "report/Format.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"
#include "scan/WorkerTable.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// The terminal is no list that can vanish, so every report succeeds; the live rows are drawn from the
// roots' own counters instead.
class TerminalRowSink : public RowSink {
public:
    explicit TerminalRowSink(ScanInterrupt& interrupt) : interrupt(interrupt) {}

    bool UpdateRow(std::uint64_t, std::int32_t, std::uint64_t, std::uint64_t) override { return true; }

    // The end of a worker wakes the scan's wait at once.
    void WorkerEnded(std::uint64_t) override { interrupt.Wake(); }

private:
    ScanInterrupt& interrupt;
};

class LiveRows {
public:
    // `shownPaths` holds each started root's path as the user gave it, in the table's order.
    LiveRows(std::FILE* err, const WorkerTable& table, const std::vector<std::string>& shownPaths)
        : err(err), table(table)
    {
        for (const std::string& path : shownPaths)
            rowPaths.push_back(EscapeForTerminal(path));
    }

    void Draw()
    {
        // The cursor goes back up one line per row, so a row must never wrap: a long path loses its start.
        winsize size{};
        const std::size_t columns =
            ::ioctl(::fileno(err), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 0;
        std::string text;
        if (linesDrawn > 0)
            text += "\x1b[" + std::to_string(linesDrawn) + "F";
        for (std::size_t i = 0; i < table.size(); ++i) {
            const ScanRoot& root = table.root(i);
            // DELETABLE is bookkeeping, never a row's text: an ended root shows the state it ended with.
            const bool ended = root.GetState() == ScanState::Deletable;
            const std::string figures =
                "  " + FormatNumber(root.filesFound.load(std::memory_order_relaxed)) + " files  " +
                FormatNumber(root.totalBytes.load(std::memory_order_relaxed)) + " bytes  " +
                ScanStateLabel(ended ? root.finalState : root.state.load(std::memory_order_relaxed));
            text += "\x1b[2K" + FitPath(i < rowPaths.size() ? rowPaths[i] : std::string(), figures, columns) +
                    figures + "\n";
        }
        linesDrawn = table.size();
        std::fputs(text.c_str(), err);
        std::fflush(err);
    }

private:
    static std::string FitPath(const std::string& path, const std::string& figures, std::size_t columns)
    {
        if (columns == 0)
            return path;
        // One column stays free: a line that fills the last one makes some terminals wrap at once.
        const std::size_t room = columns - 1 > figures.size() ? columns - 1 - figures.size() : 0;
        if (CodePointCount(path) <= room)
            return path;
        return room < 2 ? std::string() : "\u2026" + KeepLastCodePoints(path, room - 1);
    }

    std::FILE* err;
    const WorkerTable& table;
    std::vector<std::string> rowPaths;
    std::size_t linesDrawn = 0;
};

// "/" joins, "." parts and empty parts go; ".." stays, because only the kernel knows where it leads
// once links are involved.
std::string WithoutDotParts(const std::string& path)
{
    std::string clean = "/";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (clean.size() > 1)
                clean.push_back('/');
            clean += part;
        }
        start = end + 1;
    }
    return clean;
}

// How a root relates to another root whose walk already takes in every file below it.
enum class Overlap { None, GivenTwice, SameFolder, Inside };

struct RootOverlap {
    Overlap kind = Overlap::None;
    std::size_t other = 0; // the root that takes it in
};

struct RootFolder {
    RootPaths paths;
    // Of the walked folder; nullopt where it cannot be queried or is no folder, whose walk then fails on its own.
    std::optional<platform::FileStatus> status;
};

RootFolder LocateRoot(const std::string& typed)
{
    RootFolder root{ResolveRootPaths(typed), std::nullopt};
    std::error_code error;
    std::optional<platform::FileStatus> status =
        platform::GetFileStatus(root.paths.walked, platform::FollowLinks::Yes, error);
    if (status && status->type == platform::FileType::Directory)
        root.status = status;
    return root;
}

// The root whose walk takes in the folder of roots[i], found by the folder's identity (device and inode) rather
// than by its path alone, so that a bind mount of a root counts as that root. Every folder on the way up from
// roots[i] to the other root must be one that walk enters: a mount, another file system, an excluded name or a
// folder that cannot be listed stops the walk there, and what lies below would be lost if it were left out.
// Of several roots the outermost is taken; of roots of the very same folder, the first given.
RootOverlap DirectOverlap(const std::vector<RootFolder>& roots, std::size_t i, const ScanFilters& filters)
{
    const RootFolder& root = roots[i];
    for (std::size_t j = 0; j < i; ++j) {
        if (roots[j].paths.walked == root.paths.walked)
            return {roots[j].paths.shown == root.paths.shown ? Overlap::GivenTwice : Overlap::SameFolder, j};
    }
    if (!root.status)
        return {};
    RootOverlap found;
    std::string folder = root.paths.walked;
    platform::FileStatus status = *root.status;
    for (bool itself = true;; itself = false) {
        for (std::size_t j = 0; j < roots.size(); ++j) {
            const std::optional<platform::FileStatus>& other = roots[j].status;
            if (j == i || (itself && j > i) || !other || other->device != status.device || other->inode != status.inode)
                continue;
            found = {itself ? Overlap::SameFolder : Overlap::Inside, j};
            break;
        }
        if (folder == "/" || status.mountRoot)
            break;
        const std::size_t nameStart = folder.rfind('/', folder.size() - 2) + 1;
        if (filters.ExcludesFolder(std::string_view(folder).substr(nameStart, folder.size() - 1 - nameStart)))
            break;
        const std::string parent = folder.substr(0, nameStart);
        std::error_code error;
        const std::optional<platform::FileStatus> parentStatus =
            platform::GetFileStatus(parent, platform::FollowLinks::No, error);
        if (!parentStatus || parentStatus->device != status.device ||
            ::faccessat(AT_FDCWD, parent.c_str(), R_OK | X_OK, AT_EACCESS) != 0)
            break;
        folder = parent;
        status = *parentStatus;
    }
    return found;
}

// For every root, the root that is scanned in its place, if any. A root can be taken in by one that is itself
// taken in by a third; the report names the one that is scanned.
std::vector<RootOverlap> FindOverlaps(const std::vector<RootFolder>& roots, const ScanFilters& filters)
{
    std::vector<RootOverlap> direct;
    for (std::size_t i = 0; i < roots.size(); ++i)
        direct.push_back(DirectOverlap(roots, i, filters));
    std::vector<RootOverlap> overlaps = direct;
    for (RootOverlap& overlap : overlaps) {
        // Bind mounts can make folders contain each other; rather than leave out every root of such a loop, each
        // is scanned.
        std::size_t steps = 0;
        while (overlap.kind != Overlap::None && direct[overlap.other].kind != Overlap::None) {
            const RootOverlap next = direct[overlap.other];
            if (++steps > roots.size()) {
                overlap = {};
                break;
            }
            if (overlap.kind == Overlap::Inside || next.kind == Overlap::Inside)
                overlap.kind = Overlap::Inside;
            else if (overlap.kind != next.kind)
                overlap.kind = Overlap::SameFolder;
            overlap.other = next.other;
        }
    }
    return overlaps;
}

void SayNotScanned(std::FILE* err, const RootFolder& root, const RootOverlap& overlap, const RootFolder& other)
{
    const std::string shown = EscapeForTerminal(root.paths.shown);
    const std::string otherShown = EscapeForTerminal(other.paths.shown);
    switch (overlap.kind) {
    case Overlap::GivenTwice:
        std::fprintf(err, "ferrulo-cli: %s is given more than once; not scanned again.\n", shown.c_str());
        break;
    case Overlap::SameFolder:
        std::fprintf(err, "ferrulo-cli: %s is the same folder as %s, which is scanned already; not scanned again.\n",
                     shown.c_str(), otherShown.c_str());
        break;
    case Overlap::Inside:
        std::fprintf(err, "ferrulo-cli: %s is inside %s, which is scanned already; not scanned again.\n", shown.c_str(),
                     otherShown.c_str());
        break;
    case Overlap::None:
        break;
    }
}

} // namespace

RootPaths ResolveRootPaths(const std::string& typed)
{
    std::string absolute = typed;
    if (typed.empty() || typed[0] != '/') {
        std::string folder(PATH_MAX, '\0');
        while (::getcwd(folder.data(), folder.size()) == nullptr && errno == ERANGE)
            folder.resize(folder.size() * 2);
        folder.resize(std::strlen(folder.c_str()));
        absolute = folder + "/" + typed;
    }
    RootPaths paths;
    paths.shown = WithoutDotParts(absolute);
    struct stat status {
    };
    const bool isFolder = ::stat(absolute.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    if (isFolder)
        paths.shown = NormalizeRootPath(paths.shown);
    if (char* resolved = ::realpath(absolute.c_str(), nullptr)) {
        paths.walked = NormalizeRootPath(resolved);
        std::free(resolved);
    } else {
        paths.walked = NormalizeRootPath(paths.shown);
    }
    return paths;
}

ScanInterrupt::ScanInterrupt()
{
    ::sem_init(&wake, 0, 0);
}

ScanInterrupt::~ScanInterrupt()
{
    ::sem_destroy(&wake);
}

void ScanInterrupt::Raise() noexcept
{
    raised.store(true);
    ::sem_post(&wake);
}

void ScanInterrupt::Wake() noexcept
{
    ::sem_post(&wake);
}

void ScanInterrupt::Wait(std::chrono::milliseconds timeout)
{
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    const auto count = timeout.count();
    deadline.tv_sec += static_cast<time_t>(count / 1000);
    deadline.tv_nsec += static_cast<long>(count % 1000) * 1'000'000;
    if (deadline.tv_nsec >= 1'000'000'000) {
        deadline.tv_nsec -= 1'000'000'000;
        ++deadline.tv_sec;
    }
    // A signal handled meanwhile (EINTR) ends the wait early, which is what the caller wants anyway.
    ::sem_clockwait(&wake, CLOCK_MONOTONIC, &deadline);
}

int RunScanCommand(const ScanCommandOptions& options, ScanIndex& index, std::FILE* out, std::FILE* err,
                   ScanInterrupt& interrupt)
{
    ClearIndex(index);
    AssignCategoryNames(index.categories);

    const auto sink = std::make_shared<TerminalRowSink>(interrupt);
    WorkerTable table(index);
    table.SetScanFilters(options.filters);
    table.SetFoldersInFlight(options.foldersInFlight);
    // The terminal's rows are drawn by this thread; the walkers only leave their counts and wake it through the
    // interrupt's semaphore, so they need no descriptor of this thread's.
    table.SetWalkersOwnDescriptors(true);
    std::vector<RootFolder> roots;
    for (const std::string& typed : options.roots)
        roots.push_back(LocateRoot(typed));
    // A folder walked twice would list each of its files as a duplicate of itself.
    const std::vector<RootOverlap> overlaps = FindOverlaps(roots, options.filters);
    std::size_t rootsToScan = 0;
    std::vector<RootPaths> started;
    for (std::size_t row = 0; row < roots.size(); ++row) {
        const RootPaths& paths = roots[row].paths;
        if (overlaps[row].kind != Overlap::None) {
            SayNotScanned(err, roots[row], overlaps[row], roots[overlaps[row].other]);
            continue;
        }
        ++rootsToScan;
        if (table.StartRootWorker(static_cast<std::int32_t>(row), paths.walked, table.MakeRowId(), sink))
            started.push_back(paths);
        else
            std::fprintf(err, "Too many roots: %s is not scanned.\n", EscapeForTerminal(paths.shown).c_str());
    }

    std::vector<std::string> shownPaths;
    for (const RootPaths& paths : started)
        shownPaths.push_back(paths.shown);
    LiveRows rows(err, table, shownPaths);
    constexpr auto DrawEvery = std::chrono::milliseconds(100);
    auto lastDraw = std::chrono::steady_clock::now();
    bool stopSent = false;
    table.WaitForAllWorkers([&] {
        if (interrupt.Raised() && !stopSent) {
            table.StopAllWorkers();
            stopSent = true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (options.liveRows && now - lastDraw >= DrawEvery) {
            rows.Draw();
            lastDraw = now;
        }
        // The end of a worker and an interrupt both wake the wait; the timeout is only the next drawing of the
        // rows (or a last resort, should a wake-up be lost).
        interrupt.Wait(options.liveRows ? DrawEvery : std::chrono::milliseconds(1000));
        return true;
    });
    if (options.liveRows)
        rows.Draw();

    std::vector<RootResult> results;
    bool allCompleted = true;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ScanRoot& root = table.root(i);
        RootResult result;
        result.path = i < started.size() ? started[i].shown : root.path;
        result.resolvedPath = root.path;
        // A finished worker leaves DELETABLE behind; the state worth showing is the one before it.
        result.state = root.finalState;
        result.filesFound = root.filesFound.load();
        result.totalBytes = root.totalBytes.load();
        result.duplicatesFound = root.duplicatesFound.load();
        result.unreadableFolders = root.unreadableFolders;
        result.excludedFolders = root.excludedFolders;
        result.smallFilesSkipped = root.smallFilesSkipped.load();
        result.errors = root.errors;
        allCompleted = allCompleted && result.state == static_cast<std::int32_t>(ScanState::Completed);
        results.push_back(std::move(result));
    }
    if (table.size() < rootsToScan)
        allCompleted = false;

    // The report only walks the groups (and counts their figures itself); the name lookup's memory makes room for
    // the report's own list.
    index.groups.ReleaseLookup();
    ReportOptions reportOptions;
    reportOptions.verify = options.verify;
    reportOptions.minimumFileSize = options.filters.minimumFileSize;
    int writeError = options.format == ReportFormat::Json ? WriteJsonReport(out, results, index, reportOptions)
                                                          : WriteTextReport(out, results, index, reportOptions);
    // A report cut short (a full disk, a closed pipe or output) must not pass for a whole one.
    errno = 0;
    if (writeError == 0 && std::fflush(out) != 0)
        writeError = errno != 0 ? errno : EIO;
    if (writeError == 0 && std::ferror(out))
        writeError = EIO;
    if (writeError != 0) {
        std::fprintf(err, "ferrulo-cli: could not write the report: %s\n", std::strerror(writeError));
        return ReportNotWrittenStatus;
    }
    return allCompleted ? 0 : 1;
}
