#include "controls/CWhiteColorStatic.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

class CWhiteColorStaticTest : public QObject
{
    Q_OBJECT

private slots:
    void aTextTooWideIsShortenedNotCut();
};

void CWhiteColorStaticTest::aTextTooWideIsShortenedNotCut()
{
    const QString path = QStringLiteral("/home/someone/Pictures/2024/Holidays/Coast/family-at-the-beach.jpg");
    CWhiteColorStatic label(path);
    label.resize(120, 20);
    // Without an elide mode it is a plain label.
    QCOMPARE(label.shownText(), path);
    label.setElideMode(Qt::ElideMiddle);
    label.resize(label.fontMetrics().horizontalAdvance(path) + 20, 20);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.shownText(), path);

    label.resize(120, 20);
    const QString shown = label.shownText();
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    // Both ends stay: the start of the path and the file name's end.
    QVERIFY(shown.startsWith(QStringLiteral("/h")));
    QVERIFY(shown.endsWith(QStringLiteral("pg")));
    QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= label.contentsRect().width());
    QCOMPARE(label.text(), path);

    // Hovering shows the whole text.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&label, &help);
    QTRY_COMPARE(QToolTip::text(), path);
    QToolTip::hideText();
    // A label that fits again has no tooltip of its own.
    label.resize(label.fontMetrics().horizontalAdvance(path) + 20, 20);
    QCOMPARE(label.shownText(), path);
}

QTEST_MAIN(CWhiteColorStaticTest)
#include "CWhiteColorStaticTest.moc"
