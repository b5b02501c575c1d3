#include "platform/Busy.h"
#include <QGuiApplication>
#include <QCursor>

BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

void ProcessMessages() { QCoreApplication::processEvents(); }
