#include "frame/SingleInstance.h"

#include "frame/CMainFrame.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace
{

constexpr const char* ApplicationInterface = "org.freedesktop.Application";
// A running Ferrulo busy in a modal loop still answers at once; one that does not answer in this time is hung,
// and the new start runs rather than waiting for it.
constexpr int CallTimeoutMs = 5000;

// What the desktop gave this start to let its window come forward: the running window needs it instead, or the
// window manager may refuse to raise it (focus-stealing prevention).
QVariantMap PlatformData()
{
    QVariantMap data;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    if (const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), startupId);
    return data;
}

bool AskRunningInstance(QDBusConnection& bus, const QString& file)
{
    QDBusMessage call;
    if (file.isEmpty()) {
        call = QDBusMessage::createMethodCall(QString::fromLatin1(SingleInstance::ServiceName),
                                              QString::fromLatin1(SingleInstance::ObjectPath),
                                              QString::fromLatin1(ApplicationInterface), QStringLiteral("Activate"));
        call << PlatformData();
    } else {
        // A relative name means the folder this start was made in, not the running one's.
        const QString absolute = QFileInfo(file).absoluteFilePath();
        call = QDBusMessage::createMethodCall(QString::fromLatin1(SingleInstance::ServiceName),
                                              QString::fromLatin1(SingleInstance::ObjectPath),
                                              QString::fromLatin1(ApplicationInterface), QStringLiteral("Open"));
        call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << PlatformData();
    }
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "ferrulo: the running Ferrulo did not answer (%s); starting another one\n",
                     qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}

} // namespace

SingleInstance::Claim SingleInstance::ClaimOrHandOver(const QString& file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Claim::NoBus;
    // The object first, then the name: whoever finds the name finds the object answering behind it.
    if (!bus.registerObject(QString::fromLatin1(ObjectPath), SingleInstance::Service(), QDBusConnection::ExportAllSlots))
        return Claim::NoBus;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claim = bus.interface()->registerService(
        QString::fromLatin1(ServiceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (claim.isValid() && claim.value() == QDBusConnectionInterface::ServiceRegistered)
        return Claim::Owned;
    bus.unregisterObject(QString::fromLatin1(ObjectPath));
    if (!claim.isValid())
        return Claim::NoBus;
    return AskRunningInstance(bus, file) ? Claim::HandedOver : Claim::NoBus;
}

ApplicationBusService* SingleInstance::Service()
{
    static QPointer<ApplicationBusService> service;
    if (service.isNull())
        service = new ApplicationBusService(QCoreApplication::instance());
    return service;
}

void SingleInstance::Serve(CMainFrame* frame)
{
    SingleInstance::Service()->SetFrame(frame);
}

void ApplicationBusService::SetFrame(CMainFrame* newFrame)
{
    frame = newFrame;
    if (frame == nullptr)
        return;
    // Requests that came while the window was being made.
    if (!pendingFile.isEmpty())
        OpenFile(pendingFile);
    if (activationPending)
        RaiseFrame();
    pendingFile.clear();
    activationPending = false;
}

void ApplicationBusService::Activate(const QVariantMap& platformData)
{
    // Qt's Wayland platform activates a window with the token it finds here.
    const QString token = platformData.value(QStringLiteral("activation-token")).toString();
    if (!token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    if (frame == nullptr) {
        activationPending = true;
        return;
    }
    RaiseFrame();
}

void ApplicationBusService::Open(const QStringList& uris, const QVariantMap& platformData)
{
    // The window shows one document name; like the command line, the first file names it.
    for (const QString& uri : uris) {
        const QUrl url(uri);
        if (!url.isLocalFile())
            continue;
        if (frame == nullptr)
            pendingFile = url.toLocalFile();
        else
            OpenFile(url.toLocalFile());
        break;
    }
    Activate(platformData);
}

void ApplicationBusService::ActivateAction(const QString& actionName, const QVariantList& parameter,
                                           const QVariantMap& platformData)
{
    Q_UNUSED(actionName);
    Q_UNUSED(parameter);
    Activate(platformData);
}

void ApplicationBusService::OpenFile(const QString& path)
{
    // After the reply: a message box here would hold the caller until its timeout, and it would then start a
    // window of its own.
    QMetaObject::invokeMethod(
        frame.data(),
        [target = frame, path] {
            QString error;
            if (!target->OpenDocumentFile(path, &error))
                QMessageBox::warning(target, QStringLiteral("Ferrulo"), error);
        },
        Qt::QueuedConnection);
}

void ApplicationBusService::RaiseFrame()
{
    frame->setWindowState((frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    frame->show();
    frame->raise();
    frame->activateWindow();
    emit Activated();
}
