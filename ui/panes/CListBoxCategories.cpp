#include "panes/CListBoxCategories.h"

#include "models/DisplayText.h"
#include "report/Format.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringBuilder>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace _category_list_box
{

namespace
{

struct CategoryName {
    const char* name;
    const char* iconExtension;
};

constexpr CategoryName CategoryNames[UsedCategoryCount] = {
    {"Archives", ".zip"},     {"Applications", ".exe"},     {"Graphics", ".jpg"},      {"Music", ".mp3"},
    {"Movies", ".avi"},       {"Programming", ".cpp"},      {"Office Documents", ".docx"},
    {"Old Documents", ".rtf"}, {"Registry", ".reg"},        {"Web", ".html"},           {"Databases", ".mdb"},
    {"Other", ".xxx"},
};

// Title, line 2, line 3 and the weight marker; an empty line is kept as one blank so the marker stays fourth.
QString WeightedRowText(const QString& title, const QString& line2, const QString& line3)
{
    const QString blank = QStringLiteral(" ");
    return title + QLatin1Char('\n') + (line2.isEmpty() ? blank : line2) + QLatin1Char('\n')
           + (line3.isEmpty() ? blank : line3) + QLatin1String("\n1");
}

// Lines 2 and 3 of a category row: its duplicates and their bytes.
std::pair<QString, QString> CategoryLines(const FileCategory& entry)
{
    return {QStringLiteral("Duplicates: ")
                + QString::fromStdString(FormatNumber(static_cast<std::uint64_t>(std::max(entry.duplicateCount, 0)))),
            QStringLiteral("Duplicates Size: ") + QString::fromStdString(FormatSize(entry.duplicateSize))};
}

// The text's fields: a run of line feeds counts as one separator; the whole text is cut to 260 characters and
// each field after the first to 255.
QStringList SplitRowText(const QString& text)
{
    QStringList fields = text.left(260).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < fields.size(); ++i)
        fields[i].truncate(255);
    while (fields.size() < 4)
        fields << QString();
    return fields;
}

qint64 PackedCursorPosition()
{
    const QPoint position = QCursor::pos();
    return static_cast<qint64>((static_cast<quint32>(position.x()) & 0xFFFFu)
                               | ((static_cast<quint32>(position.y()) & 0xFFFFu) << 16));
}

QFont ItemFont(const QFont& base, int pixelHeight, int weight)
{
    QFont font(base);
    font.setPixelSize(std::max(pixelHeight, 1));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

CategoryListModel::CategoryListModel(QObject* parent) : QAbstractListModel(parent) {}

int CategoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

QVariant CategoryListModel::data(const QModelIndex& index, int role) const
{
    const ListRow* row = Row(index.row());
    if (row == nullptr || index.column() != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        // Screen readers and copying get the visible lines, without the weight marker.
        const QStringList fields = SplitRowText(row->Text());
        QStringList lines;
        for (int i = 0; i < 3; ++i) {
            if (!fields[i].trimmed().isEmpty())
                lines << fields[i];
        }
        // The badge is only drawn, so a screen reader hears it as part of the row.
        if (role == Qt::AccessibleTextRole && row->hasRecord && row->record.checked > 0)
            lines << CategoryItemDelegate::BadgeText(row->record, false).trimmed();
        return lines.join(QLatin1String(", "));
    }
    case Qt::DecorationRole:
        // An extension alone (".zip") names a hidden file without one; the type is that of a file bearing it.
        return CSystemImageList::IconForFileName(row->IconSource().startsWith(QLatin1Char('.'))
                                                     ? QStringLiteral("file") + row->IconSource()
                                                     : row->IconSource());
    case static_cast<int>(ListRole::RowText):
        return row->Text();
    case static_cast<int>(ListRole::Key):
        return row->hasRecord ? QVariant(row->record.key) : QVariant();
    case static_cast<int>(ListRole::FileName):
        return QByteArray(row->fileName.data(), static_cast<qsizetype>(row->fileName.size()));
    case static_cast<int>(ListRole::Checked):
        return row->record.checked;
    case static_cast<int>(ListRole::Total):
        return row->record.total;
    case static_cast<int>(ListRole::GroupOriginalChecked):
        return row->record.groupOriginalChecked;
    case static_cast<int>(ListRole::CategoryOriginalsChecked):
        return row->record.categoryOriginalsChecked;
    default:
        return {};
    }
}

int CategoryListModel::AppendRow(ListRow row)
{
    const int at = static_cast<int>(rows.size());
    beginInsertRows(QModelIndex(), at, at);
    rows.push_back(std::move(row));
    endInsertRows();
    return at;
}

void CategoryListModel::ReplaceRows(std::vector<ListRow> newRows)
{
    beginResetModel();
    rows = std::move(newRows);
    endResetModel();
}

void CategoryListModel::RemoveRow(int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows.erase(rows.begin() + row);
    endRemoveRows();
}

void CategoryListModel::RemoveAllRows()
{
    beginResetModel();
    // Give the memory back: a category of 100,000 groups should not keep its rows' worth after a switch.
    std::vector<ListRow>().swap(rows);
    endResetModel();
}

void CategoryListModel::RowChanged(int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

void CategoryListModel::AllRowsChanged()
{
    if (!rows.empty())
        emit dataChanged(index(0), index(static_cast<int>(rows.size()) - 1));
}

const ListRow* CategoryListModel::Row(int row) const
{
    return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(row)] : nullptr;
}

ListRow* CategoryListModel::Row(int row)
{
    return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(row)] : nullptr;
}

