#include "panes/COutputWnd.h"

#include "models/OutputLogModel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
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

namespace
{

// The name and first place of each page, so a page that comes back finds its tab again.
constexpr const char* TabTitleProperty = "outputTabTitle";
constexpr const char* TabPlaceProperty = "outputTabPlace";

// The window a torn-off tab lives in while it floats. Closing it hands the page back to the pane.
class FloatingOutputTab : public QWidget
{
public:
    FloatingOutputTab(COutputWnd* pane, QWidget* page, QWidget* parent)
        : QWidget(parent, Qt::Tool), owner(pane), content(page)
    {
        setObjectName(QStringLiteral("floatingOutputTab"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        page->show();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (owner != nullptr && content != nullptr)
            owner->AttachTab(content);
        QWidget::closeEvent(event);
    }

private:
    QPointer<COutputWnd> owner;
    QPointer<QWidget> content;
};

} // namespace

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
    for (int index = 0; index < tabWidget->count(); ++index) {
        tabWidget->widget(index)->setProperty(TabTitleProperty, tabWidget->tabText(index));
        tabWidget->widget(index)->setProperty(TabPlaceProperty, index);
    }
    QTabBar* bar = tabWidget->tabBar();
    bar->setObjectName(QStringLiteral("outputTabs"));
    bar->setAccessibleName(tr("Output tabs"));
    bar->installEventFilter(this);
    // The keyboard's way to tear a tab off: the tab row's menu acts on the current tab.
    auto* floatTab = new QAction(tr("Float"), bar);
    floatTab->setObjectName(QStringLiteral("floatOutputTab"));
    connect(floatTab, &QAction::triggered, this, [this] { DetachTab(tabWidget->currentIndex()); });
    bar->addAction(floatTab);
    bar->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabWidget);

    mainLines->InsertLine(tr("Duplicate files main scan details are shown here."));
    deletedLines->InsertLine(tr("Deleted Duplicate Files are being displayed here."));
}

COutputWnd::~COutputWnd()
{
    // A floating page is still ours: it goes with the pane, before the models it shows.
    for (const QPointer<QWidget>& window : std::as_const(floatingWindows))
        delete window.data();
}

QWidget* COutputWnd::DetachTab(int index)
{
    // The last tab stays: a pane with no tab would be an empty box.
    if (index < 0 || index >= tabWidget->count() || tabWidget->count() < 2)
        return nullptr;
    QWidget* page = tabWidget->widget(index);
    const QString title = tabWidget->tabText(index);
    tabWidget->removeTab(index);
    auto* window = new FloatingOutputTab(this, page, this->window());
    window->setWindowTitle(tr("Output - %1").arg(title));
    window->setAccessibleName(window->windowTitle());
    window->resize(std::max(page->width(), 320), std::max(page->height(), 160));
    floatingWindows.append(window);
    window->show();
    return window;
}

void COutputWnd::AttachTab(QWidget* page)
{
    if (page == nullptr || tabWidget->indexOf(page) >= 0)
        return;
    QWidget* window = page->parentWidget();
    const int place = page->property(TabPlaceProperty).toInt();
    int at = 0;
    while (at < tabWidget->count() && tabWidget->widget(at)->property(TabPlaceProperty).toInt() < place)
        ++at;
    tabWidget->insertTab(at, page, page->property(TabTitleProperty).toString());
    tabWidget->setCurrentIndex(at);
    floatingWindows.removeAll(window);
    if (window != nullptr && window != this && window->isVisible())
        window->close();
}

QList<QWidget*> COutputWnd::floatingTabs() const
{
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& window : floatingWindows) {
        if (window != nullptr)
            windows << window.data();
    }
    return windows;
}

bool COutputWnd::eventFilter(QObject* watched, QEvent* event)
{
    QTabBar* bar = tabWidget->tabBar();
    if (watched != bar)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        pressedTab = press->button() == Qt::LeftButton ? bar->tabAt(press->position().toPoint()) : -1;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        pressedTab = -1;
    } else if (event->type() == QEvent::MouseMove && pressedTab >= 0) {
        // A tab dragged well away from the tab row is torn off and lands where it was dropped.
        const auto* move = static_cast<QMouseEvent*>(event);
        const QRect row =
            bar->rect().adjusted(0, -QApplication::startDragDistance() * 2, 0, QApplication::startDragDistance() * 2);
        if (!row.contains(move->position().toPoint())) {
            const int index = pressedTab;
            pressedTab = -1;
            if (QWidget* window = DetachTab(index)) {
                window->move(move->globalPosition().toPoint() - QPoint(20, 10));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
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
