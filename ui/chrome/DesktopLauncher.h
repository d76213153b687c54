#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QMessageBox;
class QWidget;

// Hands addresses and files to the user's own programs: the browser, the mail program, the file manager. A
// plain X session may have none of them; then the user is told in a message box whose text holds the address
// or path, selectable, so it can be copied and opened by hand, instead of a line on standard error that nobody
// sees.
namespace DesktopLauncher
{

// Opens a URL in the program the desktop has for it; false when there is none or it refused.
using Opener = std::function<bool(const QUrl& url)>;
// Replaces the opener (tests make it fail without a display); an empty one brings back the desktop's.
void SetOpener(Opener opener);

// Opens the URL; when that fails, shows the failure box over `parent` and returns false.
bool Open(const QUrl& url, QWidget* parent);

// The box that says the URL could not be opened. It does not block: it is shown window-modal and deletes
// itself when closed. Returned for tests.
QMessageBox* ShowFailure(const QUrl& url, QWidget* parent);

// What the box shows for a URL: a local file as its path, anything else as the address.
QString ShownTarget(const QUrl& url);

} // namespace DesktopLauncher
