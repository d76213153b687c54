// Times inserting a million lines into the output pane while it is shown, with the event loop running
// between bursts the way it does while a deletion reports file after file.
// Run with QT_QPA_PLATFORM=offscreen when there is no display.
#include "panes/COutputWnd.h"
#include "models/OutputLogModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTabWidget>

#include <cstdio>

namespace
{

constexpr int LineCount = 1'000'000;
constexpr int SampleSize = 100'000;
constexpr int LinesPerBurst = 1'000;
constexpr int SlowLineCount = 10'000;

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    COutputWnd pane;
    pane.resize(800, 300);
    pane.tabs()->setCurrentIndex(1); // the list being written is the one on screen
    pane.show();
    QApplication::processEvents();

    const QString prefix = QStringLiteral("Deleting file: /home/user/Pictures/2019/holiday/IMG_");
    QElapsedTimer timer;
    qint64 firstNanoseconds = 0;
    qint64 lastNanoseconds = 0;
    timer.start();
    for (int line = 0; line < LineCount; ++line) {
        if (line == LineCount - SampleSize)
            timer.restart();
        pane.InsertDeletedLine(prefix + QString::number(line) + QStringLiteral(".jpg"));
        if ((line + 1) % LinesPerBurst == 0)
            QApplication::processEvents();
        if (line + 1 == SampleSize)
            firstNanoseconds = timer.nsecsElapsed();
    }
    pane.deletedModel()->Flush();
    QApplication::processEvents();
    lastNanoseconds = timer.nsecsElapsed();

    // A writer that returns to the event loop after every line, the worst case for the view's layout.
    timer.restart();
    for (int line = 0; line < SlowLineCount; ++line) {
        pane.InsertDeletedLine(prefix + QString::number(line) + QStringLiteral(".png"));
        QApplication::processEvents();
    }
    pane.deletedModel()->Flush();
    QApplication::processEvents();
    const qint64 slowNanoseconds = timer.nsecsElapsed();

    std::printf("lines: %d, event loop every %d lines\n", LineCount, LinesPerBurst);
    std::printf("first %d lines: %.3f us per line\n", SampleSize, firstNanoseconds / 1000.0 / SampleSize);
    std::printf("last  %d lines: %.3f us per line\n", SampleSize, lastNanoseconds / 1000.0 / SampleSize);
    std::printf("then %d lines, event loop after each: %.3f us per line\n", SlowLineCount,
                slowNanoseconds / 1000.0 / SlowLineCount);
    std::printf("rows shown: %d\n", pane.deletedList()->model()->rowCount());
    return 0;
}
