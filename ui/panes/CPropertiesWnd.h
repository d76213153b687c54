#pragma once

#include <QDateTime>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
struct DuplicateGroup;
class FolderRegistry;

// The body of the "Properties" pane: the totals of the last scan, the selected category ("Selected Group"),
// the selected duplicate group ("Selected File") and its original, as a tree of name and value pairs with a
// description area. It holds the value texts; others set them and ask it to rebuild the tree.
class CPropertiesWnd : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TextCount = 17;
    enum Text {
        ScanOriginals,
        ScanOriginalSizes,
        ScanDuplicates,
        ScanDuplicateSizes,
        OriginalName,
        OriginalSize,
        OriginalCreated,
        OriginalModified,
        OriginalAccessed,
        CategoryName,
        CategoryDuplicates,
        CategoryDuplicatesSize,
        FileName,
        FileDuplicates,
        FileDuplicatesSize,
        ScanSpaceToFree,
        CategorySpaceToFree,
    };

    explicit CPropertiesWnd(QWidget* parent = nullptr);

    // Stores the scan totals and notes this moment as the time the scan completed.
    void SetScanTotals(std::int32_t originals, std::int32_t duplicates, std::uint64_t originalBytes,
                       std::uint64_t allBytes);
    // The same totals as they stand after a deletion: the time the scan completed stays.
    void UpdateScanTotals(std::int32_t originals, std::int32_t duplicates, std::uint64_t originalBytes,
                          std::uint64_t allBytes);
    // The group's figures as they stand: members marked deleted are left out; its original's folder comes from
    // the folders of the index it belongs to.
    void SetSelectedGroup(const std::string& name, const DuplicateGroup& group, const FolderRegistry& folders);
    // Empties the "Selected File" and "Original File" values, for a group that has left the results.
    void ClearSelectedGroup();
    // The selected category's name, duplicates, bytes and the bytes of its duplicates.
    void SetSelectedCategory(const QString& name, std::int64_t duplicates, std::uint64_t bytes,
                             std::uint64_t spaceToFree);
    void FillPropertyGrid();

    QString text(int which) const { return texts[static_cast<std::size_t>(which)]; }
    void setText(int which, const QString& value) { texts[static_cast<std::size_t>(which)] = value; }
    bool scanCompleted() const { return completedAt.isValid(); }
    QDateTime scanCompletedAt() const { return completedAt; }

    QTreeWidget* grid() const { return propertyGrid; }
    QComboBox* objectCombo() const { return combo; }
    QToolBar* toolBar() const { return tools; }
    QLabel* descriptionArea() const { return description; }
    QAction* expandAllAction() const { return expandAll; }
    QAction* sortAction() const { return sortByName; }
    bool sortedByName() const;
    // The value shown for a property: the group's caption and the property's name. Empty when not shown.
    QString PropertyValue(const QString& group, const QString& name) const;
    // Whether the property's value is marked (bold) as changed by the user.
    bool IsValueChanged(const QString& group, const QString& name) const;

    std::int64_t selectedFileDuplicates = 0;
    std::uint64_t selectedFileDuplicateBytes = 0;
    std::int64_t selectedGroupDuplicates = 0;
    std::uint64_t selectedGroupDuplicateBytes = 0;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowDescription(QTreeWidgetItem* item);
    void MarkChangedValue(QTreeWidgetItem* item, int column);
    // The grid and the combo box use the system's menu font, taken again when the system's fonts change.
    void UpdateFonts();

    QComboBox* combo;
    QToolBar* tools;
    QAction* expandAll;
    QAction* sortByName;
    QTreeWidget* propertyGrid;
    QLabel* description;
    std::array<QString, TextCount> texts;
    QDateTime completedAt;
};
