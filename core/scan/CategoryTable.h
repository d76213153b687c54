#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

constexpr int CategoryTableSize = 128;
constexpr int UsedCategoryCount = 12;
constexpr int OtherCategory = 11;

struct FileCategory {
    std::string extensions;
    std::string name;
    std::string iconExtension;
    std::int32_t index = 0;
    std::int32_t fileCount = 0;
    std::int32_t checkedCount = 0;
    std::int32_t checkedOriginals = 0;
    std::int32_t selectedRow = 0;
    std::int32_t duplicateCount = 0;
    std::uint64_t duplicateSize = 0;
};

// 128 entries, of which 0..11 are used. Besides the entries it keeps a lookup built from the extension lists, so
// that classifying one file costs one hash probe instead of 128 substring searches. Whoever edits `extensions`
// directly must call RebuildExtensionLookup afterwards (ResetCategoryTable does).
class CategoryTable
{
public:
    CategoryTable();

    FileCategory& operator[](int index) { return entries[static_cast<std::size_t>(index)]; }
    const FileCategory& operator[](int index) const { return entries[static_cast<std::size_t>(index)]; }
    static constexpr int size() { return CategoryTableSize; }

    void RebuildExtensionLookup();

private:
    friend int ClassifyExtension(const CategoryTable&, std::string_view);

    struct SegmentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::array<FileCategory, CategoryTableSize> entries;
    // Every ".xxx," piece of every list (from each dot to the next comma) -> the highest entry holding it.
    std::unordered_map<std::string, int, SegmentHash, std::equal_to<>> segmentCategory;
    std::size_t longestSegment = 0;
};

// Empties every list, sets `index` to the position and zeroes fileCount, checkedCount, duplicateCount and
// duplicateSize; then sets the twelve lists. Names, icon extensions, checkedOriginals and selectedRow stay.
void ResetCategoryTable(CategoryTable& table);

// Display names and icon extensions of the twelve used entries.
void AssignCategoryNames(CategoryTable& table);

// From the last dot to the end; "" when there is no dot, when the only dot leads the name (".profile"), and for
// "." and ".."; "." for a name that ends in a dot.
std::string_view ExtensionOf(std::string_view fileName);

// 0..11: the highest entry whose list holds "extension," (A-Z lower-cased) as a plain substring; 11 when none
// does or the extension is empty.
int ClassifyExtension(const CategoryTable& table, std::string_view extension);
