/*
 * Tests how a file name's extension is split off and how that extension is classified against a
 * category table whose entries hold comma-terminated extension lists. The table's own lookup is
 * checked against a plain substring search over the same lists, using hand-picked keys and many
 * generated ones. A table has no lists until it is reset, and an edited list only counts after
 * RebuildExtensionLookup. A reset zeroes the counters but keeps the names, the icons,
 * checkedOriginals and selectedRow.
 */
#include "scan/CategoryTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

// The plain search the lookup must agree with: the key as a substring of each list, the last match winning.
int NaiveClassify(const CategoryTable& table, std::string_view extension)
{
    // Without this return an empty extension would become the key ",", which is found inside any
    // list that separates its entries with ", ".
    if (extension.empty())
        return OtherCategory;
    // Only ASCII A to Z is lower-cased and bytes from 0x80 up pass unchanged, which matches the
    // expectation that ".\xC3\x89XE" is no .exe.
    std::string key;
    for (char c : extension)
        key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    // The comma pins the key to the end of an entry, so ".h," is found in ".h, .hh, " while a bare
    // ".h" would also hit ".hh".
    key.push_back(',');
    int result = OtherCategory;
    // Every slot up to CategoryTableSize is scanned, not just the used ones, and a later hit
    // overwrites an earlier one, so the highest slot holding the key wins; the entry's index field
    // is returned, not its position.
    for (int i = 0; i < CategoryTableSize; ++i)
        if (table[i].extensions.find(key) != std::string::npos)
            result = table[i].index;
    return result;
}

CategoryTable& ResetTable()
{
    // The table is static, so the returned reference stays valid, and each caller gets it freshly
    // reset.
    static CategoryTable table;
    ResetCategoryTable(table);
    return table;
}

} // namespace

