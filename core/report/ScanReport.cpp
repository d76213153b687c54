#include "report/ScanReport.h"

#include "report/TextEncoding.h"
#include "report/CategorySummary.h"
#include "report/Format.h"
#include "platform/SideBySide.h"
#include "platform/Thread.h"
#include "scan/CategoryTable.h"
#include "scan/ContentCheck.h"
#include "scan/ContentCheckBatch.h"
#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

// Reports of a million files run to many megabytes: text is gathered in one buffer and written in large pieces
// instead of one stream call per fragment. Without a file, the text stays in the buffer for Take.
class Output {
public:
    explicit Output(std::FILE* file) : file(file) { buffer.reserve(Capacity + 4096); }
    // Gathers into `reused` (emptied), keeping the memory it already holds.
    Output(std::FILE* file, std::string reused) : file(file), buffer(std::move(reused))
    {
        buffer.clear();
        buffer.reserve(Capacity + 4096);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { Flush(); }

    Output& operator<<(std::string_view text)
    {
        buffer.append(text);
        FlushIfFull();
        return *this;
    }
    Output& operator<<(std::uint64_t value) { return *this << std::string_view(std::to_string(value)); }
    Output& operator<<(std::int32_t value) { return *this << std::string_view(std::to_string(value)); }
    // Bytes as EscapeForTerminal gives them, without a string of their own.
    void PutEscaped(std::string_view bytes)
    {
        AppendEscapedForTerminal(buffer, bytes);
        FlushIfFull();
    }

    // Text formatted elsewhere (a batch of groups), written as it stands once what came before it is out instead
    // of being copied into the buffer first.
    void PutBlock(std::string_view block)
    {
        if (file == nullptr || block.size() < Capacity / 4) {
            *this << block;
            return;
        }
        Flush();
        Write(block);
    }

    // The first write error, as an errno value; 0 while every write succeeded.
    int Error() const { return error; }

    void Flush()
    {
        if (file == nullptr)
            return;
        Write(buffer);
        buffer.clear();
    }

    // The gathered text of an Output without a file; the Output starts empty again.
    std::string Take() { return std::exchange(buffer, std::string()); }

private:
    static constexpr std::size_t Capacity = 1 << 16;

    void Write(std::string_view text)
    {
        if (error == 0 && !text.empty()) {
            errno = 0;
            if (std::fwrite(text.data(), 1, text.size(), file) != text.size())
                error = errno != 0 ? errno : EIO;
        }
    }

    void FlushIfFull()
    {
        if (buffer.size() >= Capacity)
            Flush();
    }

    std::FILE* file;
    std::string buffer;
    int error = 0;
};

// Groups are written in name order, so their records, names, member lists and folders lie all over memory: waiting
// for those took most of the formatting's time, not the formatting. Before group i is formatted, the processor is
// asked for what the groups a few places ahead will need, each step of the chain once the step before it has had
// time to arrive.
void PrefetchAhead(const std::vector<const DuplicateGroup*>& groups, std::size_t i, const FolderRegistry& folders)
{
    constexpr std::size_t RecordsAhead = 8;
    constexpr std::size_t ListsAhead = 4;
    constexpr std::size_t FoldersAhead = 2;
    constexpr std::size_t FolderPathsAhead = 1;
    constexpr std::size_t MembersFollowed = 4;
    const std::size_t count = groups.size();
    if (i + RecordsAhead < count)
        PrefetchGroupRecord(groups[i + RecordsAhead]);
    if (i + ListsAhead < count) {
        const DuplicateGroup& group = *groups[i + ListsAhead];
        __builtin_prefetch(group.key.data());
        __builtin_prefetch(group.members.begin());
    }
    const auto forFolders = [&](std::size_t ahead, auto&& fetch) {
        if (i + ahead >= count)
            return;
        const DuplicateGroup& group = *groups[i + ahead];
        const std::size_t members = std::min(group.members.size(), MembersFollowed);
        for (std::size_t m = 0; m < members; ++m) {
            if (const FolderEntry* folder = folders.FolderOf(group.members[m].FolderId()))
                fetch(*folder);
        }
    };
    forFolders(FoldersAhead, [](const FolderEntry& folder) { __builtin_prefetch(&folder.path); });
    forFolders(FolderPathsAhead, [](const FolderEntry& folder) { __builtin_prefetch(folder.path.data()); });
}

// Writes the groups' part of a report: `putGroup(Output&, group)` formats one group. A report of a million files
// spends most of its time formatting paths after the scan, when the walkers' cores are free, so batches of groups
// are formatted on every core (at most four) and written in their order, a few batches ahead at most. The writing
// thread formats batches too whenever the next one to write is not ready: as a third thread that only waited and
// wrote, it woke for every batch and took a core from a formatter each time. `parallel` is false when putGroup
// must stay on this thread.
template <class PutGroup>
void PutGroups(Output& out, const std::vector<const DuplicateGroup*>& groups, const FolderRegistry& folders,
               bool parallel, PutGroup putGroup)
{
    constexpr std::size_t BatchSize = 512;
    const std::size_t batches = (groups.size() + BatchSize - 1) / BatchSize;
    const std::size_t threads = parallel ? std::min<std::size_t>(std::thread::hardware_concurrency(), 4) : 1;
    if (threads <= 1 || batches < 4) {
        for (std::size_t i = 0; i < groups.size(); ++i) {
            PrefetchAhead(groups, i, folders);
            putGroup(out, groups[i]);
        }
        return;
    }

    const std::size_t window = 2 * threads;
    constexpr std::size_t NotReady = std::numeric_limits<std::size_t>::max();
    std::vector<std::string> texts(window);
    std::vector<std::size_t> readyBatch(window, NotReady);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nextBatch = 0;
    std::size_t written = 0;
    std::exception_ptr failure;
    // Takes the next batch to format, with its slot's memory, when there is one within the window.
    const auto takeBatch = [&](std::size_t& batch, std::string& reused) {
        if (failure || nextBatch >= batches || nextBatch >= written + window)
            return false;
        batch = nextBatch++;
        reused.swap(texts[batch % window]);
        return true;
    };
    // Formats a batch with the lock released, and hands its text back under the lock.
    const auto formatBatch = [&](std::unique_lock<std::mutex>& lock, std::size_t batch, std::string reused) {
        lock.unlock();
        Output text(nullptr, std::move(reused));
        const std::size_t end = std::min(groups.size(), (batch + 1) * BatchSize);
        for (std::size_t i = batch * BatchSize; i < end; ++i) {
            PrefetchAhead(groups, i, folders);
            putGroup(text, groups[i]);
        }
        std::string formatted = text.Take();
        lock.lock();
        texts[batch % window] = std::move(formatted);
        readyBatch[batch % window] = batch;
    };
    const auto fail = [&] {
        {
            std::scoped_lock lock(mutex);
            if (!failure)
                failure = std::current_exception();
        }
        changed.notify_all();
    };
    const auto formatBatches = [&] {
        try {
            std::unique_lock lock(mutex);
            for (;;) {
                std::size_t batch = 0;
                std::string reused;
                changed.wait(lock, [&] { return failure || nextBatch >= batches || nextBatch < written + window; });
                if (!takeBatch(batch, reused))
                    return;
                formatBatch(lock, batch, std::move(reused));
                // The writer may wait for just this batch.
                changed.notify_all();
            }
        } catch (...) {
            fail();
        }
    };
    std::vector<platform::Thread> formatters;
    try {
        for (std::size_t t = 1; t < threads; ++t)
            formatters.emplace_back(formatBatches);
    } catch (...) {
        // Fewer threads than wished: this one formats the rest.
    }
    // A batch's text goes back to its slot once written, so the next batch of that slot formats into the same
    // memory: a fresh buffer per batch grew past the allocator's bound for system blocks and was faulted in anew
    // every time (half of a report's page faults).
    try {
        std::unique_lock lock(mutex);
        while (written < batches && !failure) {
            const std::size_t slot = written % window;
            if (readyBatch[slot] == written) {
                std::string text;
                text.swap(texts[slot]);
                readyBatch[slot] = NotReady;
                lock.unlock();
                out.PutBlock(text);
                text.clear();
                lock.lock();
                texts[slot].swap(text);
                ++written;
                // A formatter may wait for room in the window.
                changed.notify_all();
                continue;
            }
            std::size_t batch = 0;
            std::string reused;
            if (takeBatch(batch, reused)) {
                formatBatch(lock, batch, std::move(reused));
                continue;
            }
            changed.wait(lock, [&] { return failure || readyBatch[slot] == written; });
        }
    } catch (...) {
        fail();
    }
    for (platform::Thread& formatter : formatters)
        formatter.join();
    if (failure)
        std::rethrow_exception(failure);
}


// A JSON member `"name": "text"`, plus `"nameHex": "..."` when the bytes are not UTF-8, so that nothing
// about a file name is lost on the way out.
void PutStringField(Output& out, std::string_view name, std::string_view bytes)
{
    const bool valid = IsValidUtf8(bytes);
    out << JsonQuote(name) << ": " << JsonQuote(valid ? std::string(bytes) : ToDisplayUtf8(bytes));
    if (!valid)
        out << ", " << JsonQuote(std::string(name) + "Hex") << ": " << JsonQuote(ToHex(bytes));
}

// An array of byte strings; when any is not UTF-8 a twin array `nameHex` holds the exact bytes of those
// (null for the ones that are fine), index for index.
void PutStringArrayField(Output& out, std::string_view name, const std::vector<std::string>& values)
{
    bool allValid = true;
    out << JsonQuote(name) << ": [";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool valid = IsValidUtf8(values[i]);
        out << (i > 0 ? ", " : "") << JsonQuote(valid ? values[i] : ToDisplayUtf8(values[i]));
        allValid = allValid && valid;
    }
    out << "]";
    if (allValid)
        return;
    out << ", " << JsonQuote(std::string(name) + "Hex") << ": [";
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i > 0 ? ", " : "") << (IsValidUtf8(values[i]) ? std::string("null") : JsonQuote(ToHex(values[i])));
    out << "]";
}

