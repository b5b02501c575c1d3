#pragma once
// A serial number names one unit. T_NO_SERIE keeps each event of a unit as a
// row (TYPE_ID): bought (0), sold (1), taken out by a stock regularisation
// (2), returned by a customer on a sales credit note (3), returned to a
// supplier on a purchase credit note (4). Where a unit stands is counted from
// those rows by the serial alone, whatever article a row names:
//   bought  = purchases − returns to a supplier
//   sold    = sales − returns by a customer
// Every window that records a serial (the line dialog's serial window, the
// counter, the barcode entry) asks this rule before it writes a row.
#include <QDate>
#include <QString>

namespace fb {
class Connection;
}

namespace serials {

inline constexpr int kBought = 0;
inline constexpr int kSold = 1;
inline constexpr int kAdjusted = 2;
inline constexpr int kReturnedByCustomer = 3;
inline constexpr int kReturnedToSupplier = 4;

// The row type a document's serials take: a purchase's (or its credit
// note's), a sale's (or its credit note's).
inline int TypeFor(bool purchase, int sign) {
    if (purchase) return sign == -1 ? kReturnedToSupplier : kBought;
    return sign == -1 ? kReturnedByCustomer : kSold;
}

struct SerialState {
    int bought = 0; // net: purchases less returns to a supplier
    int sold = 0; // net: sales less returns by customers
    int adjusted = 0;
    // The latest purchase and sale that name it, for the messages.
    QString purchaseNo, saleNo, adjustedNo;
    QDate purchaseDate, saleDate, adjustedDate;
    qint64 purchaseArticle = -1; // the article of its latest purchase
};

SerialState StateOf(fb::Connection& c, const QString& serial);

// Why `serial` may not be recorded as a row of `type`; empty: it may.
QString Refusal(fb::Connection& c, const QString& serial, int type);

// Records `serial` for the document `idFact` (a sale or sales credit note,
// or a purchase or its credit note: the header table by `purchase`) and its
// article, with the document's number, date and party, in the caller's
// writing step. Refused by Refusal: throws std::runtime_error with its text,
// nothing written.
void Record(fb::Connection& c, bool purchase, qint64 idFact, int type, qint64 idArt, const QString& serial);

// A sale or sales credit note that goes (deleted, or put aside at the
// counter) gives its units back: its sold and returned rows are removed, in
// the caller's writing step, so its serials stand where they stood before it.
void FreeSaleSerials(fb::Connection& c, qint64 idFact);

} // namespace serials
