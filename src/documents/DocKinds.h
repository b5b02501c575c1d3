#pragma once
// The rules by which the line dialogs write document lines: the document kinds
// (one letter each), the program's fixed list of line tables, the columns each
// kind writes, the line kinds and the sign.
//
// Every statement a line dialog builds names its line table through
// CheckedLineTable: only a table of the list below is accepted, and anything
// else is refused with a French message before any query runs.
#include <QDate>
#include <QString>
#include <QStringList>
#include "platform/Money.h"
#include "documents/SalesLine.h"

namespace doc {

// The document kinds, as the editors pass them in DocKind.
inline const QString KindSale = QStringLiteral("V"); // sales invoice and its credit notes (FDET)
inline const QString KindRoadCopy = QStringLiteral("X"); // road copy of an invoice (FDET_XT)
inline const QString KindTillTicket = QStringLiteral("S"); // till ticket (FDET_CS)
inline const QString KindDelivery = QStringLiteral("L"); // delivery note (FDET_L)
inline const QString KindProForma = QStringLiteral("P"); // pro-forma (FDET_P), customer financial credit note (FDET_AF)
inline const QString KindCustomerOrder = QStringLiteral("T"); // customer order (FDET_C_CLT)
inline const QString KindOrderProposal = QStringLiteral("W"); // order proposal (FDET_PC)
inline const QString KindPurchase = QStringLiteral("H"); // purchase invoice and its credit notes (FDET_H)
inline const QString KindPurchaseOrder =
    QStringLiteral("C"); // purchase order (FDET_C), supplier credit note (FDET_AF_FR)
inline const QString KindQuoteRequest = QStringLiteral("D"); // pro-forma request to a supplier (FDET_DP)
inline const QString KindArticles = QStringLiteral("A"); // articles (exchange files only)

// Line kinds (column CTL).
inline const QString ctlArticle = QStringLiteral("1");
inline const QString ctlText = QStringLiteral("2");
inline const QString ctlSubTotal = QStringLiteral("5");

// One line table of the program.
struct LineTable {
    QString name; // FDET, FDET_H, ...
    QString header; // its document table (FENT, FENT_H, ...)
    QStringList columns; // every column of the table
    bool hasKey = false; // (ID_FACT, NUM) is a primary key
    int priceDecimals = 2; // the scale of its P_UNIT column (DECIMAL(15,2) or DECIMAL(15,4))
    bool has(const QString& column) const { return columns.contains(column); }
};

// The program's line tables, in a fixed order.
const QList<LineTable>& LineTables();
// The line table of that name (case as written in the list); throws fb::Error
// with "Table de lignes inconnue : <name>" for any other name.
const LineTable& CheckedLineTable(const QString& name);
bool IsLineTable(const QString& name);

// The columns a line dialog writes for a new article line of the kind, and the
// columns it sets when it edits one, in statement order. Only the columns the
// table really has are kept (so a kind handed another of its tables, the
// customer credit note's FDET_AF for "P", still writes a valid statement).
QStringList NewLineColumns(const QString& kind, const LineTable& table);
QStringList EditLineColumns(const QString& kind, const LineTable& table);

// The document's sign: -1 for a credit note, 1 for anything else (0, 2, ...).
inline int NormalizedSign(int avoir) { return avoir == -1 ? -1 : 1; }

// Kind tests used by the dialogs.
inline bool IsPurchaseSide(const QString& kind) { return kind == KindPurchase || kind == KindPurchaseOrder; }
// The kinds whose customer has a list of own prices (PV_CLT).
bool UsesClientPrices(const QString& kind);
// The kinds for which the depot box is offered (several depots only).
inline bool ChoosesDepot(const QString& kind) { return kind == KindSale || kind == KindPurchase; }
// The kinds that show the running-total window.
inline bool ShowsRunningTotal(const QString& kind) { return kind != KindQuoteRequest && kind != KindOrderProposal; }
// "F" for the purchase side, "C" for the customer side (last prices).
inline QString LastPriceSide(const QString& kind) {
    return IsPurchaseSide(kind) ? QStringLiteral("F") : QStringLiteral("C");
}

// The line total of the line dialogs: the tax-inclusive amount of the line as
// the document will hold it (SalesLineOf: the net unit price cut to the cent,
// times the quantity, cut to the cent, with its VAT), plus oilTax x qty, cut
// to the cent. `prices`: the prices the document's lines hold.
Money LineTotal(Money price, Money quantity, Money discount, Money vat, Money oilTax,
                LinePrices prices = LinePrices::PreTax);

} // namespace doc
