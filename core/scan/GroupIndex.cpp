#include "scan/GroupIndex.h"

#include "platform/SideBySide.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <utility>

// ---------------------------------------------------------------------------------------------------------------
// MemberList

namespace
{

// Lists of two and four members, which most groups with duplicates have, would cost the allocator 32 and 48
// bytes each (its own header and rounding); cut from large blocks they cost 16 and 32. Freed pieces are reused,
// and the blocks go back to the system once no piece of them is in use (the index was cleared).
class PieceStore
{
public:
    explicit PieceStore(std::size_t pieceSize) : pieceSize(pieceSize) {}

    void* Take()
    {
        std::scoped_lock lock(mutex);
        ++inUse;
        ++taken;
        if (freePieces != nullptr) {
            void* piece = freePieces;
            std::memcpy(&freePieces, piece, sizeof freePieces);
            return piece;
        }
        if (blocks.empty() || blockUsed + pieceSize > BlockSize) {
            blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(BlockSize));
            blockUsed = 0;
        }
        void* piece = blocks.back().get() + blockUsed;
        blockUsed += pieceSize;
        return piece;
    }

    void Give(void* piece)
    {
        std::scoped_lock lock(mutex);
        if (--inUse == 0) {
            blocks.clear();
            freePieces = nullptr;
            return;
        }
        std::memcpy(piece, &freePieces, sizeof freePieces);
        freePieces = piece;
    }

    // Pieces handed out since the store was made, given back or not.
    std::uint64_t Taken()
    {
        std::scoped_lock lock(mutex);
        return taken;
    }

private:
    static constexpr std::size_t BlockSize = 64 * 1024;
    const std::size_t pieceSize;
    std::mutex mutex;
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::size_t blockUsed = 0;
    void* freePieces = nullptr; // each free piece holds the address of the next
    std::size_t inUse = 0;
    std::uint64_t taken = 0;
};

// Never destroyed: lists in static indexes are freed at exit after other statics are gone.
PieceStore& StoreFor(std::uint32_t capacity)
{
    static PieceStore* const pairs = new PieceStore(2 * sizeof(GroupMember));
    static PieceStore* const quads = new PieceStore(4 * sizeof(GroupMember));
    return capacity == 2 ? *pairs : *quads;
}

GroupMember* AllocateMembers(std::uint32_t capacity)
{
    if (capacity <= 4)
        return static_cast<GroupMember*>(StoreFor(capacity).Take());
    return std::allocator<GroupMember>().allocate(capacity);
}

void FreeMembers(GroupMember* members, std::uint32_t capacity)
{
    if (capacity <= 4)
        StoreFor(capacity).Give(members);
    else
        std::allocator<GroupMember>().deallocate(members, capacity);
}

} // namespace

MemberList::MemberList(MemberList&& other) noexcept
{
    TakeFrom(other);
}

MemberList& MemberList::operator=(MemberList&& other) noexcept
{
    if (this != &other) {
        clear();
        TakeFrom(other);
    }
    return *this;
}

void MemberList::TakeFrom(MemberList& other) noexcept
{
    count = other.count;
    storage = other.storage;
    other.count = 0;
    other.storage.inlineMember = GroupMember();
}

MemberList::~MemberList()
{
    clear();
}

GroupMember* MemberList::Heap() const
{
    GroupMember* heap = nullptr;
    std::memcpy(&heap, storage.heapWords, sizeof heap);
    return heap;
}

void MemberList::SetHeap(GroupMember* heap)
{
    std::memcpy(storage.heapWords, &heap, sizeof heap);
}

std::uint64_t MemberList::GrownPastOne()
{
    // A list of one member keeps it inline; its second takes a piece of two from this store, and only that does.
    return StoreFor(2).Taken();
}

std::uint32_t MemberList::CapacityFor(std::uint32_t count)
{
    return count <= 1 ? 1 : std::bit_ceil(count);
}

GroupMember* MemberList::data()
{
    return count <= 1 ? &storage.inlineMember : Heap();
}

