/*
 * Checks that activating a CPlimsaHyperCtrl emits LinkActivated carrying the kind set with
 * SetKind, for each activation route the data table lists. The table expects one signal for kinds
 * 7, 1 and 8 by left click, space, return or enter. It expects none for kinds 0, 9 and -1, or for
 * a right click.
 */
#include "controls/CPlimsaHyperCtrl.h"

#include <QSignalSpy>
#include <QTest>

class CPlimsaHyperCtrlTest : public QObject
{
    Q_OBJECT

private slots:
    void reportsItsCode_data();
    void reportsItsCode();
};

void CPlimsaHyperCtrlTest::reportsItsCode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("reported");

    for (const QString how : {"click", "space", "return", "enter"}) {
        QTest::addRow("kind 7, %s", qPrintable(how)) << 7 << how << true;
        QTest::addRow("kind 1, %s", qPrintable(how)) << 1 << how << true;
        QTest::addRow("kind 8, %s", qPrintable(how)) << 8 << how << true;
        QTest::addRow("kind 0, %s", qPrintable(how)) << 0 << how << false;
        QTest::addRow("kind 9, %s", qPrintable(how)) << 9 << how << false;
        QTest::addRow("kind -1, %s", qPrintable(how)) << -1 << how << false;
    }
    QTest::newRow("right button") << 7 << "right click" << false;
}

void CPlimsaHyperCtrlTest::reportsItsCode()
{
    QFETCH(int, kind);
    QFETCH(QString, how);
    QFETCH(bool, reported);

    CPlimsaHyperCtrl link(QStringLiteral("Add Additional Folder"));
    link.SetKind(kind);
    link.adjustSize();
    link.show();
    // The widget must be exposed and focused before input is sent, otherwise key clicks would not
    // reach it and the zero-count rows would pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowExposed(&link));
    link.setFocus();
    QSignalSpy activated(&link, &CPlimsaHyperCtrl::LinkActivated);

    if (how == QLatin1String("click"))
        QTest::mouseClick(&link, Qt::LeftButton);
    else if (how == QLatin1String("right click"))
        QTest::mouseClick(&link, Qt::RightButton);
    else if (how == QLatin1String("space"))
        QTest::keyClick(&link, Qt::Key_Space);
    else if (how == QLatin1String("return"))
        QTest::keyClick(&link, Qt::Key_Return);
    else
        QTest::keyClick(&link, Qt::Key_Enter);

    if (!reported) {
        QCOMPARE(activated.count(), 0);
        return;
    }
    QCOMPARE(activated.count(), 1);
    // The signal's first argument is the kind, so a kind-8 row expects 8 here.
    QCOMPARE(activated.first().first().toInt(), kind);
}

QTEST_MAIN(CPlimsaHyperCtrlTest)
#include "CPlimsaHyperCtrlTest.moc"
