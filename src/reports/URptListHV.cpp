/*
 * Lists the sales or purchase lines of a period joined to their document headers, and works out
 * the tax-inclusive amount of each line in code rather than in SQL. Side decides the tables in
 * Open, the amount rule in current() and the title in Shape, all through purchases(). While the
 * rows print, the total column calls current(), which reads the row the listing stands on. The
 * constructor binds the criteria under the names that the catalogue entry at the end gives values
 * to, so the two must keep the same spelling.
 */
#include "reports/URptListHV.h"
#include "reports/CatalogueReport.h"

#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"
#include "report/Report.h"

// The discount is taken first and the VAT is worked out on what remains, so the order of these
// steps matters. A line that comes to 200.00 after its discount, at a rate of 19, has 38.00 of VAT
// and a total of 238.00.
ListHVLine ListHVLineOf(Money qte, Money pUnit, Money remise, Money tva, bool purchase) {
    ListHVLine l;
    l.ht = purchase ? PurchaseLineAmount(qte, pUnit, remise) : SalesLineAmount(qte, pUnit, remise);
    l.vat = VatOfBase(LinePrices::PreTax, l.ht, tva);
    l.total = l.ht + l.vat;
    return l;
}

TfrmRptListHV::TfrmRptListHV(fb::Connection* conn, QObject* owner) : TRptSalesListing(conn, owner) {
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    bindInteger(QStringLiteral("IdArt"), &IdArt);
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    // The handler set by the base class is copied and run first: what it does is kept, and the
    // detail band is looked up only after it.
    auto base = m_report.onPrepare;
    m_report.onPrepare = [this, base] {
        base();
        // A credit-note line prints all its texts in bold.
        report::Band* det = m_report.find(QStringLiteral("bdDetail"));
        if (!det) return;
        // A handler already on the band is chained too, so its decision whether to print the row
        // stands; this one changes fonts only.
        auto prev = det->beforePrint;
        det->beforePrint = [this, prev](report::Band& b, bool& print) {
            if (prev) prev(b, print);
            const bool credit = Rows().integer(QStringLiteral("AVOIR")) == -1;
            // Set on every row, to false as well as to true: the same elements serve row after
            // row, and bold left by a credit note would carry over to the invoice line after it.
            for (const auto& e : b.elements()) e->font.setBold(credit);
        };
    };
}

void TfrmRptListHV::Open(QueryRows& rows) {
    const QString head = purchases() ? QStringLiteral("FENT_H") : QStringLiteral("FENT");
    // The table names come from these fixed pairs and not from the text of Side; dates and ids go
    // in as parameters.
    const QString lines = purchases() ? QStringLiteral("FDET_H") : QStringLiteral("FDET");
    // The family filter keeps only the lines of articles found with that family.
    QString sql = QStringLiteral(
                      "SELECT A.NOFACT, B.AVOIR, B.ID_ART, B.QTE, B.P_UNIT, B.TVA, B.REMISE, B.NUM, "
                      "F.ID_ART AS FOUND, F.DESIG, %3 AS PRIX_TTC FROM %1 A JOIN %2 B ON A.ID_FACT = B.ID_FACT "
                      "LEFT JOIN FART F ON F.ID_ART = B.ID_ART WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F AND %4")
                      .arg(head, lines, purchases() ? QStringLiteral("0") : QStringLiteral("A.PRIX_TTC"),
                           ArticleLineSql(QStringLiteral("B")));
    // -1 means no filter. The same two tests come back below for the binding and must stay in step
    // with these, since :ID_ART and :ID_FAM exist only when their clauses were added.
    if (IdArt != -1) sql += QStringLiteral(" AND B.ID_ART = :ID_ART");
    if (IdFam != -1) sql += QStringLiteral(" AND F.ID_FAM = :ID_FAM");
    // By the line's place in its document first, as the listing always ran.
    sql += QStringLiteral(" ORDER BY B.NUM, A.NOFACT, A.ID_FACT");
    fb::Query& q = rows.query();
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    if (IdArt != -1) q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    if (IdFam != -1) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
}

