#pragma once

#include "dialogs/CDuplicateQuestionDlg.h"
#include "deletion/DeletionEngine.h"

// "Duplicate Deletion Warning": asks before a deletion, with the number of files it concerns. Its "Do not show
// this dialog again!" box is kept per mode; "Delete All Duplicates" always asks.
class CDuplicateDeleteWarningDlg : public CDuplicateQuestionDlg
{
    Q_OBJECT

public:
    // A mode other than 1 and 2 counts as 0.
    CDuplicateDeleteWarningDlg(DeletionMode deletionMode, int itemCount, QWidget* parent = nullptr);

    static QString SettingsKeyFor(DeletionMode mode);
    static QString MessageFor(DeletionMode mode, int itemCount);

    DeletionMode Mode() const { return deletionMode; }

private:
    DeletionMode deletionMode;
    int itemCount;
};
