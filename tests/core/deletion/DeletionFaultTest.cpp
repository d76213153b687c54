// Faults a deletion must survive without losing anything: files that changed since the scan, folders and file
// systems that refuse, files that are the original under another name, a stop in the middle.

#include "DeletionFixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

using deletion_test::Exists;
using deletion_test::FilesUnder;
using deletion_test::ScannedTree;

namespace
{

// Category slot that these checks read from t.index.categories and that ShowCategory lists; the
// photo.jpg group is expected to be counted there.
constexpr int Graphics = 2;

// Undoes what a fault did to the system (a mount, an attribute) before the tree is removed.
class Undo
{
public:
    // Runs the recorded steps newest first, so a later change is undone before an earlier one it
    // may sit on. In each test it is declared after the ScannedTree, so it is destroyed first and
    // restores mounts and attributes before the tree is removed.
    ~Undo()
    {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            (*it)();
    }
    void Add(std::function<void()> step) { steps.push_back(std::move(step)); }

private:
    // Restore actions in the order Add recorded them.
    std::vector<std::function<void()>> steps;
};

// The real remover with failures injected for chosen paths.
class ScriptedRemover : public platform::FileRemover
{
public:
    // Folder key plus name gives the same string as PathOf, so a failure keyed by a full path hits
    // exactly that member. The injected code uses the generic category, so its message matches
    // what Reason builds for the expected line.
    std::error_code Probe(const platform::ScannedFolder& folder, std::string_view name, platform::FollowLinks follow,
                          platform::FileStatus& status) override
    {
        if (const auto it = probeFailures.find(std::string(folder.key) + std::string(name)); it != probeFailures.end())
            return std::error_code(it->second, std::generic_category());
        return real.Probe(folder, name, follow, status);
    }
    // Counts every call, including the refused ones, before a failure is looked up.
    std::error_code Remove(const platform::ScannedFolder& folder, std::string_view name) override
    {
        ++removals;
        // A scripted failure returns before the real remover runs, so the file is left untouched
        // on disk.
        if (const auto it = removeFailures.find(std::string(folder.key) + std::string(name));
            it != removeFailures.end())
            return std::error_code(it->second, std::generic_category());
        return real.Remove(folder, name);
    }
    // Forwarded unchanged, because only Probe and Remove are scripted.
    void EndRun() override { real.EndRun(); }