// The "members" array and, where a path is not UTF-8, its "membersHex" twin, one path at a time: a group of
// hundreds of thousands of members costs no more memory than a small one.
void PutMemberPathsField(Output& out, const ScanIndex& index, const DuplicateGroup& group)
{
    std::string path;
    bool allValid = true;
    bool first = true;
    out << "\"members\": [";
    for (const GroupMember member : group.members) {
        path.clear();
        if (!AppendMemberPath(path, index.folders, group, member))
            continue;
        const bool valid = IsValidUtf8(path);
        out << (first ? "" : ", ") << JsonQuote(valid ? path : ToDisplayUtf8(path));
        allValid = allValid && valid;
        first = false;
    }
    out << "]";
    if (allValid)
        return;
    first = true;
    out << ", \"membersHex\": [";
    for (const GroupMember member : group.members) {
        path.clear();
        if (!AppendMemberPath(path, index.folders, group, member))
            continue;
        out << (first ? "" : ", ") << (IsValidUtf8(path) ? std::string("null") : JsonQuote(ToHex(path)));
        first = false;
    }
    out << "]";
}

// Each member's content compared with the original's, a slice of members at a time so that a huge group never
// holds all its paths at once; one byte per member stays.
// With --verify every group is compared before the report is written, on as many threads as there are cores; the
// report then only looks the verdicts up. Paths are taken from the index first, so the threads never read it.
class VerifiedGroups
{
public:
    VerifiedGroups(const ScanIndex& index, const std::vector<const DuplicateGroup*>& groups, bool verify)
    {
        if (!verify)
            return;
        std::vector<ContentCheckTask> tasks;
        std::vector<std::vector<std::size_t>> positions;
        std::vector<const DuplicateGroup*> owners;
        for (const DuplicateGroup* group : groups) {
            const std::optional<std::size_t> original = OriginalPosition(*group);
            auto originalPath = original ? MemberPath(index, *group, group->members[*original]) : std::nullopt;
            states[group].assign(group->members.size(), ContentState::Unchecked);
            if (!originalPath)
                continue;
            ContentCheckTask task;
            task.originalPath = std::move(*originalPath);
            std::vector<std::size_t> at;
            for (std::size_t i = 0; i < group->members.size(); ++i) {
                if (i == *original)
                    continue;
                if (auto path = MemberPath(index, *group, group->members[i])) {
                    task.duplicates.push_back(std::move(*path));
                    at.push_back(i);
                }
            }
            tasks.push_back(std::move(task));
            positions.push_back(std::move(at));
            owners.push_back(group);
        }
        ContentCheckBatch batch(std::move(tasks));
        batch.Run();
        const std::vector<ContentCheckTask>& done = batch.Tasks();
        for (std::size_t t = 0; t < done.size(); ++t) {
            std::vector<ContentState>& groupStates = states[owners[t]];
            for (std::size_t k = 0; k < done[t].verdicts.size(); ++k)
                groupStates[positions[t][k]] = done[t].verdicts[k].state;
        }
    }

