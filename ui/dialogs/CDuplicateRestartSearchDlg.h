#pragma once

#include "dialogs/CDuplicateQuestionDlg.h"

// "Duplicate File Scan": offers a new scan after "Delete All Duplicates" has left the results stale.
class CDuplicateRestartSearchDlg : public CDuplicateQuestionDlg
{
    Q_OBJECT

public:
    explicit CDuplicateRestartSearchDlg(QWidget* parent = nullptr);
};
