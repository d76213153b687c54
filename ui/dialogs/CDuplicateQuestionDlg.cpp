/*
 * Implements a modal yes/no question whose "do not show again" choice is kept in a setting under a
 * key the subclass supplies. The constructor reads the stored value once and builds the layout,
 * and a subclass then calls SetTexts to fill in the caption, the messages and the icon. exec()
 * checks the stored flag first and returns Accepted without showing anything when both the flag
 * and boxAllowed are set. Otherwise the dialog runs, and only Confirm writes the box back, just
 * before it accepts.
 */
#include "dialogs/CDuplicateQuestionDlg.h"

#include "settings/Settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace
{

// 311 by 104 dialog units in an 8-point dialog font.
constexpr int DialogWidth = 467;
constexpr int DialogHeight = 169;
constexpr int IconSize = 32;

} // namespace

QFont CDuplicateQuestionDlg::MessageFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Any nonzero stored value counts as set, and 0 is the fallback passed to ReadSetting.
CDuplicateQuestionDlg::CDuplicateQuestionDlg(const QString& settingsKey, bool boxAllowed, QWidget* parent)
    : QDialog(parent), settingsKey(settingsKey), boxAllowed(boxAllowed),
      doNotShowAgain(ReadSetting(settingsKey, 0) != 0), icon(new QLabel(this)), message(new QLabel(this)),
      second(new QLabel(this)), box(new QCheckBox(tr("Do not show this dialog again!"), this)),
      yes(new QPushButton(tr("Yes"), this)), no(new QPushButton(tr("No"), this))
{
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // This is a minimum, not a fixed size: the word-wrapped messages may need more room.
    setMinimumSize(DialogWidth, DialogHeight);

    icon->setFixedSize(IconSize, IconSize);
    icon->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    message->setFont(MessageFont());
    second->setFont(MessageFont());
    message->setWordWrap(true);
    second->setWordWrap(true);
    // Plain text keeps a message containing markup-like characters from being read as rich text.
    message->setTextFormat(Qt::PlainText);
    second->setTextFormat(Qt::PlainText);

    // The box starts unchecked whatever is stored; a shown dialog is one whose stored box did not apply.
    box->setChecked(false);
    // While the box is disabled, Confirm writes 0 whatever the box shows.
    box->setEnabled(boxAllowed);
    yes->setDefault(true);
    yes->setAutoDefault(true);
    no->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);
    layout->setHorizontalSpacing(14);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(message, 0, 1);
    layout->addWidget(second, 1, 1);
    layout->setRowStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(box);
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    connect(yes, &QPushButton::clicked, this, &CDuplicateQuestionDlg::Confirm);
    // "No" declines like Escape and the close box: reject() is QDialog's answer to all three.
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // After a toggle, ConfirmsByItself follows the box instead of the stored setting for the rest
    // of this dialog's life.
    connect(box, &QCheckBox::toggled, this, [this](bool checked) { doNotShowAgain = checked; });
}

void CDuplicateQuestionDlg::SetTexts(const QString& caption, const QString& messageText, const QString& secondText,
                                     const QIcon& iconImage, const QString& iconName)
{
    setWindowTitle(caption);
    message->setText(messageText);
    second->setText(secondText);
    // An empty second text hides its label, so a one-line question leaves no blank row.
    second->setVisible(!secondText.isEmpty());
    icon->setPixmap(iconImage.pixmap(IconSize, IconSize));
    icon->setAccessibleName(iconName);
    setAccessibleName(caption);
    // Screen readers get both texts joined by a space, or the message alone when the second text
    // is empty.
    setAccessibleDescription(secondText.isEmpty() ? messageText : messageText + QLatin1Char(' ') + secondText);
}

int CDuplicateQuestionDlg::exec()
{
    if (ConfirmsByItself()) {
        // setResult keeps result() in line with the return value for callers that check it after
        // exec().
        setResult(QDialog::Accepted);
        return QDialog::Accepted;
    }
    return QDialog::exec();
}

void CDuplicateQuestionDlg::Confirm()
{
    // Stored only on a confirmation: a checked box followed by "No" must not silence every later warning.
    WriteSetting(settingsKey, boxAllowed && box->isChecked() ? 1 : 0);
    accept();
}
