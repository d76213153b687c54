#pragma once

#include "platform/FileStatus.h"
#include "platform/FileTime.h"
#include "platform/LargePages.h"
#include "platform/ProcessorUse.h"
#include "scan/CategoryTable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The folder id shares a signed 32-bit word with the flag byte, so larger ids cannot be stored.
constexpr std::int32_t MaxFolderId = 8'388'607;

// One file of a group: two 32-bit words. `fingerprint` is FileFingerprint of the file the scan saw, so a deletion
// can tell that file from one put at its path since. folderAndCheck holds the folder id in bits 8..31 and flags
// in bits 0..7: the check mark, whether the file was deleted, and whether the scan met it as a symbolic link.
struct GroupMember {
    static constexpr std::uint32_t CheckFlag = 0x01;
    static constexpr std::uint32_t DeletedFlag = 0x02;
    static constexpr std::uint32_t LinkFlag = 0x04;

    std::uint32_t fingerprint = 0;
    std::int32_t folderAndCheck = 0;

    std::int32_t FolderId() const { return folderAndCheck >> 8; }
    bool IsChecked() const { return HasFlag(CheckFlag); }
    void SetChecked(bool checked) { SetFlag(CheckFlag, checked); }
    bool IsDeleted() const { return HasFlag(DeletedFlag); }
    void SetDeleted(bool deleted) { SetFlag(DeletedFlag, deleted); }
    // The scan found a symbolic link to a regular file here; deleting it removes the link, never its target.
    bool IsLink() const { return HasFlag(LinkFlag); }
    void SetLink(bool link) { SetFlag(LinkFlag, link); }
    static GroupMember ForFolder(std::int32_t folderId)
    {
        GroupMember member;
        member.folderAndCheck = static_cast<std::int32_t>(static_cast<std::uint32_t>(folderId) << 8);
        return member;
    }

private:
    bool HasFlag(std::uint32_t flag) const { return (static_cast<std::uint32_t>(folderAndCheck) & flag) != 0; }
    void SetFlag(std::uint32_t flag, bool on)
    {
        const std::uint32_t word = static_cast<std::uint32_t>(folderAndCheck);
        folderAndCheck = static_cast<std::int32_t>(on ? word | flag : word & ~flag);
    }
};
static_assert(sizeof(GroupMember) == 8);

// Most groups hold a single file, so the first member lives inside the list and only larger groups allocate.
// Twelve bytes: the heap address is kept as two 32-bit words, so the list needs no 8-byte alignment and packs
// with the group's 32-bit fields. Members are only ever added, so a list on the heap always holds a power of
// two of slots: the smallest one that fits its count.
class MemberList
{
public:
    MemberList() = default;
    MemberList(const MemberList&) = delete;
    MemberList& operator=(const MemberList&) = delete;
    MemberList(MemberList&& other) noexcept;
    MemberList& operator=(MemberList&& other) noexcept;
    ~MemberList();

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    GroupMember& operator[](std::size_t i) { return data()[i]; }
    const GroupMember& operator[](std::size_t i) const { return data()[i]; }
    GroupMember* begin() { return data(); }
    GroupMember* end() { return data() + count; }
    const GroupMember* begin() const { return data(); }
    const GroupMember* end() const { return data() + count; }
    void push_back(GroupMember member);
    void clear();
    // How many lists of this process have grown from one member to two so far; it only ever grows. A list reaches
    // two members only this way, which tells a reader whether any group may have come to have duplicates since
    // it last looked.
    static std::uint64_t GrownPastOne();

private:
    // Moves other's members here; this list must hold nothing of its own (fresh or cleared).
    void TakeFrom(MemberList& other) noexcept;
    // Out of line on purpose: inlined, g++ cannot tell the inline branch from the heap one and warns about
    // array bounds at every constant index above 0.
    GroupMember* data();
    const GroupMember* data() const;
    GroupMember* Heap() const;
    void SetHeap(GroupMember* heap);
    static std::uint32_t CapacityFor(std::uint32_t count);

    union Storage {
        GroupMember inlineMember;
        std::uint32_t heapWords[2];
        Storage() : inlineMember() {}
    } storage;
    std::uint32_t count = 0; // on the heap from 2 on
};
static_assert(sizeof(MemberList) == 12);

