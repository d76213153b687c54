// What a deletion removes is exactly a duplicate the scan saw: trees scanned for real, then changed the way an
// attacker (or a busy disk) would change them before the deletion runs, in every mode, unlinking or trashing.

#include "DeletionFixture.h"

#include "platform/TrashFileRemover.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace deletion_test;

namespace
{

void Shell(const std::string& command)
{
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void Write(const std::string& path, const std::string& content)
{
    Shell("mkdir -p \"$(dirname '" + path + "')\" && printf '%s' '" + content + "' > '" + path + "'");
}

// Deletes every duplicate the way `mode` reaches it: one group at a time with its duplicates checked, all checked
// duplicates at once, or every duplicate.
void DeleteEveryDuplicate(ScannedTree& t, DeletionMode mode, platform::FileRemover& remover)
{
    std::vector<std::string> names;
    t.index.groups.ForEachInKeyOrder([&names](const DuplicateGroup& group) {
        if (group.HasDuplicates())
            names.emplace_back(group.key);
    });
    for (const std::string& name : names) {
        const DuplicateGroup& group = t.Group(name);
        for (std::size_t j = 0; j < group.members.size(); ++j) {
            if (group.members[j].FolderId() != group.originalFolderId && mode != DeletionMode::AllDuplicates)
                CheckMember(t.index, name, j);
        }
    }
    for (const std::string& name : names) {
        if (t.index.groups.Find(name) == nullptr)
            continue;
        t.ShowCategory(t.Group(name).category, name);
        DeletionEngine engine(t.index, &t.log, &remover);
        t.Delete(engine, mode, name);
        if (mode != DeletionMode::SelectedGroup)
            break;
    }
}

struct Attack {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // relative path, content ("->x": a link to x)
    std::string root;                                       // relative; "R" unless said
    std::function<void(const std::string& base)> change;    // after the scan
    std::vector<std::string> kept;                          // must exist afterwards
    std::vector<std::string> gone;                          // must be gone afterwards
    std::string line;                                       // written for the refused file ("" for none)
};

std::vector<Attack> Attacks()
{
    return {
        // Files made within one clock tick tie, and then the path decides: "1old" before "2new".
        {"a link is never elected original, and goes as a link",
         {{"R/1old/report.pdf", "old"},
          {"R/2new/report.pdf", "new"},
          {"R/2new/notes.txt", "the only notes"},
          {"R/0links/notes.txt", "->../2new/report.pdf"}},
         "R",
         nullptr,
         {"R/2new/notes.txt", "R/1old/report.pdf"},
         {"R/0links/notes.txt", "R/2new/report.pdf"},
         ""},
        {"a group of links alone keeps them all",
         {{"R/real/a.bin", "a"}, {"R/l1/y.bin", "->../real/a.bin"}, {"R/l2/y.bin", "->../real/a.bin"}},
         "R",
         nullptr,
         {"R/l1/y.bin", "R/l2/y.bin", "R/real/a.bin"},
         {},
         "Original file is missing, keeping its duplicates: @R/l1/y.bin"},
        {"a folder swapped for a link to a folder never scanned",
         {{"R/a/x.txt", "original"}, {"R/b/x.txt", "copy"}, {"outside/x.txt", "never scanned"}},
         "R",
         [](const std::string& base) { Shell("rm -rf '" + base + "R/b' && ln -s ../outside '" + base + "R/b'"); },
         {"R/a/x.txt", "outside/x.txt"},
         {},
         "Could not delete file: @R/b/x.txt (the folder changed since the scan)"},
        {"a folder swapped for a link to the original's folder",
         {{"R/a/x.txt", "original"}, {"R/b/x.txt", "copy"}},
         "R",
         [](const std::string& base) { Shell("mv '" + base + "R/b' '" + base + "R/b.old' && ln -s a '" + base + "R/b'"); },
         {"R/a/x.txt", "R/b.old/x.txt"},
         {},
         "Could not delete file: @R/b/x.txt (the folder changed since the scan)"},
        {"the original's folder moved into the duplicate's place",
         {{"R/a/x.txt", "original"}, {"R/b/x.txt", "copy"}},
         "R",
         [](const std::string& base) { Shell("mv '" + base + "R/b' '" + base + "R/b.old' && mv '" + base + "R/a' '" + base + "R/b'"); },
         {"R/b/x.txt", "R/b.old/x.txt"},
         {},
         "Original file is missing, keeping its duplicates: @R/a/x.txt"},
        {"a root reached through a link that now leads elsewhere",
         {{"R1/a/x.txt", "original"}, {"R1/b/x.txt", "copy"}, {"R2/a/x.txt", "other"}, {"R2/b/x.txt", "other copy"},
          {"L", "->R1"}},
         "L",
         [](const std::string& base) { Shell("rm '" + base + "L' && ln -s R2 '" + base + "L'"); },
         {"R1/a/x.txt", "R1/b/x.txt", "R2/a/x.txt", "R2/b/x.txt"},
         {},
         "Original file is missing, keeping its duplicates: @L/a/x.txt"},
        {"a duplicate replaced by a new file after the scan",
         {{"R/a/x.txt", "original"}, {"R/b/x.txt", "copy"}},
         "R",
         [](const std::string& base) { Shell("rm '" + base + "R/b/x.txt'"); Write(base + "R/b/x.txt", "saved later"); },
         {"R/a/x.txt", "R/b/x.txt"},
         {},
         "Could not delete file: @R/b/x.txt (the file changed since the scan)"},
    };
}

std::string Expand(const std::string& text, const std::string& base)
{
    const std::size_t at = text.find('@');
    return at == std::string::npos ? text : text.substr(0, at) + base + text.substr(at + 1);
}

bool IsLink(const std::string& path)
{
    struct stat buffer {
    };
    return ::lstat(path.c_str(), &buffer) == 0 && S_ISLNK(buffer.st_mode);
}

} // namespace

TEST(DeletionSafetyTest, AttacksAfterTheScanDeleteNothingUnscanned)
{
    for (const bool toTrash : {false, true}) {
        for (const DeletionMode mode :
             {DeletionMode::SelectedGroup, DeletionMode::AllChecked, DeletionMode::AllDuplicates}) {
            for (const Attack& attack : Attacks()) {
                SCOPED_TRACE(std::string(attack.name) + ", mode " + std::to_string(static_cast<int>(mode)) +
                             (toTrash ? ", to the Trash" : ""));
                ScannedTree t;
                const std::string base = t.Root();
                for (const auto& [path, content] : attack.files) {
                    if (content.rfind("->", 0) == 0)
                        Shell("mkdir -p \"$(dirname '" + base + path + "')\" && ln -s '" + content.substr(2) + "' '" +
                            base + path + "'");
                    else
                        Write(base + path, content);
                }
                t.ScanForReal(base + attack.root + "/");
                if (attack.change)
                    attack.change(base);
                platform::SystemFileRemover unlinker;
                platform::TrashFileRemover trasher(platform::TrashOwner{base + "home/Trash", ::getuid()});
                platform::FileRemover& remover = toTrash ? static_cast<platform::FileRemover&>(trasher) : unlinker;

                DeleteEveryDuplicate(t, mode, remover);

                for (const std::string& path : attack.kept)
                    EXPECT_TRUE(Exists(base + path)) << "lost " << path;
                for (const std::string& path : attack.gone)
                    EXPECT_FALSE(Exists(base + path)) << "left " << path;
                if (!attack.line.empty()) {
                    EXPECT_TRUE(t.log.Has(Expand(attack.line, base))) << Expand(attack.line, base);
                }
                // The Trash holds what was removed and nothing else; a link went as a link.
                const auto trashed = FilesUnder(base + "home/Trash/files");
                EXPECT_EQ(trashed.size(), toTrash ? attack.gone.size() : 0u);
                for (const auto& [path, size] : trashed) {
                    if (path.find("notes.txt") != std::string::npos) {
                        EXPECT_TRUE(IsLink(path)) << path;
                    }
                }
            }
        }
    }
}

// The Trash once acted on a folder the remover had opened in an earlier run, while the status it checked came
// from that stale folder: after a swap, the original itself was trashed as "R/b/x.txt".
TEST(DeletionSafetyTest, ATrashRemoverKeptAcrossRunsActsOnTheFolderOfThisRun)
{
    for (const bool onlyIdentical : {false, true}) {
        SCOPED_TRACE(onlyIdentical ? "only identical copies" : "plain");
        ScannedTree t;
        const std::string base = t.Root();
        Write(base + "R/a/x.txt", "same");
        Write(base + "R/c/y.txt", "same y");
        Write(base + "R/b/x.txt", "same");
        Write(base + "R/b/y.txt", "same y");
        t.ScanForReal(base + "R/");
        platform::TrashFileRemover trash(platform::TrashOwner{base + "home/Trash", ::getuid()});
        ContentVerdictCache verdicts;

        // The original of x is away: only b/y.txt goes, and the remover has R/b open.
        Shell("mv '" + base + "R/a/x.txt' '" + base + "x.away'");
        {
            t.ShowCategory(t.Group("x.txt").category, "x.txt");
            DeletionEngine engine(t.index, &t.log, &trash);
            engine.SetSafety(onlyIdentical, &verdicts);
            t.Delete(engine, DeletionMode::AllDuplicates, "x.txt");
        }
        EXPECT_FALSE(Exists(base + "R/b/y.txt"));
        // Back, and R/b swapped for a link to the original's folder.
        Shell("mv '" + base + "x.away' '" + base + "R/a/x.txt' && mv '" + base + "R/b' '" + base + "R/b.old' && ln -s a '" +
            base + "R/b'");
        {
            DeletionEngine engine(t.index, &t.log, &trash);
            engine.SetSafety(onlyIdentical, &verdicts);
            t.Delete(engine, DeletionMode::AllDuplicates, "x.txt");
        }
        EXPECT_TRUE(Exists(base + "R/a/x.txt"));
        EXPECT_TRUE(Exists(base + "R/b.old/x.txt"));
        EXPECT_FALSE(Exists(base + "home/Trash/files/x.txt"));
        EXPECT_TRUE(t.log.Has("Could not delete file: " + base + "R/b/x.txt (the folder changed since the scan)"));
    }
}

// A Trash that cannot take the file is a failure with its reason: the file stays, counted as not deleted, never
// taken for "already gone".
TEST(DeletionSafetyTest, AnUnusableTrashLeavesTheFileAndSaysWhy)
{
    const struct {
        const char* name;
        std::function<void(const std::string& home)> spoil;
    } cases[] = {
        {"a plain file", [](const std::string& home) { Write(home + "Trash", "not a folder"); }},
        {"a link", [](const std::string& home) { Shell("mkdir -p '" + home + "elsewhere' && ln -s elsewhere '" + home + "Trash'"); }},
        {"its parent a plain file", [](const std::string& home) { Write(home + "data", "not a folder"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScannedTree t;
        const std::string base = t.Root();
        Write(base + "R/a/x.txt", "original");
        Write(base + "R/b/x.txt", "copy");
        t.ScanForReal(base + "R/");
        c.spoil(base + "home/");
        const std::string trashPath = std::string(c.name) == "its parent a plain file" ? base + "home/data/Trash"
                                                                                       : base + "home/Trash";
        platform::TrashFileRemover trash(platform::TrashOwner{trashPath, ::getuid()});
        const std::int32_t duplicatesBefore = t.index.categories[t.Group("x.txt").category].duplicateCount;
        t.ShowCategory(t.Group("x.txt").category, "x.txt");
        DeletionEngine engine(t.index, &t.log, &trash);
        t.Delete(engine, DeletionMode::AllDuplicates, "x.txt");

        EXPECT_TRUE(Exists(base + "R/b/x.txt"));
        EXPECT_EQ(engine.LastRun().deleted, 0u);
        EXPECT_EQ(engine.LastRun().missing, 0u);
        EXPECT_EQ(engine.LastRun().failed, 1u);
        ASSERT_NE(t.index.groups.Find("x.txt"), nullptr);
        EXPECT_EQ(t.Group("x.txt").deletedCount, 0);
        EXPECT_EQ(t.index.categories[t.Group("x.txt").category].duplicateCount, duplicatesBefore);
        bool said = false;
        for (const std::string& line : t.log.Lines())
            said = said || line.rfind("Could not delete file: " + base + "R/b/x.txt (", 0) == 0;
        EXPECT_TRUE(said);
        EXPECT_FALSE(Exists(base + "x.txt")); // nothing landed in the working folder or beside the Trash
    }
}

// A group whose name holds a line feed is tied to its own row: deleting elsewhere neither finishes its row nor
// erases the group that bears the name's first line.
TEST(DeletionSafetyTest, AGroupNameWithALineFeedIsNotCutAtIt)
{
    ScannedTree t;
    t.AddFile("a", "report\nfinal.pdf");
    t.AddFile("b", "report\nfinal.pdf");
    t.AddFile("a", "report.pdf");
    t.AddFile("b", "report.pdf");
    t.AddFile("a", "report");
    t.FinishScan();
    const int documents = t.Group("report.pdf").category;
    t.ShowCategory(documents, "report.pdf");
    t.Check("report.pdf", "b");
    DeletionEngine engine(t.index, &t.log);
    t.Delete(engine, DeletionMode::AllChecked, "report.pdf");

    EXPECT_FALSE(Exists(t.PathOf("b", "report.pdf")));
    EXPECT_TRUE(Exists(t.PathOf("b", "report\nfinal.pdf")));
    ASSERT_NE(t.index.groups.Find("report"), nullptr);
    ASSERT_NE(t.index.groups.Find("report\nfinal.pdf"), nullptr);
    EXPECT_EQ(t.groupList.rows, std::vector<std::string>{"report\nfinal.pdf"});
}

// Small ones: a missing original in mode 2 is said to be missing, not skipped as if it were there; an unreadable
// copy is said to be unreadable, not different.
TEST(DeletionSafetyTest, LinesSayWhatHappened)
{
    {
        ScannedTree t;
        t.AddFile("a", "x.txt", "same");
        t.AddFile("b", "x.txt", "same");
        t.FinishScan();
        ::unlink(t.PathOf("a", "x.txt").c_str());
        t.ShowCategory(t.Group("x.txt").category, "x.txt");
        DeletionEngine engine(t.index, &t.log);
        t.Delete(engine, DeletionMode::AllDuplicates, "x.txt");
        EXPECT_TRUE(t.log.Has("Original file is missing, keeping its duplicates: " + t.PathOf("a", "x.txt")));
        EXPECT_FALSE(t.log.Has("Skipping original file deletion: " + t.PathOf("a", "x.txt")));
        EXPECT_TRUE(Exists(t.PathOf("b", "x.txt")));
    }
    if (::geteuid() != 0) {
        ScannedTree t;
        t.AddFile("a", "x.txt", "same");
        t.AddFile("b", "x.txt", "same");
        t.FinishScan();
        ::chmod(t.PathOf("b", "x.txt").c_str(), 0);
        t.ShowCategory(t.Group("x.txt").category, "x.txt");
        DeletionEngine engine(t.index, &t.log);
        engine.SetSafety(true, nullptr);
        t.Delete(engine, DeletionMode::AllDuplicates, "x.txt");
        bool said = false;
        for (const std::string& line : t.log.Lines())
            said = said || line.rfind("Skipping file that could not be read: " + t.PathOf("b", "x.txt"), 0) == 0;
        EXPECT_TRUE(said);
        EXPECT_TRUE(Exists(t.PathOf("b", "x.txt")));
    }
}
