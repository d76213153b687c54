#pragma once

#include "report/CategorySummary.h"
#include "scan/ContentCheck.h"
#include "scan/GroupIndex.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The results the window works on: the scan index, the content verdicts found for it, which category and group
// the user has chosen, and the scan's totals. Panes read it and the relay writes the selection into it, so that
// the rules of what is shown after a scan, a selection or a deletion hold without a window. GUI thread only; the
// index itself is filled by scan workers while no pane reads it.
class ResultsSession : public QObject
{
    Q_OBJECT

public:
    // The four figures of "Current Scan", derived from the index (or handed over by the scan dialog).
    struct ScanTotals {
        qint64 groups = 0;
        qint64 duplicates = 0;
        quint64 originalBytes = 0;
        quint64 allBytes = 0;
        bool operator==(const ScanTotals&) const = default;
    };

    // One category as the properties pane and the status bar show it: the counts the category table holds and
    // what is left of its duplicates on the disk.
    struct CategoryView {
        std::string name;
        std::int64_t tableDuplicates = 0;
        std::uint64_t tableBytes = 0;
        ::CategoryFigures left;
        // The status bar's line for what is left: the summary and the space deleting the duplicates would free.
        std::string StatusLine() const;
    };

    // A session with an index of its own.
    explicit ResultsSession(QObject* parent = nullptr);
    // A session over an index that lives elsewhere and outlives it.
    explicit ResultsSession(ScanIndex& sharedIndex, QObject* parent = nullptr);
    ~ResultsSession() override;

    ScanIndex& index() const { return scanIndex; }
    ContentVerdictCache& verdicts() const { return *verdictCache; }

    // New results: nothing is selected, every category's remembered group row goes back to the first (a row of
    // the previous results would name an unrelated group) and the categories' duplicate counts are recounted.
    void ResetForNewResults();

    // A category row reported its selection. False for a repeat of the last report, which changes nothing.
    // Either way no group report is remembered any more: the group list is about to be refilled.
    bool AcceptCategoryReport(int report);
    // The category whose groups the duplicates pane lists; -1 when none. Its row may be gone after a deletion.
    void SetShownCategory(int category);
    int shownCategory() const { return shownCategoryKey; }
    // A group row reported its selection. False for a repeat of the last report.
    bool AcceptGroupReport(int report);
    // Forget the last reports, so that the next of either kind is handled even when it repeats.
    void ForgetReports();

    // The group row a category had selected, to select again when the category comes back; 0 for a category
    // outside the table.
    int RememberedGroupRow(int category) const;
    void RememberGroupRow(int category, int row);
    // The group a row names, when it is still in the index and belongs to the category; nullptr otherwise.
    DuplicateGroup* GroupToShow(const std::string& name, int category) const;
    // The category's name and what is left of its duplicates; nullopt for a category outside the table.
    std::optional<CategoryView> FiguresOfCategory(int category) const;
    // The same with what is left as a fill of the category's list has just counted it, which spares a second
    // walk over the category's groups.
    std::optional<CategoryView> FiguresOfCategory(int category, const ::CategoryFigures& counted) const;
    // Whether a category still has a duplicate that is not deleted, i.e. whether its row stays.
    bool CategoryHasDuplicatesLeft(int category) const;
    // The checked count of a category, 0 outside the table.
    int CategoryCheckedCount(int category) const;
    // After the checked members of every group were deleted: no category counts a check any more.
    void ClearCheckCounters();

    // The category list row selected when the window opened and last closed.
    int savedCategoryRow() const { return savedCategory; }
    void SetSavedCategoryRow(int row) { savedCategory = row; }

    // The scan dialog's totals after OK.
    void StoreScanTotals(const ScanTotals& totals);
    const ScanTotals& scanTotals() const { return totals; }
    // After a deletion: the check counters, the categories' duplicate counts and the totals are derived again
    // from the index, so that none counts a file that is gone. Emits TotalsRecounted, not TotalsStored: the time
    // the scan finished stays.
    void RecountAfterDeletion();

signals:
    void TotalsStored(const ResultsSession::ScanTotals& totals);
    void TotalsRecounted(const ResultsSession::ScanTotals& totals);
    void ShownCategoryChanged(int category);
    void ResultsReset();

private:
    std::unique_ptr<ScanIndex> ownIndex;
    ScanIndex& scanIndex;
    std::unique_ptr<ContentVerdictCache> verdictCache;
    int shownCategoryKey = -1;
    int lastCategoryReport = -1;
    int lastGroupReport = -1;
    int savedCategory = 0;
    ScanTotals totals;
};
Q_DECLARE_METATYPE(ResultsSession::ScanTotals)
