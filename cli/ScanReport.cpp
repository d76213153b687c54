/*
 * Writes a finished scan as a plain-text report or as one JSON document. Each writer prints the
 * per-root results, then totals from ComputeScanSummary, then categories, then every group that
 * has duplicates. CollectSharedGroups makes one pass over the index to pick those groups, sort
 * them by key and add up each category's figures. Member paths come from MemberPath, and a member
 * whose path cannot be built is left out. In JSON, names and paths go through PutStringField and
 * PutStringArrayField, which add hex twins for bytes that are not UTF-8.
 */
#include "cli/ScanReport.h"

#include "cli/TextEncoding.h"
#include "results/CategorySummary.h"
#include "results/Format.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The length comes from the view, so the bytes are written exactly as they are, embedded NULs
// included, with no terminator needed.
void Put(std::FILE* out, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), out);
}

// The member that is the group's original: the first one in the original's folder. Several members can
// share that folder when two roots overlap; they name the same file.
std::optional<std::size_t> OriginalPosition(const DuplicateGroup& group)
{
    // A linear search. It yields nullopt when no member lies in originalFolderId; the text report
    // then marks no member, and the JSON report writes "original": null.
    for (std::size_t i = 0; i < group.members.size(); ++i) {
        if (group.members[i].FolderId() == group.originalFolderId)
            return i;
    }
    return std::nullopt;
}

// A JSON member `"name": "text"`, plus `"nameHex": "..."` when the bytes are not UTF-8, so that nothing
// about a file name is lost on the way out.
void PutStringField(std::FILE* out, std::string_view name, std::string_view bytes)
{
    Put(out, JsonQuote(name));
    Put(out, ": ");
    Put(out, JsonQuote(ToDisplayUtf8(bytes)));
    if (!IsValidUtf8(bytes)) {
        Put(out, ", ");
        Put(out, JsonQuote(std::string(name) + "Hex"));
        Put(out, ": ");
        Put(out, JsonQuote(ToHex(bytes)));
    }
}

// An array of byte strings; when any is not UTF-8 a twin array `nameHex` holds the exact bytes of those
// (null for the ones that are fine), index for index.
void PutStringArrayField(std::FILE* out, std::string_view name, const std::vector<std::string>& values)
{
    // Stays true only while every value is UTF-8. The hex twin array is written only when at least
    // one value fails, so a clean array costs one field.
    bool allValid = true;
    Put(out, JsonQuote(name));
    Put(out, ": [");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            Put(out, ", ");
        Put(out, JsonQuote(ToDisplayUtf8(values[i])));
        allValid = allValid && IsValidUtf8(values[i]);
    }
    Put(out, "]");
    if (allValid)
        return;
    Put(out, ", ");
    Put(out, JsonQuote(std::string(name) + "Hex"));
    Put(out, ": [");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            Put(out, ", ");
        // The JSON literal null, unquoted, keeps the twin array the same length as the display
        // array, so index i in one still matches index i in the other.
        Put(out, IsValidUtf8(values[i]) ? std::string("null") : JsonQuote(ToHex(values[i])));
    }
    Put(out, "]");
}

// One category's figures counted over shared groups only: groups with duplicates, the duplicates
// in them (members minus the original) and their totalSize.
struct CategoryTotals {
    std::int32_t groups = 0;
    std::int32_t duplicates = 0;
    std::uint64_t bytes = 0;
};

// The groups that have duplicates, in key order, and each category's figures, in one pass over the index:
// sorting only these groups is far cheaper than ordering the whole index, most of which is single files.
struct SharedGroups {
    std::vector<const DuplicateGroup*> groups;
    std::array<CategoryTotals, UsedCategoryCount> categories{};
};

SharedGroups CollectSharedGroups(const GroupIndex& index)
{
    SharedGroups shared;
    index.ForEach([&shared](const DuplicateGroup& group) {
        // Groups of a single file are left out, both from the list and from every category total.
        if (!group.HasDuplicates())
            return;
        shared.groups.push_back(&group);
        // A group whose category lies outside 0 to UsedCategoryCount - 1 is still listed among the
        // groups but adds to no category's totals.
        if (group.category >= 0 && group.category < UsedCategoryCount) {
            CategoryTotals& totals = shared.categories[group.category];
            ++totals.groups;
            // A group of 3 members adds 2 duplicates; group.members.size() is at least 2 here, so
            // the subtraction cannot wrap.
            totals.duplicates += static_cast<std::int32_t>(group.members.size() - 1);
            totals.bytes += group.totalSize;
        }
    });
    // string_view compares bytes as unsigned values, a shorter prefix first: the index's own key order.
    std::sort(shared.groups.begin(), shared.groups.end(),
              [](const DuplicateGroup* a, const DuplicateGroup* b) { return a->key < b->key; });
    return shared;
}

std::vector<std::string> MemberPaths(const ScanIndex& index, const DuplicateGroup& group)
{
    std::vector<std::string> paths;
    paths.reserve(group.members.size());
    // Members whose path cannot be built are dropped, so the array can be shorter than
    // group.members, and its indices need not match the members' positions.
    for (const GroupMember member : group.members) {
        if (auto path = MemberPath(index, group, member))
            paths.push_back(std::move(*path));
    }
    return paths;
}

} // namespace

