/*
 * Builds a two-column property grid from a fixed table of four groups and keeps the value strings
 * in texts, indexed by CPropertiesWnd::Text. Each setter (scan totals, selected category, selected
 * group) updates texts and then calls FillPropertyGrid, which clears the tree and rebuilds it
 * completely. When sorting by name is on, the rows are placed in one flat list instead, sorted by
 * name. Every row carries its group caption, so PropertyValue and IsValueChanged can find a row by
 * caption and name in either layout. Values can be edited; MarkChangedValue shows in bold any
 * value that differs from what the grid put there.
 */
#include "panes/CPropertiesWnd.h"

#include "report/CategorySummary.h"
#include "models/DisplayText.h"
#include "report/Format.h"
#include "scan/GroupIndex.h"
#include "chrome/CommandSet.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QLinearGradient>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <ctime>

namespace
{

// Set on every row, so a row can be matched to its group even in the flat layout, which has no
// caption items.
constexpr int GroupCaptionRole = Qt::UserRole + 1;
// Holds the help text that ShowDescription puts below the grid.
constexpr int DescriptionRole = Qt::UserRole + 2;
// The value the grid last put in a cell, so that a value the user typed over can be told from it.
constexpr int ShownValueRole = Qt::UserRole + 3;

// One row of the table. text is an index into texts, or one of the two negative markers that
// FillPropertyGrid works out from completedAt.
struct Property {
    const char* name;
    int text; // -1: Completed, -2: Date/Time
    const char* description;
};

struct PropertyGroup {
    const char* caption;
    std::initializer_list<Property> properties;
};

// The table is built on first use and shared afterwards; callers pass 0 to 3.
const PropertyGroup& GroupAt(int i)
{
    using T = CPropertiesWnd::Text;
    static const PropertyGroup groups[4] = {
        {"Current Scan",
         {{"Completed", -1, "Specifies if the duplicates scan has taken place!"},
          {"Date/Time", -2, "Specifies when the duplicates scan has taken place!"},
          {"Originals", T::ScanOriginals, "Specifies the total original count size that belong to the current scan!"},
          {"Original Sizes", T::ScanOriginalSizes,
           "Specifies the total original file sizes that belong to the current scan!"},
          {"Duplicates", T::ScanDuplicates,
           "Specifies the total duplicate count of duplicate files that belong to the current scan!"},
          {"Duplicate Sizes", T::ScanDuplicateSizes,
           "Specifies the total duplicate file sizes that belong to the current scan!"},
          {"Space to Free", T::ScanSpaceToFree,
           "Specifies the total size of the duplicates not deleted yet, which deleting them would free!"}}},
        {"Selected Group",
         {{"Name", T::CategoryName, "Specifies the name of the selected group!"},
          {"Duplicates", T::CategoryDuplicates, "Specifies the total duplicates found in the selected group!"},
          {"Duplicates Size", T::CategoryDuplicatesSize,
           "Specifies the total size of duplicates found in the selected group!"},
          {"Space to Free", T::CategorySpaceToFree,
           "Specifies the total size of the duplicates of the selected group not deleted yet!"}}},
        {"Selected File",
         {{"Name", T::FileName, "Specifies the name of the selected group!"},
          {"Duplicates", T::FileDuplicates, "Specifies the total duplicate associated with the selected file!"},
          {"Duplicates Size", T::FileDuplicatesSize,
           "Specifies the total size of the duplicate files associated with the selected file!"}}},
        {"Original File",
         {{"Name", T::OriginalName, "Specifies the Name of the Original File!"},
          {"Size", T::OriginalSize, "Specifies the Size of the Original File!"},
          {"Created", T::OriginalCreated, "Specifies the Creation Time of the Original File!"},
          {"Modified", T::OriginalModified, "Specifies the Modified Time of the Original File!"},
          {"Accessed", T::OriginalAccessed, "Specifies the Accessed Time of the Original File!"}}},
    };
    return groups[i];
}

// The C library's asctime form ("Sun Dec 13 01:45:25 2026"), without its closing line feed, which a value
// cell would show as a second line.
QString AsctimeText(const QDateTime& moment)
{
    const std::time_t seconds = static_cast<std::time_t>(moment.toSecsSinceEpoch());
    std::tm local{};
    // Converts to the local time zone through POSIX localtime_r, which fills the caller's own
    // std::tm.
    localtime_r(&seconds, &local);
    char buffer[64] = {};
    // %e pads the day with a space, not a zero, which matches the asctime layout, e.g. "Sun Dec  3
    // ...".
    std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y", &local);
    return QString::fromLatin1(buffer);
}

// A theme icon, or the style's own when the theme has none: an icon-only button must never be blank.
QIcon ToolIcon(const QString& name, QStyle::StandardPixmap fallback)
{
    const QIcon icon = CommandSet::Icon(name);
    // A null 16x16 pixmap means the theme supplied no usable icon, so the style's standard icon is
    // used instead.
    return icon.pixmap(16, 16).isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

QString ValueText(std::uint64_t value, bool asSize)
{
    // asSize selects the size format; otherwise the value is shown as a plain number.
    return QString::fromStdString(asSize ? FormatSize(value) : FormatNumber(value));
}

} // namespace

CPropertiesWnd::CPropertiesWnd(QWidget* parent)
    : QWidget(parent), combo(new QComboBox(this)), tools(new QToolBar(this)), propertyGrid(new QTreeWidget(this)),
      description(new QLabel(this))
{
    setObjectName(QStringLiteral("propertiesWnd"));
    combo->setObjectName(QStringLiteral("objectCombo"));
    combo->setAccessibleName(tr("Object"));
    combo->addItem(tr("Duplicate File Properties"));
    combo->setCurrentIndex(0);
    // The pane may be narrowed below the entry's width, so that a small window keeps room for the lists.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Together with the policy above, this lets the combo shrink to about eight characters.
    combo->setMinimumContentsLength(8);

    tools->setObjectName(QStringLiteral("propertiesToolBar"));
    tools->setAccessibleName(tr("Properties tools"));
    tools->setIconSize(QSize(16, 16));
    tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tools->setMovable(false);
    tools->setFloatable(false);
    // Hides the toolbar's own show/hide entry, so the toolbar cannot be hidden from a menu.
    tools->toggleViewAction()->setVisible(false);
    expandAll = tools->addAction(ToolIcon(QStringLiteral("properties-expand-all"), QStyle::SP_ToolBarVerticalExtensionButton), tr("Expand All"));
    expandAll->setObjectName(QStringLiteral("expandAll"));
    expandAll->setData(154);
    sortByName = tools->addAction(ToolIcon(QStringLiteral("properties-sort-by-name"), QStyle::SP_FileDialogListView), tr("Sort by Name"));
    sortByName->setObjectName(QStringLiteral("sortByName"));
    sortByName->setData(151);
    sortByName->setCheckable(true);
    // Two buttons that are enabled and do nothing, as the toolbar has always had them.
    QAction* second = tools->addAction(ToolIcon(QStringLiteral("properties-page"), QStyle::SP_FileDialogInfoView), tr("Properties"));
    second->setData(152);
    QAction* third = tools->addAction(ToolIcon(QStringLiteral("properties-pages"), QStyle::SP_FileDialogDetailedView), tr("Property Pages"));
    third->setData(153);
    connect(expandAll, &QAction::triggered, propertyGrid, &QTreeView::expandAll);
    // Each toggle rebuilds the grid in the other layout; the signal's bool argument is ignored.
    connect(sortByName, &QAction::toggled, this, &CPropertiesWnd::FillPropertyGrid);

    propertyGrid->setObjectName(QStringLiteral("propertyGrid"));
    propertyGrid->setAccessibleName(tr("Properties"));
    propertyGrid->setColumnCount(2);
    propertyGrid->setHeaderHidden(true);
    propertyGrid->setHeaderLabels({tr("Property"), tr("Value")});
    propertyGrid->setRootIsDecorated(true);
    propertyGrid->setAlternatingRowColors(false);
    // Only a double click or the edit key opens a value for editing; a single click only selects.
    propertyGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    propertyGrid->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    propertyGrid->header()->setStretchLastSection(true);
    propertyGrid->setColumnWidth(0, 100);
    connect(propertyGrid, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { ShowDescription(current); });
    // Fires for every change to a cell, including the font changes MarkChangedValue makes itself.
    connect(propertyGrid, &QTreeWidget::itemChanged, this, &CPropertiesWnd::MarkChangedValue);

    description->setObjectName(QStringLiteral("descriptionArea"));
    description->setAccessibleName(tr("Description"));
    description->setWordWrap(true);
    description->setMinimumHeight(48);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setFrameShape(QFrame::StyledPanel);
    description->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(combo);
    layout->addWidget(tools);
    layout->addWidget(propertyGrid, 1);
    layout->addWidget(description);
    setFocusProxy(propertyGrid);
    // The fonts are set before the first fill, because that fill sizes the name column to fit its
    // text.
    UpdateFonts();
    FillPropertyGrid();
}

void CPropertiesWnd::UpdateFonts()
{
    // Uses the font the application gives to menus, not its general font.
    const QFont menuFont = QApplication::font("QMenu");
    propertyGrid->setFont(menuFont);
    combo->setFont(menuFont);
}

void CPropertiesWnd::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Applies the new application font again when it changes while the pane exists.
    if (event->type() == QEvent::ApplicationFontChange)
        UpdateFonts();
}

