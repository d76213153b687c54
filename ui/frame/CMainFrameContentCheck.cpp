// "Compare Contents": every present duplicate of the selected group, or of all groups, compared byte for byte
// with its original on a worker thread; the verdicts fill the members view's Content column and are reused by
// a deletion that keeps only proven copies.

#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"

#include "panes/CIterationsListFormView.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/COutputWnd.h"
#include "controllers/ContentCheckController.h"
#include "frame/ContentCheckProgressDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace
{

// Empty until a test installs a chooser through SetContentScopeChooser; while empty,
// OnCompareContents asks with the message box instead. The function-local static is made on first
// use.
CMainFrame::ContentScopeChooser& ScopeChooser()
{
    static CMainFrame::ContentScopeChooser chooser;
    return chooser;
}

// Offers two accept buttons beside Cancel. Clicking "Selected File" gives SelectedGroup, "All
// Duplicates" gives AllGroups, and Cancel or closing the box gives None.
CMainFrame::ContentScope AskForScope(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Compare Contents"),
                    QObject::tr("Compare the contents of the selected file's duplicates only, or of every "
                                "duplicate found?"),
                    QMessageBox::Cancel, parent);
    QPushButton* group = box.addButton(QObject::tr("&Selected File"), QMessageBox::AcceptRole);
    QPushButton* all = box.addButton(QObject::tr("&All Duplicates"), QMessageBox::AcceptRole);
    box.setDefaultButton(group);
    box.exec();
    // The clicked button is compared rather than exec()'s result, because both added buttons share
    // AcceptRole.
    if (box.clickedButton() == group)
        return CMainFrame::ContentScope::SelectedGroup;
    if (box.clickedButton() == all)
        return CMainFrame::ContentScope::AllGroups;
    return CMainFrame::ContentScope::None;
}

} // namespace

void CMainFrame::SetContentScopeChooser(ContentScopeChooser chooser)
{
    ScopeChooser() = std::move(chooser);
}

void CMainFrame::WireContentCheck()
{
    // The controller reads the session's index and keeps its verdicts in the window's cache, where
    // the Content column, the export and deletion find them.
    contentCheck = new ContentCheckController(session().index(), contentVerdicts(), this);
    // The progress dialog goes before the results are shown; the frame owns it.
    new ContentCheckProgressDialog(*contentCheck, this, this);
    // Whether a run ends normally or is cancelled, the relay shows its last counts and the reasons
    // files could not be read.
    connect(contentCheck, &ContentCheckController::Finished, this, [this](bool cancelled) {
        relay->ShowContentCheckResult(contentCheck->lastCounts(), contentCheck->lastUnreadableReasons(), cancelled);
    });
    if (CIterationsListFormView* view = membersView()) {
        ContentVerdictCache* cache = &contentVerdicts();
        // The members view asks the cache for each original/duplicate pair to fill its Content
        // column.
        view->SetContentLookup([cache](const std::string& original, const std::string& duplicate) {
            return cache->StateFor(original, duplicate);
        });
    }
}

void CMainFrame::OnCompareContents()
{
    // A trigger while a run is still going is ignored.
    if (contentCheck->Running())
        return;
    // When the selected group has no undeleted duplicate, there is nothing to choose between, so
    // every group is compared without asking.
    ContentScope scope = ContentScope::AllGroups;
    if (relay->SelectedGroupHasUndeletedDuplicate())
        scope = ScopeChooser() ? ScopeChooser()(this) : AskForScope(this);
    if (scope != ContentScope::None)
        CompareContents(scope);
}

bool CMainFrame::CompareContents(ContentScope scope)
{
    if (scope == ContentScope::None || contentCheck->Running())
        return false;
    // Without a duplicates pane the group name is empty.
    const std::string name = duplicatesWnd() != nullptr ? duplicatesWnd()->GetSelectedGroupName() : std::string();
    const std::size_t files = contentCheck->Compare(
        scope == ContentScope::SelectedGroup ? ContentCheckScope::SelectedGroup : ContentCheckScope::AllGroups, name);
    // Compare returns how many files it set out to compare. Zero means no run started, so the user
    // is told and false is returned.
    if (files == 0) {
        QMessageBox::information(this, tr("Compare Contents"),
                                 tr("There are no duplicates to compare. Scan for duplicate files first."));
        return false;
    }
    if (outputWnd() != nullptr)
        outputWnd()->InsertMainLine(tr("Comparing the contents of %1 duplicate(s) with their originals...").arg(files));
    return true;
}
