// Times a scan of one root whose every folder read and status query waits, as on a network file system, with the
// walkers of latency mode against one walker. Prints the figures and their ratio; never passes or fails.
//
//   latency_bench [FOLDERS] [FILES] [DELAY_MS] [WALKERS]   (default 2000 folders, 20000 files, 2 ms, 32)
//
// The tree lives in $FERRULO_BENCH_DIR/latency-FOLDERS-FILES (default /tmp/ferrulo-bench/...): 50 folders below the
// root, the others spread below them, the files spread over every folder. The delay comes from a replacement of
// the system calls the walk makes, so the disk's own speed hardly counts.

#include "platform/SystemCalls.h"
#include "scan/GroupIndex.h"
#include "scan/RootScanner.h"
#include "scan/ScanRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

std::atomic<int> delayMicroseconds{2000};

void Wait()
{
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds.load(std::memory_order_relaxed)));
}

long SlowReadEntries(int fd, void* buffer, std::size_t length)
{
    Wait();
    return platform::RealSystemCalls().readEntries(fd, buffer, length);
}

int SlowQueryStatus(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer)
{
    Wait();
    return platform::RealSystemCalls().queryStatus(dirFd, path, flags, mask, buffer);
}

class QuietSink : public RowSink
{
public:
    bool UpdateRow(std::uint64_t, std::int32_t, std::uint64_t, std::uint64_t) override { return true; }
};

bool MakeTree(const std::filesystem::path& root, long folders, long files)
{
    // Beside the tree, so that it is not scanned as one of its files.
    const std::filesystem::path done = root.string() + ".complete";
    if (std::filesystem::exists(done))
        return true;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    std::filesystem::remove(root / ".complete"); // left by an earlier version of this program
    constexpr long TopFolders = 50;
    std::vector<std::filesystem::path> all;
    for (long i = 0; i < folders; ++i) {
        const std::filesystem::path folder = i < TopFolders
                                                 ? root / ("top" + std::to_string(i))
                                                 : root / ("top" + std::to_string(i % TopFolders)) / ("sub" + std::to_string(i));
        std::filesystem::create_directories(folder);
        all.push_back(folder);
    }
    for (long i = 0; i < files; ++i) {
        // Names repeat across folders, so the index has groups to build as well.
        const std::filesystem::path file = all[static_cast<std::size_t>(i) % all.size()] / ("file" + std::to_string(i % 997));
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    const int fd = ::open(done.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
    return true;
}

double ScanSeconds(const std::string& root, std::uint32_t walkers, std::uint64_t& filesFound)
{
    const auto results = std::make_unique<ScanIndex>();
    ScanIndex& index = *results;
    ClearIndex(index);
    const auto sink = std::make_shared<QuietSink>();
    ScanRoot scanRoot;
    scanRoot.path = NormalizeRootPath(root);
    scanRoot.sink = sink;
    scanRoot.foldersInFlight = walkers;
    scanRoot.SetState(ScanState::Running);
    const Clock::time_point start = Clock::now();
    RunRootScan(index, scanRoot);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    filesFound = scanRoot.filesFound.load();
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const long folders = argc > 1 ? std::atol(argv[1]) : 2000;
    const long files = argc > 2 ? std::atol(argv[2]) : 20000;
    const double delayMs = argc > 3 ? std::atof(argv[3]) : 2.0;
    const long walkers = argc > 4 ? std::atol(argv[4]) : NetworkFoldersInFlight;
    if (folders < 1 || files < 0 || delayMs < 0 || walkers < 1 || walkers > static_cast<long>(MaxFoldersInFlight)) {
        std::fputs("usage: latency_bench [FOLDERS] [FILES] [DELAY_MS] [WALKERS]\n", stderr);
        return 2;
    }
    const char* base = std::getenv("FERRULO_BENCH_DIR");
    const std::filesystem::path root = std::filesystem::path(base != nullptr && *base != '\0' ? base : "/tmp/ferrulo-bench") /
                                       ("latency-" + std::to_string(folders) + "-" + std::to_string(files));
    if (!MakeTree(root, folders, files)) {
        std::fprintf(stderr, "latency_bench: could not make the tree in %s\n", root.c_str());
        return 1;
    }

    delayMicroseconds = static_cast<int>(delayMs * 1000);
    platform::SystemCalls calls = platform::RealSystemCalls();
    calls.readEntries = &SlowReadEntries;
    calls.queryStatus = &SlowQueryStatus;
    platform::ScopedSystemCalls scoped(calls);

    std::uint64_t parallelFiles = 0;
    std::uint64_t serialFiles = 0;
    const double parallel = ScanSeconds(root.string(), static_cast<std::uint32_t>(walkers), parallelFiles);
    const double serial = ScanSeconds(root.string(), 1, serialFiles);
    std::printf("tree: %ld folders, %ld files; %.1f ms per folder read and status query\n", folders, files, delayMs);
    std::printf("one walker:  %8.2f s (%llu files)\n", serial, static_cast<unsigned long long>(serialFiles));
    std::printf("%2ld walkers:  %8.2f s (%llu files)\n", walkers, parallel, static_cast<unsigned long long>(parallelFiles));
    std::printf("ratio: %.1f x faster (goal >= 10 x)\n", parallel > 0 ? serial / parallel : 0.0);
    return 0;
}
