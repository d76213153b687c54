#pragma once

#include "deletion/DeletionEngine.h"

#include <QPointer>

class COutputWnd;

// Gives the deletion engine's lines to the output pane's "Deleted" tab. Paths are bytes in the engine; they
// are decoded for display only. Does nothing once the pane is gone.
class OutputPaneDeletedLog : public DeletedFilesLog
{
public:
    explicit OutputPaneDeletedLog(COutputWnd* outputPane);
    void InsertDeletedLine(const std::string& line) override;

private:
    QPointer<COutputWnd> outputPane;
};