// The original's creation instant in 12 bytes instead of the 16 of an aligned Instant.
struct __attribute__((packed, aligned(4))) PackedInstant {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;

    PackedInstant() = default;
    PackedInstant(const platform::Instant& instant) : seconds(instant.seconds), nanoseconds(instant.nanoseconds) {}
    operator platform::Instant() const { return platform::Instant{seconds, nanoseconds}; }
};
static_assert(sizeof(PackedInstant) == 12);

// A group's name in 12 bytes instead of the 16 of a std::string_view: the address of its bytes and a 32-bit
// length (the index refuses longer names; a file name has at most 255 bytes on Linux). Reads as a string_view.
class __attribute__((packed, aligned(4))) PackedName
{
public:
    PackedName() = default;
    PackedName(std::string_view name) : bytes(name.data()), length(static_cast<std::uint32_t>(name.size())) {}

    operator std::string_view() const { return {bytes, length}; }
    std::string_view View() const { return {bytes, length}; }
    const char* data() const { return bytes; }
    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }

    friend bool operator==(const PackedName& a, const PackedName& b) { return a.View() == b.View(); }
    friend bool operator==(const PackedName& a, std::string_view b) { return a.View() == b; }
    friend auto operator<=>(const PackedName& a, const PackedName& b) { return a.View() <=> b.View(); }
    friend auto operator<=>(const PackedName& a, std::string_view b) { return a.View() <=> b; }
    friend std::ostream& operator<<(std::ostream& out, const PackedName& name) { return out << name.View(); }

private:
    const char* bytes = nullptr;
    std::uint32_t length = 0;
};
static_assert(sizeof(PackedName) == 12);

// All files of one name. The three texts of the original are made from its stored times on demand, in the local
// time of the moment they are shown, so a group carries no text of its own.
struct DuplicateGroup {
    // A scan of a million files keeps about 750,000 of these, so the fields are laid out without holes and the
    // small ones share words: 96 bytes a group.
    std::uint64_t totalSize = 0;
    std::uint64_t originalSize = 0;
    // Bytes of the members marked deleted, as the deletion measured them (members do not keep their sizes).
    std::uint64_t deletedSize = 0;
    platform::FileTime originalAccessed = 0;
    platform::FileTime originalModified = 0;
    PackedName key;                // the file name; its bytes belong to the index and stay put until Clear
    PackedInstant originalCreated; // set to the current time plus one year on creation
    MemberList members;
    // Folder ids fit in 24 bits (MaxFolderId), categories in 8 (CategoryTableSize).
    std::int32_t lastFolderId : 24 = -1;
    std::int32_t category : 8 = 0;
    std::int32_t originalFolderId : 24 = 1;
    bool originalElected : 1 = false;
    // The original is a symbolic link: no regular file of the name has been found (yet).
    bool originalIsLink : 1 = false;
    // Checked members that are the original: 0 or 1, since two members of one path cannot be scanned.
    std::int32_t originalChecked : 6 = 0;
    std::int32_t checkedCount = 0;
    std::int32_t originalIndex = -1;
    std::int32_t deletedCount = 0;

    // "" until an original has been elected.
    std::string CreatedText() const;
    std::string AccessedText() const;
    std::string ModifiedText() const;

    bool HasDuplicates() const { return members.size() >= 2; }
};
static_assert(sizeof(DuplicateGroup) == 96);

// Bytes offset..offset+7 of a name, big-endian and zero-padded: comparing two of them orders the names by those
// bytes without reading the names again, so sorts of names compare these first and the names only where they tie.
inline std::uint64_t NameBytesAt(std::string_view name, std::size_t offset)
{
    // Most names have them all: one load, turned big-endian.
    if (name.size() >= offset + 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + offset, 8);
        return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
    }
    std::uint64_t bytes = 0;
    for (std::size_t i = offset; i < offset + 8; ++i)
        bytes = (bytes << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return bytes;
}

