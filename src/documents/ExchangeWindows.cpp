/*
 * Holds one registered pair of export and import callbacks and forwards each request to it,
 * answering false or -1 as long as the slot is not ready.
 */
#include "documents/ExchangeWindows.h"
#include "core/HookSlots.h"

namespace doc {

namespace {
HookSlot<ExchangeWindows> g_windows("ExchangeWindows");
} // namespace

void SetExchangeWindows(ExchangeWindows windows) { g_windows.set(std::move(windows)); }

bool RunExchangeExport(QWidget* parent, const QString& kind) {
    return g_windows.ready() ? g_windows.get().exportKind(parent, kind) : false;
}

qint64 RunExchangeImport(QWidget* parent, const QString& kind) {
    return g_windows.ready() ? g_windows.get().importKind(parent, kind) : -1;
}

} // namespace doc
