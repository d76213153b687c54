/*
 * Passes each of the engine's deleted-file lines to the output pane, decoding the bytes with the
 * local file-name encoding.
 */
#include "frame/OutputPaneDeletedLog.h"

#include "panes/COutputWnd.h"

#include <QByteArray>
#include <QFile>

OutputPaneDeletedLog::OutputPaneDeletedLog(COutputWnd* outputPane) : outputPane(outputPane) {}

void OutputPaneDeletedLog::InsertDeletedLine(const std::string& line)
{
    if (outputPane)
        outputPane->InsertDeletedLine(QFile::decodeName(QByteArray(line.data(), static_cast<qsizetype>(line.size()))));
}
