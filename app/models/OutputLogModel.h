#pragma once

#include "controllers/LogSink.h"

#include <QAbstractListModel>
#include <QString>
#include <QTimer>

#include <vector>

// A log of text lines shown newest first. Lines are only ever appended to the store and row r shows the
// r-th newest line, so adding a line costs the same with a million lines as with ten.
//
// A list view lays out all its rows again after every insertion, which takes milliseconds once the log is
// long. So while the log is short every line shows at once; once it is long, lines that arrive in a burst
// are held back briefly and shown together in one insertion, in the same order. GUI thread only.
class OutputLogModel : public QAbstractListModel, public LogSink
{
    Q_OBJECT

public:
    // Up to this many rows a new line is shown at once.
    static constexpr int ImmediateRowLimit = 20'000;
    // How long lines wait to be shown in a long log: the longer the log, the dearer each layout of the view,
    // so the fewer layouts per second.
    static constexpr int MinBatchIntervalMs = 100;
    static constexpr int MaxBatchIntervalMs = 500;
    static constexpr int RowsPerBatchMs = 4'000;

    explicit OutputLogModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Adds the line above every other one.
    void InsertLine(const QString& text);
    void WriteLine(const QString& text) override { InsertLine(text); }
    // Shows the lines still held back; does nothing when there are none.
    void Flush();
    int pendingCount() const { return static_cast<int>(lines.size() - shownCount); }

    // The text of a shown row, or an empty string outside the rows.
    QString LineAt(int row) const;
    // The shown row with the most characters, or -1 when there is none.
    int LongestLineRow() const;

private:
    std::vector<QString> lines;
    std::size_t shownCount = 0;
    std::size_t longestLine = 0; // index into lines
    QTimer flushTimer;
};
