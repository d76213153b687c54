#include "scan/ContentCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace
{

// Large enough that the kernel reads ahead well, small enough that a batch of files fits in a few megabytes.
constexpr std::size_t BlockSize = 256 * 1024;
// Files compared side by side with one reading of the original; a group with more same-size members reads the
// original again for the next batch (from the page cache, as a rule).
constexpr std::size_t FilesPerBatch = 16;

std::string ErrorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

FileSnapshot SnapshotOf(const struct stat& status)
{
    FileSnapshot snapshot;
    snapshot.device = status.st_dev;
    snapshot.inode = status.st_ino;
    snapshot.size = static_cast<std::uint64_t>(status.st_size);
    snapshot.modifiedSeconds = status.st_mtim.tv_sec;
    snapshot.modifiedNanoseconds = static_cast<std::uint32_t>(status.st_mtim.tv_nsec);
    snapshot.changedSeconds = status.st_ctim.tv_sec;
    snapshot.changedNanoseconds = static_cast<std::uint32_t>(status.st_ctim.tv_nsec);
    return snapshot;
}

class OpenFile
{
public:
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { Close(); }

    // Opens a regular file for reading; on failure `reason` says why.
    bool Open(const std::string& path, std::string& reason)
    {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            reason = "Could not open " + path + ": " + ErrorText(errno) + ".";
            return false;
        }
        struct stat status {
        };
        if (::fstat(fd, &status) != 0) {
            reason = "Could not read the status of " + path + ": " + ErrorText(errno) + ".";
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            reason = path + " is no longer a regular file.";
            return false;
        }
        snapshot = SnapshotOf(status);
        return true;
    }

    // Reads exactly `length` bytes unless the file ends first; -1 with `error` on failure.
    long ReadBlock(char* buffer, std::size_t length, int& error)
    {
        std::size_t done = 0;
        while (done < length) {
            const ssize_t count = ::read(fd, buffer + done, length - done);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                return -1;
            }
            if (count == 0)
                break;
            done += static_cast<std::size_t>(count);
        }
        return static_cast<long>(done);
    }

    // The file's status now, to see whether it changed while it was read.
    bool StillAsOpened() const
    {
        struct stat status {
        };
        return ::fstat(fd, &status) == 0 && SnapshotOf(status) == snapshot;
    }

    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    FileSnapshot snapshot;

private:
    int fd = -1;
};

struct HashState {
    HashState() : state(XXH3_createState()) { XXH3_128bits_reset(state); }
    ~HashState() { XXH3_freeState(state); }
    HashState(const HashState&) = delete;
    HashState& operator=(const HashState&) = delete;
    XXH3_state_t* state;
};

// Two blocks per thread, kept for the thread's life: a check of many small groups would otherwise allocate and
// zero-fill half a megabyte per group, which cost more than reading small files.
struct ScratchBlocks {
    std::unique_ptr<char[]> original{new char[BlockSize]};
    std::unique_ptr<char[]> member{new char[BlockSize]};
};

ScratchBlocks& ThreadScratch()
{
    thread_local ScratchBlocks blocks;
    return blocks;
}

struct Candidate {
    std::size_t index = 0; // into the results
    OpenFile file;
    std::unique_ptr<HashState> hash;
    bool live = true;
};

} // namespace

const char* ContentStateText(ContentState state)
{
    switch (state) {
    case ContentState::Identical:
        return "Identical";
    case ContentState::Differs:
        return "Differs";
    case ContentState::Unreadable:
        return "Unreadable";
    case ContentState::SameFile:
        return "Same file";
    case ContentState::Unchecked:
        break;
    }
    return "";
}

const char* ContentStateName(ContentState state)
{
    return state == ContentState::SameFile ? "SameFile" : ContentStateText(state);
}

bool TakeFileSnapshot(const std::string& path, FileSnapshot& snapshot, std::string* reason)
{
    struct stat status {
    };
    if (::stat(path.c_str(), &status) != 0) {
        if (reason != nullptr)
            *reason = "Could not read the status of " + path + ": " + ErrorText(errno) + ".";
        return false;
    }
    snapshot = SnapshotOf(status);
    return true;
}

bool VerdictStillHolds(const ContentVerdict& verdict, const std::string& originalPath, const std::string& duplicatePath)
{
    FileSnapshot original;
    FileSnapshot duplicate;
    return TakeFileSnapshot(originalPath, original) && TakeFileSnapshot(duplicatePath, duplicate) &&
           original == verdict.original && duplicate == verdict.member;
}