// The cases fix the rules: hidden names and names made only of dots have no extension, "notes."
// yields ".", only the last dotted part is kept, and case, trailing blanks and non-ASCII bytes are
// kept as written.
TEST(CategoryTable, ExtensionOfAName)
{
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {
        {"Photo.JPG", ".JPG"},
        {"archive.tar.gz", ".gz"},
        {"notes", ""},
        {".profile", ""},
        {"notes.", "."},
        {".", ""},
        {"..", ""},
        {".config.bak", ".bak"},
        {"x.vc.db", ".db"},
        {"tool.lk ", ".lk "},
        {"a", ""},
        {"", ""},
        {"r\xC3\xA9sum\xC3\xA9.PDF", ".PDF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtensionOf(c.name), c.extension) << c.name;
}

TEST(CategoryTable, ClassifiesByTheLastMatchingList)
{
    const CategoryTable& table = ResetTable();
    const struct {
        const char* fileName;
        int category;
    } cases[] = {
        {"Photo.JPG", 2},     {"archive.tar.gz", 0},
        {"notes", 11},        {".profile", 11},
        {"notes.", 11},       {"x.obj", 11},
        {"song.3gp", 4},      {"clip.rm", 4},
        {"a.sln", 5},         {"db.mde", 10},
        {"symbols.pdb", 11},  {"data.db", 11},
        {"x.vc.db", 11},      {"tool.lk", 11},
        {"letter.rtf", 11},   {"setup.EXE", 1},
        {"a.H", 5},           {"a.hh", 5},
        {"a.c#", 5},          {"a.$er", 10},
        {"a.od4-9", 10},      {"a.reg", 8},
        {"a.html", 9},        {"a.htm", 9},
        {"a.docx", 6},        {"a.doc", 7},
        {"a.mp3", 3},         {"a.tmp", 11},
        {"a.zip", 0},         {"a.xxx", 11},
        {"a.d", 11},          {"a.p", 11}, // tails of listed entries that no entry equals
        {"a.\xC3\x89XE", 11},              // non-ASCII bytes are not lower-cased, so this is no .exe
        {"tool.lk ", 10},                  // a name that really ends in a blank does reach the entry ".lk "
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyExtension(table, ExtensionOf(c.fileName)), c.category) << c.fileName;
}

TEST(CategoryTable, LookupAgreesWithSubstringSearch)
{
    const CategoryTable& table = ResetTable();
    // A std::set removes duplicate keys, so each key is compared only once.
    std::set<std::string> keys = {"",   ".", "..",  ",",      ".,",   ", ",  ".h, .hh", ".lk ",  ".ov ",      ".px ",
                                  ". ", "h", "jpg", ".vc.db", "c.db", ".h,", ".JPEG",   ".Jpeg", ".\xC3\xA9", ".\x80"};
    // Every piece of every list, its shortened and extended forms, upper case and a suffix or two.
    for (int i = 0; i < UsedCategoryCount; ++i) {
        const std::string& list = table[i].extensions;
        for (std::size_t start = 0; start < list.size(); ++start) {
            // Every substring of up to 18 bytes is taken from every used list, so keys can
            // straddle the commas and blanks that separate entries.
            for (std::size_t length = 1; length <= 18 && start + length <= list.size(); ++length) {
                std::string piece = list.substr(start, length);
                keys.insert(piece);
                std::string upper = piece;
                for (char& c : upper)
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
                keys.insert(upper);
                keys.insert(piece + "x");
            }
        }
    }
    // The fixed seed makes the same random keys come up on every run, so a failure repeats.
    std::mt19937 random(7);
    const std::string alphabet = "abcdehjlmoprstvxyzABDEJPSZ0123489.,# $-\x80\xC3";
    for (int n = 0; n < 20000; ++n) {
        std::string key = ".";
        // The length is 0 to 6 bytes after the dot, so "." alone is also tried.
        const int length = static_cast<int>(random() % 7);
        for (int k = 0; k < length; ++k)
            key.push_back(alphabet[random() % alphabet.size()]);
        keys.insert(key);
    }
    // ASSERT stops at the first disagreement, and the quotes show any blanks at the ends of the
    // key.
    for (const std::string& key : keys)
        ASSERT_EQ(ClassifyExtension(table, key), NaiveClassify(table, key)) << '"' << key << '"';
}

TEST(CategoryTable, EditedListsNeedARebuild)
{
    CategoryTable table;
    ResetCategoryTable(table);
    // Slot 12 gets a list only after the reset; the test expects the lookup to find it once
    // RebuildExtensionLookup has run.
    table[12].extensions = ".exe, .new, ";
    table.RebuildExtensionLookup();
    EXPECT_EQ(ClassifyExtension(table, ".exe"), 12);
    EXPECT_EQ(ClassifyExtension(table, ".new"), 12);
    // Before any reset no list exists and everything is Other.
    CategoryTable empty;
    EXPECT_EQ(ClassifyExtension(empty, ".exe"), OtherCategory);
}

TEST(CategoryTable, ResetClearsCountersButKeepsNames)
{
    CategoryTable table;
    AssignCategoryNames(table);
    table[2].fileCount = 5;
    table[2].checkedCount = 3;
    table[2].checkedOriginals = 2;
    table[2].selectedRow = 4;
    table[2].duplicateCount = 7;
    table[2].duplicateSize = 99;
    // These are stray values in slot 40 that the reset is expected to replace.
    table[40].extensions = ".zzz, ";
    table[40].index = 3;

    ResetCategoryTable(table);
    EXPECT_EQ(table[2].name, "Graphics");
    EXPECT_EQ(table[2].iconExtension, ".jpg");
    EXPECT_EQ(table[2].fileCount, 0);
    EXPECT_EQ(table[2].checkedCount, 0);
    EXPECT_EQ(table[2].duplicateCount, 0);
    EXPECT_EQ(table[2].duplicateSize, 0u);
    // checkedOriginals and selectedRow keep 2 and 4, while the four counters above return to zero.
    EXPECT_EQ(table[2].checkedOriginals, 2);
    EXPECT_EQ(table[2].selectedRow, 4);
    EXPECT_EQ(table[40].extensions, "");
    EXPECT_EQ(table[40].index, 40);
    // The ".zzz" list is gone, so the reset must also have rebuilt the lookup.
    EXPECT_EQ(ClassifyExtension(table, ".zzz"), OtherCategory);
    EXPECT_EQ(table[11].name, "Other");
    EXPECT_EQ(table[7].iconExtension, ".rtf");
    // Every slot from UsedCategoryCount on ends with an empty list.
    for (int i = UsedCategoryCount; i < CategoryTableSize; ++i)
        EXPECT_TRUE(table[i].extensions.empty()) << i;
}