const GroupMember* MemberList::data() const
{
    return count <= 1 ? &storage.inlineMember : Heap();
}

void MemberList::push_back(GroupMember member)
{
    const std::uint32_t capacity = CapacityFor(count);
    if (count == capacity) {
        if (capacity > std::numeric_limits<std::uint32_t>::max() / 2)
            throw std::length_error("MemberList is full");
        const std::uint32_t newCapacity = capacity * 2;
        GroupMember* grown = AllocateMembers(newCapacity);
        std::uninitialized_copy(data(), data() + count, grown);
        if (capacity > 1)
            FreeMembers(Heap(), capacity);
        SetHeap(grown);
    }
    ++count; // first, since it tells where the members live
    data()[count - 1] = member;
}

void MemberList::clear()
{
    if (count > 1)
        FreeMembers(Heap(), CapacityFor(count));
    storage.inlineMember = GroupMember();
    count = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// DuplicateGroup

std::string DuplicateGroup::CreatedText() const
{
    return originalElected
               ? platform::CalendarText(platform::ToLocalCalendarOrUtc(platform::FileTimeFromInstant(originalCreated)))
               : std::string();
}

std::string DuplicateGroup::AccessedText() const
{
    return originalElected ? platform::CalendarText(platform::ToLocalCalendarOrUtc(originalAccessed)) : std::string();
}

std::string DuplicateGroup::ModifiedText() const
{
    return originalElected ? platform::CalendarText(platform::ToLocalCalendarOrUtc(originalModified)) : std::string();
}

// ---------------------------------------------------------------------------------------------------------------
// GroupIndex

namespace
{

std::uint32_t HashName(std::string_view name)
{
    const std::size_t hash = std::hash<std::string_view>{}(name);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

constexpr char EmptyName[] = "";

} // namespace

void GroupIndex::ChunkDeleter::operator()(DuplicateGroup* chunk) const
{
    platform::FreeLargePageBlock(chunk);
}

GroupIndex::GroupIndex() = default;

GroupIndex::~GroupIndex()
{
    Clear();
}

void GroupIndex::Clear()
{
    for (std::uint32_t slot = 0; slot < slotCount; ++slot)
        std::destroy_at(&GroupAt(slot));
    // swap() rather than clear(): the memory goes back now, not at the next scan.
    std::vector<std::unique_ptr<DuplicateGroup[], ChunkDeleter>>().swap(chunks);
    slotCount = 0;
    liveCount = 0;
    BucketTable().swap(buckets);
    usedBuckets = 0;
    std::vector<std::unique_ptr<char[]>>().swap(nameBlocks);
    std::vector<std::unique_ptr<char[]>>().swap(largeNames);
    nameBlockUsed = NameBlockSize;
    std::vector<std::uint32_t>().swap(sortedSlots);
    categorySlots.reset();
    std::vector<std::size_t>().swap(categoryStarts);
    std::vector<bool>().swap(categorySorted);
    sortedDirty = false;
    categoriesDirty = false;
}

void GroupIndex::ReleaseLookup()
{
    BucketTable().swap(buckets);
    usedBuckets = 0;
}

std::size_t GroupIndex::FindBucket(std::string_view name, std::uint32_t hash) const
{
    if (buckets.empty() && liveCount > 0) {
        // Released: every live group goes back in.
        GrowTable();
        const std::size_t mask = buckets.size() - 1;
        for (std::uint32_t slot = 0; slot < slotCount; ++slot) {
            const DuplicateGroup& group = GroupAt(slot);
            if (group.key.data() == nullptr)
                continue;
            const std::uint32_t slotHash = HashName(group.key);
            std::size_t i = slotHash & mask;
            while (buckets[i].slotPlusOne != 0)
                i = (i + 1) & mask;
            buckets[i] = Bucket{slot + 1, slotHash};
        }
        usedBuckets = liveCount;
    }
    if (buckets.empty())
        return std::numeric_limits<std::size_t>::max();
    const std::size_t mask = buckets.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Bucket& bucket = buckets[i];
        if (bucket.slotPlusOne == 0)
            return std::numeric_limits<std::size_t>::max();
        if (bucket.slotPlusOne != Tombstone && bucket.hash == hash && GroupAt(bucket.slotPlusOne - 1).key == name)
            return i;
    }
}

void GroupIndex::GrowTable() const
{
    // At most half full after a rebuild, so a table that grows at 3/4 doubles. (Asking for at most 3/8 made it
    // quadruple: a table 3/4 full is a little more than 3/8 full at twice the size. 200,000 names took 8 MB of
    // slots instead of 4.)
    std::size_t capacity = 16;
    while (capacity < (liveCount + 1) * 2)
        capacity *= 2;
    BucketTable old;
    old.swap(buckets);
    buckets.assign(capacity, Bucket{});
    const std::size_t mask = capacity - 1;
    for (const Bucket& bucket : old) {
        if (bucket.slotPlusOne == 0 || bucket.slotPlusOne == Tombstone)
            continue;
        std::size_t i = bucket.hash & mask;
        while (buckets[i].slotPlusOne != 0)
            i = (i + 1) & mask;
        buckets[i] = bucket;
    }
    usedBuckets = liveCount;
}

std::string_view GroupIndex::StoreName(std::string_view name)
{
    if (name.empty())
        return {EmptyName, 0};
    if (name.size() > NameBlockSize / 4) {
        largeNames.push_back(std::make_unique_for_overwrite<char[]>(name.size()));
        std::memcpy(largeNames.back().get(), name.data(), name.size());
        return {largeNames.back().get(), name.size()};
    }
    if (NameBlockSize - nameBlockUsed < name.size()) {
        nameBlocks.push_back(std::make_unique_for_overwrite<char[]>(NameBlockSize));
        nameBlockUsed = 0;
    }
    char* target = nameBlocks.back().get() + nameBlockUsed;
    std::memcpy(target, name.data(), name.size());
    nameBlockUsed += name.size();
    return {target, name.size()};
}

std::uint32_t GroupIndex::NameHash(std::string_view name)
{
    return HashName(name);
}

DuplicateGroup& GroupIndex::FindOrCreate(std::string_view name)
{
    return FindOrCreate(name, HashName(name));
}

DuplicateGroup& GroupIndex::FindOrCreate(std::string_view name, std::uint32_t hash)
{
    if (const std::size_t found = FindBucket(name, hash); found != std::numeric_limits<std::size_t>::max())
        return GroupAt(buckets[found].slotPlusOne - 1);

    if (slotCount == Tombstone - 1)
        throw std::length_error("GroupIndex is full");
    // A group keeps its name's length in 32 bits (PackedName).
    if (name.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("GroupIndex: name too long");
    if ((usedBuckets + 1) * 4 > buckets.size() * 3)
        GrowTable();

    const std::uint32_t slot = slotCount;
    if (slot / GroupsPerChunk == chunks.size()) {
        std::unique_ptr<DuplicateGroup[], ChunkDeleter> chunk(
            static_cast<DuplicateGroup*>(platform::AllocateLargePageBlock()));
        chunks.push_back(std::move(chunk));
    }
    const std::string_view storedName = StoreName(name);
    DuplicateGroup* group = std::construct_at(&chunks[slot / GroupsPerChunk][slot % GroupsPerChunk]);
    ++slotCount;
    group->key = storedName;
    // A year ahead of now until a member is elected (the first one always is).
    // Reading the clock and converting its time for each of a million groups (under the scan's index lock) cost
    // more than the rest of the creation; the time is read again once per chunk of groups.
    if (slot % GroupsPerChunk == 0) {
        yearAhead = platform::InstantFromFileTime(platform::CalendarToFileTime(platform::CurrentUtcCalendar()));
        yearAhead.seconds += 365 * 24 * 3600;
    }
    group->originalCreated = yearAhead;

    const std::size_t mask = buckets.size() - 1;
    std::size_t i = hash & mask;
    while (buckets[i].slotPlusOne != 0 && buckets[i].slotPlusOne != Tombstone)
        i = (i + 1) & mask;
    if (buckets[i].slotPlusOne == 0)
        ++usedBuckets;
    buckets[i] = Bucket{slot + 1, hash};
    ++liveCount;
    sortedDirty = true;
    categoriesDirty = true;
    return *group;
}

DuplicateGroup* GroupIndex::Find(std::string_view name)
{
    const std::size_t found = FindBucket(name, HashName(name));
    return found == std::numeric_limits<std::size_t>::max() ? nullptr : &GroupAt(buckets[found].slotPlusOne - 1);
}

const DuplicateGroup* GroupIndex::Find(std::string_view name) const
{
    const std::size_t found = FindBucket(name, HashName(name));
    return found == std::numeric_limits<std::size_t>::max() ? nullptr : &GroupAt(buckets[found].slotPlusOne - 1);
}

bool GroupIndex::Erase(std::string_view name)
{
    const std::size_t found = FindBucket(name, HashName(name));
    if (found == std::numeric_limits<std::size_t>::max())
        return false;
    // The slot stays allocated and in the sorted list (so a walk in progress is not disturbed); a null key marks
    // it as gone.
    GroupAt(buckets[found].slotPlusOne - 1) = DuplicateGroup();
    buckets[found].slotPlusOne = Tombstone;
    --liveCount;
    return true;
}

void GroupIndex::SortSlotsByKey(std::uint32_t* first, std::uint32_t* last) const
{
    // The first 16 bytes of a name, big-endian in two integers, settle most comparisons without reading the
    // names, whose groups lie all over memory.
    struct SortEntry {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::uint32_t slot = 0;
    };
    std::vector<SortEntry> order;
    const auto count = static_cast<std::size_t>(last - first);
    order.reserve(count);
    // Each prefix costs two waits on memory, the group and then its name: the groups are fetched 16 places ahead
    // and the names 8 places ahead, from groups fetched by then, so that the waits overlap.
    constexpr std::size_t GroupAhead = 16;
    constexpr std::size_t NameAhead = 8;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + GroupAhead < count)
            PrefetchGroup(first[i + GroupAhead]);
        if (i + NameAhead < count)
            __builtin_prefetch(GroupAt(first[i + NameAhead]).key.data());
        const std::string_view key = GroupAt(first[i]).key;
        order.push_back({NameBytesAt(key, 0), NameBytesAt(key, 8), first[i]});
    }
    const auto before = [this](const SortEntry& a, const SortEntry& b) {
        return PrefixThenNameBefore(a, b, [this](const SortEntry& entry) { return GroupAt(entry.slot).key; });
    };
    // A large sort stands between OK and the panes: the halves are sorted side by side when there is a second
    // core, then merged.
    if (order.size() >= ParallelSortFrom) {
        const auto middle = order.begin() + static_cast<std::ptrdiff_t>(order.size() / 2);
        platform::RunSideBySide(
            true, [&] { std::sort(order.begin(), middle, before); }, [&] { std::sort(middle, order.end(), before); });
        std::inplace_merge(order.begin(), middle, order.end(), before);
    } else {
        std::sort(order.begin(), order.end(), before);
    }
    for (const SortEntry& entry : order)
        *first++ = entry.slot;
}

