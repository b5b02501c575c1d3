#include "ShopTill.h"

#include <QDate>
#include "fb/Connection.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "reports/URptSit_Caisse.h"
#include "support/ListingRun.h"

namespace shops {

namespace {

Money sum(fb::Connection& c, const QString& sql, qint64 id = -1) {
    fb::Query q(c, sql);
    if (id >= 0) q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    const Money m = q.Eof() || q.FieldByIndex(0).IsNull() ? Money() : q.FieldByIndex(0).AsDecimal();
    q.Close();
    return m;
}

} // namespace

Money TillByRule(fb::Connection& c, const Shop& shop) {
    // The payments typed or written by the shop's invoices: in cash, and not a
    // credit note's row (those are counted from the notes below); the till
    // tickets, paid when made.
    Money till = sum(c, QStringLiteral("SELECT MT_SOLDE FROM SOLDE_CAISSE WHERE ID_CAISSE = 0")) +
        sum(c,
            QStringLiteral("SELECT SUM(MONTANT) FROM FVCR WHERE CHQ = 0 AND COALESCE(ID, '') NOT STARTING WITH 'AF'")) -
        sum(c,
            QStringLiteral("SELECT SUM(MONTANT) FROM FVFR WHERE CHQ = 0 AND COALESCE(ID, '') NOT STARTING WITH 'AF'")) -
        sum(c, QStringLiteral("SELECT SUM(MONTANT) FROM FDEP")) +
        // The till tickets' cash: each ticket's cash less its discount (its
        // cheque goes to the cheques).
        sum(c, QStringLiteral("SELECT SUM(MT_ESP - COALESCE(MT_REM, 0)) FROM FENT_CS"));
    // The notes refunded in cash, as the shop chose their mode, at the note's
    // own total (a customer's is stored negative, a supplier's positive).
    for (const ShopDoc& d : shop.docs) {
        if (d.mode != 0 || (d.table != QLatin1String("FENT_AF") && d.table != QLatin1String("FENT_AF_FR"))) continue;
        const Money total = sum(c,
                                QStringLiteral("SELECT MTHT + MTTVA + COALESCE(MT_TH, 0) + COALESCE(MTTMB, 0) - "
                                               "COALESCE(MTREMISE, 0) FROM %1 WHERE ID_FACT = :ID")
                                    .arg(d.table),
                                d.id);
        till += total; // the customer's refund goes out, the supplier's comes in
    }
    c.Commit();
    return till;
}

void CheckTillByRule(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop) {
    const QString invariant = QStringLiteral("till.credit_notes_by_rule");
    const QString rule = QStringLiteral("the shop's cash by the rule");
    const Money expected = TillByRule(c, shop);
    const QDate last(shop.year, 12, 31);
    Figures figures(c, shop.year);
    v.same(invariant, QStringLiteral("till 0 balance"), rule, expected, QStringLiteral("TillBalanceAt(31/12)"),
           figures.TillBalanceAt(0, last, QTime()));
    TfrmRptSit_Caisse situation(&c);
    situation.DateD = QDate(shop.year, 1, 1);
    situation.DateF = last;
    situation.Unattended = true;
    if (RunListingHeadless(situation))
        v.same(invariant, QStringLiteral("till 0 situation"), rule, expected,
               QStringLiteral("till situation's closing"), situation.FinalBalance());
    else
        v.missing(invariant, QStringLiteral("till 0 situation"), QStringLiteral("till situation"));
    c.Commit();
    v.same(invariant, QStringLiteral("till 0 next year"), rule, expected, QStringLiteral("next year's SOLDE_CAISSE"),
           sum(next, QStringLiteral("SELECT MT_SOLDE FROM SOLDE_CAISSE WHERE ID_CAISSE = 0")));
    next.Commit();
}

} // namespace shops
