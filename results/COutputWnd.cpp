#include "results/COutputWnd.h"

#include "results/OutputLogModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// All rows share one size (the view asks once for all of them), as wide as the widest line seen, so that
// long paths scroll sideways instead of being cut off.
class OutputLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(std::max(size.width(), widestLine));
        return size;
    }

    int widestLine = 0;
};

COutputList::COutputList(QWidget* parent) : QListView(parent), lineDelegate(new OutputLineDelegate(this))
{
    setItemDelegate(lineDelegate);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without this a right click would fall through to the main window's dock menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFont(QApplication::font());
}

void COutputList::setModel(QAbstractItemModel* model)
{
    if (this->model() != nullptr)
        disconnect(this->model(), &QAbstractItemModel::rowsInserted, this, &COutputList::MeasureRows);
    QListView::setModel(model);
    if (model != nullptr)
        connect(model, &QAbstractItemModel::rowsInserted, this, &COutputList::MeasureRows);
    RemeasureLines();
}

void COutputList::MeasureRows(const QModelIndex& parent, int first, int last)
{
    // Measuring text is slow next to inserting it, so only the line with the most characters of a batch is
    // measured: close enough for the width of a scroll range.
    QString longest;
    for (int row = first; row <= last; ++row) {
        QString text = model()->index(row, 0, parent).data().toString();
        if (text.size() > longest.size())
            longest = std::move(text);
    }
    // Text width plus the item's own margins on both sides.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const int width = QFontMetrics(font()).horizontalAdvance(longest) + margin;
    lineDelegate->widestLine = std::max(lineDelegate->widestLine, width);
}

void COutputList::RemeasureLines()
{
    lineDelegate->widestLine = 0;
    if (auto* log = qobject_cast<OutputLogModel*>(model())) {
        // Only the line with the most characters, so that a font change stays quick with a long log.
        const int row = log->LongestLineRow();
        if (row >= 0)
            MeasureRows(QModelIndex(), row, row);
    } else if (model() != nullptr && model()->rowCount() > 0) {
        MeasureRows(QModelIndex(), 0, model()->rowCount() - 1);
    }
    scheduleDelayedItemsLayout();
}

void COutputList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // Focus only: a right click neither selects a line nor opens a menu.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void COutputList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

COutputWnd::COutputWnd(QWidget* parent)
    : QWidget(parent), tabWidget(new QTabWidget(this)), mainLines(new OutputLogModel(this)),
      deletedLines(new OutputLogModel(this)), mainListView(new COutputList), deletedListView(new COutputList)
{
    tabWidget->setTabPosition(QTabWidget::South);
    tabWidget->setDocumentMode(true);
    tabWidget->setTabsClosable(false);

    mainListView->setObjectName(QStringLiteral("mainList"));
    deletedListView->setObjectName(QStringLiteral("deletedList"));
    setAccessibleName(tr("Output"));
    tabWidget->setAccessibleName(tr("Output pages"));
    mainListView->setAccessibleName(tr("Scan messages"));
    deletedListView->setAccessibleName(tr("Deleted files"));
    mainListView->setModel(mainLines);
    deletedListView->setModel(deletedLines);
    tabWidget->addTab(mainListView, tr("Main"));
    tabWidget->addTab(deletedListView, tr("Deleted"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabWidget);

    mainLines->InsertLine(tr("Duplicate files main scan details are shown here."));
    deletedLines->InsertLine(tr("Deleted Duplicate Files are being displayed here."));
}

void COutputWnd::InsertMainLine(const QString& text)
{
    mainLines->InsertLine(text);
}

void COutputWnd::InsertDeletedLine(const QString& text)
{
    deletedLines->InsertLine(text);
}

void COutputWnd::UpdateFonts()
{
    for (COutputList* list : {mainListView, deletedListView}) {
        list->setFont(QApplication::font());
        list->RemeasureLines();
        list->viewport()->update();
    }
}