    const std::vector<ContentState>& StatesOf(const DuplicateGroup& group) const
    {
        static const std::vector<ContentState> none;
        const auto found = states.find(&group);
        return found != states.end() ? found->second : none;
    }

private:
    std::unordered_map<const DuplicateGroup*, std::vector<ContentState>> states;
};

std::vector<ContentState> KnownContent(const DuplicateGroup& group, const ReportOptions& options)
{
    std::vector<ContentState> states(group.members.size(), ContentState::Unchecked);
    for (std::size_t i = 0; i < states.size(); ++i)
        states[i] = options.knownContent(group, i);
    return states;
}

// `wordFor` is ContentStateText for people or ContentStateName for JSON readers.
std::string ContentText(const std::vector<ContentState>& states, std::optional<std::size_t> original, std::size_t i,
                        const char* (*wordFor)(ContentState))
{
    if (original == i)
        return "Original";
    const ContentState state = i < states.size() ? states[i] : ContentState::Unchecked;
    return state == ContentState::Unchecked ? "Unchecked" : wordFor(state);
}


} // namespace

// Several members can share the original's folder when two roots overlap; they name the same file.
std::optional<std::size_t> OriginalPosition(const DuplicateGroup& group)
{
    for (std::size_t i = 0; i < group.members.size(); ++i) {
        if (group.members[i].FolderId() == group.originalFolderId)
            return i;
    }
    return std::nullopt;
}

