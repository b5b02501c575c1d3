/*
 * Connects an editor's export and import actions to the exchange routines, each run inside
 * RunAction; a null action is skipped.
 */
#include "sales/DocExchange.h"

#include <QAction>
#include "documents/DocValues.h"
#include "documents/ExchangeWindows.h"
#include "sales/DocumentEditor.h"
#include "ui/UMsgBox.h"

void AttachDocExchange(DocumentEditor& ed, const QString& kind, QAction* exportAction, QAction* importAction) {
    if (exportAction) {
        // The editor is the connection's context object, so the connection ends with it and the
        // captured reference is not used afterwards.
        QObject::connect(exportAction, &QAction::triggered, &ed, [&ed, kind] {
            RunAction([&ed, kind] {
                if (!ed.hasDocument()) return;
                const QString id = QString::number(ed.headerValue(QStringLiteral("ID_FACT")).toLongLong());
                if (!ExportBasket.contains(id)) ExportBasket << id;
                doc::RunExchangeExport(&ed, kind);
                ExportBasket.clear();
            });
        });
    }
    if (importAction) {
        QObject::connect(importAction, &QAction::triggered, &ed, [&ed, kind] {
            RunAction([&ed, kind] {
                const qint64 id = doc::RunExchangeImport(&ed, kind);
                // An id of 0 or below leaves the editor on the document it shows.
                if (id > 0) ed.OpenDocument(id);
            });
        });
    }
}
