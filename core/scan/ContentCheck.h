#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

// Whether a duplicate holds the same bytes as its group's original.
enum class ContentState : std::uint8_t {
    Unchecked,  // not compared (yet)
    Identical,  // same size, and every byte compared equal
    Differs,    // another size, or a byte that differs
    Unreadable, // either file could not be opened or read whole, or changed while it was read
    // The original itself under another name (a hard link, a symbolic link, a folder reached twice): deleting
    // it as a copy would delete the original, so it is never Identical.
    SameFile,
};

// The column text: "Identical", "Differs", "Unreadable", "Same file", or "" when unchecked.
const char* ContentStateText(ContentState state);
// The name in JSON reports, one word without blanks: "Identical", "Differs", "Unreadable", "SameFile", or ""
// when unchecked.
const char* ContentStateName(ContentState state);

// What a file looked like when it was compared; a verdict holds only while both files still look the same.
struct FileSnapshot {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::uint32_t changedNanoseconds = 0;

    friend bool operator==(const FileSnapshot&, const FileSnapshot&) = default;
};

struct ContentVerdict {
    ContentState state = ContentState::Unchecked;
    std::string reason;                       // for Unreadable: what failed, where and why
    FileSnapshot member;                      // the duplicate as compared
    FileSnapshot original;                    // the original as compared
    std::array<std::uint64_t, 2> hash{};      // XXH3-128 of the duplicate's bytes, when it was read whole
    bool hashed = false;
};

struct ContentCheckProgress {
    std::uint64_t bytesRead = 0;
    std::size_t filesDone = 0;
    std::string currentPath;
};

// Compares every path of `duplicates` with `originalPath`. A path that leads to the original's file (same device
// and inode, links followed) is SameFile, and files of another size differ, both without being read.
// Files of the same size are read side by side with the original, a large block at a time, each byte
// compared as it is read and each file hashed on the way (XXH3-128), so that every file is read once and a
// match is proven by its bytes, not by its hash alone. A file that changes while it is read, or cannot be
// opened or read, is Unreadable: nothing unproven is ever called Identical. `cancel` is checked between
// blocks (the results of files not finished are Unchecked); `progress`, when given, is called between blocks
// on the calling thread. Runs on any thread; touches nothing but the files.
std::vector<ContentVerdict> CompareWithOriginal(const std::string& originalPath,
                                                const std::vector<std::string>& duplicates,
                                                const std::atomic<bool>* cancel = nullptr,
                                                const std::function<void(const ContentCheckProgress&)>& progress = {});

// Whether `verdict` still describes the two files: both still look as they did when compared (same file, size,
// modification and change times). A deletion that relies on "Identical" asks this first.
bool VerdictStillHolds(const ContentVerdict& verdict, const std::string& originalPath, const std::string& duplicatePath);

// The snapshot of a file by path, links followed; false when it cannot be read.
bool TakeFileSnapshot(const std::string& path, FileSnapshot& snapshot, std::string* reason = nullptr);

// The verdicts of earlier checks, by original and duplicate path, so that a deletion that keeps only proven
// copies does not read again what the "Compare Contents" command has just read, as long as neither file changed.
// One thread at a time.
class ContentVerdictCache
{
public:
    void Store(const std::string& originalPath, const std::string& duplicatePath, ContentVerdict verdict);
    // The stored verdict while it still holds (VerdictStillHolds), else nullptr.
    const ContentVerdict* Find(const std::string& originalPath, const std::string& duplicatePath) const;
    // What to show for the pair: the stored verdict while it holds; "Unreadable" stays as long as it is stored
    // (a file that vanished after it failed has no snapshot left to match); else Unchecked.
    ContentState StateFor(const std::string& originalPath, const std::string& duplicatePath) const;
    // The verdict for the pair: the stored one while it holds, else a new comparison, which is stored.
    const ContentVerdict& Check(const std::string& originalPath, const std::string& duplicatePath);
    void Clear() { verdicts.clear(); }
    std::size_t size() const { return verdicts.size(); }

private:
    // A pair is known by the 128-bit hash of its two paths rather than by the paths themselves: a check of every
    // duplicate on a big disk keeps hundreds of thousands of pairs. A verdict is used only after the files at
    // the asked paths were found to be the very files it describes (device, inode, size and times), so even a
    // hash collision could never lend one pair's verdict to another.
    struct PairKey {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        friend bool operator==(const PairKey&, const PairKey&) = default;
    };
    struct PairKeyHash {
        std::size_t operator()(const PairKey& key) const { return static_cast<std::size_t>(key.low); }
    };
    static PairKey KeyOf(const std::string& originalPath, const std::string& duplicatePath);

    std::unordered_map<PairKey, ContentVerdict, PairKeyHash> verdicts;
};