namespace {

// A group and 16 bytes of its name, which the sort and the merge compare first: 24 bytes a group, so the list of a
// million-file scan's 250,000 groups with duplicates takes 6 MB while it is sorted (less than the name lookup the
// scan gave back before the report).
struct SortEntry {
    std::uint64_t high = 0; // NameBytesAt(name, offset)
    std::uint64_t low = 0;  // NameBytesAt(name, offset + 8)
    const DuplicateGroup* group = nullptr;
};

bool PrefixBefore(const SortEntry& a, const SortEntry& b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

bool SamePrefix(const SortEntry& a, const SortEntry& b)
{
    return a.high == b.high && a.low == b.low;
}

SortEntry EntryFor(const DuplicateGroup& group, std::size_t offset)
{
    return {NameBytesAt(group.key, offset), NameBytesAt(group.key, offset + 8), &group};
}

// Sorts entries whose names agree on their first `offset` bytes into unsigned byte order, a shorter prefix first:
// by the next 16 bytes, then each run that agrees on those too by the 16 after them. Names that share a long prefix
// ("IMG_0001.jpg", "IMG_0002.jpg") are read once per 16 bytes of it instead of once per comparison. Every entry
// ends up holding the 16 bytes at `offset` again, for the merge. `filled`: the entries hold the 16 bytes at
// `offset` already (the collection takes them while the group's record and name are at hand; read again here, in
// no order, they were two waits on memory per group).
void SortByName(std::vector<SortEntry>::iterator first, std::vector<SortEntry>::iterator last, std::size_t offset,
                bool filled = false)
{
    if (!filled) {
        for (auto it = first; it != last; ++it)
            *it = EntryFor(*it->group, offset);
    }
    std::sort(first, last, PrefixBefore);
    for (auto run = first; run != last;) {
        auto runEnd = run + 1;
        while (runEnd != last && SamePrefix(*runEnd, *run))
            ++runEnd;
        // Only a run of equal prefixes reads its groups again: for every entry that was a wait on memory.
        if (runEnd - run > 1) {
            const bool longer = std::any_of(run, runEnd, [offset](const SortEntry& entry) {
                return entry.group->key.size() > offset + 16;
            });
            const std::uint64_t high = run->high;
            const std::uint64_t low = run->low;
            // Names that end here (or hold zero bytes, which the padding cannot tell from an end) and very long
            // shared prefixes are settled by comparing the names themselves.
            if (longer && offset < 256)
                SortByName(run, runEnd, offset + 16);
            else
                std::sort(run, runEnd,
                          [](const SortEntry& a, const SortEntry& b) { return a.group->key < b.group->key; });
            for (auto it = run; it != runEnd; ++it) {
                it->high = high;
                it->low = low;
            }
        }
        run = runEnd;
    }
}

} // namespace

namespace {

// What one part of the index holds: the figures of its groups and its groups with duplicates in name order.
struct CollectedPart {
    SharedGroups figures;
    std::vector<SortEntry> entries;
};

// Slots are dealt to the two parts in stripes: a name is often met again later in a scan, so the groups that came
// to have duplicates lie mostly in the early slots, and two plain halves left the first part with most of the list
// to sort.
constexpr std::uint32_t SlotsPerStripe = 4096;

void CollectPart(const GroupIndex& index, std::uint32_t firstStripe, std::uint32_t stripeStep, CollectedPart& part)
{
    SharedGroups& shared = part.figures;
    // One pass: the list grows as it goes. Asking for its size first took a second pass over every group, as long
    // as the pass itself, and the report's lists are not the scan's peak of memory (the name lookup was, and it is
    // given back before the report).
    const auto collect = [&shared, &part](const DuplicateGroup& group) {
        const GroupFigures figures = ComputeGroupFigures(group);
        ++shared.summary.groups;
        shared.summary.duplicates += static_cast<std::uint64_t>(figures.duplicates);
        shared.summary.originalBytes += figures.originalBytes;
        shared.summary.allBytes += figures.allBytes;
        shared.summary.spaceToFree += figures.spaceToFree;
        if (!group.HasDuplicates())
            return;
        part.entries.push_back(EntryFor(group, 0));
        // A group whose duplicates are all deleted is still listed, with its deleted marks, but adds nothing.
        if (figures.HasDuplicates() && group.category >= 0 && group.category < UsedCategoryCount) {
            CategoryTotals& totals = shared.categories[group.category];
            ++totals.groups;
            totals.duplicates += static_cast<std::int32_t>(figures.duplicates);
            totals.bytes += figures.allBytes;
        }
    };
    const std::uint64_t slots = index.SlotCount();
    for (std::uint64_t start = std::uint64_t{firstStripe} * SlotsPerStripe; start < slots;
         start += std::uint64_t{stripeStep} * SlotsPerStripe)
        index.ForEachInSlots(static_cast<std::uint32_t>(start),
                             static_cast<std::uint32_t>(std::min(slots, start + SlotsPerStripe)), collect);
    SortByName(part.entries.begin(), part.entries.end(), 0, true);
}

// The groups of two lists in name order, count of them from the front (`Forward`) or from the back into `out`, which
// holds both lists' room: the first half and the second half of a merge are made side by side, each by one of
// these, and meet without a gap or an overlap since no two groups share a name. The first 16 bytes of the names,
// which the entries hold, settle most steps without reading a name.
template <bool Forward>
void MergeByName(const std::vector<SortEntry>& first, const std::vector<SortEntry>& second, std::size_t count,
                 std::vector<const DuplicateGroup*>& out)
{
    const auto before = [](const SortEntry& a, const SortEntry& b) {
        return PrefixThenNameBefore(a, b, [](const SortEntry& entry) { return entry.group->key; });
    };
    if (Forward) {
        std::size_t a = 0, b = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const bool fromFirst = b == second.size() || (a < first.size() && before(first[a], second[b]));
            out[k] = fromFirst ? first[a++].group : second[b++].group;
        }
    } else {
        std::size_t a = first.size(), b = second.size(); // one past the next candidates
        for (std::size_t k = 0; k < count; ++k) {
            const bool fromFirst = b == 0 || (a > 0 && before(second[b - 1], first[a - 1]));
            out[out.size() - 1 - k] = fromFirst ? first[--a].group : second[--b].group;
        }
    }
}

} // namespace

