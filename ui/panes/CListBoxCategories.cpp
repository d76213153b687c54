/*
 * Implements the tall-row list as a QListView over a ResultListModel, with a delegate that lays
 * out and paints each row's icon, three text lines and optional badge strip. Most list operations
 * pass straight to the model; the view adds selection colours, compact mode and a font size
 * reduction that the delegate reads through friendship. The mouse and key handlers raise
 * userInputDepth around the base handlers, so selectionChanged reports only selections made during
 * user input. RowSelectedByUser then drops a report that repeats the last one at the same packed
 * cursor position and row, and program-driven changes call ForgetLastReport so the next user
 * choice always gets through.
 */
#include "panes/CListBoxCategories.h"

#include "report/CategorySummary.h"
#include "scan/CategoryTable.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace _category_list_box
{

namespace
{

// Packs the global cursor position into one number: x masked to its low 16 bits, y masked and
// shifted into bits 16 to 31. For (300, 200) that is 300 | (200 << 16) = 13107500. The result is
// never negative, so the -1 that ForgetLastReport stores can never match it.
qint64 PackedCursorPosition()
{
    const QPoint position = QCursor::pos();
    return static_cast<qint64>((static_cast<quint32>(position.x()) & 0xFFFFu)
                               | ((static_cast<quint32>(position.y()) & 0xFFFFu) << 16));
}

// Copies the base font and sets a pixel size clamped to at least 1, so a large font size reduction
// never gives a zero or negative size. The weight is cast straight to QFont::Weight, so callers
// pass values on that scale (300, 400, 500, 900).
QFont ItemFont(const QFont& base, int pixelHeight, int weight)
{
    QFont font(base);
    font.setPixelSize(std::max(pixelHeight, 1));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

CategoryItemDelegate::CategoryItemDelegate(CListBoxCategories* list) : QStyledItemDelegate(list), list(list) {}

// The width comes from the option, or 200 before the view has given one. The height is always
// RowHeight, matching the uniform item sizes set in the constructor.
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
    const ResultListRow* row = list->rows->Row(index.row());
    // Rows without a record get a default layout with empty rects and strings; paint returns early
    // for them anyway.
    if (row == nullptr || !row->hasRecord)
        return layout;
    // The code below reads fields[0] to fields[3], so the row text must split into at least four
    // fields. A fourth field that starts with '1' makes the title heavy (weight 900), but only
    // outside compact mode.
    const QStringList fields = ResultListModel::RowFields(row->Text());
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
    // Lines start 4 px below the row top and step 15 px; only the third line moves up by the
    // reduction. With a reduction of 2 the tops are top+4, top+19 and top+32.
    const int lineTops[3] = {rowRect.top() + 4, rowRect.top() + 4 + 15, rowRect.top() + 4 + 15 + 15 - reduction};
    const int lineLefts[3] = {textLeft, textLeft + 1, textLeft + 1};
    for (int line = 0; line < 3; ++line)
        layout.lineRects[line] = QRect(lineLefts[line], lineTops[line], std::max(0, textRight - lineLefts[line]),
                                       QFontMetrics(layout.lineFonts[line]).height());

    const bool badged = row->record.checked > 0;
    // A 7 px column at the row's right edge, shrunk by 1 px on every side, so its inside is 5 px
    // wide.
    layout.strip = QRect(rowRect.right() - 6, rowRect.top(), 7, rowRect.height()).adjusted(1, 1, -1, -1);
    if (badged) {
        layout.badgeText = index.data(static_cast<int>(ListRole::BadgeText)).toString();
        const QFontMetrics badgeMetrics(ItemFont(base, 11, 300));
        // A pixel to spare: the measured advance can fall short of what drawing the text takes.
        const int width = badgeMetrics.horizontalAdvance(layout.badgeText) + 2;
        const int height = badgeMetrics.height();
        // Centres the badge vertically inside the strip, less its 1 px border.
        int top = layout.strip.top() + 1 + (layout.strip.height() - 2 - height) / 2;
        // A row whose third line is blank (a group's row) has the badge beside that line, below the text, so that
        // it covers none of it however narrow the pane is.
        if (fields[2].trimmed().isEmpty())
            top = std::min(std::max(top, layout.lineRects[1].bottom() + 2), rowRect.bottom() - height);
        // The badge box ends at the strip's right edge and grows leftwards over the text area by
        // its width; the frame is 1 px larger on every side.
        layout.badgeBox = QRect(layout.strip.right() - width, top, width, height);
        layout.badgeFrame = layout.badgeBox.adjusted(-1, -1, 1, 1);
    }

    for (int line = 0; line < 3; ++line) {
        QRect& rect = layout.lineRects[line];
        const QFontMetrics metrics(layout.lineFonts[line]);
        if (badged) {
            // Without overlap, text stops 2 px left of the strip.
            int right = layout.strip.left() - 2;
            // Only the line whose middle lies beside the badge gives way; the title just above keeps its width.
            const int middle = rect.top() + metrics.height() / 2;
            if (middle >= layout.badgeFrame.top() && middle <= layout.badgeFrame.bottom())
                right = layout.badgeFrame.left() - 3;
            // Clamping to the left edge and then taking 1 off keeps the width at zero or more,
            // however wide the badge is.
            rect.setRight(std::max(rect.left(), right) - 1);
        }
        // Lines are elided here, once, so paint draws the stored strings as they are.
        layout.shownLines[line] = metrics.elidedText(fields[line], Qt::ElideRight, rect.width());
    }
    return layout;
}

void CategoryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ResultListRow* row = list->rows->Row(index.row());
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
    // Alternating colours replace the chosen one unless a row is selected and this row is the
    // current or a selected one. A row equal to the current selection but without State_Selected
    // keeps the palette's Base colour. Otherwise odd rows are white and even rows cream.
    if (!(current >= 0 && list->count() > 0 && (index.row() == current || selected)))
        background = index.row() % 2 == 1 ? QColor(255, 255, 255) : QColor(255, 253, 243);
    // The icon column is filled over the full row height, not just the icon's height.
    painter->fillRect(QRect(iconColumn.left(), rowRect.top(), iconColumn.width(), rowRect.height()), background);
    painter->fillRect(textColumn, background);

    const QColor greyText = palette.color(QPalette::Disabled, QPalette::Text);
    QColor titleColour = palette.color(QPalette::Text);
    if (disabled)
        titleColour = greyText;
    else if (selected)
        titleColour = list->selectionText;
    const QColor lineColour = selected ? list->selectionText : greyText;

    // Centres the icon vertically in the row, then raises it 3 px.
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

    // badgeText is set only when the row's checked count is above zero, so unbadged rows draw no
    // strip.
    if (!layout.badgeText.isEmpty()) {
        const QRect& strip = layout.strip;
        painter->setPen(QColor(144, 144, 144));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(strip.adjusted(0, 0, -1, -1));
        painter->fillRect(strip.adjusted(1, 1, -1, -1), QColor(232, 253, 245));

        // The Warning role turns the badge frame and text red.
        const bool warning = index.data(static_cast<int>(ListRole::Warning)).toBool();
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

// The model is parented to the list, so Qt deletes it with the view.
CListBoxCategories::CListBoxCategories(QWidget* parent) : QListView(parent), rows(new ResultListModel(this))
{
    // The model only names the file whose type chooses a row's icon; the icon itself is a GUI matter.
    rows->SetDecorationSource(
        [](const QString& iconKey) { return QVariant(CSystemImageList::IconForFileName(iconKey)); });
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
    // Pixel size 24 is the base that SetFontSizeReduction subtracts from. The delegate sets its
    // own pixel sizes on copies of this font, keeping only its family and style.
    QFont listFont(QStringLiteral("Tahoma"));
    listFont.setPixelSize(24);
    listFont.setBold(true);
    listFont.setStyleStrategy(QFont::PreferAntialias);
    setFont(listFont);
}

CListBoxCategories::~CListBoxCategories()
{
    // Records are dropped before the QObject children, the model among them, are destroyed.
    FreeItemData();
}

bool CListBoxCategories::SetupList(const QColor& selectionBackground, const QColor& selectionText,
                                   bool fillCategories, bool compact)
{
    SetCompact(compact);
    SetSelectionColours(selectionBackground, selectionText);
    // Filling needs the index given to SetIndex first; without fillCategories only the look is
    // set.
    if (fillCategories)
        rows->FillCategories();
    // Always returns true.
    return true;
}

void CListBoxCategories::SetCompact(bool on)
{
    compactMode = on;
    rows->SetCompact(on);
    // Switching mode also switches between the small and large system icon sizes.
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
    // Same 1 px floor as ItemFont; a reduction of 30 gives a 1 px font, not a negative one.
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

int CListBoxCategories::AddItem(int key, const QString& title, const QString& iconExtension, const QString& line2,
                                const QString& line3)
{
    return rows->AppendKeyedRow(key, title, iconExtension, line2, line3);
}

int CListBoxCategories::SetItemKey(int row, int key)
{
    return rows->SetKey(row, key);
}

int CListBoxCategories::UpdateCategoryItem(int row, const FileCategory& entry, int checked)
{
    return rows->UpdateCategoryRow(row, entry, checked);
}

int CListBoxCategories::UpdateFileItem(int row, const QString& textA, int checked, int total,
                                       int groupOriginalChecked, int categoryOriginalsChecked)
{
    return rows->UpdateGroupRow(row, textA, checked, total, groupOriginalChecked, categoryOriginalsChecked);
}

int CListBoxCategories::SetItemSelection(int row, int checked, int total, int groupOriginalChecked,
                                         int categoryOriginalsChecked)
{
    return rows->SetBadge(row, checked, total, groupOriginalChecked, categoryOriginalsChecked);
}

void CListBoxCategories::ResetSelections()
{
    rows->ResetBadges();
    viewport()->update();
}

void CListBoxCategories::ShowCategoryTotals(const CategoryTable& table)
{
    // Only the row number is kept. After the refill the same position is selected again, whatever
    // row now sits there.
    const int selected = CurrentSelection();
    ForgetLastReport();
    // The row at the same place stays selected, unless the list now says that nothing was found.
    if (rows->ShowCategoryTotals(table) && selected >= 0)
        SetCurrentSelection(selected);
}

void CListBoxCategories::FreeItemData()
{
    rows->DropRecords();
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

std::optional<CategoryDuplicates> CListBoxCategories::ShowCategoryGroups(int category)
{
    ForgetLastReport();
    return rows->ShowCategoryGroups(category);
}

// -1 never equals a packed cursor position, so after this the next user selection is always
// emitted.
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
    // With single selection the first selected index is the only one.
    return selected.isEmpty() ? -1 : selected.first().row();
}

void CListBoxCategories::SetCurrentSelection(int row)
{
    // The program moved the selection: the user's next choice is a new one even at the cursor position and on
    // the row of the last report (the category chosen before a scan dialog, chosen again after it).
    ForgetLastReport();
    QItemSelectionModel* selection = selectionModel();
    // An out-of-range row, -1 included, clears the selection instead of moving it.
    if (row < 0 || row >= count()) {
        selection->clear();
        return;
    }
    const QModelIndex at = rows->index(row);
    // ClearAndSelect moves both the current index and the selection; userInputDepth is zero here,
    // so selectionChanged stays silent.
    selection->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

int CListBoxCategories::ItemKey(int row) const
{
    const ResultListRow* item = rows->Row(row);
    return item != nullptr && item->hasRecord ? item->record.key : -1;
}

const ListItemData* CListBoxCategories::ItemData(int row) const
{
    const ResultListRow* item = rows->Row(row);
    return item != nullptr && item->hasRecord ? &item->record : nullptr;
}

QString CListBoxCategories::ItemText(int row) const
{
    const ResultListRow* item = rows->Row(row);
    return item != nullptr ? item->Text() : QString();
}

std::string CListBoxCategories::ItemFileName(int row) const
{
    const ResultListRow* item = rows->Row(row);
    return item != nullptr ? item->fileName : std::string();
}

void CListBoxCategories::mousePressEvent(QMouseEvent* event)
{
    // A right click opens the owner's menu for the row selected before; it selects nothing.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // A counter rather than a flag, so nested input handling leaves it raised until the outermost
    // handler returns.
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
    // Selection changes outside input handlers, such as model resets or SetCurrentSelection, are
    // passed to the base class only.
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
    // A matching pair is swallowed and the memory cleared. So for row 3 clicked at (300, 200), the
    // first report is emitted, an identical second is dropped, and a third identical one is
    // emitted again.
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
