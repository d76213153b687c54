#pragma once

// Fills an index directly, with creation times of our choosing, so that the original of each
// group is known; the files themselves live in a temporary tree so that the panes can read their status.

#include "tests/core/TestSupport.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"

#include <cstdint>
#include <string>

namespace results_fixture
{

// The index the fixture fills, one per test program, as the window's session would own it.
inline ScanIndex& FixtureIndex()
{
    static ScanIndex index;
    return index;
}

inline void ResetIndex()
{
    ScanIndex& index = FixtureIndex();
    ClearIndex(index);
    AssignCategoryNames(index.categories);
    for (int i = 0; i < CategoryTableSize; ++i) {
        index.categories[i].checkedOriginals = 0;
        index.categories[i].selectedRow = 0;
    }
}

// Enters folderKey + name into the index as a scan would, created on 1 January of `year`.
inline DuplicateGroup& AddIndexedFile(ScanIndex& index, const std::string& folderKey, const std::string& name,
                                      std::uint64_t size, int year)
{
    const std::int32_t folderId = index.folders.RegisterFolder(folderKey);
    const int category = ClassifyExtension(index.categories, ExtensionOf(name));
    ++index.categories[category].fileCount;
    platform::CalendarTime created;
    created.year = static_cast<std::uint16_t>(year);
    created.month = 1;
    created.day = 1;
    AddFileToIndex(index, name, folderId, category, size, created, 0, 0);
    return *index.groups.Find(name);
}

inline DuplicateGroup& AddIndexedFile(const std::string& folderKey, const std::string& name, std::uint64_t size,
                                      int year)
{
    return AddIndexedFile(FixtureIndex(), folderKey, name, size, year);
}

// Writes the file under the tree (making its folder) and enters it into the index.
inline DuplicateGroup& AddRealFile(const testing_tree::TempTree& tree, const std::string& folder,
                                   const std::string& name, const std::string& content, int year)
{
    testing_tree::Folder root = tree.Root();
    testing_tree::Folder at = folder.empty() ? std::move(root) : root.MakeFolder(folder);
    at.WriteFile(name, content);
    return AddIndexedFile(tree.Path() + (folder.empty() ? std::string() : folder + "/"), name, content.size(), year);
}

} // namespace results_fixture
