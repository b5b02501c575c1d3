#pragma once
// An exchange file's document as a sender writes it, for the tests that bring
// one in through the import.
#include <QDateTime>
#include <vector>
#include "maintenance/ExchangeRecords.h"

namespace mtest {

// A document of kind `kind` ("V" a sale, "H" a purchase) numbered `no`, for
// the sender's party 1 named `party`, dated `day` at 10:00, with one line of
// 3 x ARTICLE UN (6130000000017) at 100.00: the header first, then the line.
// The caller adds the amounts and prices its kind carries.
inline std::vector<exch::TExchangeDocRec> OneArticleDocument(const QString& kind, const QString& no,
                                                             const QString& party, const QDate& day) {
    exch::TExchangeDocRec h;
    h.Kind = kind;
    h.NoFact = no;
    h.PartyId = 1;
    h.PartyName = party;
    h.DFact = QDateTime(day, QTime(10, 0));
    h.Avoir = 1;
    exch::TExchangeDocRec l;
    l.Kind = kind;
    l.RecType = 1;
    l.Num = 1;
    l.Desig = QStringLiteral("ARTICLE UN");
    l.CodeB = QStringLiteral("6130000000017");
    l.Qte = Money(3);
    l.PrixVente = Money(100);
    l.Ctl = QStringLiteral("1");
    l.Avoir = 1;
    return {h, l};
}

} // namespace mtest
