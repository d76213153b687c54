#include "panes/CListBox_Duplicates_DockingPane.h"

#include "panes/CIterationsListFormView.h"
#include "panes/COutputWnd.h"
#include "panes/CPropertiesWnd.h"
#include "report/CategorySummary.h"
#include "scan/GroupIndex.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>

#include <limits>
#include <utility>
#include <vector>

CListBox_Duplicates_DockingPane::CListBox_Duplicates_DockingPane(QWidget* parent)
    : QWidget(parent), list(new CListBoxCategories(this))
{
    list->setObjectName(QStringLiteral("groupList"));
    list->setAccessibleName(tr("Duplicate Files"));
    list->SetupList(QColor(57, 115, 172), QColor(255, 255, 255), false, true);
    list->SetFontSizeReduction(1);
    list->SetCategoryMode(false);
    list->setContextMenuPolicy(Qt::DefaultContextMenu);
    setFocusProxy(list);
    setAutoFillBackground(false);
    // Narrower, a row would show no more than its icon.
    setMinimumSize(120, 60);
}

void CListBox_Duplicates_DockingPane::SetMainFrame(QLabel* status, COutputWnd* outputWnd, CPropertiesWnd* propertiesWnd)
{
    statusPane = status;
    output = outputWnd;
    properties = propertiesWnd;
    mainFrameSet = true;
}

int CListBox_Duplicates_DockingPane::ShowCategoryDuplicates(int categoryIndex)
{
    if (categoryIndex < 0)
        return -1;
    if (categoryIndex >= CategoryTableSize)
        return 0;
    ScanIndex& index = TheScanIndex();
    list->FreeItemData();
    list->RemoveAllRows();

    std::optional<CategoryDuplicates> found = CollectCategoryDuplicates(index.groups, index.categories, categoryIndex);
    if (!found)
        return 0;
    const std::int32_t categoryOriginals = index.categories[categoryIndex].checkedOriginals;
    std::vector<_category_list_box::ListRow> rows;
    rows.reserve(found->rows.size());
    for (const DuplicateGroup* group : found->rows) {
        // What is left of the group: its files not deleted, its duplicates among them.
        const GroupFigures figures = ComputeGroupFigures(*group);
        const int members =
            static_cast<int>(std::min<std::int64_t>(figures.members, std::numeric_limits<std::int32_t>::max()));
        rows.push_back(CListBoxCategories::MakeFileRow(
            group->key, QString::fromStdString(DuplicatesRowText(figures)), QString(), QString(),
            group->checkedCount, members, group->originalChecked, categoryOriginals));
    }
    list->ReplaceRows(std::move(rows));

    if (!mainFrameSet)
        return 0;
    const QString line = QString::fromStdString(found->summaryLine);
    if (statusPane) {
        statusPane->setText(QString::fromStdString(StatusSummaryLine(found->summaryLine, found->spaceToFree)));
        statusPane->repaint();
    }
    if (output)
        output->InsertMainLine(line);
    return 0;
}

std::string CListBox_Duplicates_DockingPane::GetSelectedGroupName() const
{
    const int row = list->CurrentSelection();
    return row < 0 ? std::string() : list->ItemFileName(row);
}

int CListBox_Duplicates_DockingPane::ShowSelectedGroup(int categoryIndex)
{
    if (categoryIndex == -1 || categoryIndex >= CategoryTableSize)
        return -1;
    const std::string name = GetSelectedGroupName();
    if (name.empty())
        return -1;
    DuplicateGroup* group = TheScanIndex().groups.Find(name);
    // A row whose group has left the index, or that was made for another category, shows nothing.
    if (group == nullptr || group->category != categoryIndex)
        return 0;
    if (!mainFrameSet)
        return 0;
    if (membersView)
        membersView->ShowGroupMembers(name, *group);
    if (properties)
        properties->SetSelectedGroup(name, *group);
    return 0;
}

void CListBox_Duplicates_DockingPane::OnLookChanged(const QColor& selectionText, const QColor& selectionBack)
{
    list->SetSelectionColours(selectionBack, selectionText);
    list->viewport()->update();
}

void CListBox_Duplicates_DockingPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    list->setGeometry(1, 1, std::max(width() - 2, 0), std::max(height() - 2, 0));
    list->viewport()->update();
    if (membersView)
        membersView->update();
}

void CListBox_Duplicates_DockingPane::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(list->geometry().adjusted(-1, -1, 0, 0));
}

void CListBox_Duplicates_DockingPane::contextMenuEvent(QContextMenuEvent* event)
{
    // The commands work on the row selected before the click, so the click selects nothing.
    list->setFocus(Qt::PopupFocusReason);
    emit ContextMenuRequested(event->globalPos());
    event->accept();
}
