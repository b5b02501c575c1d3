/*
 * Runs slices of Qt's event loop from inside long work, and pushes and pops the wait cursor on
 * Qt's override stack, so nested busy scopes unwind correctly.
 */
#include "platform/Busy.h"
#include <QGuiApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QThread>

BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

namespace {
QEventLoop::ProcessEventsFlags flagsFor(UserInput input) {
    return input == UserInput::Held ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}
} // namespace

void ProcessMessages(UserInput input, int maxMs) {
    if (maxMs > 0)
        QCoreApplication::processEvents(flagsFor(input), maxMs);
    else
        QCoreApplication::processEvents(flagsFor(input));
}

void ProcessMessagesFor(int ms, UserInput input) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // A pass may handle events for about 20 ms, then sleeps 10, so the wait can overrun `ms`.
        QCoreApplication::processEvents(flagsFor(input), 20);
        QThread::msleep(10);
    }
}