SharedGroups CollectSharedGroups(const GroupIndex& index)
{
    // Right after a scan nothing else runs: two parts of the index are counted and sorted side by side when there
    // are enough groups for a second thread to pay, then merged from both ends at once.
    constexpr std::uint32_t SlotsForTwoThreads = 1 << 15;
    const std::uint32_t slots = index.SlotCount();
    const bool twoThreads = slots >= SlotsForTwoThreads;
    CollectedPart first, second;
    platform::RunSideBySide(
        twoThreads, [&] { CollectPart(index, 0, 2, first); }, [&] { CollectPart(index, 1, 2, second); });

    SharedGroups shared = std::move(first.figures);
    const SharedGroups& more = second.figures;
    shared.summary.groups += more.summary.groups;
    shared.summary.duplicates += more.summary.duplicates;
    shared.summary.originalBytes += more.summary.originalBytes;
    shared.summary.allBytes += more.summary.allBytes;
    shared.summary.spaceToFree += more.summary.spaceToFree;
    for (int category = 0; category < UsedCategoryCount; ++category) {
        shared.categories[category].groups += more.categories[category].groups;
        shared.categories[category].duplicates += more.categories[category].duplicates;
        shared.categories[category].bytes += more.categories[category].bytes;
    }
    const std::size_t total = first.entries.size() + second.entries.size();
    shared.groups.resize(total);
    const std::size_t front = total / 2;
    platform::RunSideBySide(
        twoThreads, [&] { MergeByName<true>(first.entries, second.entries, front, shared.groups); },
        [&] { MergeByName<false>(first.entries, second.entries, total - front, shared.groups); });
    return shared;
}

