#pragma once

#include <QObject>
#include <QString>

// The application's document holds no data: the duplicate index, the project file and the settings keep the
// state. Opening a file only makes its name the title; nothing is read from it, and nothing is ever written.
class COrlentaDoc : public QObject
{
    Q_OBJECT

public:
    explicit COrlentaDoc(QObject* parent = nullptr);

    // An empty document: no path, no title of its own.
    void OnNewDocument();
    // Takes the file's name as the title. Fails, with a message naming the file and the reason, when the
    // file cannot be opened for reading; the document is then left as it was.
    bool OnOpenDocument(const QString& path, QString* errorMessage = nullptr);

    // The documentation view's page title becomes the title too, as the caption shows the page being read.
    void SetTitle(const QString& title);
    QString title() const { return documentTitle; }
    QString pathName() const { return documentPath; }

signals:
    void TitleChanged(const QString& title);

private:
    QString documentTitle;
    QString documentPath;
};