std::vector<ContentVerdict> CompareWithOriginal(const std::string& originalPath,
                                                const std::vector<std::string>& duplicates,
                                                const std::atomic<bool>* cancel,
                                                const std::function<void(const ContentCheckProgress&)>& progress)
{
    std::vector<ContentVerdict> results(duplicates.size());
    ContentCheckProgress report;
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
    const auto unreadable = [&results](std::size_t i, std::string reason) {
        results[i].state = ContentState::Unreadable;
        results[i].reason = std::move(reason);
    };

    std::string originalReason;
    FileSnapshot originalBefore;
    if (!TakeFileSnapshot(originalPath, originalBefore, &originalReason)) {
        for (std::size_t i = 0; i < duplicates.size(); ++i)
            unreadable(i, "The original cannot be compared. " + originalReason);
        return results;
    }

    // Status first: the original's own file and a file of another size cost no reading.
    std::vector<std::size_t> sameSize;
    for (std::size_t i = 0; i < duplicates.size(); ++i) {
        ContentVerdict& verdict = results[i];
        verdict.original = originalBefore;
        std::string reason;
        if (!TakeFileSnapshot(duplicates[i], verdict.member, &reason)) {
            unreadable(i, reason);
        } else if (verdict.member.device == originalBefore.device && verdict.member.inode == originalBefore.inode) {
            verdict.state = ContentState::SameFile;
        } else if (verdict.member.size != originalBefore.size) {
            verdict.state = ContentState::Differs;
        } else {
            sameSize.push_back(i);
        }
    }

    ScratchBlocks& scratch = ThreadScratch();
    char* const originalBlock = scratch.original.get();
    char* const block = scratch.member.get();
    for (std::size_t batchStart = 0; batchStart < sameSize.size(); batchStart += FilesPerBatch) {
        if (cancelled())
            break;
        OpenFile original;
        if (!original.Open(originalPath, originalReason)) {
            for (std::size_t k = batchStart; k < sameSize.size(); ++k)
                unreadable(sameSize[k], "The original cannot be compared. " + originalReason);
            break;
        }
        std::vector<Candidate> batch(std::min(FilesPerBatch, sameSize.size() - batchStart));
        for (std::size_t k = 0; k < batch.size(); ++k) {
            Candidate& candidate = batch[k];
            candidate.index = sameSize[batchStart + k];
            std::string reason;
            if (!candidate.file.Open(duplicates[candidate.index], reason)) {
                unreadable(candidate.index, reason);
                candidate.live = false;
            } else if (candidate.file.snapshot.device == original.snapshot.device &&
                       candidate.file.snapshot.inode == original.snapshot.inode) {
                // Made a link to the original since its status was read: its bytes would match and prove nothing.
                results[candidate.index].state = ContentState::SameFile;
                candidate.live = false;
            } else if (candidate.file.snapshot.size != original.snapshot.size) {
                results[candidate.index].state = ContentState::Differs;
                candidate.live = false;
            } else {
                candidate.hash = std::make_unique<HashState>();
            }
            results[candidate.index].member = candidate.file.snapshot;
            results[candidate.index].original = original.snapshot;
        }

        bool originalFailed = false;
        bool stopped = false;
        std::uint64_t offset = 0;
        for (;;) {
            if (cancelled()) {
                stopped = true;
                break;
            }
            // Blocks are cut to the size the file had when opened, so a small file takes one read, not a second
            // one that only finds the end. A file that grows or shrinks meanwhile changes its status, which is
            // checked when the reading ends. An empty file is read anyway: some file systems report no size for
            // files that have content.
            const std::uint64_t left = original.snapshot.size - std::min(offset, original.snapshot.size);
            const std::size_t request =
                left == 0 ? BlockSize : static_cast<std::size_t>(std::min<std::uint64_t>(left, BlockSize));
            int error = 0;
            const long originalLength = original.ReadBlock(originalBlock, request, error);
            if (originalLength < 0) {
                originalReason = "Could not read " + originalPath + ": " + ErrorText(error) + ".";
                originalFailed = true;
                break;
            }
            report.bytesRead += static_cast<std::uint64_t>(originalLength);
            bool anyLive = false;
            for (Candidate& candidate : batch) {
                if (!candidate.live)
                    continue;
                const std::string& path = duplicates[candidate.index];
                // One byte more than the original gave: a file that grew shows at once.
                const std::size_t wanted = static_cast<std::size_t>(originalLength) + (originalLength == 0 ? 1 : 0);
                const long length = candidate.file.ReadBlock(block, std::min(wanted, BlockSize), error);
                if (length < 0) {
                    unreadable(candidate.index, "Could not read " + path + ": " + ErrorText(error) + ".");
                    candidate.live = false;
                    continue;
                }
                report.bytesRead += static_cast<std::uint64_t>(length);
                if (length != originalLength ||
                    std::memcmp(block, originalBlock, static_cast<std::size_t>(length)) != 0) {
                    results[candidate.index].state = ContentState::Differs;
                    candidate.live = false;
                    continue;
                }
                XXH3_128bits_update(candidate.hash->state, block, static_cast<std::size_t>(length));
                anyLive = true;
            }
            if (progress) {
                report.currentPath = duplicates[batch.front().index];
                progress(report);
            }
            offset += static_cast<std::uint64_t>(originalLength);
            // The whole file as its size promised: the status check below tells whether it grew since.
            const bool sizeReached = left != 0 && offset == original.snapshot.size;
            if (originalLength == 0 || !anyLive || sizeReached)
                break;
        }

        const bool originalChanged = !originalFailed && !original.StillAsOpened();
        for (Candidate& candidate : batch) {
            if (!candidate.live)
                continue;
            ContentVerdict& verdict = results[candidate.index];
            if (stopped) {
                verdict.state = ContentState::Unchecked;
            } else if (originalFailed) {
                unreadable(candidate.index, "The original cannot be compared. " + originalReason);
            } else if (originalChanged || !candidate.file.StillAsOpened() ||
                       original.snapshot.size != originalBefore.size) {
                unreadable(candidate.index, "The files changed while they were compared: " + originalPath + ", " +
                                                duplicates[candidate.index] + ".");
            } else {
                // Every byte matched up to the end of both files.
                verdict.state = ContentState::Identical;
                const XXH128_hash_t hash = XXH3_128bits_digest(candidate.hash->state);
                verdict.hash = {hash.high64, hash.low64};
                verdict.hashed = true;
            }
        }
        report.filesDone += batch.size();
        if (stopped)
            break;
    }
    return results;
}