CategoryItemDelegate::CategoryItemDelegate(CListBoxCategories* list) : QStyledItemDelegate(list), list(list) {}

QString CategoryItemDelegate::BadgeText(const ListItemData& record, bool compact)
{
    QString text = compact ? QStringLiteral(" Selected: %1/%2").arg(record.checked).arg(record.total)
                           : QStringLiteral(" Selected: %1").arg(record.checked);
    text.truncate(63);
    return text;
}

QSize CategoryItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index)
    // Rows are at most 52 pixels high, and with the theme's icon sizes exactly that.
    return {option.rect.width() > 0 ? option.rect.width() : 200, CListBoxCategories::RowHeight};
}

CategoryItemDelegate::RowLayout CategoryItemDelegate::LayOutRow(const QStyleOptionViewItem& option,
                                                                const QModelIndex& index) const
{
    RowLayout layout;
    const ListRow* row = list->rows->Row(index.row());
    if (row == nullptr || !row->hasRecord)
        return layout;
    const QStringList fields = SplitRowText(row->Text());
    const int reduction = list->fontSizeReduction;
    const QRect rowRect = option.rect;
    const QSize iconSize = list->IconSize();
    const int textLeft = rowRect.left() + iconSize.width() + 6;
    const int textRight = rowRect.right();

    const QFont base = list->font();
    const bool heavy = !list->compactMode && fields[3].startsWith(QLatin1Char('1'));
    layout.lineFonts[0] = ItemFont(base, 14 - reduction, heavy ? 900 : 400);
    layout.lineFonts[1] = ItemFont(base, 13 - reduction, 500);
    layout.lineFonts[2] = ItemFont(base, 13 - reduction, 300);
    const int lineTops[3] = {rowRect.top() + 4, rowRect.top() + 4 + 15, rowRect.top() + 4 + 15 + 15 - reduction};
    const int lineLefts[3] = {textLeft, textLeft + 1, textLeft + 1};
    for (int line = 0; line < 3; ++line)
        layout.lineRects[line] = QRect(lineLefts[line], lineTops[line], std::max(0, textRight - lineLefts[line]),
                                       QFontMetrics(layout.lineFonts[line]).height());

    const bool badged = row->record.checked > 0;
    layout.strip = QRect(rowRect.right() - 6, rowRect.top(), 7, rowRect.height()).adjusted(1, 1, -1, -1);
    if (badged) {
        layout.badgeText = BadgeText(row->record, list->compactMode);
        const QFontMetrics badgeMetrics(ItemFont(base, 11, 300));
        // A pixel to spare: the measured advance can fall short of what drawing the text takes.
        const int width = badgeMetrics.horizontalAdvance(layout.badgeText) + 2;
        const int height = badgeMetrics.height();
        int top = layout.strip.top() + 1 + (layout.strip.height() - 2 - height) / 2;
        // A row whose third line is blank (a group's row) has the badge beside that line, below the text, so that
        // it covers none of it however narrow the pane is.
        if (fields[2].trimmed().isEmpty())
            top = std::min(std::max(top, layout.lineRects[1].bottom() + 2), rowRect.bottom() - height);
        layout.badgeBox = QRect(layout.strip.right() - width, top, width, height);
        layout.badgeFrame = layout.badgeBox.adjusted(-1, -1, 1, 1);
    }

    for (int line = 0; line < 3; ++line) {
        QRect& rect = layout.lineRects[line];
        const QFontMetrics metrics(layout.lineFonts[line]);
        if (badged) {
            int right = layout.strip.left() - 2;
            // Only the line whose middle lies beside the badge gives way; the title just above keeps its width.
            const int middle = rect.top() + metrics.height() / 2;
            if (middle >= layout.badgeFrame.top() && middle <= layout.badgeFrame.bottom())
                right = layout.badgeFrame.left() - 3;
            rect.setRight(std::max(rect.left(), right) - 1);
        }
        layout.shownLines[line] = metrics.elidedText(fields[line], Qt::ElideRight, rect.width());
    }
    return layout;
}

void CategoryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ListRow* row = list->rows->Row(index.row());
    if (row == nullptr || !row->hasRecord)
        return;
    const RowLayout layout = LayOutRow(option, index);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    const bool disabled = !option.state.testFlag(QStyle::State_Enabled);
    const QPalette& palette = option.palette;

    painter->save();
    const QRect rowRect = option.rect;
    const QSize iconSize = list->IconSize();
    QRect iconColumn(rowRect.left(), rowRect.top(), iconSize.width() + 6, iconSize.height() + 4);
    const QRect textColumn(iconColumn.right() + 1, rowRect.top(), rowRect.right() - iconColumn.right(),
                           rowRect.height());

    // The selection colour only for the row that really is the selected one; all others alternate.
    const int current = list->CurrentSelection();
    QColor background = selected && !disabled ? list->selectionBackground : palette.color(QPalette::Base);
    if (!(current >= 0 && list->count() > 0 && (index.row() == current || selected)))
        background = index.row() % 2 == 1 ? QColor(255, 255, 255) : QColor(255, 253, 243);
    painter->fillRect(QRect(iconColumn.left(), rowRect.top(), iconColumn.width(), rowRect.height()), background);
    painter->fillRect(textColumn, background);

    const QColor greyText = palette.color(QPalette::Disabled, QPalette::Text);
    QColor titleColour = palette.color(QPalette::Text);
    if (disabled)
        titleColour = greyText;
    else if (selected)
        titleColour = list->selectionText;
    const QColor lineColour = selected ? list->selectionText : greyText;

    iconColumn.translate(0, (rowRect.height() - iconSize.height()) / 2 - 3);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, QRect(iconColumn.left() + 3, iconColumn.top() + 2, iconSize.width(), iconSize.height()),
               Qt::AlignCenter, disabled ? QIcon::Disabled : QIcon::Normal);

    for (int line = 0; line < 3; ++line) {
        painter->setFont(layout.lineFonts[line]);
        painter->setPen(line == 0 ? titleColour : lineColour);
        painter->drawText(layout.lineRects[line], Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          layout.shownLines[line]);
    }

    if (!layout.badgeText.isEmpty()) {
        const QRect& strip = layout.strip;
        painter->setPen(QColor(144, 144, 144));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(strip.adjusted(0, 0, -1, -1));
        painter->fillRect(strip.adjusted(1, 1, -1, -1), QColor(232, 253, 245));

        const bool warning = list->compactMode ? row->record.groupOriginalChecked > 0
                                               : row->record.categoryOriginalsChecked > 0;
        painter->setPen(warning ? QColor(255, 0, 0) : QColor(64, 64, 64));
        painter->setBrush(Qt::white);
        painter->drawRect(layout.badgeFrame.adjusted(0, 0, -1, -1));
        const QFont badgeFont = ItemFont(list->font(), 11, 300);
        painter->setFont(badgeFont);
        painter->setPen(warning ? QColor(255, 0, 0) : greyText);
        painter->drawText(
            layout.badgeBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(badgeFont).elidedText(layout.badgeText, Qt::ElideRight, layout.badgeBox.width()));
    }

    if (focused && !disabled && list->hasFocus()) {
        // A dotted frame, as list boxes draw it; the style's focus panel would tint the whole row.
        painter->setPen(QPen(selected ? list->selectionText : palette.color(QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rowRect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

CListBoxCategories::CListBoxCategories(QWidget* parent) : QListView(parent), rows(new CategoryListModel(this))
{
    setModel(rows);
    setItemDelegate(new CategoryItemDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setMouseTracking(false);
    setAccessibleName(tr("Categories"));
    QFont listFont(QStringLiteral("Tahoma"));
    listFont.setPixelSize(24);
    listFont.setBold(true);
    listFont.setStyleStrategy(QFont::PreferAntialias);
    setFont(listFont);
}

CListBoxCategories::~CListBoxCategories()
{
    FreeItemData();
}

bool CListBoxCategories::SetupList(const QColor& selectionBackground, const QColor& selectionText,
                                   bool fillCategories, bool compact)
{
    SetCompact(compact);
    SetSelectionColours(selectionBackground, selectionText);
    if (fillCategories)
        FillCategories(TheScanIndex().categories);
    return true;
}

void CListBoxCategories::SetCompact(bool on)
{
    compactMode = on;
    setIconSize(IconSize());
    viewport()->update();
}

QSize CListBoxCategories::IconSize() const
{
    return compactMode ? CSystemImageList::SmallIconSize() : CSystemImageList::LargeIconSize();
}

void CListBoxCategories::SetFontSizeReduction(int reduction)
{
    fontSizeReduction = reduction;
    QFont listFont = font();
    listFont.setPixelSize(std::max(24 - reduction, 1));
    setFont(listFont);
    viewport()->update();
}

void CListBoxCategories::SetSelectionColours(const QColor& background, const QColor& text)
{
    selectionBackground = background;
    selectionText = text;
    viewport()->update();
}

void CListBoxCategories::FillCategories(CategoryTable& table)
{
    for (int i = 0; i < UsedCategoryCount; ++i)
        AddCategoryItem(table, i, QString::fromLatin1(CategoryNames[i].name),
                        QString::fromLatin1(CategoryNames[i].iconExtension), QString(), QString());
}

int CListBoxCategories::AddCategoryItem(CategoryTable& table, int categoryIndex, const QString& title,
                                        const QString& iconExtension, const QString& line2, const QString& line3)
{
    if (categoryIndex >= 0 && categoryIndex < CategoryTableSize) {
        FileCategory& entry = table[categoryIndex];
        entry.name = title.toStdString();
        entry.iconExtension = iconExtension.toStdString();
        entry.index = categoryIndex;
        entry.checkedCount = 0;
    }
    const int row = AddItemWithData(WeightedRowText(title, line2, line3), iconExtension, 0, 0, 0, 0);
    if (row >= 0)
        SetItemKey(row, categoryIndex);
    return row;
}

int CListBoxCategories::AddItem(int key, const QString& title, const QString& iconExtension, const QString& line2,
                                const QString& line3)
{
    const int row = AddItemWithData(WeightedRowText(title, line2, line3), iconExtension, 0, 0, 0, 0);
    if (row >= 0)
        SetItemKey(row, key);
    return row;
}

void ListRow::MakePendingText() const
{
    if (!textPending)
        return;
    textPending = false;
    const QString title = DisplayFileName(fileName);
    // The same text an eager row gets: title, line 2 with its trailing blank, and an empty line 3.
    text = title % QLatin1Char('\n') % pendingLine2 % QLatin1Char(' ') % QLatin1Char('\n');
    iconSource = title;
    pendingLine2 = QString();
}

ListRow CListBoxCategories::MakeFileRow(std::string_view fileName, const QString& textA, const QString& textB,
                                        const QString& textC, int checked, int total, int groupOriginalChecked,
                                        int categoryOriginalsChecked)
{
    ListRow row;
    row.fileName.assign(fileName);
    if (textB.isEmpty() && textC.isEmpty()) {
        row.SetPendingFileText(textA);
    } else {
        const QString title = DisplayFileName(fileName);
        row.SetText(title % QLatin1Char('\n') % textA % QLatin1Char(' ') % textB % QLatin1Char('\n') % textC);
        row.SetIconSource(title);
    }
    row.record.checked = checked;
    row.record.total = total;
    row.record.groupOriginalChecked = groupOriginalChecked;
    row.record.categoryOriginalsChecked = categoryOriginalsChecked;
    return row;
}

int CListBoxCategories::AddFileItem(std::string_view fileName, const QString& textA, const QString& textB,
                                    const QString& textC, int checked, int total, int groupOriginalChecked,
                                    int categoryOriginalsChecked)
{
    return rows->AppendRow(MakeFileRow(fileName, textA, textB, textC, checked, total, groupOriginalChecked,
                                       categoryOriginalsChecked));
}

int CListBoxCategories::AddItemWithData(const QString& text, const QString& iconSource, int checked, int total,
                                        int groupOriginalChecked, int categoryOriginalsChecked)
{
    ListRow row;
    row.SetText(text);
    row.SetIconSource(iconSource);
    row.record.checked = checked;
    row.record.total = total;
    row.record.groupOriginalChecked = groupOriginalChecked;
    row.record.categoryOriginalsChecked = categoryOriginalsChecked;
    return rows->AppendRow(std::move(row));
}

int CListBoxCategories::SetItemKey(int row, int key)
{
    ListRow* item = rows->Row(row);
    if (item == nullptr)
        return -1;
    item->Record().key = key;
    rows->RowChanged(row);
    return 0;
}

int CListBoxCategories::UpdateCategoryItem(int row, const FileCategory& entry, int checked)
{
    ListRow* item = rows->Row(row);
    if (item == nullptr)
        return -1;
    const auto [line2, line3] = CategoryLines(entry);
    item->SetText(WeightedRowText(QString::fromStdString(entry.name), line2, line3));
    item->Record().checked = checked;
    rows->RowChanged(row);
    return 0;
}

int CListBoxCategories::UpdateFileItem(int row, const QString& textA, int checked, int total,
                                       int groupOriginalChecked, int categoryOriginalsChecked)
{
    ListRow* item = rows->Row(row);
    if (item == nullptr)
        return -1;
    ListRow fresh = MakeFileRow(item->fileName, textA, QString(), QString(), checked, total, groupOriginalChecked,
                                categoryOriginalsChecked);
    fresh.record.key = item->hasRecord ? item->record.key : 0;
    fresh.record.image = item->hasRecord ? item->record.image : 0;
    *item = std::move(fresh);
    rows->RowChanged(row);
    return 0;
}

int CListBoxCategories::SetItemSelection(int row, int checked, int total, int groupOriginalChecked,
                                         int categoryOriginalsChecked)
{
    ListRow* item = rows->Row(row);
    if (item == nullptr)
        return -1;
    ListItemData& record = item->Record();
    record.flags = 0;
    record.reserved = 0;
    record.checked = checked;
    record.total = total;
    record.groupOriginalChecked = groupOriginalChecked;
    record.categoryOriginalsChecked = categoryOriginalsChecked;
    rows->RowChanged(row);
    return 0;
}

void CListBoxCategories::ResetSelections()
{
    for (int row = 0; row < count(); ++row) {
        ListRow* item = rows->Row(row);
        ListItemData& record = item->Record();
        record.flags = 0;
        record.reserved = 0;
        record.checked = 0;
        record.total = 0;
        record.groupOriginalChecked = 0;
        record.categoryOriginalsChecked = 0;
    }
    rows->AllRowsChanged();
    viewport()->update();
}

void CListBoxCategories::ShowCategoryTotals(const CategoryTable& table)
{
    const int selected = CurrentSelection();
    FreeItemData();
    RemoveAllRows();
    std::int64_t sum = 0;
    for (int i = 0; i < CategoryTableSize; ++i) {
        const FileCategory& entry = table[i];
        if (entry.duplicateCount == 0)
            continue;
        sum += entry.duplicateCount;
        const auto [line2, line3] = CategoryLines(entry);
        AddItem(entry.index, QString::fromStdString(entry.name), QString::fromStdString(entry.iconExtension), line2,
                line3);
    }
    if (sum < 1) {
        AddItem(-1, QStringLiteral("No Duplicate Files Found!"), QStringLiteral(".tmp"), QString(), QString());
        return;
    }
    if (selected >= 0)
        SetCurrentSelection(selected);
}

void CListBoxCategories::FreeItemData()
{
    for (int row = count() - 1; row >= 0; --row)
        rows->Row(row)->hasRecord = false;
}

void CListBoxCategories::RemoveAllRows()
{
    ForgetLastReport();
    rows->RemoveAllRows();
}

void CListBoxCategories::RemoveRow(int row)
{
    rows->RemoveRow(row);
}

void CListBoxCategories::ReplaceRows(std::vector<ListRow> newRows)
{
    ForgetLastReport();
    rows->ReplaceRows(std::move(newRows));
}

void CListBoxCategories::ForgetLastReport()
{
    lastNotificationPosition = -1;
    lastNotificationRow = -1;
}

int CListBoxCategories::count() const
{
    return rows->rowCount();
}

int CListBoxCategories::CurrentSelection() const
{
    const QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr)
        return -1;
    const QModelIndexList selected = selection->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void CListBoxCategories::SetCurrentSelection(int row)
{
    // The program moved the selection: the user's next choice is a new one even at the cursor position and on
    // the row of the last report (the category chosen before a scan dialog, chosen again after it).
    ForgetLastReport();
    QItemSelectionModel* selection = selectionModel();
    if (row < 0 || row >= count()) {
        selection->clear();
        return;
    }
    const QModelIndex at = rows->index(row);
    selection->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

int CListBoxCategories::ItemKey(int row) const
{
    const ListRow* item = rows->Row(row);
    return item != nullptr && item->hasRecord ? item->record.key : -1;
}

const ListItemData* CListBoxCategories::ItemData(int row) const
{
    const ListRow* item = rows->Row(row);
    return item != nullptr && item->hasRecord ? &item->record : nullptr;
}

QString CListBoxCategories::ItemText(int row) const
{
    const ListRow* item = rows->Row(row);
    return item != nullptr ? item->Text() : QString();
}

std::string CListBoxCategories::ItemFileName(int row) const
{
    const ListRow* item = rows->Row(row);
    return item != nullptr ? item->fileName : std::string();
}

void CListBoxCategories::mousePressEvent(QMouseEvent* event)
{
    // A right click opens the owner's menu for the row selected before; it selects nothing.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    ++userInputDepth;
    QListView::mousePressEvent(event);
    --userInputDepth;
}

void CListBoxCategories::mouseMoveEvent(QMouseEvent* event)
{
    ++userInputDepth;
    QListView::mouseMoveEvent(event);
    --userInputDepth;
}

void CListBoxCategories::mouseReleaseEvent(QMouseEvent* event)
{
    ++userInputDepth;
    QListView::mouseReleaseEvent(event);
    --userInputDepth;
}

void CListBoxCategories::keyPressEvent(QKeyEvent* event)
{
    // A selection made with the keyboard is never taken for a repeat of the last one.
    lastNotificationPosition = -1;
    lastNotificationRow = -1;
    ++userInputDepth;
    QListView::keyPressEvent(event);
    --userInputDepth;
}

void CListBoxCategories::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    if (userInputDepth == 0)
        return;
    const int row = CurrentSelection();
    if (row >= 0)
        RowSelectedByUser(row);
}

void CListBoxCategories::RowSelectedByUser(int row)
{
    // A report at the same cursor position for the same row is a repeat; a different row at the same position
    // (after scrolling with the wheel, say) is a new choice and must reach the panes.
    const qint64 position = PackedCursorPosition();
    if (position == lastNotificationPosition && row == lastNotificationRow) {
        lastNotificationPosition = -1;
        lastNotificationRow = -1;
        return;
    }
    lastNotificationPosition = position;
    lastNotificationRow = row;
    emit SelectionReported(row);
}

} // namespace _category_list_box
