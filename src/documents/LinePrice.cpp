/*
 * Works out the unit price to propose on a line and the choices listed with it. ProposeSalePrice
 * tries the client's own price, then the quantity bracket, then the price category, and ends at
 * P_VENTE; a zero counts as no price and passes to the next step. Prices stay as stored until the
 * list is complete and are then made tax-inclusive together. PriceForQuantity runs the same
 * proposal for two quantities to tell a proposed price from a chosen one.
 */
#include "documents/LinePrice.h"

#include "fb/Query.h"
#include "documents/DocKinds.h"

namespace doc {

namespace lineprice {

struct ArticlePrices {
    bool found = false;
    Money pVente, pHa, tva;
    Money pv[4];
};

ArticlePrices articlePrices(fb::Connection& c, qint64 idArt) {
    ArticlePrices a;
    fb::Query q(c, QStringLiteral("SELECT P_VENTE, P_HA, TVA, PV1, PV2, PV3, PV4 FROM FART WHERE ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.Open();
    if (q.Eof()) return a;
    a.found = true;
    a.pVente = q.FieldByIndex(0).AsDecimal();
    a.pHa = q.FieldByIndex(1).AsDecimal();
    a.tva = q.FieldByIndex(2).AsDecimal();
    // PV1 to PV4 are fields 3 to 6, so the column order of the SELECT must not change without
    // these indexes.
    for (int i = 0; i < 4; ++i) a.pv[i] = q.FieldByIndex(3 + i).AsDecimal();
    return a;
}

Money clientPrice(fb::Connection& c, qint64 idClient, qint64 idArt) {
    // Zero prices are filtered in the query; otherwise FIRST 1 could return one and hide a real
    // price.
    fb::Query q(c,
                QStringLiteral("SELECT FIRST 1 P_VENTE FROM PV_CLT WHERE ID_CLIENT=:ID_CLIENT AND ID_ART=:ID_ART "
                               "AND P_VENTE<>0"));
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(idClient);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.Open();
    return q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
}

} // namespace lineprice

QList<Money> PurchasePriceChoices(fb::Connection& c, qint64 idArt) {
    QList<Money> prices;
    // Grouping lists each price once with its latest date, most recent first and the higher price
    // first on equal dates. Lines without a header have no date and come last.
    fb::Query q(c,
                QStringLiteral("SELECT P_UNIT, MAX(B.DFACT) AS LAST_DATE FROM FDET_H A LEFT JOIN FENT_H B ON "
                               "A.ID_FACT=B.ID_FACT WHERE A.ID_ART=:ID_ART GROUP BY P_UNIT "
                               "ORDER BY 2 DESC NULLS LAST, 1 DESC"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    for (q.Open(); !q.Eof(); q.Next()) prices << q.FieldByIndex(0).AsDecimal();
    return prices;
}

using namespace lineprice;

bool UsesBracketPrices(const QString& kind) { return UsesClientPrices(kind); }

Money BracketPriceOf(fb::Connection& c, qint64 idArt, Money quantity) {
    // Both bounds are inclusive. Where brackets overlap, the highest QTE_MIN wins: with 1 to 100
    // and 50 to 200, a quantity of 60 takes the second.
    fb::Query q(c,
                QStringLiteral("SELECT FIRST 1 PRIX FROM T_OTHER_PRICE WHERE ID_ART=:ID_ART AND QTE_MIN<=:QMIN "
                               "AND QTE_MAX>=:QMAX ORDER BY QTE_MIN DESC, ID_PRICE"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.ParamByName(QStringLiteral("QMIN")).AsDecimal(quantity);
    q.ParamByName(QStringLiteral("QMAX")).AsDecimal(quantity);
    q.Open();
    return q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
}

PriceProposal ProposeSalePrice(fb::Connection& c, const PriceQuery& q) {
    PriceProposal p;
    const ArticlePrices a = articlePrices(c, q.idArt);
    // A missing article does not stop the proposal: its own prices count as zero, and found tells
    // the caller so.
    p.found = a.found;
    p.tva = a.tva;
    QList<Money> first; // the proposed price, then the category's other prices
    const bool ownPrices = UsesClientPrices(q.kind) && q.idClient > 0;
    if (ownPrices) {
        const Money own = clientPrice(c, q.idClient, q.idArt);
        if (!own.isZero()) {
            first << own;
            p.source = PriceProposal::Source::ClientPrice;
        }
    }
    if (first.isEmpty() && UsesBracketPrices(q.kind)) {
        const Money bracket = BracketPriceOf(c, q.idArt, q.quantity);
        if (!bracket.isZero()) {
            first << bracket;
            p.source = PriceProposal::Source::Bracket;
        }
    }
    if (first.isEmpty()) {
        switch (q.category) {
        case 1:
        case 2:
        case 3:
        case 4: first << a.pv[q.category - 1]; break;
        case 5: first << a.pHa; break;
        case 6: first = PurchasePriceChoices(c, q.idArt); break;
        default: break;
        }
        // Only the first entry is tested, so for category 6 a latest purchase price of 0 drops the
        // whole list in favour of P_VENTE.
        if (first.isEmpty() || first.first().isZero())
            first = QList<Money>{a.pVente};
        else
            p.source = PriceProposal::Source::Category;
    }
    // At least one price is in first by now, so the list is never empty when its head becomes the
    // proposal. The four category prices follow unfiltered, and repeats or zeros can occur.
    for (const Money& m : first) p.choices << m;
    for (const Money& m : a.pv) p.choices << m;
    if (q.prices == LinePrices::TaxInclusive)
        for (Money& m : p.choices) m = TaxInclusiveUnitPrice(m, a.tva);
    p.price = p.choices.first();
    return p;
}

Money PriceForQuantity(fb::Connection& c, const PriceQuery& q, Money oldQuantity, Money currentPrice) {
    if (!UsesBracketPrices(q.kind)) return currentPrice;
    PriceQuery before = q;
    before.quantity = oldQuantity;
    // A price differing from the proposal for the old quantity was chosen by hand and is kept. If
    // 5 units propose 100 and 20 propose 90, a line at 100 moves to 90, but one at 95 stays.
    if (ProposeSalePrice(c, before).price != currentPrice) return currentPrice;
    return ProposeSalePrice(c, q).price;
}

LinePrices LinePricesOfDocument(fb::Connection& c, const QString& lineTable, qint64 idFact) {
    if (lineTable == QLatin1String("FDET_CS")) return LinePrices::TaxInclusive;
    // For FDET the basis is looked up per document; a negative id has none to read and counts as
    // pre-tax.
    if (lineTable == QLatin1String("FDET") && idFact >= 0) return LinePricesOf(c, idFact);
    return LinePrices::PreTax;
}

QList<Money> LinePriceChoices(fb::Connection& c, qint64 idArt, Money linePrice, LinePrices prices) {
    const ArticlePrices a = articlePrices(c, idArt);
    // The line's price is already on the line's own basis and goes in unchanged; converting it too
    // would add the tax twice.
    QList<Money> list{linePrice};
    for (const Money& m : a.pv) list << (prices == LinePrices::TaxInclusive ? TaxInclusiveUnitPrice(m, a.tva) : m);
    return list;
}

} // namespace doc
