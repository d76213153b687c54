// The worker-thread side of "Compare Contents": the run goes on while the window answers, shows its progress,
// stops on Cancel and never outlives its command.

#include "controllers/ContentCheckController.h"
#include "frame/ContentCheckProgressDialog.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{

// Creates or empties the file and writes the content; a failed open is recorded by QVERIFY, which
// returns from this helper only, so the calling test keeps running.
void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Converts a path to the local file-name encoding as a std::string, the form the tasks and the
// cache lookups below both use, so a lookup matches what the worker stored.
std::string Bytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Holds the worker until the test lets it go, so that what happens meanwhile does not depend on timing.
struct Gate {
    // Written by the test thread and read by the worker, hence atomic; once set it is never
    // cleared.
    std::atomic<bool> open{false};
    // The runner captures this Gate, so the Gate must outlive the run; it polls every millisecond
    // and only then lets the batch run.
    ContentCheckController::BatchRunner Runner()
    {
        return [this](ContentCheckBatch& batch) {
            while (!open.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            batch.Run();
        };
    }
};

} // namespace

class ContentCheckCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void runsOnAWorkerAndStoresWhatItFound();
    void theProgressDialogShowsAndItsCancelStopsTheRun();
    void goingAwayWhileARunGoesStopsTheWorker();

private:
    std::vector<ContentCheckTask> Tasks() const;
    std::unique_ptr<QTemporaryDir> dir;
};

// Runs before each test: original and copy hold equal bytes, other differs in its last byte, and
// no file named missing is written, so the three comparisons give one verdict of each kind.
void ContentCheckCommandTest::init()
{
    dir = std::make_unique<QTemporaryDir>();
    WriteFile(dir->filePath("original"), "the same bytes");
    WriteFile(dir->filePath("copy"), "the same bytes");
    WriteFile(dir->filePath("other"), "the same bytez");
}

// One task compares original against three files, so a run has three comparisons; that 3 is the
// dialog's maximum and the sum of the counts checked in the first test.
std::vector<ContentCheckTask> ContentCheckCommandTest::Tasks() const
{
    std::vector<ContentCheckTask> tasks(1);
    tasks[0].originalPath = Bytes(dir->filePath("original"));
    tasks[0].duplicates = {Bytes(dir->filePath("copy")), Bytes(dir->filePath("other")),
                           Bytes(dir->filePath("missing"))};
    return tasks;
}

void ContentCheckCommandTest::runsOnAWorkerAndStoresWhatItFound()
{
    QWidget window;
    ScanIndex index;
    ContentVerdictCache cache;
    ContentCheckController command(index, cache);
    ContentCheckProgressDialog progress(command, &window);
    // An empty task list starts no run.
    QVERIFY(!command.Start({}));
    Gate gate;
    command.SetBatchRunner(gate.Runner());
    // The spy is attached before Start so an early Finished cannot be missed.
    QSignalSpy finished(&command, &ContentCheckController::Finished);
    QVERIFY(command.Start(Tasks()));
    // Start returns at once, with the worker still held; a second run waits for the first.
    QVERIFY(command.Running());
    QVERIFY(!command.Start(Tasks()));
    QTest::qWait(30); // the window's events go on meanwhile
    // With the gate shut, no finish can have arrived yet.
    QCOMPARE(finished.count(), 0);
    gate.open = true;
    // Opening the gate lets the held worker compare the files; wait spins the event loop until
    // Finished arrives or five seconds pass.
    QVERIFY(finished.wait(5000));
    // Finished's first argument is false for a run that was not cancelled; the Cancel test sees
    // true.
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!command.Running());

    // Each verdict is looked up by the pair of original and duplicate, in that order.
    QCOMPARE(cache.StateFor(Bytes(dir->filePath("original")), Bytes(dir->filePath("copy"))), ContentState::Identical);
    QCOMPARE(cache.StateFor(Bytes(dir->filePath("original")), Bytes(dir->filePath("other"))), ContentState::Differs);
    QCOMPARE(cache.StateFor(Bytes(dir->filePath("original")), Bytes(dir->filePath("missing"))),
             ContentState::Unreadable);
    const ContentCheckCounts& counts = command.lastCounts();
    QCOMPARE(counts.identical, std::size_t(1));
    QCOMPARE(counts.differs, std::size_t(1));
    QCOMPARE(counts.unreadable, std::size_t(1));
    // Only the missing file yields an unreadable reason, and its text names that file.
    QCOMPARE(command.lastUnreadableReasons().size(), std::size_t(1));
    QVERIFY(QString::fromStdString(command.lastUnreadableReasons().front()).contains(QStringLiteral("missing")));
}

void ContentCheckCommandTest::theProgressDialogShowsAndItsCancelStopsTheRun()
{
    QWidget window;
    // The window is shown so the dialog parented to it can become visible.
    window.show();
    ScanIndex index;
    ContentVerdictCache cache;
    ContentCheckController command(index, cache);
    ContentCheckProgressDialog progress(command, &window);
    // With zero delay the progress dialog can appear while the worker is still held at the gate.
    command.SetProgressDelay(0);
    Gate gate;
    command.SetBatchRunner(gate.Runner());
    QSignalSpy finished(&command, &ContentCheckController::Finished);
    QVERIFY(command.Start(Tasks()));

    QTRY_VERIFY(progress.progressDialog() != nullptr && progress.progressDialog()->isVisible());
    QProgressDialog* dialog = progress.progressDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Comparing Contents"));
    QVERIFY(!dialog->accessibleName().isEmpty());
    QCOMPARE(dialog->maximum(), 3);
    // The label still reads 0 of 3 because the worker has not compared anything yet.
    QVERIFY(dialog->labelText().startsWith(QStringLiteral("0 of 3 files compared")));
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    QVERIFY(cancel != nullptr);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // The click lands while the worker is held, so the batch is cancelled before it compares any
    // file.
    QTest::mouseClick(cancel, Qt::LeftButton);

    gate.open = true;
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The dialog goes away after the run ends, hence the polling compare rather than a direct
    // check.
    QTRY_COMPARE(progress.progressDialog(), nullptr);
    // Nothing was compared, so nothing is claimed.
    QCOMPARE(command.lastCounts().unchecked, std::size_t(3));
    QCOMPARE(cache.size(), std::size_t(0));
}

void ContentCheckCommandTest::goingAwayWhileARunGoesStopsTheWorker()
{
    ScanIndex index;
    ContentVerdictCache cache;
    // Declared outside the inner block so the worker's reference stays valid while the destructor
    // waits for it.
    std::atomic<bool> sawCancel{false};
    {
        ContentCheckController command(index, cache);
        // This runner proceeds only once the batch is cancelled, so the run can end only if
        // destroying the command cancels it.
        command.SetBatchRunner([&sawCancel](ContentCheckBatch& batch) {
            while (!batch.Cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawCancel = true;
            batch.Run();
        });
        // Leaving the block destroys command while its worker is still spinning.
        QVERIFY(command.Start(Tasks()));
    }
    // The destructor cancelled the run and waited for the worker, which would otherwise spin forever.
    QVERIFY(sawCancel.load());
    // The cancelled batch stores no verdicts.
    QCOMPARE(cache.size(), std::size_t(0));
}

QTEST_MAIN(ContentCheckCommandTest)
#include "ContentCheckCommandTest.moc"