void GroupIndex::EnsureSorted() const
{
    if (!sortedDirty)
        return;
    sortedSlots.clear();
    sortedSlots.shrink_to_fit();
    sortedSlots.reserve(liveCount);
    for (std::uint32_t slot = 0; slot < slotCount; ++slot) {
        if (GroupAt(slot).key.data() != nullptr)
            sortedSlots.push_back(slot);
    }
    SortSlotsByKey(sortedSlots.data(), sortedSlots.data() + sortedSlots.size());
    sortedDirty = false;
}

void GroupIndex::EnsureCategories() const
{
    if (CategoriesStale())
        ForEachInHalvesNotingCategories([](int, const DuplicateGroup&) {});
}

void GroupIndex::StartCategoryNotes() const
{
    notedGrownPastOne = MemberList::GrownPastOne();
    // Not filled first: the walk writes every slot's place.
    categoryOf = std::make_unique_for_overwrite<std::uint16_t[]>(slotCount);
    categoryCounts.assign(2 * PartCount, 0);
}

void GroupIndex::WalkHalves(bool noting, const std::function<void(int, std::uint32_t, std::uint32_t)>& walk) const
{
    const std::uint32_t middle = slotCount / 2;
    const bool twoThreads = slotCount >= ParallelFrom;
    // Both halves are counted before either places its slots.
    platform::RunSideBySide(
        twoThreads, [&] { walk(0, 0, middle); }, [&] { walk(1, middle, slotCount); });
    if (noting) {
        LayOutParts();
        platform::RunSideBySide(
            twoThreads, [&] { PlaceHalf(0, 0, middle); }, [&] { PlaceHalf(1, middle, slotCount); });
    }
    if (!noting)
        return;
    categoryOf.reset();
    std::vector<std::size_t>().swap(categoryCounts);
    categorySorted.assign(PartCount, false);
    categoriesDirty = false;
}

