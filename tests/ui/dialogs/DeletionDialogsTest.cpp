/*
 * Checks the delete warning dialog and the restart scan dialog, which share the
 * CDuplicateQuestionDlg accessors: their texts, fonts and settings keys, and how each answer and
 * the "do not show again" box affect the store. AnswerDialog drives the modal exec by queuing the
 * user's actions to run once the dialog's event loop has started. init removes the four keys the
 * dialogs store, so a box stored by an earlier case cannot make a dialog confirm by itself. A
 * value of 1 stored under a key is what the tests expect to skip the question next time, except in
 * deletion mode 2.
 */
#include "dialogs/CDuplicateDeleteWarningDlg.h"
#include "dialogs/CDuplicateRestartSearchDlg.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace
{

// Removes one key from the Workspace group of the per-user native store and syncs, so that the key
// reads as absent in the next case.
void ForgetSetting(const QString& name)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                    QStringLiteral("Ferrulo v2.17"));
    store.remove(QStringLiteral("Workspace/") + name);
    store.sync();
}

// The four ways a user can end the dialog: either button, the Escape key, or the window's close
// box.
enum class Answer { Yes, No, Escape, CloseBox };

// Shows the dialog modally and answers it as a user would, after checking the box if asked to.
int AnswerDialog(CDuplicateQuestionDlg& dialog, Answer answer, bool checkBox)
{
    // A zero-delay timer fires from inside exec's event loop, after the dialog is shown. Because
    // the dialog is the context object, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, answer, checkBox] {
        // QVERIFY here returns only from the lambda, but a failure is still recorded against the
        // running test.
        QVERIFY(dialog.isVisible());
        // The box is clicked before the answer, so the answer is given with the box already
        // checked.
        if (checkBox)
            QTest::mouseClick(dialog.DoNotShowAgainBox(), Qt::LeftButton);
        switch (answer) {
        case Answer::Yes:
            QTest::mouseClick(dialog.YesButton(), Qt::LeftButton);
            break;
        case Answer::No:
            QTest::mouseClick(dialog.NoButton(), Qt::LeftButton);
            break;
        case Answer::Escape:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        case Answer::CloseBox:
            // close() has the same effect as the window's close box.
            dialog.close();
            break;
        }
    });
    // Returns the result code of exec, Accepted or Rejected.
    return dialog.exec();
}

} // namespace

// The Answer column in answers_data needs its type declared to QMetaType, which is why Answer is
// declared here.
Q_DECLARE_METATYPE(DeletionMode)
Q_DECLARE_METATYPE(Answer)

class DeletionDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Covers the three deletion modes' keys and the restart dialog's key.
        for (const char* key : {"DoNotShowAgain_DeleteSelected", "DoNotShowAgain_DeleteAllSelected",
                                "DoNotShowAgain_DeleteAll", "RestartScan"})
            ForgetSetting(QString::fromLatin1(key));
    }

    // Mode is given as an int and cast to DeletionMode in the test. The row with mode 9 expects
    // the wording and key of mode 0. Only mode 2, deleting all duplicates, disables the box.
    void warningTexts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("boxEnabled");
        QTest::newRow("selected") << 0 << 3 << "You are about to delete 3 selected duplicates!"
                                  << "DoNotShowAgain_DeleteSelected" << true;
        // Counts are printed as plain digits, with no thousands separators.
        QTest::newRow("all selected") << 1 << 12345 << "You are about to delete ALL 12345 selected duplicates!"
                                      << "DoNotShowAgain_DeleteAllSelected" << true;
        QTest::newRow("all duplicates") << 2 << 1000000 << "You are about to delete ALL 1000000 duplicate files!"
                                        << "DoNotShowAgain_DeleteAll" << false;
        QTest::newRow("unknown mode") << 9 << 0 << "You are about to delete 0 selected duplicates!"
                                      << "DoNotShowAgain_DeleteSelected" << true;
    }
    void warningTexts()
    {
        QFETCH(int, mode);
        QFETCH(int, count);
        QFETCH(QString, message);
        QFETCH(QString, key);
        QFETCH(bool, boxEnabled);
        // Casts 9 into the enum as well, to check that an unknown mode falls back to mode 0's
        // texts.
        CDuplicateDeleteWarningDlg dialog(static_cast<DeletionMode>(mode), count);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Duplicate Deletion Warning"));
        QCOMPARE(dialog.MessageLabel()->text(), message);
        QCOMPARE(dialog.SecondLabel()->text(), QStringLiteral("Are you sure!?"));
        QCOMPARE(dialog.SettingsKey(), key);
        QCOMPARE(dialog.DoNotShowAgainBox()->text(), QStringLiteral("Do not show this dialog again!"));
        QCOMPARE(dialog.DoNotShowAgainBox()->isEnabled(), boxEnabled);
        QVERIFY(!dialog.DoNotShowAgainBox()->isChecked());
        QCOMPARE(dialog.YesButton()->text(), QStringLiteral("Yes"));
        QCOMPARE(dialog.NoButton()->text(), QStringLiteral("No"));
        // Yes is the default button, so Enter confirms the deletion.
        QVERIFY(dialog.YesButton()->isDefault());
        // Both labels share one font: Tahoma, 14 pixels, demi-bold.
        for (QLabel* label : {dialog.MessageLabel(), dialog.SecondLabel()}) {
            QCOMPARE(label->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(label->font().pixelSize(), 14);
            QCOMPARE(label->font().weight(), QFont::DemiBold);
        }
        // A non-empty accessible name gives screen readers a label for the dialog.
        QVERIFY(!dialog.accessibleName().isEmpty());
    }

    void restartTexts()
    {
        CDuplicateRestartSearchDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Duplicate File Scan"));
        QCOMPARE(dialog.MessageLabel()->text(),
                 QStringLiteral("Would you like to restart a new Duplicate Files Scan?"));
        // The restart dialog has no second line.
        QVERIFY(dialog.SecondLabel()->text().isEmpty());
        QCOMPARE(dialog.SettingsKey(), QStringLiteral("RestartScan"));
        QVERIFY(dialog.DoNotShowAgainBox()->isEnabled());
        QCOMPARE(dialog.MessageLabel()->font().pixelSize(), 14);
    }

    // Only "Yes" confirms, and only "Yes" stores the box.
    void answers_data()
    {
        // The stored column gives the value expected under the mode's key afterwards, or -1 when
        // nothing was written.
        QTest::addColumn<int>("mode");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("checkBox");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("stored"); // -1: nothing stored
        // Modes 0 and 1 get the same six rows, with the mode number as a prefix to keep the row
        // names distinct.
        for (const int mode : {0, 1}) {
            const QByteArray m = QByteArray::number(mode);
            // Yes without the box still writes 0, and Yes with the box writes 1. No, Escape and
            // the close box write nothing, even with the box checked.
            QTest::newRow(m + " yes") << mode << Answer::Yes << false << int(QDialog::Accepted) << 0;
            QTest::newRow(m + " yes, box") << mode << Answer::Yes << true << int(QDialog::Accepted) << 1;
            QTest::newRow(m + " no") << mode << Answer::No << false << int(QDialog::Rejected) << -1;
            QTest::newRow(m + " no, box") << mode << Answer::No << true << int(QDialog::Rejected) << -1;
            QTest::newRow(m + " escape, box") << mode << Answer::Escape << true << int(QDialog::Rejected) << -1;
            QTest::newRow(m + " close box, box") << mode << Answer::CloseBox << true << int(QDialog::Rejected) << -1;
        }
        // In mode 2 the click on the disabled box has no effect, so Yes stores 0.
        QTest::newRow("2 yes, box cannot be checked") << 2 << Answer::Yes << true << int(QDialog::Accepted) << 0;
        QTest::newRow("2 no") << 2 << Answer::No << false << int(QDialog::Rejected) << -1;
    }
    void answers()
    {
        QFETCH(int, mode);
        QFETCH(Answer, answer);
        QFETCH(bool, checkBox);
        QFETCH(int, result);
        QFETCH(int, stored);
        const auto deletionMode = static_cast<DeletionMode>(mode);
        {
            // The scope destroys the dialog before the key is read back.
            CDuplicateDeleteWarningDlg dialog(deletionMode, 5);
            QCOMPARE(AnswerDialog(dialog, answer, checkBox), result);
        }
        // SettingsKeyFor gives the key for a mode without building a dialog.
        const QString key = CDuplicateDeleteWarningDlg::SettingsKeyFor(deletionMode);
        QCOMPARE(ReadSetting(key, -1), stored);
        // A stored box makes the next dialog of modes 0 and 1 confirm at once, never that of mode 2.
        CDuplicateDeleteWarningDlg next(deletionMode, 5);
        // Worked case: the row "0 yes, box" stores 1, so the next dialog confirms by itself, while
        // the row "2 yes, box cannot be checked" stores 0 and it does not.
        QCOMPARE(next.ConfirmsByItself(), stored == 1 && mode != 2);
    }

    void storedBoxConfirmsWithoutShowing()
    {
        WriteSetting(QStringLiteral("DoNotShowAgain_DeleteSelected"), 1);
        // Stored for mode 2 as well, to show that the value is ignored there.
        WriteSetting(QStringLiteral("DoNotShowAgain_DeleteAll"), 1);
        WriteSetting(QStringLiteral("RestartScan"), 1);
        CDuplicateDeleteWarningDlg selected(DeletionMode::SelectedGroup, 2);
        // exec returns Accepted at once and the dialog is never shown.
        QCOMPARE(selected.exec(), int(QDialog::Accepted));
        QVERIFY(!selected.isVisible());
        CDuplicateRestartSearchDlg restart;
        // The restart dialog confirms by itself once its key holds 1.
        QCOMPARE(restart.exec(), int(QDialog::Accepted));
        // "Delete All Duplicates" always asks.
        CDuplicateDeleteWarningDlg all(DeletionMode::AllDuplicates, 2);
        QVERIFY(!all.ConfirmsByItself());
        // Mode 2 still runs its own event loop and takes the answer.
        QCOMPARE(AnswerDialog(all, Answer::No, false), int(QDialog::Rejected));
    }

    void restartAnswers()
    {
        {
            CDuplicateRestartSearchDlg dialog;
            // No with the box checked leaves the key absent.
            QCOMPARE(AnswerDialog(dialog, Answer::No, true), int(QDialog::Rejected));
        }
        QCOMPARE(ReadSetting(QStringLiteral("RestartScan"), -1), -1);
        {
            CDuplicateRestartSearchDlg dialog;
            // Yes with the box checked stores 1 for the next restart dialog.
            QCOMPARE(AnswerDialog(dialog, Answer::Yes, true), int(QDialog::Accepted));
        }
        QCOMPARE(ReadSetting(QStringLiteral("RestartScan"), -1), 1);
    }
};

// Generates main for this test class.
QTEST_MAIN(DeletionDialogsTest)
#include "DeletionDialogsTest.moc"
