#include "reports/URptListHaDet.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "documents/DocModel.h"
#include "documents/DocTotals.h"
#include "money/DocTotalSql.h"
#include "printing/QueryRows.h"

PurchaseLineAmounts PurchaseLineAmountsOf(Money qte, Money pUnit, Money remise, Money tva) {
    PurchaseLineAmounts a;
    // the line's part of its document's net amount, as the purchase invoice
    // counts it and its paper prints it: the lines add up to the header's
    a.ht = LineShareOf(LineTableTotals(QStringLiteral("FDET_H")), qte, pUnit, remise).vatBase;
    a.vat = tva * a.ht / Money(100);
    a.total = a.ht + a.vat;
    return a;
}

TfrmrptListHaDet::TfrmrptListHaDet(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    // The catalogue hands over -1 for a supplier code that is not a number;
    // the command line may leave it empty for all.
    bindIdOrAll(QStringLiteral("IdFour"), &IdFour);
    TakesPeriod(&DateD, &DateF);
    TakesPeriodCaption(&PeriodText);
}

TfrmrptListHaDet::~TfrmrptListHaDet() = default;

void TfrmrptListHaDet::Open(QueryRows& rows) {
    // One statement for the documents and their article lines: a document
    // without any article line still comes once, with empty line columns, so
    // that its heading and sub-total print.
    QString sql = QStringLiteral(
                      "SELECT A.ID_FACT, A.NOFACT, A.DFACT, A.AVOIR, A.ID_FOUR, B.NOM, A.MTHT, A.MTTVA, "
                      "A.MTREMISE, A.MTTMB, %1 AS SOUS_TOTAL, D.NUM, D.QTE, D.P_UNIT, D.TVA, D.REMISE, C.DESIG "
                      "FROM FENT_H A LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR "
                      "LEFT JOIN FDET_H D ON D.ID_FACT = A.ID_FACT AND D.CTL = :CTL "
                      "LEFT JOIN FART C ON C.ID_ART = D.ID_ART "
                      "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F")
                      .arg(DocTotalSql(QStringLiteral("A"), DocTotalParts{.oilTax = false}));
    if (IdFour != -1) sql += QStringLiteral(" AND A.ID_FOUR = :ID_FOUR");
    sql += QStringLiteral(" ORDER BY A.NOFACT, A.DFACT, A.ID_FACT, D.NUM");
    fb::Query& q = rows.query();
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("CTL")).AsString(ctlArticle);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    if (IdFour != -1) q.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(IdFour);
}

PurchaseLineAmounts TfrmrptListHaDet::currentLine() const {
    const QueryRows& r = Rows();
    return PurchaseLineAmountsOf(r.money(QStringLiteral("QTE")), r.money(QStringLiteral("P_UNIT")),
                                 r.money(QStringLiteral("REMISE")), r.money(QStringLiteral("TVA")));
}

ListingShape TfrmrptListHaDet::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Achats");
    s.caption = PeriodCaption();
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 20,
         .width = w - 480,
         .wrap = true},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité"),
         .x = w - 460,
         .width = 70,
         .format = ColumnFormat::Quantity,
         .blankZero = false},
        {.field = QStringLiteral("P_UNIT"),
         .title = QStringLiteral("P.Unitaire"),
         .x = w - 390,
         .width = 90,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("TVA"),
         .title = QStringLiteral("T.V.A"),
         .x = w - 300,
         .width = 70,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("REMISE"),
         .title = QStringLiteral("Rem."),
         .x = w - 230,
         .width = 70,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("TOTAL"),
         .title = QStringLiteral("Total TTC"),
         .x = w - 160,
         .width = 160,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(currentLine().total); }},
    };
    // The row of a document without article lines carries no line.
    s.printRow = [this] { return !Rows().isNull(QStringLiteral("NUM")); };
    s.skippedRowsTakeNumber = false;
    // Each document's heading carries its number, date, credit-note mark and
    // supplier above the titles of its lines; its footer the total stored in
    // its header.
    const auto top = Qt::AlignLeft | Qt::AlignTop;
    s.group = ListingGroup{
        .key = [this] { return Rows().field(QStringLiteral("ID_FACT")); },
        .totalLabel = QStringLiteral("Sous-Total : "),
        .fields = {{.field = QStringLiteral("NOFACT"), .x = 0, .width = 90, .align = top},
                   {.field = QStringLiteral("DFACT"), .x = 90, .width = 90, .format = ColumnFormat::Date},
                   {.field = QStringLiteral("AVOIR"),
                    .x = 185,
                    .width = 60,
                    .value = [this]() -> QVariant {
                        return Rows().integer(QStringLiteral("AVOIR")) == -1 ? QStringLiteral("Avoir") : QString();
                    },
                    .align = top,
                    .name = QStringLiteral("lAvoir")},
                   {.field = QStringLiteral("FOUR"),
                    .x = 250,
                    .width = w - 250,
                    .value = [this]() -> QVariant {
                        return Rows().str(QStringLiteral("ID_FOUR")).trimmed() + QStringLiteral(" - ") +
                            Rows().str(QStringLiteral("NOM")).trimmed();
                    },
                    .align = top}},
        .columnTitles = true,
        .storedTotals = {{QStringLiteral("TOTAL"), QStringLiteral("SOUS_TOTAL")}}};
    s.totalLabel = QStringLiteral("Total Général : ");
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListHaDetCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back(
        {.number = 18,
         .rows = {{.id = 35,
                   .code = "RPT_LIST_HA_DET",
                   .title = "Listing des Achats Détaillés",
                   .group = 4,
                   .order = 690,
                   .page = 4,
                   .paper = 1,
                   .period = 1,
                   .shows = Supplier}},
         .variants = {one(listingOf<TfrmrptListHaDet>("TfrmrptListHaDet"),
                          Fields{give("IdFour", supplierIdOrAll)} + periodC() + Fields{give("PeriodText", periodText)},
                          {kSupplierGiven})}});
    return r;
}