bool CPropertiesWnd::sortedByName() const
{
    return sortByName->isChecked();
}

void CPropertiesWnd::SetScanTotals(std::int32_t originals, std::int32_t duplicates, std::uint64_t originalBytes,
                                   std::uint64_t allBytes)
{
    // Zero originals means an empty scan, so the category, file and original-file texts are
    // cleared; the scan totals are written again just below.
    if (originals == 0) {
        for (const int which : {CategoryName, CategoryDuplicates, CategoryDuplicatesSize, CategorySpaceToFree,
                                FileName, FileDuplicates, FileDuplicatesSize, OriginalName, OriginalSize,
                                OriginalCreated, OriginalModified, OriginalAccessed})
            texts[static_cast<std::size_t>(which)].clear();
    }
    // Any valid time switches "Completed" to Yes and fills "Date/Time" on the next fill.
    completedAt = QDateTime::currentDateTime();
    UpdateScanTotals(originals, duplicates, originalBytes, allBytes);
}

void CPropertiesWnd::UpdateScanTotals(std::int32_t originals, std::int32_t duplicates, std::uint64_t originalBytes,
                                      std::uint64_t allBytes)
{
    // Negative counts are clamped to 0 before the unsigned conversion, so -1 shows as 0 and not as
    // a huge number.
    texts[ScanOriginals] = ValueText(static_cast<std::uint64_t>(std::max(originals, 0)), false);
    texts[ScanOriginalSizes] = ValueText(originalBytes, true);
    texts[ScanDuplicates] = ValueText(static_cast<std::uint64_t>(std::max(duplicates, 0)), false);
    texts[ScanDuplicateSizes] = ValueText(allBytes, true);
    // Every group has one original, so what the duplicates take is all bytes less the originals'.
    texts[ScanSpaceToFree] = ValueText(allBytes - std::min(originalBytes, allBytes), true);
    FillPropertyGrid();
}

