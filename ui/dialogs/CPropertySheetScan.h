#pragma once

#include <QDialog>

class CMainFrame;
class CSearchLocations_LogicalDrives;
class QDialogButtonBox;
class QTabWidget;

// The scan dialog: a resizable sheet with the single page CSearchLocations_LogicalDrives. The caller reads
// the two counts after the modal run; a cancelled sheet leaves both at 0.
class CPropertySheetScan : public QDialog
{
    Q_OBJECT

public:
    // Without a parent the sheet is centred over the frame.
    explicit CPropertySheetScan(CMainFrame* frame, QWidget* parent = nullptr);

    CSearchLocations_LogicalDrives* page() const { return searchPage; }
    QDialogButtonBox* buttons() const { return buttonBox; }

    // Checked drive rows at OK (the drives list has no check boxes, so always 0) and checked folder rows.
    int drivesSelected = 0;
    int foldersSelected = 0;

    void accept() override;
    void reject() override;
    void done(int result) override;

private:
    CMainFrame* mainFrame;
    QTabWidget* pages;
    CSearchLocations_LogicalDrives* searchPage;
    QDialogButtonBox* buttonBox;
    bool closing = false;
};
