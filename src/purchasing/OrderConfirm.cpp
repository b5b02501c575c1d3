/*
 * Turns an order into a purchase in three stages: the order's discount and lines are read into
 * memory, the totals are worked out from them, and one write step stores the header, the missing
 * depot stock rows and the lines. The totals come before the writing because the header row
 * carries them. The header goes in first because its insert yields the id that the lines need. The
 * order's own tables are only read.
 */
#include "purchasing/OrderConfirm.h"

#include "core/UDM.h"
#include "fb/Query.h"
#include "documents/DocKinds.h"
#include "documents/DocModel.h"
#include "documents/DocTotals.h"
#include "documents/LineWriter.h"

namespace {

// The order's discount (a percentage) and lines, as the purchase takes them.
struct OrderRead {
    Money discount;
    std::vector<std::pair<int, doc::LineWrite>> lines; // NUM, line
};

// An order id without rows gives an empty line list, not an error. COALESCE turns null quantities,
// prices and rates into zero before they reach the totals; ID_ART settles the order of lines that
// share a NUM.
OrderRead readOrder(TDM& dm, qint64 orderId) {
    OrderRead out;
    fb::Query h(dm.NARDEX, QStringLiteral("SELECT COALESCE(REMISE, 0) FROM FENT_C WHERE ID_FACT=:ID"));
    h.ParamByName(QStringLiteral("ID")).AsInteger(orderId);
    h.Open();
    if (!h.Eof()) out.discount = h.FieldByIndex(0).AsDecimal();
    h.Close();
    fb::Query q(dm.NARDEX,
                QStringLiteral("SELECT NUM, ID_ART, COALESCE(QTE, 0), DESIG, COALESCE(P_UNIT, 0), COALESCE(TVA, 0), "
                               "COALESCE(REMISE, 0), CTL FROM FDET_C WHERE ID_FACT=:ID ORDER BY NUM, ID_ART"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(orderId);
    for (q.Open(); !q.Eof(); q.Next()) {
        // The document id and the depot are left out here: the purchase has no id until its header
        // is inserted, so ConfirmOrder fills both just before writing the line.
        doc::LineWrite w;
        w.kind = doc::KindPurchase;
        w.table = QStringLiteral("FDET_H");
        w.idArt = q.FieldByIndex(1).AsInteger();
        w.qte = q.FieldByIndex(2).AsDecimal();
        w.desig = q.FieldByIndex(3).AsString();
        w.pUnit = q.FieldByIndex(4).AsDecimal();
        w.tva = q.FieldByIndex(5).AsDecimal();
        w.remise = q.FieldByIndex(6).AsDecimal();
        w.ctl = q.FieldByIndex(7).AsString().trimmed();
        out.lines.emplace_back(int(q.FieldByIndex(0).AsInteger()), w);
    }
    return out;
}

} // namespace

qint64 ConfirmOrder(TDM& dm, const OrderConfirmation& in, QString* refusal) {
    // The purchase counts its lines as the purchase editor does: their
    // discounts and the order's come with them.
    OrderRead order = readOrder(dm, in.orderId);
    TotalsInput totalsIn;
    totalsIn.strategy = LineTableTotals(QStringLiteral("FDET_H"));
    totalsIn.discount = order.discount;
    totalsIn.paymentMode = int(pmTerm);
    // The totals take the same LineWrite values that are inserted further down, so the header's
    // amounts and the stored lines come from a single reading of the order.
    for (const auto& [num, w] : order.lines) totalsIn.lines.push_back({w.qte, w.pUnit, w.remise, w.tva, w.txHuile});
    const DocTotalsValue totals = DocTotals(totalsIn);

    QVariantMap v;
    v[QStringLiteral("DFACT")] = in.day;
    v[QStringLiteral("HFACT")] = in.time;
    v[QStringLiteral("REMISE")] = QVariant::fromValue(order.discount);
    v[QStringLiteral("ID_FOUR")] = in.supplierId;
    v[QStringLiteral("ID_CHAUF")] = -1;
    v[QStringLiteral("MP")] = int(pmTerm);
    v[QStringLiteral("BNQ")] = QString();
    v[QStringLiteral("CHQ")] = QString();
    v[QStringLiteral("NB")] = in.note;
    v[QStringLiteral("AVOIR")] = 1;
    v[QStringLiteral("MTHT")] = QVariant::fromValue(totals.amountHT);
    v[QStringLiteral("MTTVA")] = QVariant::fromValue(totals.amountTVA);
    v[QStringLiteral("MTREMISE")] = QVariant::fromValue(totals.discount);
    v[QStringLiteral("MTTMB")] = QVariant::fromValue(Money(0));
    v[QStringLiteral("MT_TH")] = QVariant::fromValue(totals.oilTax);
    v[QStringLiteral("NOFACTFOUR")] = QString();
    // A null that still carries the date type, so no supplier date is made up.
    v[QStringLiteral("DFACTFOUR")] = QVariant(QMetaType::fromType<QDate>());
    v[QStringLiteral("DATEM")] = in.day;
    v[QStringLiteral("USERID")] = in.userName.left(20);

    const NumberingRule rule{QStringLiteral("FENT_H"), QStringLiteral("GEN_ID_FENT_H"), kPurchaseNumberWidth, false,
                             QStringLiteral("facture")};
    qint64 id = -1;
    QString refused;
    const bool ok = dm.WriteStep([&] {
        const auto h = InsertNumberedDocHeader(dm, rule, v, in.day, &refused);
        // Leaving before id is set keeps it at -1, and neither stock rows nor lines are written
        // without a header.
        if (!h) return;
        // DISTINCT and NOT EXISTS give at most one new row per article: with article 7 on two
        // lines and article 9 already in the depot, only one row for 7 is added, at quantity 0,
        // and the row of 9 keeps its quantity. ID_ART>0 keeps pseudo-lines out.
        if (in.depotId > 0) {
            // The depot's stock rows of the order's articles, where missing.
            fb::Query d(dm.NARDEX,
                        QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) "
                                       "SELECT DISTINCT CAST(:DEP AS INTEGER), C.ID_ART, 0 FROM FDET_C C "
                                       "WHERE C.ID_FACT=:ID AND C.ID_ART>0 AND NOT EXISTS (SELECT 1 FROM QTE_IN_DEPOT "
                                       "Q WHERE Q.ID_ART=C.ID_ART AND Q.ID_DEPOT=CAST(:DEP AS INTEGER))"));
            d.ParamByName(QStringLiteral("DEP")).AsInteger(in.depotId);
            d.ParamByName(QStringLiteral("ID")).AsInteger(in.orderId);
            d.ExecSQL();
        }
        doc::LineRows rows(
            dm.NARDEX, doc::KindPurchase, QStringLiteral("FDET_H"),
            {QStringLiteral("ID_FACT"), QStringLiteral("NUM"), QStringLiteral("ID_ART"), QStringLiteral("QTE"),
             QStringLiteral("DESIG"), QStringLiteral("P_UNIT"), QStringLiteral("TVA"), QStringLiteral("REMISE"),
             QStringLiteral("AVOIR"), QStringLiteral("CTL"), QStringLiteral("DLC"), QStringLiteral("ID_DEPOT"),
             QStringLiteral("TX_HUILE")});
        for (auto& [num, w] : order.lines) {
            w.idFact = h->id;
            w.idDepot = int(in.depotId);
            rows.insert(w, num);
        }
        id = h->id;
    });
    // A refusal leaves the step by a plain return, so the text, not ok, tells it apart; refusal
    // itself may be null.
    if (!refused.isEmpty()) {
        if (refusal) *refusal = refused;
        return -1;
    }
    // id is set inside the step, before the commit, so without the test on ok a failed commit
    // would return the id of a purchase that was not kept.
    return ok ? id : -1;
}
