#pragma once

#include <QDialog>

// The about box: the program's name and version, the maker's notice and an OK button.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
