/*
 * Exports a small fixed index to CSV, JSON and HTML and reads each file back. The checks cover
 * awkward names and paths surviving escaping, roles, deletions and content verdicts landing on the
 * right members, and the category totals following the groups. The fixture puts five names in two
 * folders, one folder name holding a comma and quotes, with the earlier copy as original. Further
 * tests cover the format chosen from a file name, exports leaving the index's category figures
 * alone, and the message for a file that cannot be written.
 */
#include "report/ResultsExport.h"

#include "tests/core/platform/TempTree.h"
#include "report/CategorySummary.h"
#include "scan/GroupIndex.h"
#include "tests/common/TimeHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using testing_tree::TempTree;

namespace
{

// Read in binary so the CR LF record ends reach ParseCsv intact.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// RFC 4180 records, for reading the export back.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
    // Starts with one empty record. Inside quotes a doubled quote is one quote character and a
    // single one closes the quoting. Outside quotes a comma ends a field and only CR LF ends a
    // record, so a lone LF stays in the field.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field.push_back(c);
        }
    }
    // After a closing CR LF the last record is empty and is dropped.
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

class ResultsExportTest : public ::testing::Test
{
protected:
    // Each name gets a copy in a, added first and dated 2020, and one in b dated 2021, so a's copy
    // is member 0 and the original. alone.txt has a single member and forms no duplicate. Category
    // duplicate counts are recomputed only after report.txt's second member is marked deleted.
    void SetUp() override
    {
        ClearIndex(index);
        AssignCategoryNames(index.categories);
        const std::int32_t a = index.folders.RegisterFolder("/data/a/");
        const std::int32_t b = index.folders.RegisterFolder("/data/b,\"quoted\"/");
        for (const std::string& name : names) {
            const int category = ClassifyExtension(index.categories, ExtensionOf(name));
            AddFileToIndex(index, name, a, category, 10, Calendar(2020, 1, 1, 0, 0, 0), 0, 0);
            AddFileToIndex(index, name, b, category, 10, Calendar(2021, 1, 1, 0, 0, 0), 0, 0);
        }
        AddFileToIndex(index, "alone.txt", a, 7, 1, Calendar(2020, 1, 1, 0, 0, 0), 0, 0);
        index.groups.ForEach([](DuplicateGroup& group) {
            if (group.key == "report.txt")
                group.members[1].SetDeleted(true);
        });
        RecountCategoryDuplicates(index.groups, index.categories);
    }

    // The second copy of each name is the duplicate; report.txt's was deleted; photo.jpg's content differs;
    // <script>x.txt's is the original under another name.
    static ContentState ContentOf(const DuplicateGroup& group, std::size_t member)
    {
        // The export labels the original itself, as the JSON's Original entries show, so member 0
        // carries no verdict here.
        if (member == 0)
            return ContentState::Unchecked;
        if (group.key == "<script>x.txt")
            return ContentState::SameFile;
        return group.key == "photo.jpg" ? ContentState::Differs : ContentState::Identical;
    }

    // Each name tests an escape: a spreadsheet formula, markup, and the raw byte \xE9, which the
    // hex column must carry.
    const std::vector<std::string> names{"report.txt", "photo.jpg", "=HYPERLINK(\"x\").txt", "<script>x.txt",
                                         std::string("caf\xE9.txt")};
    ScanIndex index;
    TempTree tree;
};

TEST(ExportFormat, ChosenByTheExtensionInAnyCase)
{
    // The extension is matched without regard to case, and both .htm and .html mean HTML. No
    // extension, another extension, a dot only in the folder, a double extension or an empty name
    // yields no format.
    EXPECT_EQ(ExportFormatForFileName("/a/results.csv"), ExportFormat::Csv);
    EXPECT_EQ(ExportFormatForFileName("/a/RESULTS.JSON"), ExportFormat::Json);
    EXPECT_EQ(ExportFormatForFileName("r.Html"), ExportFormat::Html);
    EXPECT_EQ(ExportFormatForFileName("r.htm"), ExportFormat::Html);
    for (const char* name : {"results", "results.txt", "/a.csv/results", "results.csv.gz", ""})
        EXPECT_EQ(ExportFormatForFileName(name), std::nullopt) << name;
}

TEST_F(ResultsExportTest, CsvReadsBackRowForRow)
{
    const std::string path = tree.Path() + "results.csv";
    ASSERT_EQ(ExportResults(path, ExportFormat::Csv, index, &ContentOf), "");
    const auto rows = ParseCsv(ReadFile(path));
    // One header row, then two rows for each of the five names, before the totals.
    ASSERT_GE(rows.size(), 1u + 2 * names.size());
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Group", "Category", "Path", "Role", "Deleted", "Content",
                                                 "Path bytes (hex)"}));
    bool sawFormula = false, sawDeleted = false, sawHex = false;
    for (std::size_t r = 1; r <= 2 * names.size(); ++r) {
        const auto& row = rows[r];
        ASSERT_EQ(row.size(), 7u) << r;
        // The copies under /data/a/ are the originals, being dated earlier.
        EXPECT_EQ(row[3], row[2].starts_with("/data/a/") ? "original" : "duplicate") << row[2];
        // A name starting with = is written with a leading apostrophe so it is not read as a
        // formula, and no name cell may begin with =.
        sawFormula = sawFormula || row[0] == "'=HYPERLINK(\"x\").txt";
        EXPECT_NE(row[0].front(), '=');
        sawDeleted = sawDeleted || (row[0] == "report.txt" && row[4] == "yes");
        if (row[0] == "photo.jpg" && row[3] == "duplicate") {
            EXPECT_EQ(row[5], "Differs");
        }
        if (row[0] == "<script>x.txt" && row[3] == "duplicate") {
            EXPECT_EQ(row[5], "Same file");
        }
        // Any filled hex column must contain e9, and at least one row must fill it.
        if (!row[6].empty()) {
            sawHex = true;
            EXPECT_NE(row[6].find("e9"), std::string::npos);
        }
        // alone.txt has no duplicate, so it gets no row.
        EXPECT_EQ(row[0] == "alone.txt", false);
    }
    EXPECT_TRUE(sawFormula);
    EXPECT_TRUE(sawDeleted);
    EXPECT_TRUE(sawHex);
    // The paths came through the commas and quotes of the folder name whole.
    EXPECT_EQ(rows[2][2].rfind("/data/b,\"quoted\"/", 0), 0u);
    // Then a blank line and the category totals.
    const auto header = std::find(rows.begin(), rows.end(),
                                  std::vector<std::string>{"Category", "Original files", "Duplicates", "Duplicate bytes"});
    ASSERT_NE(header, rows.end());
    // The totals header must be followed by at least two more rows.
    EXPECT_GE(rows.end() - header, 3);
}

