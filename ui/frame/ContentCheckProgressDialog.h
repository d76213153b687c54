#pragma once

#include <QObject>
#include <QPointer>

class ContentCheckController;
class QProgressDialog;
class QWidget;

// The progress dialog of "Compare Contents": shown once the controller reports progress, with the file being read
// and Cancel; it goes when the run ends. The window stays usable meanwhile.
class ContentCheckProgressDialog : public QObject
{
    Q_OBJECT

public:
    ContentCheckProgressDialog(ContentCheckController& controller, QWidget* dialogParent, QObject* parent = nullptr);
    ~ContentCheckProgressDialog() override;

    QProgressDialog* progressDialog() const;

private:
    void Show(quint64 filesDone, quint64 filesTotal, const QString& currentPath, bool cancelling);
    void Hide();

    ContentCheckController& controller;
    QWidget* dialogParent;
    QPointer<QProgressDialog> dialog;
};