void CPropertiesWnd::ClearSelectedGroup()
{
    // The category's texts are kept, since the category is still selected.
    for (const int which : {FileName, FileDuplicates, FileDuplicatesSize, OriginalName, OriginalSize,
                            OriginalCreated, OriginalModified, OriginalAccessed})
        texts[static_cast<std::size_t>(which)].clear();
    selectedFileDuplicates = 0;
    selectedFileDuplicateBytes = 0;
    FillPropertyGrid();
}

void CPropertiesWnd::SetSelectedGroup(const std::string& name, const DuplicateGroup& group,
                                      const FolderRegistry& folders)
{
    texts[FileName] = DisplayFileName(name);
    // A group with no members changes only the name text and does not rebuild the grid here; the
    // other texts keep their previous values.
    if (group.members.empty())
        return;
    const GroupFigures figures = ComputeGroupFigures(group);
    selectedFileDuplicates = figures.duplicates;
    std::string path;
    // The original's full path is built only when its folder is known; otherwise it stays empty. A
    // folder "/home/a" and the name "x.txt" give "/home/a/x.txt", and a folder "/" gives "/x.txt"
    // with no doubled slash.
    if (const std::string* folder = folders.FolderPathOf(group.originalFolderId)) {
        path = *folder;
        if (path.empty() || path.back() != '/')
            path += '/';
        path += name;
    }
    texts[OriginalName] = DisplayFileName(path);
    texts[OriginalSize] = ValueText(group.originalSize, true);
    // The size shown for the file's duplicates is the group's space to free.
    selectedFileDuplicateBytes = figures.spaceToFree;
    texts[FileDuplicatesSize] = ValueText(selectedFileDuplicateBytes, true);
    texts[FileDuplicates] = ValueText(static_cast<std::uint64_t>(selectedFileDuplicates), false);
    texts[OriginalCreated] = QString::fromStdString(group.CreatedText());
    texts[OriginalModified] = QString::fromStdString(group.ModifiedText());
    texts[OriginalAccessed] = QString::fromStdString(group.AccessedText());
    FillPropertyGrid();
}

