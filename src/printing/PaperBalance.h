#pragma once
// The balances a paper prints around one document: the party's balance
// before it (everything dated before the document), the document's own total,
// its own payment row, and the balance after it, which is the three together.
// A reprint shows what the first print showed: later documents and payments
// never enter it.
#include <QString>
#include "money/Figures.h"
#include "platform/Money.h"

struct BalanceAroundDocument {
    Money before; // the party's balance before the document
    Money document; // the document's total, as the balance counts it
    Money paid; // its own payment row
    Money after() const { return before + document - paid; }
};

// The balances around the document `idFact` of `headerTable` (FENT, FENT_H),
// whose payment row is `paymentPrefix` + its number ("F" for a sales invoice
// or a counter sale, "H" for a purchase invoice; empty for a document that
// keeps none). A document that is not found gives zeros.
BalanceAroundDocument BalancesAroundDocument(PartySide side, const QString& headerTable, qint64 idFact,
                                             const QString& paymentPrefix);