void GroupIndex::LayOutParts() const
{
    // A counting sort lays the slots out by part, each in slot order until it is first walked: the lower half's
    // share of a part comes first.
    categoryStarts.assign(PartCount + 1, 0);
    for (std::size_t p = 0; p < PartCount; ++p)
        categoryStarts[p + 1] = categoryStarts[p] + categoryCounts[p] + categoryCounts[PartCount + p];
    for (std::size_t p = 0; p < PartCount; ++p) {
        const std::size_t lower = categoryCounts[p];
        categoryCounts[p] = categoryStarts[p];
        categoryCounts[PartCount + p] = categoryStarts[p] + lower;
    }
    // Not filled first: every place is written by PlaceHalf.
    categorySlots = std::make_unique_for_overwrite<std::uint32_t[]>(categoryStarts.back());
}

void GroupIndex::PlaceHalf(int half, std::uint32_t from, std::uint32_t to) const
{
    std::size_t* next = categoryCounts.data() + static_cast<std::size_t>(half) * PartCount;
    for (std::uint32_t slot = from; slot < to; ++slot) {
        if (categoryOf[slot] != NoPart)
            categorySlots[next[categoryOf[slot]]++] = slot;
    }
}

std::pair<std::size_t, std::size_t> GroupIndex::SortedPart(std::int32_t part) const
{
    EnsureCategories();
    if (categoryStarts.empty()) // nothing was ever added
        return {0, 0};
    const auto p = static_cast<std::size_t>(part);
    const std::size_t begin = categoryStarts[p];
    const std::size_t end = categoryStarts[p + 1];
    if (!categorySorted[p]) {
        SortSlotsByKey(categorySlots.get() + begin, categorySlots.get() + end);
        categorySorted[p] = true;
    }
    return {begin, end};
}