ContentVerdictCache::PairKey ContentVerdictCache::KeyOf(const std::string& originalPath,
                                                        const std::string& duplicatePath)
{
    // A path holds no NUL byte, so the one between them keeps every pair of paths apart.
    thread_local std::string joined;
    joined.assign(originalPath);
    joined.push_back('\0');
    joined.append(duplicatePath);
    const XXH128_hash_t hash = XXH3_128bits(joined.data(), joined.size());
    return {hash.high64, hash.low64};
}

void ContentVerdictCache::Store(const std::string& originalPath, const std::string& duplicatePath,
                                ContentVerdict verdict)
{
    verdicts.insert_or_assign(KeyOf(originalPath, duplicatePath), std::move(verdict));
}

const ContentVerdict* ContentVerdictCache::Find(const std::string& originalPath,
                                                const std::string& duplicatePath) const
{
    const auto found = verdicts.find(KeyOf(originalPath, duplicatePath));
    if (found == verdicts.end() || found->second.state == ContentState::Unchecked ||
        !VerdictStillHolds(found->second, originalPath, duplicatePath))
        return nullptr;
    return &found->second;
}

ContentState ContentVerdictCache::StateFor(const std::string& originalPath, const std::string& duplicatePath) const
{
    const auto found = verdicts.find(KeyOf(originalPath, duplicatePath));
    if (found == verdicts.end())
        return ContentState::Unchecked;
    if (found->second.state == ContentState::Unreadable)
        return ContentState::Unreadable;
    return Find(originalPath, duplicatePath) != nullptr ? found->second.state : ContentState::Unchecked;
}

const ContentVerdict& ContentVerdictCache::Check(const std::string& originalPath, const std::string& duplicatePath)
{
    if (const ContentVerdict* stored = Find(originalPath, duplicatePath))
        return *stored;
    ContentVerdict& verdict = verdicts[KeyOf(originalPath, duplicatePath)];
    verdict = CompareWithOriginal(originalPath, {duplicatePath}).front();
    return verdict;
}
