// Commands that act where the keyboard focus is: the clipboard keys and the moves between panes.

#include "frame/CMainFrame.h"

#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/COutputWnd.h"
#include "panes/CPropertiesWnd.h"
#include "models/DisplayText.h"
#include "models/MemberListModel.h"
#include "controls/CEmptyListCtrl.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"
#include "chrome/COutlookBar.h"
#include "chrome/CRibbonBar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>

namespace
{

// The text of the selected rows of a list or view, one line each; member rows give their full paths.
QString SelectedRowsText(const QAbstractItemView* view)
{
    const QItemSelectionModel* selection = view->selectionModel();
    if (selection == nullptr)
        return {};
    QModelIndexList rows = selection->selectedRows(0);
    if (rows.isEmpty() && view->currentIndex().isValid())
        rows << view->currentIndex().siblingAtColumn(0);
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const QModelIndex& row : rows) {
        const QByteArray path = row.data(static_cast<int>(MemberListModel::Role::FullPath)).toByteArray();
        if (!path.isEmpty())
            lines << DisplayFileName(std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
        else
            lines << row.data(Qt::DisplayRole).toString();
    }
    return lines.join(QLatin1Char('\n'));
}

// Cut, paste and undo act only where the focused widget is a text field that may be changed.
template <typename Operation>
void ApplyToEditableFocus(Operation operation)
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus); line != nullptr && !line->isReadOnly())
        operation(line);
    else if (auto* text = qobject_cast<QTextEdit*>(focus); text != nullptr && !text->isReadOnly())
        operation(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus); plain != nullptr && !plain->isReadOnly())
        operation(plain);
}

} // namespace

void CMainFrame::WireEditCommands()
{
    Connect(ID_EDIT_COPY, &CMainFrame::OnEditCopy);
    Connect(ID_EDIT_CUT, &CMainFrame::OnEditCut);
    Connect(ID_EDIT_PASTE, &CMainFrame::OnEditPaste);
    Connect(ID_EDIT_UNDO, &CMainFrame::OnEditUndo);
    if (QAction* next = commandSet->action(ID_NEXT_PANE))
        connect(next, &QAction::triggered, this, [this] { MoveFocusBetweenPanes(1); });
    if (QAction* previous = commandSet->action(ID_PREV_PANE))
        connect(previous, &QAction::triggered, this, [this] { MoveFocusBetweenPanes(-1); });
    if (QAction* intoRibbon = commandSet->action(ID_RIBBON_FOCUS)) {
        connect(intoRibbon, &QAction::triggered, this, [this] {
            if (ribbon->hasKeyboardFocus())
                ribbon->LeaveRibbon();
            else
                ribbon->FocusRibbon();
        });
    }
    // Delete deletes files only where the focus is on what it deletes: the group list and the members view.
    // Anywhere else (a text field, the output pane) the key keeps its ordinary meaning.
    if (QAction* deleteSelected = commandSet->action(IDC_BUTTON_DELETE_SELECTED_DUPLICATES)) {
        removeAction(deleteSelected);
        duplicatesBody->groupList()->addAction(deleteSelected);
        if (membersWidget)
            membersWidget->memberList()->addAction(deleteSelected);
    }
}

void CMainFrame::OnEditCopy()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        line->copy();
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        text->copy();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        plain->copy();
    else if (auto* view = qobject_cast<QAbstractItemView*>(focus)) {
        const QString lines = SelectedRowsText(view);
        if (!lines.isEmpty())
            QApplication::clipboard()->setText(lines);
    }
}

void CMainFrame::OnEditCut()
{
    ApplyToEditableFocus([](auto* editor) { editor->cut(); });
}

void CMainFrame::OnEditPaste()
{
    ApplyToEditableFocus([](auto* editor) { editor->paste(); });
}

void CMainFrame::OnEditUndo()
{
    ApplyToEditableFocus([](auto* editor) { editor->undo(); });
}

void CMainFrame::MoveFocusBetweenPanes(int step)
{
    // The panes in the order they stand on the screen: the ribbon on top, then left to right, the views top to
    // bottom.
    QList<QWidget*> panes{ribbon, categoryListView, duplicatesBody->groupList()};
    if (membersWidget)
        panes << membersWidget->memberList();
    if (documentationBrowser)
        panes << documentationBrowser.data();
    panes << output->tabs() << propertiesBody->grid();
    QList<QWidget*> reachable;
    for (QWidget* pane : panes) {
        if (pane != nullptr && pane->isVisible() && pane->isEnabled())
            reachable << pane;
    }
    if (reachable.isEmpty())
        return;
    const QWidget* focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < reachable.size(); ++i) {
        if (focus != nullptr && (focus == reachable[i] || reachable[i]->isAncestorOf(focus)))
            at = i;
    }
    const qsizetype count = reachable.size();
    const qsizetype next = at < 0 ? (step > 0 ? 0 : count - 1) : ((at + step) % count + count) % count;
    QWidget* target = reachable[next];
    if (target == ribbon) {
        ribbon->FocusRibbon();
        return;
    }
    if (target == output->tabs())
        target = output->tabs()->currentWidget() != nullptr ? output->tabs()->currentWidget() : target;
    target->setFocus(Qt::ShortcutFocusReason);
}
