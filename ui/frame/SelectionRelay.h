#pragma once

#include <QObject>
#include <QPointer>

#include <string>
#include <vector>

class CIterationsListFormView;
class CListBox_Duplicates_DockingPane;
class COutputWnd;
class CPropertiesWnd;
class QLabel;
class QTimer;
class ResultsSession;
struct ContentCheckCounts;
struct DeletionRunSummary;
namespace _category_list_box
{
class CListBoxCategories;
}

// How results and selections travel between the category list, the duplicates pane, the members view, the
// properties pane, the status bar and the output pane. The panes only report what the user chose; this applies
// it to the session and shows the outcome in the others. What is shown after a scan, a selection and a deletion
// is decided here, in one place.
class SelectionRelay : public QObject
{
    Q_OBJECT

public:
    // The panes the relay connects; the members view, the output pane and the properties pane may be missing.
    struct Panes {
        _category_list_box::CListBoxCategories* categoryList = nullptr;
        CListBox_Duplicates_DockingPane* duplicates = nullptr;
        CIterationsListFormView* members = nullptr;
        CPropertiesWnd* properties = nullptr;
        COutputWnd* output = nullptr;
        QLabel* status = nullptr;
    };

    // How the check-mark commands change the boxes of the listed members.
    enum class MemberChecks { All, None, Invert };

    SelectionRelay(ResultsSession& session, const Panes& panes, QObject* parent = nullptr);

    // After the scan sheet has closed: empties the lists and the members view, recounts the categories, refills
    // the category list, selects its first row and reports it. With no checked drive and no checked folder
    // (both counts 0 or less; a cancelled sheet reports both 0) the output pane says so.
    void RefillPanesAfterScan(int checkedDriveCount, int checkedFolderCount);
    // A category row was chosen: wParam-like report (a repeat of the last one is ignored).
    int OnCategorySelected(int report);
    // A group row was chosen.
    int OnGroupSelected(int report);
    // After a deletion: removes the rows of categories without an undeleted duplicate.
    void PruneCategoryList();
    // After a deletion of the checked members of all groups: clears every badge and every category's check count.
    void ClearCheckCounters();
    // After a deletion: every figure the panes show is derived again from the index, so that none counts a file
    // that is gone; the rows of groups and categories without a duplicate left go.
    void ShowFiguresAfterDeletion();
    // After a deletion run: the members view, the group rows, the category rows and their badges follow its
    // summary. A run that did not happen changes nothing.
    void ShowDeletionRun(const DeletionRunSummary& run);
    // A deletion found the results out of date: a category row asks for a new scan.
    void ShowRestartRow();
    // Sets the boxes of the listed members through the members view's model, as clicks would.
    void SetMemberChecks(MemberChecks change);
    // Whether the selected group still has a duplicate that is not marked deleted.
    bool SelectedGroupHasUndeletedDuplicate() const;
    // After a content check: its unreadable files and summary in the output pane, the verdicts in the members
    // view.
    void ShowContentCheckResult(const ContentCheckCounts& counts, const std::vector<std::string>& unreadableReasons,
                                bool cancelled);
    // After each check change in the members view: the badges of the selected category row and group row.
    void UpdateSelectionBadges(int groupChecked, int remaining, int originalChecked, int categoryOriginalsChecked);
    // TIMER_SHOW_GROUP: brings back the group a category had selected once its list is filled.
    QTimer* showGroupTimer() const { return showGroupTimerObject; }

private:
    void OnShowGroupTimer();
    void ShowCategorySummary(const QString& statusLine, const QString& summaryLine);
    void ShowGroup(const QByteArray& name);
    void ShowScanTotals();
    void ShowRecountedTotals();
    int CurrentCategory() const;

    ResultsSession& session;
    _category_list_box::CListBoxCategories* categoryList;
    CListBox_Duplicates_DockingPane* duplicates;
    QPointer<CIterationsListFormView> members;
    QPointer<CPropertiesWnd> properties;
    QPointer<COutputWnd> output;
    QPointer<QLabel> status;
    QTimer* showGroupTimerObject;
};