// The order of two sort entries that hold NameBytesAt(name, offset) and NameBytesAt(name, offset + 8) as `high`
// and `low`: by those 16 bytes, and by the names themselves (`nameOf(entry)`, read only then) where they tie.
// string_view compares with memcmp: unsigned bytes, a shorter prefix first.
template <class Entry, class NameOf> bool PrefixThenNameBefore(const Entry& a, const Entry& b, const NameOf& nameOf)
{
    if (a.high != b.high)
        return a.high < b.high;
    if (a.low != b.low)
        return a.low < b.low;
    return std::string_view(nameOf(a)) < std::string_view(nameOf(b));
}

// Asks the processor for both cache lines a group's fields may fall on. Readers that visit groups in name order
// find them all over memory and call this a few groups ahead, so that the waits overlap.
inline void PrefetchGroupRecord(const DuplicateGroup* group)
{
    const auto* record = reinterpret_cast<const char*>(group);
    __builtin_prefetch(record);
    __builtin_prefetch(record + sizeof(DuplicateGroup) - 1);
}

// File name -> group, case-sensitive. Lookups hash; iteration runs in ascending unsigned-byte order of the names
// (a shorter prefix first), kept as a sorted list that is rebuilt when groups were added since the last walk.
// Groups never move, so references stay valid until Clear (an erased group stays readable, emptied).
// Not thread-safe: writers hold the index mutex, readers run once no writer does.
class GroupIndex
{
public:
    GroupIndex();
    ~GroupIndex();
    GroupIndex(const GroupIndex&) = delete;
    GroupIndex& operator=(const GroupIndex&) = delete;

    DuplicateGroup& FindOrCreate(std::string_view name);
    // The same with the name's NameHash, which a scan worker computes before it takes the index lock.
    DuplicateGroup& FindOrCreate(std::string_view name, std::uint32_t nameHash);
    static std::uint32_t NameHash(std::string_view name);
    // Asks the processor to fetch the table slot of a name that will be looked up shortly: lookups of
    // unrelated names miss the cache, and a batch can overlap those misses instead of waiting for each.
    void Prefetch(std::uint32_t nameHash) const
    {
        if (!buckets.empty())
            __builtin_prefetch(&buckets[nameHash & (buckets.size() - 1)]);
    }
    // The group in the first table slot a name's hash leads to, when that slot holds a name of the same hash: the
    // group a lookup shortly after will most likely find. Reads the slot (Prefetch it first) but not the group,
    // so a batch can ask for the group's record and name ahead as well. nullptr otherwise.
    const DuplicateGroup* LikelyGroupOf(std::uint32_t nameHash) const
    {
        if (buckets.empty())
            return nullptr;
        const Bucket& bucket = buckets[nameHash & (buckets.size() - 1)];
        if (bucket.slotPlusOne == 0 || bucket.slotPlusOne == Tombstone || bucket.hash != nameHash)
            return nullptr;
        return &GroupAt(bucket.slotPlusOne - 1);
    }
    DuplicateGroup* Find(std::string_view name);
    const DuplicateGroup* Find(std::string_view name) const;
    // Allowed during ForEachInKeyOrder; a group erased before the walk reaches it is not visited.
    bool Erase(std::string_view name);

    // Gives back the memory of the name lookup (8 bytes a slot, 8 MB after a scan of a million files); the next
    // Find, FindOrCreate or Erase builds it again from the groups. For a reader that is done looking names up, such
    // as the command line's report. Not while another thread reads the index.
    void ReleaseLookup();

    std::size_t size() const { return liveCount; }
    bool empty() const { return liveCount == 0; }
    void Clear();

    // f(DuplicateGroup&) in no particular order, for readers that only add up: it spares them the sort.
    template <class F> void ForEach(F&& f)
    {
        for (std::uint32_t slot = 0; slot < slotCount; ++slot) {
            DuplicateGroup& group = GroupAt(slot);
            if (group.key.data() != nullptr)
                f(group);
        }
    }
    template <class F> void ForEach(F&& f) const { ForEachInSlots(0, slotCount, f); }
    // The same for the slots [begin, end) of 0..SlotCount(), so that readers can split the work between threads.
    std::uint32_t SlotCount() const { return slotCount; }
    template <class F> void ForEachInSlots(std::uint32_t begin, std::uint32_t end, F&& f) const
    {
        // The records are read in slot order, but the processor's own prefetching stops at every 4 KiB: asking for
        // records a dozen slots ahead, and for the names of those half as far ahead (stored in slot order too),
        // kept the report's pass over 150,000 groups from waiting on every page of them.
        constexpr std::uint32_t RecordsAhead = 12;
        constexpr std::uint32_t NamesAhead = 6;
        const std::uint32_t stop = std::min(end, slotCount);
        for (std::uint32_t slot = begin; slot < stop; ++slot) {
            if (slot + RecordsAhead < stop)
                PrefetchGroup(slot + RecordsAhead);
            if (slot + NamesAhead < stop)
                __builtin_prefetch(GroupAt(slot + NamesAhead).key.data());
            const DuplicateGroup& group = GroupAt(slot);
            if (group.key.data() != nullptr)
                f(group);
        }
    }