void CPropertiesWnd::SetSelectedCategory(const QString& name, std::int64_t duplicates, std::uint64_t bytes,
                                         std::uint64_t spaceToFree)
{
    texts[CategoryName] = name;
    // The raw count is stored; only the displayed text is clamped to zero.
    selectedGroupDuplicates = duplicates;
    selectedGroupDuplicateBytes = bytes;
    texts[CategoryDuplicates] = ValueText(static_cast<std::uint64_t>(std::max<std::int64_t>(duplicates, 0)), false);
    texts[CategoryDuplicatesSize] = ValueText(bytes, true);
    texts[CategorySpaceToFree] = ValueText(spaceToFree, true);
    FillPropertyGrid();
}

void CPropertiesWnd::FillPropertyGrid()
{
    // Clearing deletes every item, so edits and bold marks are lost on each rebuild.
    propertyGrid->clear();
    const bool completed = completedAt.isValid();
    const bool flat = sortedByName();
    QList<QTreeWidgetItem*> flatItems;
    for (int g = 0; g < 4; ++g) {
        const PropertyGroup& group = GroupAt(g);
        const QString caption = QString::fromLatin1(group.caption);
        // In the flat layout no caption items are made, and the rows of all groups are collected
        // in flatItems.
        auto* groupItem = flat ? nullptr : new QTreeWidgetItem(QStringList{caption});
        if (groupItem != nullptr) {
            QFont bold = groupItem->font(0);
            bold.setBold(true);
            groupItem->setFont(0, bold);
            groupItem->setData(0, GroupCaptionRole, caption);
            groupItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Group captions in the grid's flat look: a band shaded from top to bottom, in the pane's colours.
            QLinearGradient band(0, 0, 0, 1);
            // In bounding-box mode, gradient coordinates 0 to 1 span each caption cell, so the
            // shading runs top to bottom whatever the row height.
            band.setCoordinateMode(QGradient::ObjectBoundingMode);
            const QColor window = propertyGrid->palette().color(QPalette::Window);
            band.setColorAt(0, window.lighter(112));
            band.setColorAt(1, window.darker(110));
            groupItem->setBackground(0, QBrush(band));
        }
        for (const Property& property : group.properties) {
            QString value;
            // The two negative markers are worked out from completedAt at fill time and not read
            // from texts.
            if (property.text == -1)
                value = completed ? QStringLiteral("Yes") : QStringLiteral("No");
            else if (property.text == -2)
                value = completed ? AsctimeText(completedAt) : QStringLiteral("No");
            else
                value = texts[static_cast<std::size_t>(property.text)];
            auto* item = new QTreeWidgetItem(QStringList{QString::fromLatin1(property.name), value});
            item->setData(0, GroupCaptionRole, caption);
            item->setData(0, DescriptionRole, QString::fromLatin1(property.description));
            // Records what the grid wrote into the value cell, for MarkChangedValue to compare
            // against later.
            item->setData(1, ShownValueRole, value);
            item->setToolTip(1, value);
            // Values can be edited, as in any property grid; nothing reads the edits and the next rebuild
            // replaces them.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            if (groupItem != nullptr)
                groupItem->addChild(item);
            else
                flatItems << item;
        }
        if (groupItem != nullptr) {
            propertyGrid->addTopLevelItem(groupItem);
            // Only an item already in the tree can span its row.
            groupItem->setFirstColumnSpanned(true);
        }
    }
    if (flat) {
        // A stable sort keeps the table's group order among rows with the same name: the three
        // "Duplicates" rows stay in the order Current Scan, Selected Group, Selected File.
        std::stable_sort(flatItems.begin(), flatItems.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
            return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
        });
        propertyGrid->addTopLevelItems(flatItems);
    }
    propertyGrid->expandAll();
    // Fits the name column to its longest text, which replaces the width of 100 set in the
    // constructor.
    propertyGrid->resizeColumnToContents(0);
    // Refreshes the description for whatever item is current after the rebuild.
    ShowDescription(propertyGrid->currentItem());
}

