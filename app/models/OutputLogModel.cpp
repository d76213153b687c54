/*
 * Lines are appended to a store, and the rows map to it in reverse. shownCount marks how many
 * lines the view knows of, and lines past it wait until Flush announces them as one block at the
 * top. InsertLine either flushes at once or arms a single-shot timer whose delay grows with the
 * log.
 */
#include "models/OutputLogModel.h"

#include <algorithm>
#include <limits>

namespace
{
// Row numbers are ints: past this the log keeps what it shows and drops further lines.
constexpr std::size_t MaxLines = static_cast<std::size_t>(std::numeric_limits<int>::max());
} // namespace

OutputLogModel::OutputLogModel(QObject* parent) : QAbstractListModel(parent)
{
    flushTimer.setSingleShot(true);
    connect(&flushTimer, &QTimer::timeout, this, &OutputLogModel::Flush);
}

int OutputLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shownCount);
}

QVariant OutputLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= shownCount)
        return {};
    // The tool tip shows a line that is wider than the pane in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return LineAt(index.row());
    return {};
}

void OutputLogModel::InsertLine(const QString& text)
{
    if (lines.size() >= MaxLines)
        return;
    lines.push_back(text);
    // longestLine indexes the store, so it stays valid as lines are added; on a tie the earlier
    // line is kept.
    if (text.size() > lines[longestLine].size())
        longestLine = lines.size() - 1;
    // A pending count of 1 means only this line is waiting. When lines were already held, the
    // timer shows them all together.
    if (shownCount < static_cast<std::size_t>(ImmediateRowLimit) && pendingCount() == 1) {
        Flush();
        return;
    }
    if (!flushTimer.isActive()) {
        // Example: 200,000 shown rows give 50 ms, clamped up to 100; 2,000,000 rows give 500.
        const auto interval = static_cast<int>(shownCount / RowsPerBatchMs);
        flushTimer.start(std::clamp(interval, MinBatchIntervalMs, MaxBatchIntervalMs));
    }
}

void OutputLogModel::Flush()
{
    flushTimer.stop();
    const int count = pendingCount();
    if (count == 0)
        return;
    // New lines are the newest, so they become rows 0 to count-1 and every older row moves down.
    beginInsertRows(QModelIndex(), 0, count - 1);
    shownCount = lines.size();
    endInsertRows();
}

QString OutputLogModel::LineAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= shownCount)
        return {};
    // Row 0 is lines[shownCount - 1]. Held-back lines lie past shownCount and are never read here.
    return lines[shownCount - 1 - static_cast<std::size_t>(row)];
}

int OutputLogModel::LongestLineRow() const
{
    if (longestLine >= shownCount)
        return shownCount == 0 ? -1 : 0;
    return static_cast<int>(shownCount - 1 - longestLine);
}