    // f(half, const DuplicateGroup&) for every live group, in no particular order: the slots are cut in two halves
    // (half 0 and 1) walked side by side when there is a second core and enough groups, so f must keep what it
    // gathers per half and add the halves up afterwards. On the way the groups are put into their categories for
    // the category walks when groups were added, or may have come to have duplicates, since: after a scan of a
    // million files the recount's walk serves for both and takes about half the time of one pass on one core.
    template <class F> void ForEachInHalvesNotingCategories(F&& f) const
    {
        const bool noting = CategoriesStale();
        if (noting)
            StartCategoryNotes();
        const auto walk = [this, noting, &f](int half, std::uint32_t from, std::uint32_t to) {
            for (std::uint32_t slot = from; slot < to; ++slot) {
                const DuplicateGroup& group = GroupAt(slot);
                if (group.key.data() == nullptr) {
                    if (noting)
                        categoryOf[slot] = NoPart;
                    continue;
                }
                if (noting)
                    NoteCategory(half, slot, group);
                f(half, group);
            }
        };
        WalkHalves(noting, walk);
    }

    // f(DuplicateGroup&). f may erase groups but must not create any.
    template <class F> void ForEachInKeyOrder(F&& f)
    {
        EnsureSorted();
        for (std::size_t i = 0; i < sortedSlots.size(); ++i) {
            DuplicateGroup& group = GroupAt(sortedSlots[i]);
            if (group.key.data() != nullptr)
                f(group);
        }
    }
    template <class F> void ForEachInKeyOrder(F&& f) const
    {
        EnsureSorted();
        for (std::size_t i = 0; i < sortedSlots.size(); ++i) {
            const DuplicateGroup& group = GroupAt(sortedSlots[i]);
            if (group.key.data() != nullptr)
                f(group);
        }
    }

    // f(const DuplicateGroup&) for the groups of one category, in key order. After a scan of a million files the
    // first list on screen needs one category in order, not all 750,000 groups: the groups are sorted into their
    // categories by one pass, each category kept as two parts (the groups with duplicates and the others), and a
    // part is put into key order the first time it is walked; this walk merges the two.
    template <class F> void ForEachInCategoryInKeyOrder(std::int32_t category, F&& f) const
    {
        if (category < 0 || category >= CategoryTableSize)
            return;
        const std::pair<std::size_t, std::size_t> withDuplicates = SortedPart(2 * category);
        const std::pair<std::size_t, std::size_t> others = SortedPart(2 * category + 1);
        std::size_t a = withDuplicates.first;
        std::size_t b = others.first;
        while (a < withDuplicates.second || b < others.second) {
            // An erased group's key is empty: it comes out of its part at once and is passed over.
            const bool fromA = b == others.second || (a < withDuplicates.second &&
                                                      GroupAt(categorySlots[a]).key < GroupAt(categorySlots[b]).key);
            const DuplicateGroup& group = GroupAt(categorySlots[fromA ? a++ : b++]);
            // A group of no valid category is kept with category 0's; it is not one of them.
            if (group.key.data() != nullptr && group.category == category)
                f(group);
        }
    }