int WriteTextReport(std::FILE* file, const std::vector<RootResult>& roots, ScanIndex& index,
                    const ReportOptions& options)
{
    Output out(file);
    out << "Roots:\n";
    for (const RootResult& root : roots) {
        out << "  " << EscapeForTerminal(root.path) << "\n";
        if (!root.resolvedPath.empty() && root.resolvedPath != root.path)
            out << "    scanned as " << EscapeForTerminal(root.resolvedPath) << "\n";
        out << "    " << ScanStateLabel(root.state) << ", " << FormatNumber(root.filesFound) << " files, "
            << FormatNumber(root.totalBytes) << " bytes, "
            << FormatNumber(static_cast<std::uint64_t>(root.duplicatesFound)) << " duplicates\n";
        for (const std::string& folder : root.unreadableFolders)
            out << "    could not read folder: " << EscapeForTerminal(folder) << "\n";
        for (const std::string& error : root.errors)
            out << "    " << EscapeForTerminal(error) << "\n";
        for (const std::string& folder : root.excludedFolders)
            out << "    excluded folder: " << EscapeForTerminal(folder) << "\n";
        if (root.smallFilesSkipped > 0)
            out << "    " << FormatNumber(root.smallFilesSkipped) << " files smaller than "
                << FormatNumber(options.minimumFileSize) << " bytes left out\n";
    }

    const SharedGroups shared = CollectSharedGroups(index.groups);
    const ScanSummary& summary = shared.summary;
    out << "\nTotals:\n";
    out << "  Groups: " << FormatNumber(summary.groups) << "\n";
    out << "  Duplicates: " << FormatNumber(summary.duplicates) << "\n";
    out << "  Original bytes: " << FormatNumber(summary.originalBytes) << "\n";
    out << "  All bytes: " << FormatNumber(summary.allBytes) << "\n";

    const VerifiedGroups verified(index, shared.groups, options.verify);
    out << "\nCategories:\n";
    for (int category = 0; category < UsedCategoryCount; ++category) {
        const CategoryTotals& totals = shared.categories[category];
        if (totals.groups > 0)
            out << "  "
                << CategorySummaryLine(index.categories[category].name, totals.groups, totals.duplicates,
                                       totals.bytes)
                << "\n";
    }

    out << "\nGroups:\n";
    PutGroups(out, shared.groups, index.folders, true, [&index, &verified, &options](Output& text, const DuplicateGroup* group) {
        text << "  ";
        text.PutEscaped(group->key);
        text << " (" << index.categories[group->category].name << ", " << FormatNumber(group->totalSize)
             << " bytes, " << DuplicatesRowText(int(group->members.size())) << ")\n";
        const std::optional<std::size_t> original = OriginalPosition(*group);
        const std::vector<ContentState>& states = verified.StatesOf(*group);
        for (std::size_t i = 0; i < group->members.size(); ++i) {
            const bool isOriginal = original == i;
            text << (isOriginal ? "    * " : "      ");
            // The path as AppendMemberPath makes it, escaped in two parts: the folder ends with "/", so no
            // character runs across the join. A member without a folder cannot occur in an index the scan
            // filled; its line stays empty.
            if (const std::string* folder = index.folders.FolderPathOf(group->members[i].FolderId())) {
                text.PutEscaped(*folder);
                if (folder->empty() || folder->back() != '/')
                    text << "/";
                text.PutEscaped(group->key);
            }
            text << (isOriginal ? "  (original)" : "");
            if (options.verify && !isOriginal)
                text << "  [" << ContentText(states, original, i, ContentStateText) << "]";
            text << "\n";
        }
    });
    out.Flush();
    return out.Error();
}

