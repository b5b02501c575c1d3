#include "documents/ExchangeWindows.h"

namespace doc {

namespace {
ExchangeWindows& exchangeWindows() {
    static ExchangeWindows w;
    return w;
}
} // namespace

void SetExchangeWindows(ExchangeWindows windows) { exchangeWindows() = std::move(windows); }

bool ExchangeAvailable() { return exchangeWindows().exportKind && exchangeWindows().importKind; }

bool RunExchangeExport(QWidget* parent, const QString& kind) {
    return exchangeWindows().exportKind ? exchangeWindows().exportKind(parent, kind) : false;
}

qint64 RunExchangeImport(QWidget* parent, const QString& kind) {
    return exchangeWindows().importKind ? exchangeWindows().importKind(parent, kind) : -1;
}

} // namespace doc