    // f(const DuplicateGroup&) for the groups of one category that have duplicates (two members or more), in key
    // order: the rows of a category's list and its figures, without the groups of a single file (two thirds of
    // all after a scan of a million files).
    template <class F> void ForEachWithDuplicatesInCategoryInKeyOrder(std::int32_t category, F&& f) const
    {
        if (category < 0 || category >= CategoryTableSize)
            return;
        const std::pair<std::size_t, std::size_t> range = SortedPart(2 * category);
        // In key order the groups lie all over memory: fetching some ahead overlaps the waits for them.
        constexpr std::size_t Ahead = 16;
        for (std::size_t i = range.first; i < range.second; ++i) {
            if (i + Ahead < range.second)
                PrefetchGroup(categorySlots[i + Ahead]);
            const DuplicateGroup& group = GroupAt(categorySlots[i]);
            if (group.key.data() != nullptr && group.category == category && group.HasDuplicates())
                f(group);
        }
    }

    // Bytes held by the index's own structures (groups, names, member lists, hash and order tables).
    std::size_t MemoryUsage() const;

private:
    // Groups are kept in chunks of one large-page block each (platform::LargePages.h).
    static constexpr std::size_t GroupsPerChunk = platform::LargePageBlockSize / sizeof(DuplicateGroup);
    // From this many groups a walk over all of them is cut in two halves done side by side, and from
    // ParallelSortFrom a sort: starting a thread costs about what sorting a thousand entries does.
    static constexpr std::size_t ParallelFrom = 50'000;
    static constexpr std::size_t ParallelSortFrom = 16'384;
    static constexpr std::size_t NameBlockSize = 256 * 1024;

    DuplicateGroup& GroupAt(std::uint32_t slot) const { return chunks[slot / GroupsPerChunk][slot % GroupsPerChunk]; }
    void PrefetchGroup(std::uint32_t slot) const { PrefetchGroupRecord(&GroupAt(slot)); }
    std::size_t FindBucket(std::string_view name, std::uint32_t hash) const;
    void GrowTable() const;
    std::string_view StoreName(std::string_view name);
    void EnsureSorted() const;
    // Groups were added since the groups were put into categories, or a group may have come to have duplicates.
    bool CategoriesStale() const { return categoriesDirty || MemberList::GrownPastOne() != notedGrownPastOne; }
    // Puts the live groups into their categories (the one pass over all groups) when they are stale.
    void EnsureCategories() const;
    // The pass of EnsureCategories, for a walk over every live group that notes each one's category in between.
    void StartCategoryNotes() const;
    void NoteCategory(int half, std::uint32_t slot, const DuplicateGroup& group) const
    {
        // Groups without a valid category go with category 0's.
        const auto part =
            static_cast<std::uint16_t>(2 * (group.category < 0 ? 0 : group.category) + (group.HasDuplicates() ? 0 : 1));
        categoryOf[slot] = part;
        ++categoryCounts[static_cast<std::size_t>(half) * PartCount + part];
    }
    // Runs walk(half, first slot, end slot) on both halves, side by side from ParallelFrom groups on; when noting,
    // each half then also lays its own slots out by part.
    void WalkHalves(bool noting, const std::function<void(int, std::uint32_t, std::uint32_t)>& walk) const;
    // Once both halves are counted: where each part, and each half's share of it, starts.
    void LayOutParts() const;
    void PlaceHalf(int half, std::uint32_t from, std::uint32_t to) const;
    // Part p's range of categorySlots (category p / 2; its groups with duplicates for an even p, the others for an
    // odd one), in key order.
    std::pair<std::size_t, std::size_t> SortedPart(std::int32_t part) const;
    // Puts slots into the key order of their groups' names.
    void SortSlotsByKey(std::uint32_t* first, std::uint32_t* last) const;

    struct ChunkDeleter {
        void operator()(DuplicateGroup* chunk) const;
    };
    // Chunks hold raw storage; groups are constructed in place as they are created.
    std::vector<std::unique_ptr<DuplicateGroup[], ChunkDeleter>> chunks;
    std::uint32_t slotCount = 0; // groups ever created since Clear, erased ones included
    platform::Instant yearAhead;  // a new group's originalCreated, read from the clock at each chunk's first group
    std::size_t liveCount = 0;

