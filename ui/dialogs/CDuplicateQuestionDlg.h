#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

// What the deletion warning and the restart question share: an icon, a message in a semi-bold Tahoma, "Yes"
// (the default) and "No", and a "Do not show this dialog again!" box kept in a setting. Only "Yes" confirms
// while the dialog is shown; "No", Escape and the close box always decline. The box is stored only with a
// "Yes", and a stored box makes exec() confirm at once without showing anything.
class CDuplicateQuestionDlg : public QDialog
{
    Q_OBJECT

public:
    // Confirms at once (QDialog::Accepted) when the stored box allows it; otherwise shows the dialog modally.
    int exec() override;

    // Whether exec() will confirm without showing the dialog.
    bool ConfirmsByItself() const { return boxAllowed && doNotShowAgain; }
    const QString& SettingsKey() const { return settingsKey; }

    QLabel* MessageLabel() const { return message; }
    QLabel* SecondLabel() const { return second; }
    QCheckBox* DoNotShowAgainBox() const { return box; }
    QPushButton* YesButton() const { return yes; }
    QPushButton* NoButton() const { return no; }

    // "Tahoma", 14 pixels, semi-bold, antialiased: the font of the messages.
    static QFont MessageFont();

protected:
    // `boxAllowed` false keeps the box disabled and ignores the stored setting.
    CDuplicateQuestionDlg(const QString& settingsKey, bool boxAllowed, QWidget* parent);
    void SetTexts(const QString& caption, const QString& messageText, const QString& secondText, const QIcon& icon,
                  const QString& iconName);

private:
    void Confirm();

    QString settingsKey;
    bool boxAllowed;
    bool doNotShowAgain;
    QLabel* icon;
    QLabel* message;
    QLabel* second;
    QCheckBox* box;
    QPushButton* yes;
    QPushButton* no;
};
