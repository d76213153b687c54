/*
 * Holds the state of the shown results around a ScanIndex, which is either owned or shared. This
 * state covers the shown category, the last category and group reports (used to drop repeated
 * selection signals), each category's remembered group row, and the scan totals. Per-category
 * figures come from helper functions over the index's groups. After new results or a deletion, the
 * counters are derived again and a signal tells the panes.
 */
#include "session/ResultsSession.h"

#include "deletion/CheckMarks.h"

namespace
{

bool InTable(int category)
{
    return category >= 0 && category < CategoryTableSize;
}

} // namespace

// ownIndex is declared before scanIndex, so the owned index exists before the reference is bound
// to it.
ResultsSession::ResultsSession(QObject* parent)
    : QObject(parent), ownIndex(std::make_unique<ScanIndex>()), scanIndex(*ownIndex),
      verdictCache(std::make_unique<ContentVerdictCache>())
{
}

// ownIndex stays null here; the caller keeps the shared index alive.
ResultsSession::ResultsSession(ScanIndex& sharedIndex, QObject* parent)
    : QObject(parent), scanIndex(sharedIndex), verdictCache(std::make_unique<ContentVerdictCache>())
{
}

ResultsSession::~ResultsSession() = default;

void ResultsSession::ResetForNewResults()
{
    // Reports are forgotten first, so the first selection in the new results is handled even if
    // its row number repeats an old one.
    lastGroupReport = -1;
    lastCategoryReport = -1;
    // This emits ShownCategoryChanged only if a category was shown.
    SetShownCategory(-1);
    for (int i = 0; i < CategoryTableSize; ++i)
        scanIndex.categories[i].selectedRow = 0;
    RecountCategoryDuplicates(scanIndex.groups, scanIndex.categories);
    // Emitted last, once the counts agree with the new index.
    emit ResultsReset();
}

bool ResultsSession::AcceptCategoryReport(int report)
{
    // Cleared even for a repeat, so the next group report after any category report is handled.
    lastGroupReport = -1;
    if (report == lastCategoryReport)
        return false;
    lastCategoryReport = report;
    return true;
}

void ResultsSession::SetShownCategory(int category)
{
    if (category == shownCategoryKey)
        return;
    shownCategoryKey = category;
    emit ShownCategoryChanged(category);
}

bool ResultsSession::AcceptGroupReport(int report)
{
    if (report == lastGroupReport)
        return false;
    lastGroupReport = report;
    return true;
}

void ResultsSession::ForgetReports()
{
    lastGroupReport = -1;
    lastCategoryReport = -1;
}

int ResultsSession::RememberedGroupRow(int category) const
{
    // InTable guards the fixed category table against -1 and other rows outside it.
    return InTable(category) ? scanIndex.categories[category].selectedRow : 0;
}

void ResultsSession::RememberGroupRow(int category, int row)
{
    if (InTable(category))
        scanIndex.categories[category].selectedRow = row;
}

DuplicateGroup* ResultsSession::GroupToShow(const std::string& name, int category) const
{
    return FindGroupOfCategory(scanIndex.groups, name, category);
}

std::optional<ResultsSession::CategoryView> ResultsSession::FiguresOfCategory(int category) const
{
    if (!InTable(category))
        return std::nullopt;
    return FiguresOfCategory(category, ComputeCategoryFigures(scanIndex.groups, category));
}

std::optional<ResultsSession::CategoryView> ResultsSession::FiguresOfCategory(int category,
                                                                              const CategoryFigures& counted) const
{
    if (!InTable(category))
        return std::nullopt;
    const FileCategory& entry = scanIndex.categories[category];
    return CategoryView{entry.name, entry.duplicateCount, entry.duplicateSize, counted};
}

std::string ResultsSession::CategoryView::StatusLine() const
{
    return StatusSummaryLine(CategorySummaryLine(name, left.groups, left.duplicates, left.bytes), left.spaceToFree);
}

bool ResultsSession::CategoryHasDuplicatesLeft(int category) const
{
    return CategoryHasUndeletedDuplicates(scanIndex.groups, category);
}

int ResultsSession::CategoryCheckedCount(int category) const
{
    return InTable(category) ? scanIndex.categories[category].checkedCount : 0;
}

void ResultsSession::ClearCheckCounters()
{
    for (int i = 0; i < CategoryTableSize; ++i)
        scanIndex.categories[i].checkedCount = 0;
}

void ResultsSession::StoreScanTotals(const ScanTotals& scanTotals)
{
    totals = scanTotals;
    emit TotalsStored(totals);
}

void ResultsSession::RecountAfterDeletion()
{
    // Check counters and category counts are recounted before the summary, and all four totals
    // fields are then replaced from it.
    RecountCheckCounters(scanIndex);
    RecountCategoryDuplicates(scanIndex.groups, scanIndex.categories);
    const ScanSummary summary = ComputeScanSummary(scanIndex.groups);
    totals.groups = static_cast<qint64>(summary.groups);
    totals.duplicates = static_cast<qint64>(summary.duplicates);
    totals.originalBytes = summary.originalBytes;
    totals.allBytes = summary.allBytes;
    emit TotalsRecounted(totals);
}
