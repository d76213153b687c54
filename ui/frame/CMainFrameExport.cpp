// "Export Results...": the results as they stand, deletions included, to a CSV, JSON or HTML file.

#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"

#include "controllers/ExportController.h"
#include "panes/COutputWnd.h"
#include "scan/GroupIndex.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace
{

// Empty unless a test installs one; while empty, the export uses the save-file dialog.
CMainFrame::SaveFileChooser& ExportFileChooser()
{
    static CMainFrame::SaveFileChooser chooser;
    return chooser;
}

} // namespace

void CMainFrame::SetExportFileChooser(SaveFileChooser chooser)
{
    ExportFileChooser() = std::move(chooser);
}

void CMainFrame::OnExportResults()
{
    const QString path =
        ExportFileChooser() ? ExportFileChooser()(this)
                            : QFileDialog::getSaveFileName(this, tr("Export Results"), QString(),
                                                           tr("CSV files (*.csv);;JSON files (*.json);;"
                                                              "Web pages (*.html *.htm)"));
    // Cancelling the dialog gives an empty path, and nothing is written.
    if (path.isEmpty())
        return;
    // The path goes to the controller in the local file-name encoding. Per the message below, the
    // file's ending decides the format.
    const ExportOutcome outcome =
        ExportController(session().index(), contentVerdicts()).Export(QFile::encodeName(path).toStdString());
    // An unrecognised ending only warns with the path; the output pane logs nothing.
    if (outcome.status == ExportStatus::UnknownFormat) {
        QMessageBox::warning(this, tr("Export Results"),
                             tr("Choose a file name that ends in .csv, .json or .html: the ending decides the "
                                "format.\n%1").arg(path));
        return;
    }
    if (outcome.status == ExportStatus::Failed) {
        // The controller's error text is decoded back from the file-name encoding before it is
        // shown.
        QMessageBox::warning(this, tr("Export Results"), QFile::decodeName(QByteArray::fromStdString(outcome.error)));
        return;
    }
    // Only a successful export is logged in the Output pane.
    if (outputWnd() != nullptr)
        outputWnd()->InsertMainLine(tr("Results exported to %1.").arg(path));
}
