#pragma once

#include <QDialog>

class CIniFile;
class CSearchLocations_LogicalDrives;
class LogSink;
class QDialogButtonBox;
class QTabWidget;
class ScanController;

// The scan dialog: a resizable sheet with the single page CSearchLocations_LogicalDrives, which scans through the
// controller it is given. The caller reads the two counts after the modal run; a cancelled sheet leaves both
// at 0. The controller, the log sink and the project file must outlive the sheet.
class CPropertySheetScan : public QDialog
{
    Q_OBJECT

public:
    // The sheet opens centred over its parent.
    CPropertySheetScan(ScanController& controller, LogSink& log, CIniFile* projectFile, QWidget* parent);

    CSearchLocations_LogicalDrives* page() const { return searchPage; }
    QDialogButtonBox* buttons() const { return buttonBox; }

    // Checked drive rows at OK (the drives list has no check boxes, so always 0) and checked folder rows.
    int drivesSelected = 0;
    int foldersSelected = 0;

    void accept() override;
    void reject() override;
    void done(int result) override;

private:
    QTabWidget* pages;
    CSearchLocations_LogicalDrives* searchPage;
    QDialogButtonBox* buttonBox;
    bool closing = false;
};