std::size_t GroupIndex::MemoryUsage() const
{
    std::size_t bytes = chunks.size() * platform::LargePageBlockSize;
    bytes += buckets.capacity() * sizeof(Bucket);
    bytes += nameBlocks.size() * NameBlockSize;
    bytes += (sortedSlots.capacity() + (categoryStarts.empty() ? 0 : categoryStarts.back())) * sizeof(std::uint32_t);
    bytes += categoryStarts.capacity() * sizeof(std::size_t) + categorySorted.capacity() / 8;
    for (std::uint32_t slot = 0; slot < slotCount; ++slot) {
        const DuplicateGroup& group = GroupAt(slot);
        if (group.members.size() > 1)
            bytes += group.members.size() * sizeof(GroupMember);
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------------------------
// FolderRegistry

std::size_t FolderRegistry::SlotOf(std::string_view folderKey, std::size_t hash) const
{
    const std::size_t mask = idSlots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::int32_t id = idSlots[slot];
        if (id == 0 || folders_[static_cast<std::size_t>(id) - 1].path == folderKey)
            return slot;
    }
}

void FolderRegistry::GrowSlots()
{
    std::vector<std::int32_t> old(std::max<std::size_t>(idSlots.size() * 2, 64), 0);
    old.swap(idSlots);
    for (const std::int32_t id : old) {
        if (id != 0)
            idSlots[SlotOf(folders_[static_cast<std::size_t>(id) - 1].path,
                           std::hash<std::string_view>{}(folders_[static_cast<std::size_t>(id) - 1].path))] = id;
    }
}

std::int32_t FolderRegistry::RegisterFolder(std::string_view folderKey, FolderIdentity identity, std::int32_t root)
{
    const std::size_t hash = std::hash<std::string_view>{}(folderKey);
    if (!idSlots.empty()) {
        if (const std::int32_t id = idSlots[SlotOf(folderKey, hash)]; id != 0)
            return id;
    }
    if (folders_.size() >= static_cast<std::size_t>(MaxFolderId))
        return 0;
    if ((folders_.size() + 1) * 2 > idSlots.size())
        GrowSlots();
    const auto id = static_cast<std::int32_t>(folders_.size() + 1);
    folders_.push_back(FolderEntry{id, root, identity, std::string(folderKey)});
    idSlots[SlotOf(folderKey, hash)] = id;
    return id;
}

std::int32_t FolderRegistry::RegisterRoot(std::string_view rootPath, FolderIdentity identity)
{
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (roots[i].path == rootPath)
            return static_cast<std::int32_t>(i);
    }
    roots.push_back(ScannedRootEntry{std::string(rootPath), identity});
    return static_cast<std::int32_t>(roots.size() - 1);
}

