#pragma once

#include <QDialog>

class CGeneralOptions;
class QTabWidget;

// The General Options dialog: a resizable sheet with the single page CGeneralOptions. It reads the options
// from the settings store when it is constructed, so each opening constructs a new sheet; OK writes them
// back, Cancel writes nothing.
class CMyPropertySheet : public QDialog
{
    Q_OBJECT

public:
    // Without a parent the sheet is centred over the frame.
    explicit CMyPropertySheet(QWidget* frame, QWidget* parent = nullptr);

    CGeneralOptions* generalOptions() const { return page; }

    void accept() override;
    void done(int result) override;

private:
    void ReadOptions();
    void WriteOptions();

    QWidget* mainFrame;
    QTabWidget* pages;
    CGeneralOptions* page;
};
