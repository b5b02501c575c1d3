/*
 * Lists the stock movements of negative quantity in a period, each valued at the unit price stored
 * on the movement itself. Prepare() settles the dates, Open() selects the movements through the
 * article filters, and Shape() lays out the columns and the grand total. DateD and DateF are used
 * directly by the query and the caption, so Prepare() has to come before both.
 */
#include "reports/URptSortie_Stk_Ev.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "printing/QueryRows.h"

TfrmRptSortie_Stk_Ev::TfrmRptSortie_Stk_Ev(fb::Connection* conn, QObject* owner) : TRptArticleListing(conn, owner) {
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    bind(QStringLiteral("FamName"), &FamName, Text::Trimmed);
    unbind(QStringLiteral("PrintHidden")); // hidden articles are always listed
}

TfrmRptSortie_Stk_Ev::~TfrmRptSortie_Stk_Ev() = default;

// Both raw numbers carry the fixed-point scale, so their product carries it twice and one is
// divided out. The product is held in 128 bits because it can exceed 64; the quotient must fit in
// 64 again. The result is cut, not rounded: 1.5 at 0.33 is 0.495 and gives 0.49.
Money TfrmRptSortie_Stk_Ev::Value(Money quantity, Money unitPrice) {
    const __int128 raw = __int128(quantity.raw()) * unitPrice.raw() / Money(1).raw(); // toward zero
    return Money::fromRaw(int64_t(raw)).truncDecimals(2);
}

void TfrmRptSortie_Stk_Ev::Prepare() {
    const auto year = listing::YearBounds(WC().ExerciseYear);
    // Each end is replaced on its own, so a date that was given is kept when the other is missing.
    if (!DateD.isValid()) DateD = year.first;
    if (!DateF.isValid()) DateF = year.second;
}

void TfrmRptSortie_Stk_Ev::Open(QueryRows& rows) {
    // The right join keeps a movement whose article is not in FART. The sort compares only the
    // first 20 characters of the designation, so articles that share them are mixed together by
    // date.
    rows.query().SetSQL(
        QStringLiteral("SELECT B.ID_ART, A.DESIG, B.QTE, -B.QTE AS QTE_OUT, B.DATE_MVT, B.P_UNIT, B.LIBELLE "
                       "FROM FART A RIGHT JOIN MVT_STK B ON A.ID_ART = B.ID_ART") +
        WhereClause(AllOf({QStringLiteral("B.DATE_MVT BETWEEN :DATE_D AND :DATE_F"), QStringLiteral("B.QTE < 0"),
                           Selection.condition(QStringLiteral("A"))})) +
        QStringLiteral(" ORDER BY SUBSTRING(A.DESIG FROM 1 FOR 20), B.DATE_MVT, B.ID_MVT"));
    rows.query().ParamByName(QStringLiteral("DATE_D")).AsDate(DateD);
    rows.query().ParamByName(QStringLiteral("DATE_F")).AsDate(DateF);
    // The selection's condition is part of the text above, so its values are bound once that text
    // is set.
    Selection.bind(rows.query());
}

ListingShape TfrmRptSortie_Stk_Ev::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des sorties de stock évaluées");
    s.caption = QStringLiteral("Au ") + listing::DateText(DateD) + QStringLiteral(" Au ") + listing::DateText(DateF);
    if (Selection.IdFam > 0)
        s.subtitle = QStringLiteral("Famille : ") + QString::number(Selection.IdFam) + QStringLiteral(" - ") + FamName;
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("ID_ART"), .title = QStringLiteral("Code"), .x = 0, .width = 50},
        {.field = QStringLiteral("DESIG"), .title = QStringLiteral("Désignation"), .x = 50, .width = w - 50 - 440},
        {.field = QStringLiteral("DATE_MVT"),
         .title = QStringLiteral("Date"),
         .x = w - 440,
         .width = 70,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Motif de sortie"), .x = w - 370, .width = 130},
        {.field = QStringLiteral("QTE_OUT"),
         .title = QStringLiteral("Quantité"),
         .x = w - 240,
         .width = 70,
         .format = ColumnFormat::Quantity,
         .blankZero = false},
        {.field = QStringLiteral("P_UNIT"),
         .title = QStringLiteral("Px Unitaire"),
         .x = w - 170,
         .width = 80,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("TOTAL"),
         .title = QStringLiteral("Total  H.T "),
         .x = w - 90,
         .width = 90,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value =
             [this] {
                 // QTE_OUT has its sign already reversed, so a movement of -5 at 2.00 counts as
                 // 10.00. Each line is cut to two decimals before it is totalled.
                 return QVariant::fromValue(
                     Value(Rows().money(QStringLiteral("QTE_OUT")), Rows().money(QStringLiteral("P_UNIT"))));
             }},
    };
    s.totalLabel = QStringLiteral("Total général :  ");
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> SortieStkEvCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // FamName only serves the subtitle; the rows are filtered by the selection, not by this name.
    r.push_back({.number = 61,
                 .rows = {{.id = 69,
                           .code = "RPT_S_STK_EV",
                           .title = "Sorties de stocks évaluées",
                           .group = 3,
                           .order = 110,
                           .page = 1,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both}},
                 .variants = {one(listingOf<TfrmRptSortie_Stk_Ev>("TfrmRptSortie_Stk_Ev"),
                                  articleFilters() + Fields{give("FamName", familyName)} + periodC())}});
    return r;
}