void WriteTextReport(std::FILE* out, const std::vector<RootResult>& roots, ScanIndex& index)
{
    Put(out, "Roots:\n");
    for (const RootResult& root : roots) {
        Put(out, "  " + root.path + "\n");
        Put(out, "    " + std::string(ScanStateLabel(root.state)) + ", " + FormatNumber(root.filesFound) +
                     " files, " + FormatNumber(root.totalBytes) + " bytes, " +
                     FormatNumber(static_cast<std::uint64_t>(root.duplicatesFound)) + " duplicates\n");
        for (const std::string& folder : root.unreadableFolders)
            Put(out, "    could not read folder: " + folder + "\n");
        for (const std::string& error : root.errors)
            Put(out, "    " + error + "\n");
    }

    // These totals come from ComputeScanSummary over the whole group index, apart from the
    // per-category figures collected below.
    const ScanSummary summary = ComputeScanSummary(index.groups);
    Put(out, "\nTotals:\n");
    Put(out, "  Groups: " + FormatNumber(summary.groups) + "\n");
    Put(out, "  Duplicates: " + FormatNumber(summary.duplicates) + "\n");
    Put(out, "  Original bytes: " + FormatNumber(summary.originalBytes) + "\n");
    Put(out, "  All bytes: " + FormatNumber(summary.allBytes) + "\n");

    const SharedGroups shared = CollectSharedGroups(index.groups);
    Put(out, "\nCategories:\n");
    // Only categories with at least one group that has duplicates get a line; empty ones are
    // skipped.
    for (int category = 0; category < UsedCategoryCount; ++category) {
        const CategoryTotals& totals = shared.categories[category];
        if (totals.groups > 0)
            Put(out, "  " + CategorySummaryLine(index.categories[category].name, totals.groups, totals.duplicates,
                                                totals.bytes) + "\n");
    }

    Put(out, "\nGroups:\n");
    for (const DuplicateGroup* group : shared.groups) {
        Put(out, "  " + std::string(group->key) + " (" + index.categories[group->category].name + ", " +
                     FormatNumber(group->totalSize) + " bytes, " + DuplicatesRowText(int(group->members.size())) +
                     ")\n");
        const std::optional<std::size_t> original = OriginalPosition(*group);
        for (std::size_t i = 0; i < group->members.size(); ++i) {
            const auto path = MemberPath(index, *group, group->members[i]);
            if (!path)
                continue;
            // "    * " and the six spaces are the same width, so the original, tagged
            // "(original)", lines up with its duplicates.
            Put(out, (original == i ? "    * " : "      ") + *path + (original == i ? "  (original)\n" : "\n"));
        }
    }
}

void WriteJsonReport(std::FILE* out, const std::vector<RootResult>& roots, ScanIndex& index)
{
    Put(out, "{\n  \"roots\": [");
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const RootResult& root = roots[i];
        // The first entry opens without a comma and each later one with ",\n", so the array is
        // valid JSON for any number of roots, none included.
        Put(out, i == 0 ? "\n    {" : ",\n    {");
        PutStringField(out, "path", root.path);
        Put(out, ", \"state\": " + JsonQuote(ScanStateLabel(root.state)));
        Put(out, ", \"filesFound\": " + std::to_string(root.filesFound));
        Put(out, ", \"totalBytes\": " + std::to_string(root.totalBytes));
        Put(out, ", \"duplicatesFound\": " + std::to_string(root.duplicatesFound) + ", ");
        PutStringArrayField(out, "unreadableFolders", root.unreadableFolders);
        Put(out, ", ");
        PutStringArrayField(out, "errors", root.errors);
        Put(out, "}");
    }
    Put(out, "\n  ],\n");

    const ScanSummary summary = ComputeScanSummary(index.groups);
    Put(out, "  \"totals\": {\"groups\": " + std::to_string(summary.groups) +
                 ", \"duplicates\": " + std::to_string(summary.duplicates) +
                 ", \"originalBytes\": " + std::to_string(summary.originalBytes) +
                 ", \"allBytes\": " + std::to_string(summary.allBytes) + "},\n");

    Put(out, "  \"categories\": [");
    // Unlike the text report, every used category is listed, empty ones included, with figures
    // read from the category table rather than from CollectSharedGroups.
    for (int category = 0; category < UsedCategoryCount; ++category) {
        const FileCategory& entry = index.categories[category];
        Put(out, category == 0 ? "\n    {" : ",\n    {");
        Put(out, "\"index\": " + std::to_string(category) + ", \"name\": " + JsonQuote(entry.name) +
                     ", \"fileCount\": " + std::to_string(entry.fileCount) +
                     ", \"duplicateCount\": " + std::to_string(entry.duplicateCount) +
                     ", \"duplicateSize\": " + std::to_string(entry.duplicateSize) + "}");
    }
    Put(out, "\n  ],\n");

    Put(out, "  \"groups\": [");
    const SharedGroups shared = CollectSharedGroups(index.groups);
    bool first = true;
    for (const DuplicateGroup* group : shared.groups) {
        Put(out, first ? "\n    {" : ",\n    {");
        first = false;
        PutStringField(out, "name", group->key);
        Put(out, ", \"category\": " + std::to_string(group->category));
        Put(out, ", \"totalSize\": " + std::to_string(group->totalSize) + ", ");
        const std::optional<std::size_t> original = OriginalPosition(*group);
        // There is no original path when no member lies in the original's folder, or when that
        // member's path cannot be built; both cases write null.
        const auto originalPath = original ? MemberPath(index, *group, group->members[*original]) : std::nullopt;
        if (originalPath)
            PutStringField(out, "original", *originalPath);
        else
            Put(out, "\"original\": null");
        Put(out, ", ");
        PutStringArrayField(out, "members", MemberPaths(index, *group));
        Put(out, "}");
    }
    // With no groups the array closes on its own line as "groups": [], and otherwise after a line
    // feed, so the output stays well-formed JSON either way.
    Put(out, first ? "]\n}\n" : "\n  ]\n}\n");
}