TEST_F(ResultsExportTest, JsonAndHtmlReadBack)
{
    const std::string json = tree.Path() + "results.json";
    const std::string html = tree.Path() + "results.html";
    ASSERT_EQ(ExportResults(json, ExportFormat::Json, index, &ContentOf), "");
    ASSERT_EQ(ExportResults(html, ExportFormat::Html, index, &ContentOf), "");

    // Read back by Python's own parsers: the documents are what they claim to be.
    const std::string check = tree.Path() + "check.py";
    // Any mismatch raises AssertionError and makes python3 exit non-zero. Five groups are expected
    // because alone.txt is left out, and five duplicates because each name has one second copy,
    // report.txt's deleted one included.
    std::ofstream(check) << R"(import json, sys, html.parser
doc = json.load(open(sys.argv[1], encoding="utf-8"))
groups = {g["name"]: g for g in doc["groups"]}
assert len(groups) == 5, groups.keys()
assert groups["report.txt"]["deleted"] == [False, True], groups["report.txt"]
assert groups["photo.jpg"]["content"] == ["Original", "Differs"], groups["photo.jpg"]
assert groups["<script>x.txt"]["content"] == ["Original", "SameFile"], groups["<script>x.txt"]
assert groups["<script>x.txt"]["members"][1] == '/data/b,"quoted"/<script>x.txt'
assert any("nameHex" in g for g in doc["groups"])
assert doc["totals"]["duplicates"] == 5, doc["totals"]
cells = []
class Cells(html.parser.HTMLParser):
    def handle_starttag(self, tag, attrs):
        assert tag != "script", "a file name became markup"
    def handle_data(self, data):
        cells.append(data)
Cells().feed(open(sys.argv[2], encoding="utf-8").read())
assert '/data/b,"quoted"/<script>x.txt' in cells, cells
assert "Deleted" in cells and "Differs" in cells and "Same file" in cells
)";
    const std::string command = "python3 '" + check + "' '" + json + "' '" + html + "'";
    // std::system returns 0 only when the shell found python3 and the script exited 0.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// The running category figures are the panes' (a deletion lowers them); an export only reads them.
TEST_F(ResultsExportTest, ExportingChangesNothingInTheIndex)
{
    // Figures set by hand, so any recount or write done by an export would show.
    index.categories[7].duplicateCount = 1;
    index.categories[7].duplicateSize = 3;
    for (const auto& [name, format] : {std::pair{"r.csv", ExportFormat::Csv}, std::pair{"r.json", ExportFormat::Json},
                                       std::pair{"r.html", ExportFormat::Html}}) {
        ASSERT_EQ(ExportResults(tree.Path() + name, format, index, &ContentOf), "") << name;
        EXPECT_EQ(index.categories[7].duplicateCount, 1) << name;
        EXPECT_EQ(index.categories[7].duplicateSize, 3u) << name;
    }
}

TEST_F(ResultsExportTest, AFileThatCannotBeWrittenGivesAMessageAndKeepsTheOldOne)
{
    const std::string missingFolder = tree.Path() + "no/such/folder/results.csv";
    const std::string message = ExportResults(missingFolder, ExportFormat::Csv, index, nullptr);
    // The message names the path and the system's error text for the missing folder.
    EXPECT_EQ(message, "Could not write " + missingFolder + ": No such file or directory.");

    // A folder where the file should be: the rename fails, the folder and its content stay, no stray file.
    const std::string blocked = tree.Path() + "blocked.json";
    ASSERT_EQ(::mkdir(blocked.c_str(), 0755), 0);
    std::ofstream(blocked + "/inside") << "kept";
    EXPECT_NE(ExportResults(blocked, ExportFormat::Json, index, nullptr), "");
    EXPECT_EQ(ReadFile(blocked + "/inside"), "kept");
    // Only blocked.json remains at the tree's root, so neither failed export left a temporary file
    // behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tree.Path()))
        ++entries;
    EXPECT_EQ(entries, 1u);

    // An older export is replaced whole.
    const std::string older = tree.Path() + "older.csv";
    std::ofstream(older) << "old";
    ASSERT_EQ(ExportResults(older, ExportFormat::Csv, index, nullptr), "");
    // The old content is gone, and the file now begins with the CSV header row.
    EXPECT_TRUE(ReadFile(older).starts_with("Group,"));
}

} // namespace