int WriteJsonReport(std::FILE* file, const std::vector<RootResult>& roots, ScanIndex& index,
                    const ReportOptions& options)
{
    Output out(file);
    out << "{\n  \"roots\": [";
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const RootResult& root = roots[i];
        out << (i == 0 ? "\n    {" : ",\n    {");
        PutStringField(out, "path", root.path);
        out << ", ";
        PutStringField(out, "resolvedPath", root.resolvedPath.empty() ? root.path : root.resolvedPath);
        out << ", \"state\": " << JsonQuote(ScanStateLabel(root.state));
        out << ", \"filesFound\": " << root.filesFound;
        out << ", \"totalBytes\": " << root.totalBytes;
        out << ", \"duplicatesFound\": " << root.duplicatesFound << ", ";
        PutStringArrayField(out, "unreadableFolders", root.unreadableFolders);
        out << ", ";
        PutStringArrayField(out, "errors", root.errors);
        out << ", ";
        PutStringArrayField(out, "excludedFolders", root.excludedFolders);
        out << ", \"smallFilesSkipped\": " << root.smallFilesSkipped << "}";
    }
    out << "\n  ],\n";

    const SharedGroups shared = CollectSharedGroups(index.groups);
    const ScanSummary& summary = shared.summary;
    out << "  \"totals\": {\"groups\": " << summary.groups << ", \"duplicates\": " << summary.duplicates
        << ", \"originalBytes\": " << summary.originalBytes << ", \"allBytes\": " << summary.allBytes << "},\n";

    // The category figures come from the groups as they stand, as the CSV export's do, so that both agree after
    // a deletion whatever the category table still holds.
    out << "  \"categories\": [";
    for (int category = 0; category < UsedCategoryCount; ++category) {
        const FileCategory& entry = index.categories[category];
        const CategoryTotals& totals = shared.categories[category];
        out << (category == 0 ? "\n    {" : ",\n    {");
        out << "\"index\": " << category << ", \"name\": " << JsonQuote(entry.name)
            << ", \"fileCount\": " << entry.fileCount << ", \"duplicateCount\": " << totals.duplicates
            << ", \"duplicateSize\": " << totals.bytes << "}";
    }
    out << "\n  ],\n";

    out << "  \"groups\": [";
    const VerifiedGroups verified(index, shared.groups, options.verify);
    // A group's text starts with the separator from the one before it; the first one's is written here.
    if (!shared.groups.empty())
        out << "\n    ";
    const DuplicateGroup* firstGroup = shared.groups.empty() ? nullptr : shared.groups.front();
    // knownContent is the caller's, which may not be called from other threads.
    PutGroups(out, shared.groups, index.folders, !options.knownContent, [&](Output& out, const DuplicateGroup* group) {
        out << (group == firstGroup ? "{" : ",\n    {");
        PutStringField(out, "name", group->key);
        out << ", \"category\": " << group->category;
        out << ", \"totalSize\": " << group->totalSize << ", ";
        const std::optional<std::size_t> original = OriginalPosition(*group);
        const auto originalPath = original ? MemberPath(index, *group, group->members[*original]) : std::nullopt;
        if (originalPath)
            PutStringField(out, "original", *originalPath);
        else
            out << "\"original\": null";
        out << ", ";
        PutMemberPathsField(out, index, *group);
        if (options.withDeletedStates) {
            out << ", \"deleted\": [";
            for (std::size_t i = 0; i < group->members.size(); ++i)
                out << (i > 0 ? ", " : "") << (group->members[i].IsDeleted() ? "true" : "false");
            out << "]";
        }
        if (options.verify || options.knownContent) {
            const std::vector<ContentState> states =
                options.verify ? verified.StatesOf(*group) : KnownContent(*group, options);
            out << ", \"content\": [";
            for (std::size_t i = 0; i < group->members.size(); ++i)
                out << (i > 0 ? ", " : "") << JsonQuote(ContentText(states, original, i, ContentStateName));
            out << "]";
        }
        out << "}";
    });
    out << (shared.groups.empty() ? "]\n}\n" : "\n  ]\n}\n");
    out.Flush();
    return out.Error();
}