    platform::SystemFileRemover real;
    // Keyed by full path, with an errno value; a path with no entry goes to the real remover.
    std::map<std::string, int> probeFailures, removeFailures;
    int removals = 0;
};

// The outcome a fault must have for its victim member once the run is over.
enum class Victim {
    Removed, // the file goes and its member is marked deleted
    Stays,   // the file stays, its member is not marked and stays checked
    // A missing file must still end up marked deleted, as the Missing case in the test requires.
    Missing, // the file was gone before the run
};

struct FaultSetup {
    std::string victimPath; // the checked member the fault is about
    Victim victim = Victim::Stays;
    // When not empty, the log must contain exactly this line.
    std::string line;          // the line written for it ("" for none)
    // The test requires c/photo.jpg to exist after the run exactly when this is true, so false
    // means the bystander must be gone.
    bool groupKept = false;    // the other checked duplicate stays too
    // The test requires a/photo.jpg to be absent exactly when this is true.
    bool originalGone = false; // the original was gone before the run
};

using FaultBuilder = std::function<std::optional<FaultSetup>(ScannedTree&, ScriptedRemover&, Undo&)>;

struct Fault {
    const char* name;
    // The builder runs after the files are added but before FinishScan.
    FaultBuilder build; // nullopt: the fault cannot be built here (needs root), the case is skipped
};

std::string Reason(int error)
{
    // The text the engine appends in parentheses after "Could not delete file", built from the
    // same generic error category.
    return std::error_code(error, std::generic_category()).message();
}

std::string FileChangedLine(const std::string& path)
{
    // Expected when the file at the path is no longer the one the scan recorded.
    return "Could not delete file: " + path + " (the file changed since the scan)";
}

bool IsRoot()
{
    // Root bypasses permission checks, and only root can mount. Several builders switch technique
    // or skip their case on this.
    return ::geteuid() == 0;
}

// Files: a/photo.jpg (the original), b/photo.jpg (the victim), c/photo.jpg (a bystander duplicate), all
// indexed; a fault may add members.
std::vector<Fault> Faults()
{
    std::vector<Fault> faults;
    // Recomputed per tree, since each case builds a fresh ScannedTree with its own root.
    auto victim = [](ScannedTree& t) { return t.PathOf("b", "photo.jpg"); };

    faults.push_back({"vanished", [=](ScannedTree& t, ScriptedRemover&, Undo&) -> std::optional<FaultSetup> {
                          ::unlink(victim(t).c_str());
                          // No line is expected, and groupKept is false, so the bystander must
                          // still be deleted.
                          return FaultSetup{victim(t), Victim::Missing, "", false};
                      }});
    faults.push_back(
        {"replaced by a folder", [=](ScannedTree& t, ScriptedRemover&, Undo&) -> std::optional<FaultSetup> {
             ::unlink(victim(t).c_str());
             ::mkdir(victim(t).c_str(), 0755);
             // A file is written inside the new folder, so the path holds a non-empty folder where
             // the scanned file was.
             testing_tree::Folder(::open(victim(t).c_str(), O_RDONLY | O_DIRECTORY)).WriteFile("inner");
             return FaultSetup{victim(t), Victim::Stays,
                               "Could not delete file: " + victim(t) + " (" + Reason(EISDIR) + ")"};
         }});
    faults.push_back({"rewritten in place with another size",
                      [=](ScannedTree& t, ScriptedRemover&, Undo&) -> std::optional<FaultSetup> {
                          // The file keeps its name but is rewritten with 1000 bytes, so its size
                          // no longer matches the scanned contents.
                          testing_tree::Folder(::open(t.FolderKey("b").c_str(), O_RDONLY | O_DIRECTORY))
                              .WriteFile("photo.jpg", std::string(1000, 'z'));
                          return FaultSetup{victim(t), Victim::Stays, FileChangedLine(victim(t))};
                      }});
    faults.push_back({"replaced by a new file of the same size (an editor saving)",
                      [=](ScannedTree& t, ScriptedRemover&, Undo&) -> std::optional<FaultSetup> {
                          // The dot-prefixed temporary name is in the same folder, so the rename
                          // below swaps a different file into the victim's path.
                          const std::string fresh = t.FolderKey("b") + ".photo.jpg.new";
                          testing_tree::Folder(::open(t.FolderKey("b").c_str(), O_RDONLY | O_DIRECTORY))
                              .WriteFile(".photo.jpg.new", "data");
                          // If the rename fails, the case cannot be built and is skipped.
                          if (::rename(fresh.c_str(), victim(t).c_str()) != 0)
                              return std::nullopt;
                          return FaultSetup{victim(t), Victim::Stays, FileChangedLine(victim(t))};
                      }});
    faults.push_back(
        {"read-only folder", [=](ScannedTree& t, ScriptedRemover&, Undo& undo) -> std::optional<FaultSetup> {
             const std::string folder = t.FolderKey("b");
             // Without root, dropping write permission on folder b makes unlinking inside it fail
             // with EACCES. The undo gives write permission back so the tree can be removed.
             if (!IsRoot()) {
                 ::chmod(folder.c_str(), 0555);
                 undo.Add([folder] { ::chmod(folder.c_str(), 0755); });
                 return FaultSetup{victim(t), Victim::Stays,
                                   "Could not delete file: " + victim(t) + " (" + Reason(EACCES) + ")"};
             }
             // The superuser ignores permissions, but not the immutable attribute.
             const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
             int flags = 0;
             // No file descriptor, or a file system without attribute flags: the case cannot be
             // built and is skipped.
             if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
                 if (fd >= 0)
                     ::close(fd);
                 return std::nullopt;
             }
             // The flags are saved before the immutable bit is added, so the undo can put back
             // exactly what was there.
             const int original = flags;
             flags |= FS_IMMUTABLE_FL;
             const bool set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
             ::close(fd);
             if (!set)
                 return std::nullopt;
             // The descriptor is already closed, so the undo opens the folder again to clear the
             // attribute.
             undo.Add([folder, original] {
                 const int again = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
                 int restored = original;
                 ::ioctl(again, FS_IOC_SETFLAGS, &restored);
                 ::close(again);
             });
             return FaultSetup{victim(t), Victim::Stays,
                               "Could not delete file: " + victim(t) + " (" + Reason(EPERM) + ")"};
         }});
    faults.push_back(
        {"read-only file system", [=](ScannedTree& t, ScriptedRemover&, Undo& undo) -> std::optional<FaultSetup> {
             // The whole scanned root: a mount that appeared on a folder below it would make that folder another
             // one than the scan saw.
             const std::string root = t.Root();
             // Bind-mounting the root onto itself gives a mount that can then be remounted
             // read-only. The undo is registered before the remount, so the bind is detached even
             // if the remount fails.
             if (!IsRoot() || ::mount(root.c_str(), root.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return std::nullopt;
             undo.Add([root] { ::umount2(root.c_str(), MNT_DETACH); });
             if (::mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                 return std::nullopt;
             // groupKept is true because the whole root is read-only, so c/photo.jpg cannot go
             // either.
             return FaultSetup{victim(t), Victim::Stays,
                               "Could not delete file: " + victim(t) + " (" + Reason(EROFS) + ")", true};
         }});
    faults.push_back(
        {"busy (a mount point)", [=](ScannedTree& t, ScriptedRemover&, Undo& undo) -> std::optional<FaultSetup> {
             const std::string target = victim(t);
             // A separate file inside the root is bind-mounted over the victim's path, so the path
             // shows the mounted file instead of the scanned one.
             const std::string source = t.Root() + "elsewhere.bin";
             testing_tree::Folder(::open(t.Root().c_str(), O_RDONLY | O_DIRECTORY)).WriteFile("elsewhere.bin");
             if (!IsRoot() || ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return std::nullopt;
             undo.Add([target] { ::umount2(target.c_str(), MNT_DETACH); });
             // What shows at the path now is the mounted file, not the scanned one.
             return FaultSetup{victim(t), Victim::Stays, FileChangedLine(victim(t))};
         }});
    // Replaces the victim with a link to a/photo.jpg. The symbolic link uses a target relative to
    // folder b. For the hard link, the result of link() decides whether the case can be built.
    auto linkVictimToOriginal = [=](ScannedTree& t, bool symbolic) {
        ::unlink(victim(t).c_str());
        if (symbolic) {
            testing_tree::Folder(::open(t.FolderKey("b").c_str(), O_RDONLY | O_DIRECTORY))
                .Link("../a/photo.jpg", "photo.jpg");
            return true;
        }
        return ::link(t.PathOf("a", "photo.jpg").c_str(), victim(t).c_str()) == 0;
    };
    // Scanned as a hard link or a symbolic link to the original: the original itself under another name.
    for (const bool symbolic : {false, true}) {
        faults.push_back({symbolic ? "symbolic link to the original" : "hard link to the original",
                          [=](ScannedTree& t, ScriptedRemover&, Undo&) -> std::optional<FaultSetup> {
                              if (!linkVictimToOriginal(t, symbolic))
                                  return std::nullopt;
                              // Rescan records the link as the file the scan saw. The engine must
                              // then recognise that b/photo.jpg is the original itself and skip
                              // it.
                              t.Rescan("b", "photo.jpg");
                              return FaultSetup{victim(t), Victim::Stays,
                                                "Skipping file that is the original itself: " + victim(t)};
                          }});
        // The same put in place after the scan: not the file the scan saw.
        faults.push_back({symbolic ? "replaced by a symbolic link to the original after the scan"
                                   : "replaced by a hard link to the original after the scan",
                          [=](ScannedTree& t, ScriptedRemover&, Undo&) -> std::optional<FaultSetup> {
                              // With no rescan, the index still describes the old b/photo.jpg, so
                              // the link counts as a changed file.
                              if (!linkVictimToOriginal(t, symbolic))
                                  return std::nullopt;
                              return FaultSetup{victim(t), Victim::Stays, FileChangedLine(victim(t))};
                          }});
    }
    // The original becomes a symbolic link to b/photo.jpg. Deleting the duplicate would destroy
    // the only real copy, so the run must keep every duplicate and report the original as missing.
    faults.push_back(
        {"the original a symbolic link to it",
         [=](ScannedTree& t, ScriptedRemover&, Undo&) -> std::optional<FaultSetup> {
             ::unlink(t.PathOf("a", "photo.jpg").c_str());
             testing_tree::Folder(::open(t.FolderKey("a").c_str(), O_RDONLY | O_DIRECTORY))
                 .Link("../b/photo.jpg", "photo.jpg");
             // A link is no kept copy: it may lead to the very duplicate about to go.
             return FaultSetup{victim(t), Victim::Stays,
                               "Original file is missing, keeping its duplicates: " + t.PathOf("a", "photo.jpg"), true};
         }});
    faults.push_back({"original missing", [=](ScannedTree& t, ScriptedRemover&, Undo&) -> std::optional<FaultSetup> {
                          ::unlink(t.PathOf("a", "photo.jpg").c_str());
                          FaultSetup setup{
                              victim(t), Victim::Stays,
                              "Original file is missing, keeping its duplicates: " + t.PathOf("a", "photo.jpg"), true};
                          // The only fault where the original is gone before the run starts;
                          // ExpectNothingLost only demands originals that existed before.
                          setup.originalGone = true;
                          return setup;
                      }});
    faults.push_back(
        {"original replaced by a folder", [=](ScannedTree& t, ScriptedRemover&, Undo&) -> std::optional<FaultSetup> {
             ::unlink(t.PathOf("a", "photo.jpg").c_str());
             ::mkdir(t.PathOf("a", "photo.jpg").c_str(), 0755);
             // A folder at the original's path counts as a missing original, and both duplicates
             // are kept.
             return FaultSetup{victim(t), Victim::Stays,
                               "Original file is missing, keeping its duplicates: " + t.PathOf("a", "photo.jpg"), true};
         }});
    faults.push_back({"the original's folder reached through a second root",
                      [](ScannedTree& t, ScriptedRemover&, Undo&) -> std::optional<FaultSetup> {
                          // The symbolic link "alias" leads into folder a. Indexing
                          // alias/photo.jpg adds a fourth member that is a/photo.jpg reached by
                          // another path.
                          testing_tree::Folder(::open(t.Root().c_str(), O_RDONLY | O_DIRECTORY)).Link("a", "alias");
                          t.IndexFile(t.FolderKey("alias"), "photo.jpg", 6, t.FolderKey("alias"));
                          const std::string path = t.PathOf("alias", "photo.jpg");
                          // The victim is this added member, which sits at position 3 of the
                          // group, as the test's victimPosition expects.
                          return FaultSetup{path, Victim::Stays, "Skipping file that is the original itself: " + path};
                      }});
    faults.push_back({"the original's folder bind-mounted elsewhere",
                      [](ScannedTree& t, ScriptedRemover&, Undo& undo) -> std::optional<FaultSetup> {
                          // Same idea as the alias case, but the second path comes from a bind
                          // mount, which needs root.
                          const std::string mountPoint = t.FolderKey("mounted");
                          ::mkdir(mountPoint.c_str(), 0755);
                          if (!IsRoot() ||
                              ::mount(t.FolderKey("a").c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0)
                              return std::nullopt;
                          undo.Add([mountPoint] { ::umount2(mountPoint.c_str(), MNT_DETACH); });
                          t.IndexFile(mountPoint, "photo.jpg", 6, mountPoint);
                          const std::string path = t.PathOf("mounted", "photo.jpg");
                          return FaultSetup{path, Victim::Stays, "Skipping file that is the original itself: " + path};
                      }});
    // One case per errno. The scripted Remove refuses before the real removal, so the file stays
    // and the log line must carry that errno's message.
    for (const int error : {EACCES, EPERM, EROFS, EBUSY, EIO}) {
        faults.push_back({"removal refused (injected)",
                          [=](ScannedTree& t, ScriptedRemover& remover, Undo&) -> std::optional<FaultSetup> {
                              remover.removeFailures[victim(t)] = error;
                              return FaultSetup{victim(t), Victim::Stays,
                                                "Could not delete file: " + victim(t) + " (" + Reason(error) + ")"};
                          }});
    }
    // The refusal comes from the status check instead, so the removal is never attempted for the
    // victim.
    for (const int error : {EACCES, EIO}) {
        faults.push_back({"status refused (injected)",
                          [=](ScannedTree& t, ScriptedRemover& remover, Undo&) -> std::optional<FaultSetup> {
                              remover.probeFailures[victim(t)] = error;
                              return FaultSetup{victim(t), Victim::Stays,
                                                "Could not delete file: " + victim(t) + " (" + Reason(error) + ")"};
                          }});
    }
    // The file really disappears, and Remove then reports ENOENT. A file that is already gone must
    // count as deleted, with no failure line.
    faults.push_back({"vanished between status and removal (injected)",
                      [=](ScannedTree& t, ScriptedRemover& remover, Undo&) -> std::optional<FaultSetup> {
                          remover.removeFailures[victim(t)] = ENOENT;
                          ::unlink(victim(t).c_str());
                          return FaultSetup{victim(t), Victim::Missing, ""};
                      }});
    return faults;
}

// The groups as they were before a run: a group erased by the run had all its duplicates deleted.
struct GroupSnapshot {
    std::string name;
    std::vector<std::string> paths;
    std::vector<bool> isOriginal, isChecked;
};

std::vector<GroupSnapshot> SnapshotGroups(ScannedTree& t)
{
    std::vector<GroupSnapshot> groups;
    t.index.groups.ForEachInKeyOrder([&](const DuplicateGroup& group) {
        GroupSnapshot snapshot{std::string(group.key), {}, {}, {}};
        for (const GroupMember& member : group.members) {
            // Member paths are resolved while the group is still in the index, so they stay known
            // even if the run erases it.
            snapshot.paths.push_back(*MemberPath(t.index, group, member));
            snapshot.isOriginal.push_back(member.FolderId() == group.originalFolderId);
            // A member that was already deleted does not count as checked.
            snapshot.isChecked.push_back(member.IsChecked() && !member.IsDeleted());
        }
        groups.push_back(std::move(snapshot));
    });
    return groups;
}

// Every original that was there is there; only chosen duplicates are gone; each member's mark says whether its
// file is gone; the counters agree with a recount.
void ExpectNothingLost(ScannedTree& t, DeletionMode mode, const std::map<std::string, std::uint64_t>& before,
                       const std::vector<GroupSnapshot>& groups, const CategoryTable& categoriesBefore)
{
    // The paths the mode may delete: in AllDuplicates every non-original, otherwise only checked
    // non-originals.
    std::set<std::string> chosen;
    for (const GroupSnapshot& group : groups) {
        for (std::size_t j = 0; j < group.paths.size(); ++j) {
            if (!group.isOriginal[j] && (mode == DeletionMode::AllDuplicates || group.isChecked[j]))
                chosen.insert(group.paths[j]);
        }
    }
    const auto after = FilesUnder(t.Root());
    // Any file that existed before and is gone afterwards must be one of the chosen paths.
    for (const auto& [path, size] : before) {
        if (!after.count(path)) {
            EXPECT_TRUE(chosen.count(path)) << "lost " << path;
        }
    }
    std::int64_t deleted = 0, checkedLeft = 0;
    std::uint64_t deletedBytes = 0;
    for (const GroupSnapshot& snapshot : groups) {
        // A null group means the run erased it. Every non-original then counts as marked, because
        // only finished groups are erased.
        const DuplicateGroup* group = t.index.groups.Find(snapshot.name);
        std::int32_t marked = 0, checked = 0;
        for (std::size_t j = 0; j < snapshot.paths.size(); ++j) {
            const std::string& path = snapshot.paths[j];
            // Only originals that existed before the run must still exist; the "original missing"
            // fault starts without one.
            if (snapshot.isOriginal[j] && before.count(path)) {
                EXPECT_TRUE(Exists(path)) << "original " << path;
            }
            const bool isMarked = group == nullptr ? !snapshot.isOriginal[j] : group->members[j].IsDeleted();
            if (isMarked) {
                ++marked;
                EXPECT_FALSE(Exists(path)) << "marked deleted but still there: " << path;
                // Bytes come from the before listing, so a duplicate that was already missing adds
                // nothing. This matches duplicateSize staying unchanged for a vanished file.
                if (const auto it = before.find(path); it != before.end())
                    deletedBytes += it->second;
            } else if (before.count(path)) {
                EXPECT_TRUE(Exists(path)) << "gone but not marked: " << path;
            }
            // Members still checked but not marked are the checks a failure left behind; they feed
            // the group and category checked counts.
            if (group != nullptr && group->members[j].IsChecked() && !isMarked) {
                ++checked;
                ++checkedLeft;
            }
        }
        deleted += marked;
        if (group != nullptr) {
            EXPECT_EQ(group->deletedCount, marked) << group->key;
            // AllDuplicates ignores checks, so checkedCount is not asserted for it.
            if (mode != DeletionMode::AllDuplicates) {
                EXPECT_EQ(group->checkedCount, checked) << group->key;
            }
        }
    }
    const FileCategory& category = t.index.categories[Graphics];
    if (mode == DeletionMode::AllDuplicates) {
        // In AllDuplicates, any deletion at all is expected to leave the count at zero; with none
        // it must stay as before.
        EXPECT_EQ(category.duplicateCount, deleted > 0 ? 0 : categoriesBefore[Graphics].duplicateCount);
    } else {
        const std::uint64_t sizeBefore = categoriesBefore[Graphics].duplicateSize;
        EXPECT_EQ(category.duplicateCount, categoriesBefore[Graphics].duplicateCount - deleted);
        // std::min keeps the expected value from wrapping below zero. For example, sizeBefore 12
        // and deletedBytes 6 give 6, while deletedBytes 20 gives 0.
        EXPECT_EQ(category.duplicateSize, sizeBefore - std::min(sizeBefore, deletedBytes));
        EXPECT_EQ(category.checkedCount, checkedLeft);
    }
}

} // namespace

TEST(DeletionFaultTest, FaultsLoseNothingInAnyMode)
{
    const auto faults = Faults();
    // Every fault is tried in every mode, each on a fresh tree, remover and undo list.
    for (const DeletionMode mode :
         {DeletionMode::SelectedGroup, DeletionMode::AllChecked, DeletionMode::AllDuplicates}) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(fault.name) + ", mode " + std::to_string(static_cast<int>(mode)));
            ScannedTree t;
            for (const char* folder : {"a", "b", "c"})
                t.AddFile(folder, "photo.jpg", std::string("jpeg-") + folder);
            ScriptedRemover remover;
            // Declared after t, so it is destroyed before the tree and restores the system before
            // the tree's files are removed.
            Undo undo;
            // Built before FinishScan, so the members that Rescan or IndexFile add are in the
            // finished index.
            const std::optional<FaultSetup> setup = fault.build(t, remover, undo);
            if (!setup)
                continue; // needs the superuser
            t.FinishScan();
            t.ShowCategory(Graphics, "photo.jpg");
            const std::string bystander = t.PathOf("c", "photo.jpg");
            const std::size_t memberCount = t.Group("photo.jpg").members.size();
            // Checks every member except the first, including any member a builder added, so the
            // victim is checked in every case.
            for (std::size_t j = 1; j < memberCount; ++j)
                CheckMember(t.index, "photo.jpg", j);
            const auto before = FilesUnder(t.Root());
            const auto groups = SnapshotGroups(t);
            // Copied by value before the run, so ExpectNothingLost can compare the counters
            // against the starting figures.
            const CategoryTable categoriesBefore = t.index.categories;
            // The scripted remover is passed in, so injected failures reach the engine's probe and
            // removal calls.
            DeletionEngine engine(t.index, &t.log, &remover);

            t.Delete(engine, mode, t.SelectedName());

            ExpectNothingLost(t, mode, before, groups, categoriesBefore);
            // b/photo.jpg is member 1. Every other victim path is the member a builder appended
            // after a, b and c, at position 3.
            const std::size_t victimPosition = setup->victimPath == t.PathOf("b", "photo.jpg") ? 1 : 3;
            // An erased group was finished: all its duplicates were marked.
            const DuplicateGroup* group = t.index.groups.Find("photo.jpg");
            // If the run erased the group, a member marked deleted is used for the victim, since
            // an erased group had all its duplicates marked.
            GroupMember erased;
            erased.SetDeleted(true);
            const GroupMember victim = group != nullptr ? group->members[victimPosition] : erased;
            switch (setup->victim) {
            case Victim::Removed:
                EXPECT_FALSE(Exists(setup->victimPath));
                EXPECT_TRUE(victim.IsDeleted());
                break;
            case Victim::Stays:
                EXPECT_FALSE(victim.IsDeleted());
                // Modes that honour checks must leave the victim checked and list the group again.
                // That makes at least two listings: the one from ShowCategory and one after the
                // run.
                if (mode != DeletionMode::AllDuplicates) {
                    EXPECT_TRUE(victim.IsChecked());
                    EXPECT_GE(t.view.listings, 2); // listed again to show what is left
                }
                break;
            case Victim::Missing:
                // Gone counts as deleted in every mode: whatever appears at the path later was never scanned.
                EXPECT_TRUE(victim.IsDeleted());
                break;
            }
            if (!setup->line.empty()) {
                EXPECT_TRUE(t.log.Has(setup->line)) << setup->line;
            }
            // The bystander survives exactly when groupKept says the fault stops the whole group.
            EXPECT_EQ(Exists(bystander), setup->groupKept);
            EXPECT_EQ(!Exists(t.PathOf("a", "photo.jpg")), setup->originalGone);
            if (mode == DeletionMode::AllDuplicates && setup->victim == Victim::Stays) {
                // Duplicates remain after the run, so the category totals must not be zeroed.
                EXPECT_EQ(t.frame.zeroTotals, 0); // duplicates are left, the totals stay
            }
        }
    }
}

TEST(DeletionFaultTest, AwkwardNamesAreRemovedByTheirExactBytes)
{
    // Each name is both indexed and present on disk; a removal that passed the name through a
    // shell or changed its bytes would hit the wrong file.
    const std::string names[] = {
        "caf\xE9.jpg",                  // Latin-1, not UTF-8
        "line\nfeed.jpg",               // a newline inside the name
        std::string(251, 'n') + ".jpg", // 255 bytes
        "-rf .jpg",                     // looks like options to a shell command
        "$(touch pwned).jpg",           // would run in a shell
        "*.jpg",
    };
    ScannedTree t;
    for (const std::string& name : names) {
        // Each name exists in both a and b, giving six groups with one duplicate each.
        t.AddFile("a", name);
        t.AddFile("b", name);
    }
    // Near misses that must survive.
    t.AddFile("b", "caf\xC3\xA9.jpg");
    // 250 bytes plus ".jpg" gives 254, one byte shorter than the 255-byte name; this file exists
    // only in b and must not be touched.
    t.AddFile("b", std::string(250, 'n') + ".jpg");
    t.FinishScan();
    t.ShowCategory(Graphics, names[0]);
    const auto before = FilesUnder(t.Root());
    DeletionEngine engine(t.index, &t.log);

    // Six duplicates are processed: the b/ copy of each listed name. The near misses have no
    // second copy.
    EXPECT_EQ(t.Delete(engine, DeletionMode::AllDuplicates, t.SelectedName()).processed, 6);

    const auto after = FilesUnder(t.Root());
    EXPECT_EQ(after.size(), before.size() - 6);
    for (const std::string& name : names) {
        EXPECT_TRUE(Exists(t.PathOf("a", name))) << name;
        EXPECT_FALSE(Exists(t.PathOf("b", name))) << name;
        EXPECT_TRUE(t.log.Has("Deleting file: " + t.PathOf("b", name))) << name;
    }
    EXPECT_TRUE(Exists(t.PathOf("b", "caf\xC3\xA9.jpg")));
    EXPECT_TRUE(Exists(t.PathOf("b", std::string(250, 'n') + ".jpg")));
    // The command text in a name must never run, so no file of that name appears in the root.
    EXPECT_FALSE(Exists(t.Root() + "pwned"));
}

TEST(DeletionFaultTest, PathsLongerThanPathMaxAreRemovedOrRefusedWhole)
{
    ScannedTree t;
    // 24 levels of 200-byte names: folder paths of about 4,900 bytes.
    std::string relative;
    {
        // Each level is made from the previous Folder handle, so the deep tree is built without
        // one very long path string.
        testing_tree::Folder folder = t.tree.Root();
        for (int level = 0; level < 24; ++level) {
            // 199 copies of a letter plus one digit make a 200-byte name. Letter and digit change
            // with the level, so neighbouring levels differ.
            const std::string name = std::string(199, static_cast<char>('a' + level % 26)) + std::to_string(level % 10);
            folder = folder.MakeFolder(name);
            relative += name + "/";
        }
        folder.WriteFile("deep.jpg", "deep");
    }
    const std::string deepKey = t.Root() + relative;
    // 24 levels of 201 bytes, slash included, is 4,824 bytes plus the root, above the 4,096 the
    // assertion requires.
    ASSERT_GT(deepKey.size(), 4096u);
    t.AddFile("a", "deep.jpg", "orig");
    // The deep copy is indexed with size 4, matching the "deep" bytes written into it.
    t.IndexFile(deepKey, "deep.jpg", 4);
    // A folder with a component too long for any file system: refused, not cut short to something else.
    t.AddFile("a", "toolong.jpg");
    const std::string impossible = t.Root() + std::string(300, 'x') + "/" + std::string(4000, 'y') + "/";
    // The 300-byte component is never created on disk; this member is indexed only, so it has no
    // recorded folder.
    t.IndexFile(impossible, "toolong.jpg", 1);
    t.FinishScan();
    t.ShowCategory(Graphics, "deep.jpg");
    DeletionEngine engine(t.index, &t.log);

    // Both duplicates count as processed: the deep file that was removed and the impossible one
    // that was refused.
    EXPECT_EQ(t.Delete(engine, DeletionMode::AllDuplicates, t.SelectedName()).processed, 2);

    EXPECT_TRUE(t.log.Has("Deleting file: " + deepKey + "deep.jpg"));
    // No scan could have seen that folder, so it has no identity to be found again by.
    EXPECT_TRUE(t.log.Has("Could not delete file: " + impossible + "toolong.jpg (" +
                          make_error_code(platform::RemovalError::FolderNotRecorded).message() + ")"));
    // The refused member is not marked deleted.
    EXPECT_EQ(t.Group("toolong.jpg").deletedCount, 0);
    std::error_code error;
    // The folder path is too long to pass to a single call, so the check opens it through the
    // platform helper and tests for the name relative to that descriptor.
    const int fd = platform::OpenFolderForCalls(deepKey, error);
    ASSERT_GE(fd, 0) << error.message();
    // faccessat without following links confirms that deep.jpg is gone from the deep folder.
    EXPECT_NE(::faccessat(fd, "deep.jpg", F_OK, AT_SYMLINK_NOFOLLOW), 0);
    ::close(fd);
    EXPECT_TRUE(Exists(t.PathOf("a", "deep.jpg")));
    EXPECT_TRUE(Exists(t.PathOf("a", "toolong.jpg")));
}

TEST(DeletionFaultTest, AHundredThousandCheckedMembers)
{
    // 50,000 groups of an original and a duplicate, both checked, spread over 100 folders of each kind.
    constexpr int Groups = 50'000;
    constexpr int Folders = 100;
    ScannedTree t;
    std::vector<testing_tree::Folder> originals, duplicates;
    for (int f = 0; f < Folders; ++f) {
        originals.push_back(t.tree.Root().MakeFolder("o" + std::to_string(f)));
        duplicates.push_back(t.tree.Root().MakeFolder("d" + std::to_string(f)));
    }
    // Each group has a unique name in folder i % 100 of both kinds. The files are empty and
    // indexed with size 0, and both members are checked.
    for (int i = 0; i < Groups; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        const int f = i % Folders;
        originals[static_cast<std::size_t>(f)].WriteFile(name, "");
        duplicates[static_cast<std::size_t>(f)].WriteFile(name, "");
        t.IndexFile(t.FolderKey("o" + std::to_string(f)), name, 0);
        t.IndexFile(t.FolderKey("d" + std::to_string(f)), name, 0);
        CheckMember(t.index, name, 0);
        CheckMember(t.index, name, 1);
    }
    t.FinishScan();
    t.ShowCategory(7, "f0.txt");
    DeletionEngine engine(t.index, &t.log);
    std::size_t reports = 0;
    // The comma expression counts the report and then returns true, so the run is never cancelled.
    engine.SetProgressCallback([&reports](const DeletionProgress&) { return ++reports, true; });

    // The checked originals are skipped, so the count is 50,000 rather than 100,000.
    EXPECT_EQ(engine.CountForDeletion(DeletionMode::AllChecked, t.SelectedName()), Groups); // originals not counted
    EXPECT_EQ(t.Delete(engine, DeletionMode::AllChecked, t.SelectedName()).processed, Groups);

    // One progress report per deleted file.
    EXPECT_EQ(reports, static_cast<std::size_t>(Groups));
    EXPECT_EQ(engine.LastRun().deleted, static_cast<std::size_t>(Groups));
    const auto left = FilesUnder(t.Root());
    EXPECT_EQ(left.size(), static_cast<std::size_t>(Groups));
    for (const auto& [path, size] : left)
        EXPECT_NE(path.find("/o"), std::string::npos) << path;
    // Two lines per group: one deleting the duplicate and one skipping the checked original.
    EXPECT_EQ(t.log.Count(), static_cast<std::size_t>(2 * Groups));
    EXPECT_EQ(t.index.categories[7].duplicateCount, 0);
    EXPECT_TRUE(t.groupList.rows.empty());
    // The groups stay with their originals; none has a duplicate left.
    EXPECT_EQ(t.index.groups.size(), static_cast<std::size_t>(Groups));
    EXPECT_EQ(ComputeScanSummary(t.index.groups).duplicates, 0u);
}

TEST(DeletionFaultTest, CancelStopsAfterTheCurrentFileWithEverythingConsistent)
{
    for (const DeletionMode mode :
         {DeletionMode::SelectedGroup, DeletionMode::AllChecked, DeletionMode::AllDuplicates}) {
        SCOPED_TRACE(static_cast<int>(mode));
        ScannedTree t;
        // photo.jpg is in five folders and view.jpg in three. Four photo duplicates and two view
        // duplicates are checked.
        for (const char* folder : {"a", "b", "c", "d", "e"})
            t.AddFile(folder, "photo.jpg", folder);
        for (const char* folder : {"a", "b", "c"})
            t.AddFile(folder, "view.jpg", folder);
        t.FinishScan();
        t.ShowCategory(Graphics, "photo.jpg");
        for (std::size_t j = 1; j < 5; ++j)
            CheckMember(t.index, "photo.jpg", j);
        CheckMember(t.index, "view.jpg", 1);
        CheckMember(t.index, "view.jpg", 2);
        const auto before = FilesUnder(t.Root());
        const auto groups = SnapshotGroups(t);
        const CategoryTable categoriesBefore = t.index.categories;
        DeletionEngine engine(t.index, &t.log);
        std::vector<std::string> seen;
        // The first report returns true and the second returns false, which asks the run to stop
        // after the file being handled.
        engine.SetProgressCallback([&seen](const DeletionProgress& progress) {
            seen.emplace_back(progress.currentPath);
            // filesDone must equal the number of reports so far: 1, then 2.
            EXPECT_EQ(progress.filesDone, seen.size());
            return seen.size() < 2;
        });

        t.Delete(engine, mode, t.SelectedName());

        EXPECT_TRUE(engine.LastRun().cancelled);
        EXPECT_EQ(seen.size(), 2u);
        // The file being handled when the callback returned false is still deleted, so the run
        // ends with exactly two deletions.
        EXPECT_EQ(engine.LastRun().deleted, 2u);
        EXPECT_EQ(FilesUnder(t.Root()).size(), before.size() - 2);
        // Every file that disappeared must have been named in a progress report.
        for (const auto& [path, size] : before) {
            if (!Exists(path)) {
                EXPECT_TRUE(std::find(seen.begin(), seen.end(), path) != seen.end()) << path;
            }
        }
        ExpectNothingLost(t, mode, before, groups, categoriesBefore);
        // The photo group is half done: it stays, with its undone checks.
        ASSERT_NE(t.index.groups.Find("photo.jpg"), nullptr);
        // Two of photo.jpg's four checked duplicates were deleted before the stop; in every mode
        // the run reached this group first.
        EXPECT_EQ(t.Group("photo.jpg").deletedCount, 2);
        if (mode != DeletionMode::AllDuplicates) {
            // The two undone members keep their checks.
            EXPECT_EQ(t.Group("photo.jpg").checkedCount, 2);
        }
        // Duplicates are left after the cancel, so the totals are not zeroed.
        EXPECT_EQ(t.frame.zeroTotals, 0);
    }
}
