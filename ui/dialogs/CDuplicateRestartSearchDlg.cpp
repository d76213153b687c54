/*
 * Sets up the shared question dialog to offer a new scan. Its box is stored under the RestartScan
 * key and is always allowed, and it uses the theme's question icon or the style's one.
 */
#include "dialogs/CDuplicateRestartSearchDlg.h"

#include <QIcon>
#include <QStyle>

CDuplicateRestartSearchDlg::CDuplicateRestartSearchDlg(QWidget* parent)
    : CDuplicateQuestionDlg(QStringLiteral("RestartScan"), true, parent)
{
    setObjectName(QStringLiteral("CDuplicateRestartSearchDlg"));
    SetTexts(tr("Duplicate File Scan"), tr("Would you like to restart a new Duplicate Files Scan?"), QString(),
             QIcon::fromTheme(QStringLiteral("dialog-question"), style()->standardIcon(QStyle::SP_MessageBoxQuestion)),
             tr("Question"));
}