const std::string* FolderRegistry::FolderPathOf(std::int32_t id) const
{
    const FolderEntry* entry = FolderOf(id);
    return entry != nullptr ? &entry->path : nullptr;
}

const FolderEntry* FolderRegistry::FolderOf(std::int32_t id) const
{
    if (id < 1 || static_cast<std::size_t>(id) > folders_.size())
        return nullptr;
    return &folders_[static_cast<std::size_t>(id) - 1];
}

const ScannedRootEntry* FolderRegistry::RootOf(std::int32_t root) const
{
    if (root < 0 || static_cast<std::size_t>(root) >= roots.size())
        return nullptr;
    return &roots[static_cast<std::size_t>(root)];
}

void FolderRegistry::Clear()
{
    std::vector<std::int32_t>().swap(idSlots);
    folders_.clear();
    roots.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// ScanIndex

DuplicateGroup* FindGroupOfCategory(GroupIndex& groups, std::string_view name, int category)
{
    if (name.empty() || category < 0 || category >= CategoryTableSize)
        return nullptr;
    DuplicateGroup* group = groups.Find(name);
    return group != nullptr && group->category == category ? group : nullptr;
}

void ClearIndex(ScanIndex& index)
{
    index.groups.Clear();
    index.folders.Clear();
    ResetCategoryTable(index.categories);
}

bool AppendMemberPath(std::string& path, const FolderRegistry& folders, const DuplicateGroup& group, GroupMember member)
{
    const std::string* folder = folders.FolderPathOf(member.FolderId());
    if (folder == nullptr)
        return false;
    path.append(*folder);
    if (folder->empty() || folder->back() != '/')
        path.push_back('/');
    path.append(group.key);
    return true;
}

std::optional<std::string> MemberPath(const FolderRegistry& folders, const DuplicateGroup& group, GroupMember member)
{
    std::string path;
    if (!AppendMemberPath(path, folders, group, member))
        return std::nullopt;
    return path;
}

std::optional<std::string> MemberPath(const ScanIndex& index, const DuplicateGroup& group, GroupMember member)
{
    return MemberPath(index.folders, group, member);
}

namespace
{

// The running figures are replaced by a recount after the scan; a group of many thousand members must not
// overflow them meanwhile.
std::int32_t SaturatingAdd(std::int32_t value, std::uint64_t amount)
{
    const std::int64_t sum =
        static_cast<std::int64_t>(value) +
        static_cast<std::int64_t>(std::min<std::uint64_t>(amount, std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

bool IsFileTheScanSaw(GroupMember member, const platform::FileStatus& entry, const platform::FileStatus* target)
{
    if (member.IsLink())
        return entry.type == platform::FileType::Symlink && target != nullptr &&
               target->type == platform::FileType::Regular && platform::FileFingerprint(*target) == member.fingerprint;
    return entry.type == platform::FileType::Regular && platform::FileFingerprint(entry) == member.fingerprint;
}

bool AddFileToIndex(ScanIndex& index, std::string_view fileName, std::int32_t folderId, int category,
                    std::uint64_t size, const platform::CalendarTime& utcCreated, platform::FileTime accessed,
                    platform::FileTime modified)
{
    ScannedFile file;
    file.name = fileName;
    file.nameHash = GroupIndex::NameHash(fileName);
    file.folderId = folderId;
    file.category = category;
    file.size = size;
    file.created = platform::InstantFromFileTime(platform::CalendarToFileTime(utcCreated));
    file.accessed = accessed;
    file.modified = modified;
    return AddFileToIndex(index, file);
}

namespace
{

// Whether the file in `folderId` comes before the group's current original: a regular file before a link, then
// the earlier instant, then the full path first in byte order (equal times happen: hard links, copies made
// within one tick of a coarse clock, file systems without birth times).
bool ComesBeforeOriginal(const ScanIndex& index, const DuplicateGroup& group, const ScannedFile& file)
{
    if (file.isLink != group.originalIsLink)
        return !file.isLink;
    if (file.created != group.originalCreated)
        return file.created < group.originalCreated;
    const std::optional<std::string> originalPath =
        MemberPath(index.folders, group, GroupMember::ForFolder(group.originalFolderId));
    const std::optional<std::string> path = MemberPath(index.folders, group, GroupMember::ForFolder(file.folderId));
    if (!originalPath || !path)
        return !originalPath && path;
    return *path < *originalPath;
}

} // namespace

bool AddFileToIndex(ScanIndex& index, const ScannedFile& file, DuplicateGroup** joinedGroup)
{
    if (file.folderId < 1 || file.folderId > MaxFolderId)
        return false;

    DuplicateGroup& group = index.groups.FindOrCreate(file.name, file.nameHash);
    group.lastFolderId = file.folderId;
    group.category = file.category;
    group.deletedCount = 0;
    group.deletedSize = 0;

    // The first member is always elected, even with a creation time more than a year ahead (a wrong clock, a
    // restored backup): otherwise the group's original would name no member at all, and no copy would be kept
    // from deletion.
    if (!group.originalElected || ComesBeforeOriginal(index, group, file)) {
        group.originalCreated = file.created;
        group.originalAccessed = file.accessed;
        group.originalModified = file.modified;
        group.originalFolderId = file.folderId;
        group.originalSize = file.size;
        group.originalIsLink = file.isLink;
        group.originalElected = true;
    }

    group.totalSize += file.size;
    const bool hadMember = !group.members.empty();
    GroupMember member = GroupMember::ForFolder(file.folderId);
    member.fingerprint = file.fingerprint;
    member.SetLink(file.isLink);
    group.members.push_back(member);

    const std::size_t memberCount = group.members.size();
    if (memberCount > 1 && file.category >= 0 && file.category < CategoryTableSize) {
        FileCategory& entry = index.categories[file.category];
        entry.duplicateCount = SaturatingAdd(entry.duplicateCount, memberCount);
        entry.duplicateSize += file.size;
    }
    if (hadMember && joinedGroup != nullptr)
        *joinedGroup = &group;
    return hadMember;
}

namespace
{

// Whether folder a + name sorts before folder b + name by unsigned bytes, without joining them.
bool JoinedPathLess(std::string_view a, std::string_view b, std::string_view name)
{
    const std::size_t common = std::min(a.size(), b.size());
    if (const int order = std::memcmp(a.data(), b.data(), common); order != 0)
        return order < 0;
    if (a.size() == b.size())
        return false;
    // One folder is a prefix of the other: the name goes on where the shorter folder ended.
    const std::size_t lengthA = a.size() + name.size();
    const std::size_t lengthB = b.size() + name.size();
    for (std::size_t i = common; i < std::min(lengthA, lengthB); ++i) {
        const auto byteOf = [&](std::string_view folder, std::size_t at) {
            return static_cast<unsigned char>(at < folder.size() ? folder[at] : name[at - folder.size()]);
        };
        const unsigned char x = byteOf(a, i);
        const unsigned char y = byteOf(b, i);
        if (x != y)
            return x < y;
    }
    return lengthA < lengthB;
}

// Folders registered without their trailing "/", given one; made only when such a folder turns up (a deque
// allocates as it is made, which most sorts need not pay for).
using SlashedFolders = std::optional<std::deque<std::string>>;

// A member's folder as its path's start: nullopt when the folder has no entry (such members sort last).
std::optional<std::string_view> SortFolderOf(const FolderRegistry& folders, GroupMember member, SlashedFolders& slashed)
{
    const std::string* folder = folders.FolderPathOf(member.FolderId());
    if (folder == nullptr)
        return std::nullopt;
    if (folder->empty() || folder->back() != '/') {
        if (!slashed)
            slashed.emplace();
        return slashed->emplace_back(*folder + "/");
    }
    return *folder;
}

bool SortsBefore(const std::optional<std::string_view>& x, const std::optional<std::string_view>& y,
                 std::string_view name)
{
    if (!x || !y)
        return x && !y;
    return JoinedPathLess(*x, *y, name);
}

} // namespace

void SortGroupMembersByPath(const FolderRegistry& folders, DuplicateGroup& group)
{
    if (group.members.size() < 2)
        return;
    struct Keyed {
        std::optional<std::string_view> folder; // with its trailing "/"; nullopt: no entry, sorted last
        GroupMember member;
    };
    SlashedFolders slashed;
    // Most groups the scan leaves behind hold two or three members; those need no list of their own.
    if (group.members.size() <= 3) {
        std::optional<std::string_view> keys[3];
        for (std::size_t i = 0; i < group.members.size(); ++i)
            keys[i] = SortFolderOf(folders, group.members[i], slashed);
        for (std::size_t i = 1; i < group.members.size(); ++i) {
            for (std::size_t j = i; j > 0 && SortsBefore(keys[j], keys[j - 1], group.key); --j) {
                std::swap(keys[j], keys[j - 1]);
                std::swap(group.members[j], group.members[j - 1]);
            }
        }
        return;
    }
    std::vector<Keyed> keyed;
    keyed.reserve(group.members.size());
    for (const GroupMember member : group.members)
        keyed.push_back(Keyed{SortFolderOf(folders, member, slashed), member});
    const auto less = [&group](const Keyed& x, const Keyed& y) { return SortsBefore(x.folder, y.folder, group.key); };
    if (std::is_sorted(keyed.begin(), keyed.end(), less))
        return;
    std::stable_sort(keyed.begin(), keyed.end(), less);
    for (std::size_t i = 0; i < keyed.size(); ++i)
        group.members[i] = keyed[i].member;
}

void PlaceLastMemberByPath(const FolderRegistry& folders, DuplicateGroup& group)
{
    const std::size_t count = group.members.size();
    if (count < 2)
        return;
    SlashedFolders slashed;
    const GroupMember last = group.members[count - 1];
    const std::optional<std::string_view> lastFolder = SortFolderOf(folders, last, slashed);
    std::size_t at = count - 1;
    while (at > 0 && SortsBefore(lastFolder, SortFolderOf(folders, group.members[at - 1], slashed), group.key)) {
        group.members[at] = group.members[at - 1];
        --at;
    }
    group.members[at] = last;
}

void SortMembersByPath(ScanIndex& index)
{
    index.groups.ForEach([&index](DuplicateGroup& group) { SortGroupMembersByPath(index.folders, group); });
}
