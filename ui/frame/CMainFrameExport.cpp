// "Export Results...": the results as they stand, deletions included, to a CSV, JSON or HTML file.

#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"

#include "panes/COutputWnd.h"
#include "report/ContentCheckTasks.h"
#include "report/ResultsExport.h"
#include "scan/GroupIndex.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace
{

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
    if (path.isEmpty())
        return;
    const std::string bytes = QFile::encodeName(path).toStdString();
    const std::optional<ExportFormat> format = ExportFormatForFileName(bytes);
    if (!format) {
        QMessageBox::warning(this, tr("Export Results"),
                             tr("Choose a file name that ends in .csv, .json or .html: the ending decides the "
                                "format.\n%1").arg(path));
        return;
    }
    // What "Compare Contents" found goes along, as far as it still holds for the files as they are now.
    const ContentVerdictCache& verdicts = contentVerdicts();
    const std::string error =
        ExportResults(bytes, *format, session().index(), [this, &verdicts](const DuplicateGroup& group, std::size_t i) {
            return KnownContentState(session().index(), verdicts, group, i);
        });
    if (!error.empty()) {
        QMessageBox::warning(this, tr("Export Results"), QFile::decodeName(QByteArray::fromStdString(error)));
        return;
    }
    if (outputWnd() != nullptr)
        outputWnd()->InsertMainLine(tr("Results exported to %1.").arg(path));
}
