/*
 * Builds the article listings on the shared article selection and describes them for the
 * catalogue. TfrmRptListArt joins the articles to their families, and its DeadStock flag turns the
 * same class into the list of articles without a document line in a period. Its Open resets the
 * shading counters that the handler from finishBands advances as rows print. TfrmRptListArtRupture
 * is a flat list with a query of its own. ListArtCatalogue ties the classes to their entries and
 * filters, using the first class twice with opposite DeadStock values.
 */
#include "reports/URptListArt.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "printing/QueryRows.h"
#include "reports/FamilyRows.h"

// ---------------------------------------------------------------- article list

TfrmRptListArt::TfrmRptListArt(fb::Connection* conn, QObject* owner) : TRptArticleListing(conn, owner) {
    bindFlag(QStringLiteral("DeadStock"), &DeadStock);
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    // The handler already installed runs first, since finishBands looks for its band by name and
    // does nothing when it is not there.
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
}

TfrmRptListArt::~TfrmRptListArt() = default;

// For example, 12.35 at a rate of 19 is 14.6965 and gives 14.70.
Money TfrmRptListArt::PriceWithTax(Money priceHT, Money vatRate) {
    // The price the counter sells at and the labels print: to the nearest cent.
    return TaxInclusiveUnitPrice(priceHT, vatRate);
}

void TfrmRptListArt::Prepare() { printHidden(); }

// The sort has to keep each family's rows together, because both the group and the shading react
// to a change of FAM. F.ID_FAM follows F.LIBELLE so that two families with the same caption do not
// mix. Within a family only the first 20 characters of the designation count, then ID_ART decides.
void TfrmRptListArt::Open(QueryRows& rows) {
    // A second run must not inherit the shading state of the first. m_first forces a restart on
    // the first row, whatever family m_family still holds.
    m_line = 0;
    m_first = true;
    // The conditions name the article table by the alias A, which the query below and the
    // dead-stock subqueries share.
    QStringList where{Selection.condition(QStringLiteral("A"))};
    // An unset answer counts as No. An article whose VISIBLE is NULL is then left out too, as the
    // comparison is not true for it.
    if (!PrintHidden.value_or(false)) where << QStringLiteral("A.VISIBLE = 1");
    // Both conditions must hold, so one line in either pair of tables is enough to drop the
    // article. BETWEEN includes both end dates, and an article that never had a line is kept.
    if (DeadStock)
        where << QStringLiteral(
                     "NOT EXISTS (SELECT 1 FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
                     "WHERE L.ID_ART = A.ID_ART AND E.DFACT BETWEEN :DATED AND :DATEF)")
              << QStringLiteral(
                     "NOT EXISTS (SELECT 1 FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
                     "WHERE L.ID_ART = A.ID_ART AND E.DFACT BETWEEN :DATED AND :DATEF)");
    // The articles print under their family; those whose family row is
    // missing under "(sans famille)", after the others.
    rows.query().SetSQL(QStringLiteral("SELECT A.ID_ART, A.CODE_B, A.DESIG, A.P_VENTE, A.TVA, A.UM, "
                                       "COALESCE(F.ID_FAM, %1) AS FAM, COALESCE(F.LIBELLE, %2) AS FAM_LIB "
                                       "FROM FART A LEFT JOIN FFAM F ON F.ID_FAM = A.ID_FAM")
                            .arg(famrows::kNoFamily)
                            .arg(famrows::NoFamilyCaptionValue()) +
                        WhereClause(AllOf(where)) +
                        QStringLiteral(" ORDER BY IIF(F.ID_FAM IS NULL, 1, 0), F.LIBELLE, F.ID_FAM, "
                                       "SUBSTRING(A.DESIG FROM 1 FOR 20), A.ID_ART"));
    // Values are bound after SetSQL because the parameters belong to the statement text.
    Selection.bind(rows.query());
    // These two parameters exist in the text only for the dead stock, hence the same test as
    // above. Each is set once by name, though both subqueries use it.
    if (DeadStock) {
        rows.query().ParamByName(QStringLiteral("DATED")).AsDate(DateD);
        rows.query().ParamByName(QStringLiteral("DATEF")).AsDate(DateF);
    }
}

