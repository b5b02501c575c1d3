#pragma once
// The exchange-file windows (export to and import from another installation)
// live in the maintenance layer; the document editors, the document lists and
// the article list reach them through this registry, filled at start-up.
// An exchange command used before they are registered says so (a slot that
// RegistryTest finds filled).
#include <QString>
#include <functional>

class QWidget;

namespace doc {

struct ExchangeWindows {
    // Opens the export for a kind ("V", "P", "L", "H", "C" the documents in
    // ExportBasket; "A" the articles marked for export); true when the file
    // was written completely.
    std::function<bool(QWidget* parent, const QString& kind)> exportKind;
    // Opens the import for a kind; the id of the last document imported (the
    // last article created for "A"), -1 when nothing was imported.
    std::function<qint64(QWidget* parent, const QString& kind)> importKind;
    explicit operator bool() const { return exportKind && importKind; }
};

void SetExchangeWindows(ExchangeWindows windows);
bool RunExchangeExport(QWidget* parent, const QString& kind);
qint64 RunExchangeImport(QWidget* parent, const QString& kind);

} // namespace doc
