#include "models/ResultListRow.h"

#include "models/DisplayText.h"

#include <QStringBuilder>

void ResultListRow::MakePendingText() const
{
    if (!textPending)
        return;
    textPending = false;
    const QString title = DisplayFileName(fileName);
    // The same text an eager row gets: title, line 2 with its trailing blank, and an empty line 3.
    text = title % QLatin1Char('\n') % pendingLine2 % QLatin1Char(' ') % QLatin1Char('\n');
    iconSource = title;
    pendingLine2 = QString();
}
