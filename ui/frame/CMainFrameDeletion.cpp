// The check-mark and deletion commands of the main frame: the frame lends the deletion engine its panes.

#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"

#include "frame/DeletionCommands.h"
#include "frame/OutputPaneDeletedLog.h"
#include "platform/TrashFileRemover.h"
#include "settings/Settings.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/CPropertiesWnd.h"
#include "models/MemberListModel.h"
#include "scan/GroupIndex.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"

#include <QAction>
#include <QPointer>

namespace
{

class MembersViewAdapter final : public DeletionMembersView
{
public:
    explicit MembersViewAdapter(CIterationsListFormView* view) : view(view) {}
    void RemoveCheckedRows(std::string_view groupName) override
    {
        if (view)
            view->RemoveCheckedRows(std::string(groupName));
    }
    void ShowGroupMembers(std::string_view groupName) override
    {
        if (!view)
            return;
        if (DuplicateGroup* group = TheScanIndex().groups.Find(groupName))
            view->ShowGroupMembers(std::string(groupName), *group);
        else
            view->ClearMembers();
    }
    void ClearMembers() override
    {
        if (view)
            view->ClearMembers();
    }
    void ShowScanTotals(std::int32_t originals, std::int32_t duplicates, std::uint64_t size) override
    {
        if (view)
            view->ShowScanTotals(originals, duplicates, size);
    }

private:
    QPointer<CIterationsListFormView> view;
};

class GroupListAdapter final : public DeletionGroupList
{
public:
    explicit GroupListAdapter(CListBoxCategories* list) : list(list) {}
    int RowCount() const override { return list ? list->count() : 0; }
    // The group's name as the index holds its bytes; the row's text shows it decoded, and cutting the name out of
    // that text would go wrong for a name with a line feed.
    std::string RowName(int row) const override { return list ? list->ItemFileName(row) : std::string(); }
    void RemoveRow(int row) override
    {
        if (list)
            list->RemoveRow(row);
    }
    void RemoveSelectedRow() override
    {
        if (list && list->CurrentSelection() >= 0)
            list->RemoveRow(list->CurrentSelection());
    }
    void ResetSelections() override
    {
        if (list)
            list->ResetSelections();
    }
    void Repaint() override
    {
        if (list)
            list->viewport()->update();
    }

private:
    QPointer<CListBoxCategories> list;
};

} // namespace

// The frame as the deletion commands see it.
class CMainFrame::DeletionHost final : public DeletionCommandHost, public DeletionFrame
{
public:
    explicit DeletionHost(CMainFrame& frame)
        : frame(frame), log(frame.outputWnd()), membersView(frame.membersView()),
          groupList(frame.duplicatesWnd() != nullptr ? frame.duplicatesWnd()->groupList() : nullptr)
    {
    }

    ScanIndex& Index() override { return frame.session().index(); }
    std::string SelectedGroupName() override
    {
        return frame.duplicatesWnd() != nullptr ? frame.duplicatesWnd()->GetSelectedGroupName() : std::string();
    }
    DeletionPanes Panes() override
    {
        DeletionPanes panes;
        panes.log = &log;
        panes.membersView = frame.membersView() != nullptr ? &membersView : nullptr;
        panes.groupList = frame.duplicatesWnd() != nullptr ? &groupList : nullptr;
        panes.frame = this;
        return panes;
    }
    QWidget* DialogParent() override { return &frame; }
    void AddRestartRow() override
    {
        if (frame.categoryList() != nullptr)
            frame.categoryList()->AddItem(-1, QString::fromLatin1(DeletionCommands::RestartRowTitle),
                                          QStringLiteral(".tmp"), QString(), QString());
    }
    void RunAddFolders() override { frame.RunScanSheet(IDC_BUTTON_ADD_ADDITIONAL_FOLDERS); }

    // The two safety settings, read anew for every command: General Options may have changed them.
    void ApplySettings(DeletionCommands& commands)
    {
        commands.SetSafety(ReadSetting(QStringLiteral("DeleteOnlyIdenticalCopies"), 0) != 0, &frame.contentVerdicts());
        const bool toTrash = ReadSetting(QStringLiteral("MoveToTrash"), 0) != 0;
        if (toTrash != trashing) {
            commands.SetFileRemover(toTrash ? &trash : nullptr);
            trashing = toTrash;
        }
    }

