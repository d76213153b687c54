/*
 * Shows one category's duplicate groups in a CListBoxCategories list set one pixel inside a frame
 * that the pane paints itself. ShowCategoryDuplicates fills the list, keeps the category's figures
 * in shownFigures and reports its summary lines through CategorySummaryShown. ShowSelectedGroup
 * reads the selected row's file name and emits GroupChosen only when the shared ScanIndex still
 * holds that group under the given category. Resizing, painting and the context menu are handled
 * here rather than in the list.
 */
#include "panes/CListBox_Duplicates_DockingPane.h"

#include "report/CategorySummary.h"
#include "scan/GroupIndex.h"

#include <QContextMenuEvent>
#include <QPainter>

#include <limits>
#include <utility>
#include <vector>

CListBox_Duplicates_DockingPane::CListBox_Duplicates_DockingPane(ScanIndex& index, QWidget* parent)
    : QWidget(parent), scanIndex(index), list(new CListBoxCategories(this))
{
    list->SetIndex(index);
    list->setObjectName(QStringLiteral("groupList"));
    list->setAccessibleName(tr("Duplicate Files"));
    list->SetupList(QColor(57, 115, 172), QColor(255, 255, 255), false, true);
    list->SetFontSizeReduction(1);
    list->SetCategoryMode(false);
    list->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Focus given to the pane passes to the list, so keyboard navigation works as soon as the pane
    // is activated.
    setFocusProxy(list);
    setAutoFillBackground(false);
    // Narrower, a row would show no more than its icon.
    setMinimumSize(120, 60);
}

int CListBox_Duplicates_DockingPane::ShowCategoryDuplicates(int categoryIndex)
{
    // Cleared first, so a negative index, an index out of range or a category with nothing to show
    // leaves no figures from an earlier call.
    shownFigures.reset();
    if (categoryIndex < 0)
        return -1;
    // An index out of range returns 0 with the figures already cleared and the list not touched.
    if (categoryIndex >= CategoryTableSize)
        return 0;
    std::optional<CategoryDuplicates> found = list->ShowCategoryGroups(categoryIndex);
    if (!found)
        return 0;
    // Only the CategoryFigures part of the result is kept.
    shownFigures = static_cast<const CategoryFigures&>(*found);

    emit CategorySummaryShown(QString::fromStdString(StatusSummaryLine(found->summaryLine, found->spaceToFree)),
                              QString::fromStdString(found->summaryLine));
    return 0;
}

std::string CListBox_Duplicates_DockingPane::GetSelectedGroupName() const
{
    const int row = list->CurrentSelection();
    // A negative row means nothing is selected.
    return row < 0 ? std::string() : list->ItemFileName(row);
}

int CListBox_Duplicates_DockingPane::ShowSelectedGroup(int categoryIndex)
{
    if (categoryIndex == -1 || categoryIndex >= CategoryTableSize)
        return -1;
    const std::string name = GetSelectedGroupName();
    if (name.empty())
        return -1;
    // A row whose group has left the index, or that was made for another category, shows nothing.
    if (FindGroupOfCategory(scanIndex.groups, name, categoryIndex) != nullptr)
        emit GroupChosen(QByteArray::fromStdString(name));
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
    // The list is inset one pixel on every side to leave room for the frame; the clamp keeps the
    // size from going negative on a widget narrower than 2 pixels.
    list->setGeometry(1, 1, std::max(width() - 2, 0), std::max(height() - 2, 0));
    list->viewport()->update();
}

void CListBox_Duplicates_DockingPane::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(palette().color(QPalette::Dark));
    // A 1-pixel pen draws one pixel past a rectangle's right and bottom edges, so the frame falls
    // on the widget's outermost pixels. For a width of 200 the list covers x 1 to 198 and the
    // frame lands on x 0 and 199.
    painter.drawRect(list->geometry().adjusted(-1, -1, 0, 0));
}

void CListBox_Duplicates_DockingPane::contextMenuEvent(QContextMenuEvent* event)
{
    // The commands work on the row selected before the click, so the click selects nothing.
    list->setFocus(Qt::PopupFocusReason);
    // The point is given in screen coordinates, so a receiver can pop up its menu there directly.
    emit ContextMenuRequested(event->globalPos());
    // Accepting the event stops it from reaching the parent, which could otherwise show a menu of
    // its own.
    event->accept();
}
