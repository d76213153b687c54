#include "chrome/DesktopLauncher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QMessageBox>

namespace DesktopLauncher
{

namespace
{

Opener& CurrentOpener()
{
    static Opener opener;
    return opener;
}

} // namespace

void SetOpener(Opener opener)
{
    CurrentOpener() = std::move(opener);
}

QString ShownTarget(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

bool Open(const QUrl& url, QWidget* parent)
{
    const Opener& opener = CurrentOpener();
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        ShowFailure(url, parent);
    return opened;
}

namespace
{

// A message box whose text stays selectable: a box restyles its text as the style says on every style change,
// and the window's looks change the style.
class SelectableMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void changeEvent(QEvent* event) override
    {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
            setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
};

} // namespace

QMessageBox* ShowFailure(const QUrl& url, QWidget* parent)
{
    const bool isFile = url.isLocalFile();
    auto* box = new SelectableMessageBox(
        QMessageBox::Warning, QApplication::applicationDisplayName(),
        (isFile ? QApplication::translate("DesktopLauncher", "Could not open the file or folder:")
                : QApplication::translate("DesktopLauncher", "Could not open the address:")) +
            QStringLiteral("\n") + ShownTarget(url),
        QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("launcherFailure"));
    box->setInformativeText(
        isFile ? QApplication::translate("DesktopLauncher",
                                         "No file manager is set up, or it failed. The path above can be selected and "
                                         "copied.")
               : QApplication::translate("DesktopLauncher",
                                         "No program is set up to open it, or it failed. The address above can be "
                                         "selected and copied."));
    // Plain text: a path may hold "<" or "&", and the user must be able to copy exactly what is shown.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}

} // namespace DesktopLauncher
