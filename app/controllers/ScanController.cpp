#include "controllers/ScanController.h"

#include "controllers/LogSink.h"
#include "controllers/ScanRowSink.h"
#include "project/ScanExclusions.h"
#include "report/Format.h"
#include "scan/RootScanner.h"

#include <QEventLoop>
#include <QFile>

#include <algorithm>

namespace
{

// Rows are repainted at most this often; a worker's later reports replace its earlier ones meanwhile.
constexpr int RowRefreshInterval = 16;
// How long one round of a wait for workers may process events before it looks at their states again.
constexpr int WaitRoundMilliseconds = 50;

QString FromBytes(const std::string& text)
{
    return QFile::decodeName(QByteArray::fromStdString(text));
}

QString Number(std::uint64_t value)
{
    return QString::fromStdString(FormatNumber(value));
}

} // namespace

ScanController::ScanController(ScanIndex& scanIndex, LogSink& logSink, QObject* parent)
    : QObject(parent), index(scanIndex), log(logSink), rowSink(std::make_shared<ScanRowSink>()),
      workerTable(std::make_unique<WorkerTable>(scanIndex))
{
    reportTimer.setSingleShot(true);
    connect(&reportTimer, &QTimer::timeout, this, &ScanController::ApplyReports);
    connect(rowSink.get(), &ScanRowSink::ReportsPending, this, &ScanController::OnReportsPending,
            Qt::QueuedConnection);
    sinceLastReport.start();
}

ScanController::~ScanController()
{
    rowSink->Close();
    // Joins every worker before the sink goes away.
    workerTable.reset();
}

std::uint64_t ScanController::MakeRowId()
{
    return workerTable->MakeRowId();
}

bool ScanController::StartRoot(int row, const QByteArray& path, std::uint64_t rowId)
{
    const bool overLimit = row >= MaxScanRows || workerTable->size() >= WorkerTable::Capacity;
    workerTable->SetScanFilters(StoredScanFilters());
    workerTable->SetFoldersInFlight(static_cast<std::uint32_t>(StoredFoldersInFlight()));
    EmptyIndexOnce();
    if (workerTable->StartRootWorker(row, path.toStdString(), rowId, rowSink))
        return true;
    const QString folder = QFile::decodeName(path);
    if (overLimit)
        log.WriteLine(tr("Not scanned: %1 (one scan takes at most %2 folders; delete rows and add it again in a new "
                         "scan).")
                          .arg(folder, Number(WorkerTable::Capacity)));
    else
        log.WriteLine(tr("Not scanned: %1 (no thread could be started for it).").arg(folder));
    return false;
}

void ScanController::EmptyIndexOnce()
{
    // No worker of this opening runs before the first one starts, and the previous opening's workers were all
    // joined before its controller went.
    if (indexEmptied)
        return;
    indexEmptied = true;
    ClearIndex(index);
}

void ScanController::OnReportsPending()
{
    const qint64 since = sinceLastReport.elapsed();
    if (since >= RowRefreshInterval)
        ApplyReports();
    else if (!reportTimer.isActive())
        reportTimer.start(static_cast<int>(RowRefreshInterval - since));
}

void ScanController::ApplyReports()
{
    sinceLastReport.restart();
    for (const ScanRowSink::Report& report : rowSink->TakeReports())
        emit RowChanged(report.rowId, report.state, report.filesFound, report.totalBytes);
    for (const std::uint64_t rowId : rowSink->TakeEndedRows())
        WriteRootOutcome(rowId);
}

void ScanController::WriteRootOutcome(std::uint64_t rowId)
{
    for (std::size_t i = 0; i < workerTable->size(); ++i) {
        const ScanRoot& root = workerTable->root(i);
        if (root.rowId != rowId || root.GetState() != ScanState::Deletable)
            continue;
        // The last report may have been refused (the list was closing); the row still ends with what happened.
        emit RowChanged(rowId, root.finalState, root.filesFound.load(), root.totalBytes.load());
        const std::uint64_t smallFiles = root.smallFilesSkipped.load();
        if (!root.excludedFolders.empty() || smallFiles > 0)
            emit RootFilteredOut(rowId, root.excludedFolders.size(), smallFiles, root.filters.minimumFileSize);
        for (const std::string& folder : root.excludedFolders)
            log.WriteLine(tr("Excluded folder: %1").arg(FromBytes(folder)));
        if (smallFiles > 0)
            log.WriteLine(tr("%1 files smaller than %2 bytes left out of %3.")
                              .arg(Number(smallFiles), Number(root.filters.minimumFileSize), FromBytes(root.path)));
        for (const std::string& error : root.errors)
            log.WriteLine(FromBytes(error));
        for (const std::string& folder : root.unreadableFolders) {
            const bool told = std::any_of(root.errors.begin(), root.errors.end(), [&folder](const std::string& error) {
                return error.find(folder) != std::string::npos;
            });
            if (!told)
                log.WriteLine(tr("Could not read the folder %1; it was not scanned.").arg(FromBytes(folder)));
        }
        emit RootEnded(rowId);
        return;
    }
}

bool ScanController::PumpEvents()
{
    QEventLoop loop;
    connect(this, &ScanController::RootEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(WaitRoundMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return true;
}

void ScanController::StopRootAndWait(std::uint64_t rowId)
{
    bool active = false;
    for (std::size_t i = 0; i < workerTable->size(); ++i) {
        if (workerTable->root(i).rowId == rowId) {
            active = IsActiveState(workerTable->root(i).state.load());
            break;
        }
    }
    if (!active)
        return;
    waiting = true;
    workerTable->StopRootWorker(rowId);
    while (!workerTable->IsRootDeletable(rowId))
        PumpEvents();
    // Its final report and its outcome lines, before the caller lets the row go.
    ApplyReports();
    waiting = false;
}

void ScanController::StopAllAndWait()
{
    waiting = true;
    workerTable->StopAllWorkers();
    workerTable->WaitForAllWorkers([this] { return PumpEvents(); });
    // Every worker has been joined: what they reported last is all there is.
    ApplyReports();
    waiting = false;
}

ScanSummary ScanController::Finish()
{
    StopAllAndWait();
    // The end of an opening stands for its scans, none included.
    EmptyIndexOnce();
    const ScanSummary summary = ComputeScanSummary(index.groups);
    emit ScanFinished(static_cast<qint64>(summary.groups), static_cast<qint64>(summary.duplicates),
                      summary.originalBytes, summary.allBytes);
    return summary;
}
