#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>

// What a modal message box showed before a test answered it.
struct AnsweredBox {
    bool shown = false;
    QString caption;
    QString text;
};

// Waits (without blocking the event loop) for the next modal dialog, hands it to `act`, and gives up after five
// seconds. Call before the code that opens the dialog; the timer belongs to `context`.
inline void OnNextModalDialog(QObject* context, std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer(context);
    QElapsedTimer clock;
    clock.start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, clock, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr && clock.elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog != nullptr)
            act(dialog);
    });
    timer->start();
}

// Answers the next message box with `button` and records what it said.
inline void AnswerNextMessageBox(QObject* context, QMessageBox::StandardButton button, AnsweredBox* seen)
{
    OnNextModalDialog(context, [button, seen](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box == nullptr) {
            dialog->reject();
            return;
        }
        seen->shown = true;
        seen->caption = box->windowTitle();
        seen->text = box->text();
        if (QAbstractButton* answer = box->button(button))
            answer->click();
        else
            box->reject();
    });
}

// Stands in for the user's browser: QDesktopServices hands it the addresses of the schemes it is registered for.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.append(url); }
};
