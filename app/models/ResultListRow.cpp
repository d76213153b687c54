#include "models/ResultListRow.h"

#include "models/DisplayText.h"
#include "report/CategorySummary.h"

#include <QStringBuilder>

void ResultListRow::MakePendingText() const
{
    if (!textPending)
        return;
    textPending = false;
    const QString title = DisplayFileName(fileName);
    if (pendingDuplicates >= 0) {
        GroupFigures figures;
        figures.duplicates = pendingDuplicates;
        pendingLine2 = QString::fromStdString(DuplicatesRowText(figures));
        pendingDuplicates = -1;
    }
    // The same text an eager row gets: title, line 2 with its trailing blank, and an empty line 3.
    text = title % QLatin1Char('\n') % pendingLine2 % QLatin1Char(' ') % QLatin1Char('\n');
    iconSource = title;
    pendingLine2 = QString();
}