    struct Bucket {
        std::uint32_t slotPlusOne = 0; // 0 = empty, Tombstone = erased
        std::uint32_t hash = 0;
    };
    static constexpr std::uint32_t Tombstone = 0xFFFFFFFFu;
    // Empty while there are groups: released, to be rebuilt by the next lookup.
    // Looked up at random by every file a scan finds: from 2 MiB on, on large pages (platform/LargePages.h).
    using BucketTable = std::vector<Bucket, platform::LargePageAllocator<Bucket>>;
    mutable BucketTable buckets;
    mutable std::size_t usedBuckets = 0; // live entries and tombstones

    std::vector<std::unique_ptr<char[]>> nameBlocks;
    std::size_t nameBlockUsed = NameBlockSize;
    std::vector<std::unique_ptr<char[]>> largeNames;

    // Every live group's slot in key order, made when first walked after groups were added.
    mutable std::vector<std::uint32_t> sortedSlots;
    mutable bool sortedDirty = false;
    // The live groups' slots by category (categories in ascending order), each category in two parts: its groups
    // that had duplicates when they were put into categories, then the others. categoryStarts[p] ..
    // categoryStarts[p + 1] is part p's range, in key order once categorySorted[p] is set.
    static constexpr std::size_t PartCount = 2 * static_cast<std::size_t>(CategoryTableSize);
    mutable std::unique_ptr<std::uint32_t[]> categorySlots; // categoryStarts.back() of them
    mutable std::vector<std::size_t> categoryStarts;
    mutable std::vector<bool> categorySorted;
    mutable bool categoriesDirty = false;
    mutable std::uint64_t notedGrownPastOne = 0; // MemberList::GrownPastOne() when they were put into categories
    // While the groups are being put into categories: each slot's part (NoPart for an erased group), the count of
    // each part in each half of the slots, then where each half's share of each part starts.
    static constexpr std::uint16_t NoPart = 0xFFFF;
    mutable std::unique_ptr<std::uint16_t[]> categoryOf; // slotCount of them
    mutable std::vector<std::size_t> categoryCounts;
};

using platform::FolderIdentity;

struct FolderEntry {
    std::int32_t id;
    // Position of the scanned root the folder lies in (RootOf), -1 when none was registered.
    std::int32_t root = -1;
    FolderIdentity identity;
    std::string path;
};

struct ScannedRootEntry {
    std::string path; // as walked, with one trailing "/"
    FolderIdentity identity;
};

// Folder key -> dense id from 1. A key is the parent folder as the walk gives it with exactly one trailing "/"
// ("/" itself for files in the root); letter case is kept. Each folder keeps the identity the walk saw and the
// root it was reached from, so a deletion can make sure that the path still leads to that very folder.
class FolderRegistry
{
public:
    // 0 when the key cannot get an id because MaxFolderId folders are registered already. A key registered before
    // keeps its first identity and root.
    std::int32_t RegisterFolder(std::string_view folderKey, FolderIdentity identity = {}, std::int32_t root = -1);
    // The position of the root for RegisterFolder; a path registered before keeps its first identity.
    std::int32_t RegisterRoot(std::string_view rootPath, FolderIdentity identity);
    // nullptr when id - 1 is no position in the registry.
    const std::string* FolderPathOf(std::int32_t id) const;
    const FolderEntry* FolderOf(std::int32_t id) const;
    // nullptr when `root` is no registered root's position.
    const ScannedRootEntry* RootOf(std::int32_t root) const;
    std::size_t size() const { return folders_.size(); }
    void Clear();
    const std::deque<FolderEntry>& folders() const { return folders_; }

private:
    // The slot of a key in idSlots, or of the empty slot where it would go.
    std::size_t SlotOf(std::string_view folderKey, std::size_t hash) const;
    void GrowSlots();

    std::deque<FolderEntry> folders_;
    // Folder ids by their path's hash, open addressing, at most half full; 0 marks an empty slot. Four bytes a
    // slot instead of a node of a map per folder.
    std::vector<std::int32_t> idSlots;
    std::vector<ScannedRootEntry> roots;
};

// The results of a scan: groups, folders and categories, guarded by `mutex` while scan workers run.
struct ScanIndex {
    GroupIndex groups;
    FolderRegistry folders;
    CategoryTable categories;
    std::mutex mutex;
    // Nanoseconds scan workers have slept waiting for `mutex`, added up over all of them: time in which a core
    // idled only because the index was busy, which more walkers would not put to use (see WalkerPacing).
    std::atomic<std::int64_t> lockWaitNanoseconds{0};
    // The cores shared by the walkers of the roots scanned into this index (see platform::CorePlaces).
    platform::CorePlaces walkerPlaces;
};

