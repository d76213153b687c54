#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// The one page of the General Options sheet. The six flags belong to the page; the sheet reads them from
// the settings store and writes them back, so the check boxes only mirror them while the sheet is open.
class CGeneralOptions : public QWidget
{
    Q_OBJECT

public:
    // Control ids of the check boxes, used as their object names ("box1085", ...).
    enum ControlId {
        IdShowProductTour = 1085,
        IdShowScanSheet = 1086,
        IdDisplayDeleteSelected = 1054,
        IdDisplayDeleteAllSelected = 1088,
        IdDisplayDeleteAll = 1020,
        IdRestartScan = 1089,
        // Beyond the classic page: the "Safety" group.
        IdDeleteOnlyIdentical = 1090,
        IdMoveToTrash = 1091,
    };

    explicit CGeneralOptions(QWidget* parent = nullptr);

    // The box with the given control id, or nullptr.
    QCheckBox* box(int controlId) const;

    // The "Display Delete ..." boxes show the inverse of their hide flags.
    void SetBoxesFromFlags();
    void ReadBoxesIntoFlags();

    bool showProductTour = false;
    bool showScanSheet = false;
    bool hideDeleteSelected = false;
    bool hideDeleteAllSelected = false;
    bool hideDeleteAll = false;
    bool restartScan = false;
    bool deleteOnlyIdentical = false;
    bool moveToTrash = false;
    QStringList excludedFolderPatterns;
    int minimumFileSize = 0;
    // 0 stands for "Automatic": each drive's or folder's file system decides.
    int foldersInFlight = 0;

    QLineEdit* exclusionsEdit() const { return patternsEdit; }
    QSpinBox* minimumSizeBox() const { return minimumSizeSpin; }
    QSpinBox* foldersInFlightBox() const { return foldersInFlightSpin; }

private:
    QCheckBox* showProductTourBox;
    QCheckBox* showScanSheetBox;
    QCheckBox* deleteSelectedBox;
    QCheckBox* deleteAllSelectedBox;
    QCheckBox* deleteAllBox;
    QCheckBox* restartScanBox;
    QCheckBox* deleteOnlyIdenticalBox;
    QCheckBox* moveToTrashBox;
    QLineEdit* patternsEdit;
    QSpinBox* minimumSizeSpin;
    QSpinBox* foldersInFlightSpin;
};