void CPropertiesWnd::MarkChangedValue(QTreeWidgetItem* item, int column)
{
    // Only value cells of property rows qualify; caption items have no ShownValueRole.
    if (item == nullptr || column != 1 || !item->data(1, ShownValueRole).isValid())
        return;
    // As property grids do, a value the user changed is shown in bold, its name too, until the grid is filled again.
    const bool changed = item->text(1) != item->data(1, ShownValueRole).toString();
    // setFont emits itemChanged again; once the font already matches, this early return ends the
    // re-entry.
    if (item->font(1).bold() == changed)
        return;
    for (const int cell : {0, 1}) {
        QFont font = item->font(cell);
        font.setBold(changed);
        item->setFont(cell, font);
    }
}

bool CPropertiesWnd::IsValueChanged(const QString& group, const QString& name) const
{
    QTreeWidgetItemIterator it(propertyGrid);
    for (; *it != nullptr; ++it) {
        QTreeWidgetItem* item = *it;
        // The caption is matched as well as the name, because names such as "Name" and
        // "Duplicates" appear in more than one group; the first match wins.
        if (item->childCount() == 0 && item->text(0) == name && item->data(0, GroupCaptionRole).toString() == group)
            return item->font(1).bold();
    }
    // No matching row counts as unchanged.
    return false;
}

void CPropertiesWnd::ShowDescription(QTreeWidgetItem* item)
{
    // Caption items carry no description, so they show only their name in bold; with no item, the
    // area is emptied.
    if (item == nullptr || item->data(0, DescriptionRole).toString().isEmpty()) {
        description->setText(item != nullptr ? QStringLiteral("<b>%1</b>").arg(item->text(0).toHtmlEscaped())
                                             : QString());
        return;
    }
    // Both parts are escaped, so a "<" or "&" in a name shows as written rather than as markup.
    description->setText(QStringLiteral("<b>%1</b><br>%2")
                             .arg(item->text(0).toHtmlEscaped(), item->data(0, DescriptionRole).toString().toHtmlEscaped()));
}

QString CPropertiesWnd::PropertyValue(const QString& group, const QString& name) const
{
    QTreeWidgetItemIterator it(propertyGrid);
    for (; *it != nullptr; ++it) {
        QTreeWidgetItem* item = *it;
        // Returns the cell as currently displayed, including any edit the user made; the lookup
        // follows the same rules as IsValueChanged.
        if (item->childCount() == 0 && item->text(0) == name && item->data(0, GroupCaptionRole).toString() == group)
            return item->text(1);
    }
    // An empty string when no row matches.
    return {};
}