    void PruneCategoryList() override { frame.PruneCategoryList(); }
    void ClearCheckCounters() override { frame.ClearCheckCounters(); }
    // Zeros would hide the originals that are still on the disk: the totals are derived from the index instead,
    // and again when the command ends.
    void ZeroScanTotals() override { frame.ShowFiguresAfterDeletion(); }

private:
    CMainFrame& frame;
    OutputPaneDeletedLog log;
    MembersViewAdapter membersView;
    GroupListAdapter groupList;
    platform::TrashFileRemover trash;
    bool trashing = false;
};

void CMainFrame::WireDeletionCommands()
{
    // "Delete Selected" is offered only while the listed group has checked duplicates to delete.
    if (membersView() != nullptr)
        connect(membersView(), &CIterationsListFormView::SelectionBadgesChanged, this,
                &CMainFrame::UpdateDeleteSelectedCommand);
    if (duplicatesWnd() != nullptr)
        connect(duplicatesWnd()->groupList(), &CListBoxCategories::SelectionReported, this,
                &CMainFrame::UpdateDeleteSelectedCommand);
    UpdateDeleteSelectedCommand();
}

DeletionCommands* CMainFrame::deletionCommands()
{
    if (!deletion) {
        deletionHost = std::make_shared<DeletionHost>(*this);
        deletion = new DeletionCommands(*deletionHost, this);
        // After a deletion the figures, the badges and the command's own state follow what is left.
        connect(deletion, &DeletionCommands::DeletionFinished, this, &CMainFrame::ShowFiguresAfterDeletion);
        connect(deletion, &DeletionCommands::DeletionFinished, this, &CMainFrame::UpdateDeleteSelectedCommand);
    }
    return deletion;
}

void CMainFrame::UpdateDeleteSelectedCommand()
{
    if (commandSet == nullptr)
        return;
    if (QAction* action = commandSet->action(IDC_BUTTON_DELETE_SELECTED_DUPLICATES))
        action->setEnabled(deletionCommands()->DeleteSelectedEnabled());
}

void CMainFrame::OnDeleteSelected()
{
    DeletionCommands* commands = deletionCommands();
    deletionHost->ApplySettings(*commands);
    commands->DeleteSelected();
}

void CMainFrame::OnDeleteAllSelected()
{
    DeletionCommands* commands = deletionCommands();
    deletionHost->ApplySettings(*commands);
    commands->DeleteAllSelected();
}

void CMainFrame::OnDeleteAllDuplicates()
{
    DeletionCommands* commands = deletionCommands();
    deletionHost->ApplySettings(*commands);
    commands->DeleteAllDuplicates();
}

// Each box is set through the members view's model, so every change that really happens goes through the
// view's own bookkeeping (the index, the counters and the badges), as a click on the box would.
void CMainFrame::ApplyCheckCommand(int command)
{
    CIterationsListFormView* view = membersView();
    if (view == nullptr || duplicatesWnd() == nullptr || duplicatesWnd()->GetSelectedGroupName().empty())
        return;
    MemberListModel* model = view->members();
    for (const QModelIndex& row : view->MemberRows()) {
        const bool checked = model->data(row, Qt::CheckStateRole).toInt() == Qt::Checked;
        const bool wanted = command == ID_BUTTON_CHECK_ALL_DUPLICATES ? true
                            : command == ID_BUTTON_CHECK_NONE         ? false
                                                                      : !checked;
        if (wanted != checked)
            model->setData(row, wanted ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    UpdateDeleteSelectedCommand();
}

void CMainFrame::OnCheckAllDuplicates()
{
    ApplyCheckCommand(ID_BUTTON_CHECK_ALL_DUPLICATES);
}

void CMainFrame::OnCheckNone()
{
    ApplyCheckCommand(ID_BUTTON_CHECK_NONE);
}

void CMainFrame::OnInvertSelection()
{
    ApplyCheckCommand(ID_BUTTON_INVERT_SELECTION);
}