ListHVLine TfrmRptListHV::current() const {
    const QueryRows& r = Rows();
    // Open selects a constant 0 as PRIX_TTC for purchases, so this branch serves sales only and
    // the purchase rule is chosen in the last return.
    if (r.integer(QStringLiteral("PRIX_TTC")) == 1) {
        // A counter sale's line holds the tax: the sales lines' rule.
        const SalesLineAmounts a =
            SalesLineOf(LinePrices::TaxInclusive, r.money(QStringLiteral("QTE")), r.money(QStringLiteral("P_UNIT")),
                        r.money(QStringLiteral("REMISE")), r.money(QStringLiteral("TVA")));
        return ListHVLine{a.ht, a.tva, a.ttc};
    }
    return ListHVLineOf(r.money(QStringLiteral("QTE")), r.money(QStringLiteral("P_UNIT")),
                        r.money(QStringLiteral("REMISE")), r.money(QStringLiteral("TVA")), purchases());
}

ListingShape TfrmRptListHV::Shape() {
    ListingShape s;
    s.title = purchases() ? QStringLiteral("Listing des Achats") : QStringLiteral("Listing des Ventes");
    s.caption = PeriodCaption();
    // The columns from QTE on are placed back from the right edge and DESIG takes the rest: it
    // starts at 110 and is w - 480 wide, so it ends at w - 370, where QTE starts.
    const double w = s.page.printableWidth();
    // With IdArt at -1 the list may mix articles, whose quantities do not add up to a useful
    // figure, so neither the quantity nor the amount is totalled.
    const bool totals = IdArt != -1;
    s.columns = {
        {.field = QStringLiteral("NOFACT"), .title = QStringLiteral("No Fact."), .x = 0, .width = 60},
        {.field = QStringLiteral("ID_ART"),
         .title = QStringLiteral("Code"),
         .x = 60,
         .width = 50,
         .value =
             [this] {
                 // A line without an article number gets an empty cell rather than a number.
                 return QVariant(Rows().isNull(QStringLiteral("ID_ART"))
                                     ? QString()
                                     : QString::number(Rows().integer(QStringLiteral("ID_ART"))));
             },
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 110,
         .width = w - 480,
         .value =
             [this] {
                 // FOUND is the article's own key from the left join. Null means that no article
                 // of FART matches the line, which the stars show; testing DESIG instead would
                 // confuse this with an article that has no name.
                 return QVariant(Rows().isNull(QStringLiteral("FOUND")) ? QStringLiteral("************")
                                                                        : Rows().str(QStringLiteral("DESIG")));
             },
         .wrap = true},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité"),
         .x = w - 370,
         .width = 70,
         .format = ColumnFormat::Quantity,
         .total = totals,
         .blankZero = false},
        {.field = QStringLiteral("P_UNIT"),
         .title = QStringLiteral("P.Unitaire"),
         .x = w - 300,
         .width = 80,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("REMISE"),
         .title = QStringLiteral("Rem."),
         .x = w - 220,
         .width = 50,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("TVA"),
         .title = QStringLiteral("T.V.A"),
         .x = w - 170,
         .width = 50,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("TTC"),
         .title = QStringLiteral("Total TTC"),
         .x = w - 120,
         .width = 120,
         .format = ColumnFormat::Money,
         .total = totals,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(current().total); }},
    };
    s.totalLabel = QStringLiteral("Total : ");
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListHVCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // the sales, or the purchases for the purchases row
    const ValueOf salesOrPurchases = [](const Criteria& c) -> Value {
        // One class serves both catalogue rows and only the row's code picks the side:
        // RPT_LIST_H_A gives purchases, any other code sales.
        return c.reportCode == QLatin1String("RPT_LIST_H_A") ? QStringLiteral("H") : QStringLiteral("V");
    };
    r.push_back({.number = 20,
                 .rows = {{.id = 19,
                           .code = "RPT_LIST_HV",
                           .title = "Etat des ventes par articles",
                           .group = 1,
                           .order = 140,
                           .page = 6,
                           .paper = 1,
                           .period = 1,
                           .visible = -1},
                          {.id = 33,
                           .code = "RPT_LIST_H_A",
                           .title = "Listing des Achats par articles",
                           .group = 4,
                           .order = 670,
                           .page = 6,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(
                     listingOf<TfrmRptListHV>("TfrmRptListHV"),
                     Fields{give("Side", salesOrPurchases), give("IdArt", articleIdOrAll), give("IdFam", palmFamily)} +
                         periodB(),
                     {kArticleGiven})}});
    return r;
}
