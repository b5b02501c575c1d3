#pragma once
// How one document is opened in its editor, found by the kind's header table
// ("FENT", "FENT_L", "FENT_H", ...). Each editor registers its opener when its
// subsystem registers its menu; lists, pickers and other editors open a
// document through here without linking the editor's layer.
#include <QString>
#include <functional>

class QWidget;

// Opens the document `id` (not above 0: the kind's greatest number) modally;
// returns true when something was written (the editor's Modified).
using DocOpenerFn = std::function<bool(QWidget* parent, qint64 id)>;

// An empty opener takes the table's registration back.
void RegisterDocOpener(const QString& headerTable, DocOpenerFn opener);
bool HasDocOpener(const QString& headerTable);
// False (nothing opened) when no editor registered the table.
bool OpenDocumentOf(const QString& headerTable, QWidget* parent, qint64 id);

// The windows that show one party's rows, by the table they show ("FVCR": a
// customer's payments, "FVFR": a supplier's), opened modally on the party `id`
// named `name`. Upper layers register them; editors and lists ask here.
using PartyOpenerFn = std::function<void(QWidget* parent, qint64 id, const QString& name)>;
void RegisterPartyOpener(const QString& table, PartyOpenerFn opener);
bool HasPartyOpener(const QString& table);
// False (nothing opened) when no window registered the table.
bool OpenPartyWindow(const QString& table, QWidget* parent, qint64 id, const QString& name);

// The party windows of the account statements (registered by finance/): a
// customer's ("SITCLIENT") and a supplier's ("SITFOUR").
inline const QString kCustomerStatement = QStringLiteral("SITCLIENT");
inline const QString kSupplierStatement = QStringLiteral("SITFOUR");
