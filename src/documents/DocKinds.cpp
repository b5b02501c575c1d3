/*
 * Keeps the fixed list of line tables with their columns, and works out from it which columns an
 * insert or an edit of an article line writes for a document kind. CheckedLineTable turns a table
 * name into its entry or throws, and NewLineColumns and EditLineColumns take such an entry. Both
 * pick a list of wanted columns by kind, then pass it through keep, which drops those the table
 * lacks. LineTotal uses none of this and computes an amount from the prices it is given.
 */
#include "documents/DocKinds.h"

#include "documents/SalesLine.h"
#include "fb/Error.h"

namespace doc {

namespace {

// The names are separated by spaces; skipping empty parts keeps a doubled space from yielding an
// empty column name.
QStringList cols(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

} // namespace

const QList<LineTable>& LineTables() {
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid. The fields are filled by position, and an entry that stops after hasKey gets the
    // default of 2 price decimals: FDET has 2, FDET_H, which ends in 4, has 4.
    static const QList<LineTable> tables{
        {QStringLiteral("FDET"), QStringLiteral("FENT"),
         cols("ID_FACT NUM ID_ART DESIG QTE P_HA P_UNIT TVA REMISE AVOIR CTL ID_DEPOT TX_HUILE"), true},
        {QStringLiteral("FDET_XT"), QStringLiteral("FENT_XT"),
         cols("ID_FACT NUM ID_ART DESIG QTE P_HA P_UNIT TVA REMISE AVOIR CTL ID_DEPOT TX_HUILE CODE_1 TVA_FACT PU_TTC"),
         false},
        {QStringLiteral("FDET_CS"), QStringLiteral("FENT_CS"), cols("ID_FACT NUM ID_ART QTE P_HA P_UNIT PROMO TVA"),
         true},
        {QStringLiteral("FDET_L"), QStringLiteral("FENT_L"),
         cols("ID_FACT NUM ID_ART DESIG QTE P_HA P_UNIT TVA AVOIR REMISE CTL TX_HUILE"), false},
        {QStringLiteral("FDET_P"), QStringLiteral("FENT_P"),
         cols("ID_FACT NUM ID_ART DESIG QTE P_HA P_UNIT TVA REMISE AVOIR CTL TX_HUILE"), false},
        {QStringLiteral("FDET_AF"), QStringLiteral("FENT_AF"),
         cols("ID_FACT NUM ID_ART DESIG QTE P_HA P_UNIT TVA REMISE AVOIR TX_HUILE CTL"), false},
        {QStringLiteral("FDET_C_CLT"), QStringLiteral("FENT_C_CLT"),
         cols("ID_FACT NUM ID_ART DESIG QTE P_HA P_UNIT REMISE TVA CTL"), false, 4},
        {QStringLiteral("FDET_PC"), QStringLiteral("FENT_PC"), cols("ID_FACT NUM ID_ART DESIG QTE CTL"), false},
        {QStringLiteral("FDET_H"), QStringLiteral("FENT_H"),
         cols("ID_FACT NUM ID_ART DESIG QTE P_HA P_UNIT TVA REMISE AVOIR DLC CTL ID_DEPOT TX_HUILE"), true, 4},
        {QStringLiteral("FDET_C"), QStringLiteral("FENT_C"),
         cols("ID_FACT NUM ID_ART DESIG QTE P_HA P_UNIT TVA REMISE AVOIR CTL TX_HUILE"), false, 4},
        {QStringLiteral("FDET_AF_FR"), QStringLiteral("FENT_AF_FR"),
         cols("ID_FACT NUM ID_ART DESIG QTE P_HA P_UNIT TVA REMISE AVOIR TX_HUILE CTL"), false},
        {QStringLiteral("FDET_DP"), QStringLiteral("FENT_DP"),
         cols("ID_FACT NUM ID_ART DESIG QTE P_HA P_UNIT TVA REMISE AVOIR CTL"), false, 4},
        // The stock transfers' lines, for the line store's moves.
        {QStringLiteral("FDET_TR"), QStringLiteral("FENT_TR"), cols("ID_FACT NUM ID_ART DESIG QTE"), false},
        {QStringLiteral("FDET_TR_ATT"), QStringLiteral("FENT_TR_ATT"), cols("ID_FACT NUM ID_ART DESIG QTE"), false},
    };
    return tables;
}

bool IsLineTable(const QString& name) {
    for (const LineTable& t : LineTables())
        if (t.name == name) return true;
    return false;
}

// The comparison is case-sensitive, so "fdet" is refused. The reference returned points into the
// static list and may be kept by the caller.
const LineTable& CheckedLineTable(const QString& name) {
    for (const LineTable& t : LineTables())
        if (t.name == name) return t;
    throw fb::Error(QStringLiteral("Table de lignes inconnue : ") + name.left(40));
}

namespace {

// The result follows the order of the wanted list, not that of the table, and is empty when
// nothing matches.
QStringList keep(const QStringList& wanted, const LineTable& table) {
    QStringList out;
    for (const QString& c : wanted)
        if (table.has(c)) out << c;
    return out;
}

} // namespace

// For "V" with FDET_P, the sale list has 12 columns and the table lacks ID_DEPOT, so 11 come back,
// still in statement order. A column missing from the kind's list, such as P_HA, is not returned
// even when the table has it.
QStringList NewLineColumns(const QString& kind, const LineTable& table) {
    const char* list = "ID_FACT NUM ID_ART QTE P_UNIT TVA REMISE AVOIR CTL"; // "L", "D" and any other
    if (kind == KindPurchase)
        list = "ID_FACT NUM ID_ART QTE DLC P_UNIT TVA REMISE AVOIR CTL ID_DEPOT TX_HUILE";
    else if (kind == KindSale || kind == KindRoadCopy)
        list = "ID_FACT NUM ID_ART QTE P_UNIT TVA REMISE AVOIR CTL DESIG ID_DEPOT TX_HUILE";
    else if (kind == KindProForma || kind == KindPurchaseOrder)
        list = "ID_FACT NUM ID_ART QTE P_UNIT TVA REMISE AVOIR CTL TX_HUILE";
    else if (kind == KindCustomerOrder)
        list = "ID_FACT NUM ID_ART QTE P_UNIT TVA REMISE CTL";
    else if (kind == KindTillTicket)
        list = "ID_FACT NUM ID_ART QTE P_UNIT TVA"; // the rate its tax-inclusive price holds
    else if (kind == KindOrderProposal)
        list = "ID_FACT NUM ID_ART QTE CTL";
    return keep(cols(list), table);
}

// No list here holds ID_FACT, NUM, ID_ART or CTL, so an edit built from it leaves the line's key,
// article and line kind as they were.
QStringList EditLineColumns(const QString& kind, const LineTable& table) {
    const char* list = "DESIG QTE P_UNIT TVA REMISE"; // "L", "D" and any other
    if (kind == KindPurchase)
        list = "QTE P_UNIT TVA REMISE DLC ID_DEPOT TX_HUILE";
    else if (kind == KindSale || kind == KindRoadCopy)
        list = "QTE P_UNIT TVA REMISE DESIG ID_DEPOT TX_HUILE";
    else if (kind == KindProForma || kind == KindPurchaseOrder)
        list = "DESIG QTE P_UNIT TVA REMISE AVOIR TX_HUILE";
    else if (kind == KindCustomerOrder)
        list = "DESIG QTE P_UNIT TVA REMISE";
    else if (kind == KindTillTicket)
        list = "QTE P_UNIT";
    else if (kind == KindOrderProposal)
        list = "DESIG QTE";
    return keep(cols(list), table);
}

// The customer order is left out, although LastPriceSide puts it on the customer side.
bool UsesClientPrices(const QString& kind) {
    return kind == KindSale || kind == KindTillTicket || kind == KindDelivery || kind == KindProForma ||
        kind == KindRoadCopy;
}

// The oil tax is added after discount and VAT, so neither applies to it, and the sum is cut, not
// rounded: 119.00 plus 0.125 x 3 gives 119.375, hence 119.37. SalesLineOf takes the quantity
// before the price, the reverse of this signature.
Money LineTotal(Money price, Money quantity, Money discount, Money vat, Money oilTax, LinePrices prices) {
    return TruncDecimals(2, SalesLineOf(prices, quantity, price, discount, vat).ttc + oilTax * quantity);
}

} // namespace doc