ListingShape TfrmRptListArt::Shape() {
    ListingShape s;
    s.title = DeadStock ? QStringLiteral("Etat des Stocks Morts") : QStringLiteral("Listing des Articles");
    if (DeadStock) s.caption = listing::PeriodCaption(DateD, DateF);
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    // With a width of 700, the designation runs from 110 to 510, the price from 510 to 610 and the
    // unit from 615. The gap of 5 keeps the price apart from the unit.
    s.columns = {
        {.field = QStringLiteral("CODE_B"), .title = QStringLiteral("Code"), .x = 0, .width = 110},
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 110,
         .width = w - 110 - 190,
         .wrap = true},
        {.field = QStringLiteral("PRIX"),
         .title = QStringLiteral("Prix T.T.C "),
         .x = w - 190,
         .width = 100,
         .format = ColumnFormat::Money,
         .blankZero = false,
         .value =
             [this] {
                 // The price is worked out per row from two fetched fields; PRIX itself is not a
                 // column of the query.
                 return QVariant::fromValue(
                     PriceWithTax(Rows().money(QStringLiteral("P_VENTE")), Rows().money(QStringLiteral("TVA"))));
             }},
        {.field = QStringLiteral("UM"),
         .title = QStringLiteral("U. Mesure"),
         .x = w - 85,
         .width = 85,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
    };
    // The key is the family id rather than its caption, so families with the same name get
    // separate headings. Articles without a family row share the key kNoFamily.
    s.group = ListingGroup{.key = [this] { return QVariant(Rows().integer(QStringLiteral("FAM"))); },
                           .title = [this] { return Rows().str(QStringLiteral("FAM_LIB")); }};
    return s;
}

void TfrmRptListArt::finishBands() {
    report::Band* det = m_report.find(QStringLiteral("bdDetail"));
    if (!det) return;
    auto printRow = det->beforePrint;
    det->beforePrint = [this, printRow](report::Band& b, bool& print) {
        if (printRow) printRow(b, print);
        // A row that is held back does not advance the count, so the alternation follows the rows
        // really printed.
        if (!print) return;
        // The shading starts again with every family.
        const qint64 family = Rows().integer(QStringLiteral("FAM"));
        // Three rows of family 5 and then one of family 8 count 1, 2, 3, 1 and come out white,
        // grey, white, white.
        if (m_first || family != m_family) m_line = 0;
        m_first = false;
        m_family = family;
        ++m_line;
        b.color = m_line % 2 == 0 ? EvenRowColor() : QColor(Qt::white);
    };
}

// ---------------------------------------------------------------- out of stock

TfrmRptListArtRupture::TfrmRptListArtRupture(fb::Connection* conn, QObject* owner) : TRptArticleListing(conn, owner) {}

TfrmRptListArtRupture::~TfrmRptListArtRupture() = default;

// An article exactly at its alert level is included: 5 in stock with an alert of 5 is listed. A
// NULL in either column drops the article, since the comparison is then not true.
void TfrmRptListArtRupture::Open(QueryRows& rows) {
    // Hidden articles are listed too.
    rows.query().SetSQL(QStringLiteral("SELECT ID_ART, DESIG, QT_ST FROM FART") +
                        WhereClause(AllOf({Selection.condition(), QStringLiteral("QT_ST <= STK_AL")})) +
                        QStringLiteral(" ORDER BY SUBSTRING(DESIG FROM 1 FOR 20), ID_ART"));
    Selection.bind(rows.query());
}

ListingShape TfrmRptListArtRupture::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des articles en rupture");
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    // blankZero is off so that a stock of 0 shows as a figure instead of an empty cell.
    s.columns = {
        {.field = QStringLiteral("ID_ART"), .title = QStringLiteral("Code"), .x = 0, .width = 70},
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 70,
         .width = w - 70 - 110,
         .wrap = true},
        {.field = QStringLiteral("QT_ST"),
         .title = QStringLiteral("Quantité "),
         .x = w - 110,
         .width = 110,
         .format = ColumnFormat::Quantity,
         .blankZero = false},
    };
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListArtCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // DeadStock is fixed to 0 here and to 1 in entry 54; the flag alone decides the title, the
    // caption and the extra conditions of the shared class.
    r.push_back({.number = 3,
                 .rows = {{.id = 4,
                           .code = "RPT_LIST_ART",
                           .title = "Listing des Articles",
                           .group = 3,
                           .order = 90,
                           .page = 1,
                           .paper = 1,
                           .period = 0,
                           .hides = Depot}},
                 .variants = {one(listingOf<TfrmRptListArt>("TfrmRptListArt"),
                                  Fields{fixed("DeadStock", "0")} + articleFilters())}});
    // No period is offered, as the query compares the stored stock with the alert level and uses
    // no dates.
    r.push_back({.number = 24,
                 .rows = {{.id = 6,
                           .code = "RPT_LIST_RUP",
                           .title = "Listing des Articles en Rupture",
                           .group = 3,
                           .order = 40,
                           .page = 1,
                           .paper = 0,
                           .period = 0}},
                 .variants = {one(listingOf<TfrmRptListArtRupture>("TfrmRptListArtRupture"), articleFilters())}});
    // periodA is added to the filters because the dead-stock query binds DateD and DateF.
    r.push_back({.number = 54,
                 .rows = {{.id = 56,
                           .code = "RPT_STK_MORT",
                           .title = "Etat des stocks morts",
                           .group = 3,
                           .order = 100,
                           .page = 1,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both}},
                 .variants = {one(listingOf<TfrmRptListArt>("TfrmRptListArt"),
                                  Fields{fixed("DeadStock", "1")} + articleFilters() + periodA())}});
    return r;
}
