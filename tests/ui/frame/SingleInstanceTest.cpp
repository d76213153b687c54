// One Ferrulo per user: this process plays the running one on a private session bus (the test runs under
// dbus-run-session) and starts the real program beside it.

#include "frame/CFerrulo_App.h"
#include "frame/CMainFrame.h"
#include "frame/SingleInstance.h"

#include "tests/ui/GuiTestMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Plays the running instance inside this process, starts the program as a second process for each
// data row, then checks what reached the running window.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void secondStart_data();
    void secondStart();

private:
    // Working directory of the second process; it also holds that process's config home and the
    // snapshot image.
    std::unique_ptr<QTemporaryDir> folder;
    // The window the bus service acts on while it is served.
    std::unique_ptr<CMainFrame> frame;
};

void SingleInstanceTest::initTestCase()
{
    // Without a session bus there is nothing to own, so the whole test stops here.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session: no session bus");
    // This process must claim the single-instance name and end up as its owner on the bus.
    QCOMPARE(SingleInstance::ClaimOrHandOver(QString()), SingleInstance::Claim::Owned);
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    QCOMPARE(bus->serviceOwner(QStringLiteral("com.kolvera.Ferrulo")).value(), QDBusConnection::sessionBus().baseService());
}

void SingleInstanceTest::init()
{
    // The program's native user settings are cleared so every row starts from defaults.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
              QStringLiteral("Ferrulo v2.17"))
        .clear();
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // Empty file that the hand-over row names relatively to the second process.
    QFile notes(folder->filePath(QStringLiteral("notes of the week.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    frame = std::make_unique<CMainFrame>();
    frame->CancelStartupSequence();
    frame->show();
    // Minimized, so a hand-over can be seen as the window no longer being minimized.
    frame->showMinimized();
    SingleInstance::Serve(frame.get());
}

void SingleInstanceTest::cleanup()
{
    // The service lets go of the frame before the frame is destroyed.
    SingleInstance::Serve(nullptr);
    frame.reset();
    folder.reset();
}

void SingleInstanceTest::secondStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withBus");
    QTest::addColumn<bool>("handedOver");  // the running window came forward and the new start ended
    QTest::addColumn<QString>("title");    // the running window's title afterwards; empty: as it was
    QTest::addColumn<QString>("message");  // what a message box of the running window names; empty: none
    const QString ownTitle;
    QTest::newRow("plain start brings the window forward") << QStringList{} << true << true << ownTitle << QString();
    QTest::newRow("a file goes to the running window, relative to the new start's folder")
        << QStringList{QStringLiteral("notes of the week.txt")} << true << true
        << QStringLiteral("notes of the week.txt - Ferrulo") << QString();
    // gone.txt is never created in the folder, so it cannot be opened.
    QTest::newRow("a file that cannot be opened: the running window says so")
        << QStringList{QStringLiteral("gone.txt")} << true << true << ownTitle << QStringLiteral("gone.txt");
    QTest::newRow("--new-instance opens a window of its own")
        << QStringList{QStringLiteral("--new-instance")} << true << false << ownTitle << QString();
    // The snapshot writes shot.png at the given size, neither asking the running window nor
    // showing one of its own.
    QTest::newRow("a snapshot never asks") << QStringList{QStringLiteral("--snapshot"), QStringLiteral("shot.png"),
                                                          QStringLiteral("--size"), QStringLiteral("640x480")}
                                           << true << false << ownTitle << QString();
    QTest::newRow("no session bus: runs on its own") << QStringList{} << false << false << ownTitle << QString();
}

void SingleInstanceTest::secondStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withBus);
    QFETCH(bool, handedOver);
    QFETCH(QString, title);
    QFETCH(QString, message);

    if (title.isEmpty())
        title = frame->windowTitle();
    // Each hand-over emits Activated once, so the count tells a hand-over from a separate start.
    QSignalSpy activated(SingleInstance::Service(), &ApplicationBusService::Activated);
    // A message box of the running window is read and closed, as a user would.
    QStringList messages;
    // Polls every 50 ms, since the box is modal and the test cannot wait on it directly.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&messages] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages << box->text() + QLatin1Char(' ') + box->informativeText();
            box->reject();
        }
    });
    closer.start(50);
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A config home inside the temporary folder keeps the second process away from the user's
    // settings.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder->filePath(QStringLiteral("config")));
    // A window of its own quits once shown and says so.
    environment.insert(QStringLiteral("FERRULO_QUIT_AFTER_SHOW"), QStringLiteral("1"));
    // The desktop's permission to raise a window is passed on to the running one.
    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-%1").arg(QTest::currentDataTag()));
    // Removed from this process, so a token found here afterwards can only have come through the
    // hand-over.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    if (!withBus)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + folder->filePath(QStringLiteral("no-bus")));
    second.setProcessEnvironment(environment);
    // Relative file arguments resolve against this folder, and the snapshot lands in it.
    second.setWorkingDirectory(folder->path());
    second.start(QStringLiteral(FERRULO_EXECUTABLE), arguments);
    QVERIFY(second.waitForStarted());
    // The running window answers from this event loop, so wait without blocking it.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 60000);
    const QByteArray output = second.readAllStandardOutput();
    QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(second.readAllStandardError())));

    QCOMPARE(activated.count(), handedOver ? 1 : 0);
    // The second process prints this line when it shows a window of its own.
    const bool ownWindow = output.contains("main window shown after");
    QCOMPARE(ownWindow, !handedOver && !arguments.contains(QStringLiteral("--snapshot")));
    if (arguments.contains(QStringLiteral("--snapshot")))
        QVERIFY(QFile::exists(folder->filePath(QStringLiteral("shot.png"))));
    if (handedOver)
        QVERIFY(!frame->isMinimized());
    QCOMPARE(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"),
             handedOver ? QStringLiteral("token-%1").arg(QTest::currentDataTag()) : QString());
    // Polled, giving the running window's event loop time to apply an opened file.
    QTRY_COMPARE(frame->windowTitle(), title);
    if (message.isEmpty()) {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    } else {
        // Polled until the 50 ms closer has caught the box.
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(message), qPrintable(messages.first()));
    }
}

int main(int argc, char** argv)
{
    return RunGuiTest<CFerrulo_App, SingleInstanceTest>(argc, argv);
}

#include "SingleInstanceTest.moc"
