// Times "Delete All Duplicates" through the deletion engine against `find DIR -type f -delete` removing the
// same files, each on a freshly built and warmed tree. Prints the figures; never passes or fails.
//
//   deletion_bench [DUPLICATES] [ROUNDS]      (default 100000 duplicates, 5 rounds)
//
// The tree lives in $FERRULO_BENCH_DIR/deletion (default /tmp/ferrulo-bench/deletion): orig/dNN/ holds the
// originals and dup/dNN/ one duplicate of each, 1,000 files per folder.

#include "deletion/DeletionEngine.h"
#include "report/CategorySummary.h"
#include "scan/GroupIndex.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{

constexpr int FilesPerFolder = 1000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

std::string FolderName(int folder)
{
    return "d" + std::to_string(folder);
}

std::string FileName(int i)
{
    return "file" + std::to_string(i) + ".dat";
}

void WriteFiles(const std::string& root, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::string folder = root + FolderName(i / FilesPerFolder) + "/";
        if (i % FilesPerFolder == 0)
            std::filesystem::create_directories(folder);
        const int fd = ::open((folder + FileName(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "dup", 3) != 3) {
            std::perror("creating the tree");
            std::exit(1);
        }
        ::close(fd);
    }
}

// Reads every folder and the status of every file, so both contenders start from the same warm caches.
void Warm(const std::string& root)
{
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat buffer {
        };
        files += ::lstat(entry.path().c_str(), &buffer) == 0 ? 1 : 0;
    }
    if (files == 0)
        std::fprintf(stderr, "nothing to warm in %s\n", root.c_str());
}

class VectorLog : public DeletedFilesLog
{
public:
    void InsertDeletedLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// What a scan records of a folder: its device and inode.
platform::FolderIdentity IdentityOf(const std::string& path)
{
    struct stat buffer {
    };
    if (::lstat(path.c_str(), &buffer) != 0)
        return {};
    return {static_cast<std::uint64_t>(buffer.st_dev), static_cast<std::uint64_t>(buffer.st_ino)};
}

// Registers the folder as a scan from `base` would and indexes each of its files with the fingerprint of what is
// on the disk, so that the engine's checks find the very files the scan saw.
void IndexFolder(ScanIndex& index, const std::string& base, const std::string& folderKey, int first, int end,
                 platform::Instant created)
{
    const std::int32_t folderId = index.folders.RegisterFolder(
        folderKey, IdentityOf(folderKey), index.folders.RegisterRoot(base, IdentityOf(base)));
    std::error_code error;
    const int fd = platform::OpenFolderForCalls(folderKey, error);
    for (int i = first; i < end; ++i) {
        const std::string name = FileName(i);
        ScannedFile file;
        file.name = name;
        file.nameHash = GroupIndex::NameHash(name);
        file.folderId = folderId;
        file.category = 11;
        file.size = 3;
        file.created = created;
        platform::FileStatus status;
        if (fd >= 0 && !platform::QueryFileStatus(fd, name.c_str(), platform::FollowLinks::Yes, status))
            file.fingerprint = platform::FileFingerprint(status);
        AddFileToIndex(index, file);
    }
    if (fd >= 0)
        ::close(fd);
}

double TimeEngine(const std::string& base, int count)
{
    ScanIndex index;
    ClearIndex(index);
    const platform::Instant older = platform::InstantFromFileTime(platform::FileTimeFromUnix(1'600'000'000, 0));
    const platform::Instant newer = platform::InstantFromFileTime(platform::FileTimeFromUnix(1'600'000'060, 0));
    for (int folder = 0; folder * FilesPerFolder < count; ++folder) {
        const int first = folder * FilesPerFolder, end = std::min(count, first + FilesPerFolder);
        IndexFolder(index, base, base + "orig/" + FolderName(folder) + "/", first, end, older);
        IndexFolder(index, base, base + "dup/" + FolderName(folder) + "/", first, end, newer);
    }
    RecountCategoryDuplicates(index.groups, index.categories);
    Warm(base);

    VectorLog log;
    log.lines.reserve(static_cast<std::size_t>(count) * 2);
    DeletionEngine engine(index, &log);
    std::size_t progressCalls = 0;
    engine.SetProgressCallback([&progressCalls](const DeletionProgress&) { return ++progressCalls, true; });
    const auto start = Clock::now();
    // Any group stands for the selected one: "Delete All Duplicates" needs one selected.
    const std::int32_t duplicates = engine.Run(DeletionMode::AllDuplicates, FileName(0)).processed;
    const double seconds = Seconds(Clock::now() - start);
    if (duplicates != count || engine.LastRun().deleted != static_cast<std::size_t>(count))
        std::fprintf(stderr, "engine deleted %zu of %d (kept %zu, failed %zu, missing %zu, counted %d)\n",
                     engine.LastRun().deleted, count, engine.LastRun().keptSafe, engine.LastRun().failed,
                     engine.LastRun().missing, duplicates);
    return seconds;
}

double TimeFind(const std::string& dupRoot)
{
    Warm(dupRoot);
    const char* argv[] = {"find", dupRoot.c_str(), "-type", "f", "-delete", nullptr};
    const auto start = Clock::now();
    pid_t child = 0;
    if (::posix_spawnp(&child, "find", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        std::perror("find");
        std::exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return Seconds(Clock::now() - start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const char* benchDir = std::getenv("FERRULO_BENCH_DIR");
    const std::string base =
        std::string(benchDir != nullptr && *benchDir != '\0' ? benchDir : "/tmp/ferrulo-bench") + "/deletion/";
    std::filesystem::remove_all(base);
    WriteFiles(base + "orig/", count);

    std::vector<double> engineTimes, findTimes;
    for (int round = 0; round < rounds; ++round) {
        // Alternate who goes first, so neither always meets the other's leftovers in the caches.
        for (int turn = 0; turn < 2; ++turn) {
            std::filesystem::remove_all(base + "dup/");
            WriteFiles(base + "dup/", count);
            const bool engineTurn = (round + turn) % 2 == 0;
            const double seconds = engineTurn ? TimeEngine(base, count) : TimeFind(base + "dup/");
            (engineTurn ? engineTimes : findTimes).push_back(seconds);
            std::printf("round %d %-6s %.3f s\n", round + 1, engineTurn ? "engine" : "find", seconds);
        }
    }
    const double engine = Median(engineTimes), find = Median(findTimes);
    std::printf("%d duplicates, median of %d: engine %.3f s, find -delete %.3f s, ratio %.2f\n", count, rounds, engine,
                find, engine / find);
    std::filesystem::remove_all(base);
    return 0;
}
