#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class ApplicationBusService;
class CMainFrame;

// One window per user: the running Ferrulo owns its application id as a name on the session bus and answers
// the desktop's org.freedesktop.Application calls there; a second start asks it to come forward instead of
// opening a window that would share the settings and the project file with it. GUI thread only.
namespace SingleInstance
{

// The name on the bus, the same id as the desktop entry's, and the object path derived from it.
inline constexpr const char* ServiceName = "com.kolvera.Ferrulo";
inline constexpr const char* ObjectPath = "/com/kolvera/Ferrulo";

enum class Claim {
    Owned,     // this process is the running Ferrulo now
    HandedOver, // another one runs and was asked to come forward (with the file, when one was given)
    NoBus,     // no session bus, or it would not answer: run on our own
};

// Owns the name on the session bus, or, when another process owns it, asks that one to come forward and
// open `file` (may be empty). Call before the window exists: an Owned claim keeps the requests for it until
// Serve() gives it a window.
Claim ClaimOrHandOver(const QString& file);

// The window that answers Activate and Open from now on.
void Serve(CMainFrame* frame);

// The object that answers on the bus; made on first use, owned by the application.
ApplicationBusService* Service();

} // namespace SingleInstance

// org.freedesktop.Application on the bus: Activate raises the window, Open sets the title as a file given on
// the command line does, ActivateAction knows no actions.
class ApplicationBusService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationBusService(QObject* parent = nullptr) : QObject(parent) {}

    void SetFrame(CMainFrame* newFrame);

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData);

signals:
    // The window was brought forward on another start's request.
    void Activated();

private:
    void OpenFile(const QString& path);
    void RaiseFrame();

    QPointer<CMainFrame> frame;
    bool activationPending = false;
    QString pendingFile;
};