// The group named `name` when it is in the index and belongs to `category`; nullptr for an empty name, a category
// outside the table, a group that has left the index or one of another category (a list row made for it).
DuplicateGroup* FindGroupOfCategory(GroupIndex& groups, std::string_view name, int category);

// Empties groups and folders (ids restart at 1) and resets the category table. Takes no lock: call it while no
// worker runs.
void ClearIndex(ScanIndex& index);

// Folder path + file name; nullopt when the member's folder id has no entry (readers pass over such members).
std::optional<std::string> MemberPath(const ScanIndex& index, const DuplicateGroup& group, GroupMember member);
std::optional<std::string> MemberPath(const FolderRegistry& folders, const DuplicateGroup& group, GroupMember member);
// Appends the member's full path to `path` without a string of its own, for readers that write many; false (and
// nothing appended) when the member's folder id has no entry.
bool AppendMemberPath(std::string& path, const FolderRegistry& folders, const DuplicateGroup& group,
                      GroupMember member);

// Whether the file now at a member's path is the one the scan saw there, by its fingerprint: `entry` is the
// path's status with links not followed; `target`, with links followed, counts only for a member the scan met as a
// link (which must still be a link to that file) and is nullptr where it could not be read.
bool IsFileTheScanSaw(GroupMember member, const platform::FileStatus& entry, const platform::FileStatus* target);

// One file as a scan worker hands it to the index.
struct ScannedFile {
    std::string_view name;
    std::uint32_t nameHash = 0; // GroupIndex::NameHash(name), computed before the index lock is taken
    std::int32_t folderId = 0;
    int category = OtherCategory;
    std::uint64_t size = 0;
    platform::Instant created; // UTC, full resolution
    platform::FileTime accessed = 0;
    platform::FileTime modified = 0;
    std::uint32_t fingerprint = 0;
    bool isLink = false;
};

// Puts the members of a group in the byte order of their full paths, so that lists and reports come out the same
// whatever order the walkers met the files in; members whose folder has no entry go last. A scan worker sorts the
// groups it added to when its root ends, under index.mutex. SortMembersByPath does every group and takes no lock.
void SortGroupMembersByPath(const FolderRegistry& folders, DuplicateGroup& group);
void SortMembersByPath(ScanIndex& index);
// Moves a group's last member back to its place in path order, the others being in path order already (a member
// equal to others goes after them). A scan worker does this as each member comes, under index.mutex, while the
// group is small: the group is then in order when the walk ends, and the root has nothing left to sort.
void PlaceLastMemberByPath(const FolderRegistry& folders, DuplicateGroup& group);

// The index update for one regular file (or link to one), made by a scan worker that holds index.mutex. The caller
// has already classified the extension, added 1 to that category's fileCount and registered the folder (both may
// be cached per directory / per extension, since ids never change during a scan). This finds or creates the group
// of the name, sets lastFolderId, category and deletedCount = 0, elects the file as original when it is earlier
// (see below), adds size to totalSize, appends the member and, once the group holds n > 1 members, adds n to the
// category's duplicateCount and size to its duplicateSize.
// The election does not depend on the order in which files arrive: a link never wins over a regular file;
// otherwise the earlier creation instant wins, and on an exact tie the full path that sorts first by bytes.
// Returns true when the group already had a member (the caller adds 1 to its root's duplicatesFound).
// A folderId outside 1..MaxFolderId changes nothing and returns false.
// `joinedGroup`, when given, receives the group when the call returns true.
bool AddFileToIndex(ScanIndex& index, const ScannedFile& file, DuplicateGroup** joinedGroup = nullptr);
// The same for a regular file whose creation time is given as calendar fields in UTC, with no fingerprint.
bool AddFileToIndex(ScanIndex& index, std::string_view fileName, std::int32_t folderId, int category,
                    std::uint64_t size, const platform::CalendarTime& utcCreated, platform::FileTime accessed,
                    platform::FileTime modified);
