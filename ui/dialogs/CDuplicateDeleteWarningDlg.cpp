/*
 * Fills the shared question dialog for one deletion mode. The mode picks the settings key of the
 * stored box and the wording of the message, and the item count is put into that message. Unknown
 * modes are folded into the selected-group case before either choice is made, so the key, the
 * message and the stored mode always agree.
 */
#include "dialogs/CDuplicateDeleteWarningDlg.h"

#include <QIcon>
#include <QStyle>

namespace
{

// Any mode other than AllChecked and AllDuplicates becomes SelectedGroup, so each switch below
// needs only three cases, and the return after the switch serves the group case.
DeletionMode KnownMode(DeletionMode mode)
{
    return mode == DeletionMode::AllChecked || mode == DeletionMode::AllDuplicates ? mode : DeletionMode::SelectedGroup;
}

} // namespace

QString CDuplicateDeleteWarningDlg::SettingsKeyFor(DeletionMode mode)
{
    switch (KnownMode(mode)) {
    case DeletionMode::AllChecked:
        return QStringLiteral("DoNotShowAgain_DeleteAllSelected");
    case DeletionMode::AllDuplicates:
        return QStringLiteral("DoNotShowAgain_DeleteAll");
    case DeletionMode::SelectedGroup:
        break;
    }
    return QStringLiteral("DoNotShowAgain_DeleteSelected");
}

QString CDuplicateDeleteWarningDlg::MessageFor(DeletionMode mode, int itemCount)
{
    const QString count = QString::number(itemCount); // plain digits, no separators
    switch (KnownMode(mode)) {
    case DeletionMode::AllChecked:
        // For example, 1234 checked items give "You are about to delete ALL 1234 selected
        // duplicates!".
        return QStringLiteral("You are about to delete ALL %1 selected duplicates!").arg(count);
    case DeletionMode::AllDuplicates:
        return QStringLiteral("You are about to delete ALL %1 duplicate files!").arg(count);
    case DeletionMode::SelectedGroup:
        break;
    }
    return QStringLiteral("You are about to delete %1 selected duplicates!").arg(count);
}

// Only AllDuplicates gets a disallowed box, so for that mode the stored setting is ignored and
// exec() always shows the dialog.
CDuplicateDeleteWarningDlg::CDuplicateDeleteWarningDlg(DeletionMode deletionMode, int itemCount, QWidget* parent)
    : CDuplicateQuestionDlg(SettingsKeyFor(deletionMode), KnownMode(deletionMode) != DeletionMode::AllDuplicates,
                            parent),
      deletionMode(KnownMode(deletionMode)), itemCount(itemCount)
{
    setObjectName(QStringLiteral("CDuplicateDeleteWarningDlg"));
    // The message is built from the members, which hold the already folded mode. The theme's
    // warning icon falls back to the style's standard one.
    SetTexts(tr("Duplicate Deletion Warning"), MessageFor(this->deletionMode, this->itemCount), tr("Are you sure!?"),
             QIcon::fromTheme(QStringLiteral("dialog-warning"), style()->standardIcon(QStyle::SP_MessageBoxWarning)),
             tr("Warning"));
}
