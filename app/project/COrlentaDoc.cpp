/*
 * Keeps only a document's title and absolute path: OnOpenDocument checks that the file can be
 * opened and takes its name, OnNewDocument clears both, and SetTitle signals each real change.
 */
#include "project/COrlentaDoc.h"

#include <QFile>
#include <QFileInfo>

COrlentaDoc::COrlentaDoc(QObject* parent) : QObject(parent) {}

void COrlentaDoc::OnNewDocument()
{
    documentPath.clear();
    SetTitle(QString());
}

bool COrlentaDoc::OnOpenDocument(const QString& path, QString* errorMessage)
{
    const QFileInfo info(path);
    QString reason;
    if (path.isEmpty())
        reason = tr("No file name was given.");
    else if (!info.exists())
        reason = tr("No such file.");
    else if (info.isDir())
        reason = tr("It is a folder.");
    else {
        // Opened only to learn that it can be; the document reads nothing from it.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            reason = file.errorString();
    }
    // Every failure returns before documentPath or the title is touched, so a failed open leaves
    // the document as it was.
    if (!reason.isEmpty()) {
        if (errorMessage != nullptr)
            *errorMessage = tr("Could not open %1: %2").arg(path, reason);
        return false;
    }
    documentPath = info.absoluteFilePath();
    SetTitle(info.fileName());
    return true;
}

void COrlentaDoc::SetTitle(const QString& title)
{
    // A repeated title is dropped, so TitleChanged fires only on a change.
    if (title == documentTitle)
        return;
    documentTitle = title;
    emit TitleChanged(documentTitle);
}
