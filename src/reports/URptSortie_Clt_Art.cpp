/*
 * Lists every sales invoice of a period with its article lines, each valued at the article's
 * average purchase cost. Prepare() stores the invoices in the work table W_SCA and the average
 * costs in memory; Open() then joins the stored invoices to their customers, lines and articles.
 * Shape() groups the rows by invoice and computes cost and amount as each row prints. The printing
 * callbacks share m_lastFact and m_first, which rely on an invoice's rows following one another.
 */
#include "reports/URptSortie_Clt_Art.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"
#include "reports/WorkTable.h"

TfrmRptSortie_Clt_Art::TfrmRptSortie_Clt_Art(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    TakesPeriod(&DateD, &DateF);
    // The invoice footer carries the customer's name; the group header stays
    // empty and takes no room.
    auto built = m_report.onPrepare;
    // The handler already installed is called first, without a test, so it must be set by then.
    // The bands are looked up by name after it, and one that is not found is passed over.
    m_report.onPrepare = [this, built] {
        built();
        if (report::Band* head = m_report.find(QStringLiteral("bdGroupHeader"))) head->height = 0;
        if (report::Band* foot = m_report.find(QStringLiteral("bdGroupFooter"))) {
            auto before = foot->beforePrint;
            // Both handlers below outlive this call, so they own the text jointly. Each detail row
            // writes its customer's name and the footer prints the last one written, wherever
            // Rows() stands by then.
            auto name = std::make_shared<QString>();
            if (report::Band* det = m_report.find(QStringLiteral("bdDetail"))) {
                auto detBefore = det->beforePrint;
                det->beforePrint = [this, detBefore, name](report::Band& b, bool& print) {
                    // A handler already on the band is kept and runs before the added step;
                    // replacing it outright would lose its work.
                    if (detBefore) detBefore(b, print);
                    *name = Rows().str(QStringLiteral("NOM")).trimmed();
                };
            }
            foot->beforePrint = [before, name](report::Band& b, bool& print) {
                if (before) before(b, print);
                if (report::Element* e = b.find(QStringLiteral("lGroupTotal"))) e->text = *name;
            };
        }
    };
}

TfrmRptSortie_Clt_Art::~TfrmRptSortie_Clt_Art() = default;

Money TfrmRptSortie_Clt_Art::AverageCost(qint64 idArt) const {
    // An article without an average is valued at zero, so its line still prints, with a zero
    // amount.
    const auto it = m_average.find(idArt);
    return it == m_average.end() ? Money() : it->second;
}

void TfrmRptSortie_Clt_Art::Prepare() {
    // Every sales invoice of the period, credit notes included.
    fb::Query q(Connection(),
                QStringLiteral("SELECT ID_FACT, DFACT FROM FENT WHERE DFACT BETWEEN :DATE_D AND :DATE_F"));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    q.Open();
    // The invoices are read to the end before the filling starts, because expectedRows needs their
    // count.
    QList<QVariantList> invoices;
    for (; !q.Eof(); q.Next()) invoices << QVariantList{0, q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsDate()};
    q.Close();
    FillOptions o;
    o.message = QStringLiteral("Traitement en cours ... Patientez SVP");
    o.expectedRows = int(invoices.size());
    o.quiet = Unattended;
    FillWorkTable(Connection(), SalesByCustomerTable(), o, [&](WorkTableFill& f) {
        for (const QVariantList& row : invoices) f.add(row);
    });
    // One average per article, taken at the period's last day, serves the whole listing: a sale on
    // the first day and one on the last day get the same unit cost.
    m_average = costing::AverageCosts(Connection(), costing::AverageKind::Purchase, LastDay());
}

void TfrmRptSortie_Clt_Art::Open(QueryRows& rows) {
    // Forgets the invoice of an earlier run. Otherwise a second output of a listing with a single
    // invoice would find its id already here and leave its date, number and customer blank.
    m_lastFact = -1;
    // The article condition sits in the join and not in a WHERE, so an invoice without article
    // lines still gives one row, with NUM null. Ordering by ID_FACT before NUM keeps an invoice's
    // lines together, as printRow and the group need.
    rows.query().SetSQL(
        QStringLiteral("SELECT W.DATE_S, W.TYPE_S, W.ID_FACT, F.NOFACT, C.NOM, L.NUM, L.ID_ART, L.QTE, A.DESIG, A.UM "
                       "FROM W_SCA W JOIN FENT F ON F.ID_FACT = W.ID_FACT LEFT JOIN FCL C ON C.ID_CLIENT = F.ID_CLIENT "
                       "LEFT JOIN FDET L ON L.ID_FACT = W.ID_FACT AND %1 LEFT JOIN FART A ON A.ID_ART = L.ID_ART "
                       "ORDER BY W.DATE_S, W.TYPE_S, W.ID_FACT, L.NUM")
            .arg(ArticleLineSql(QStringLiteral("L"))));
}

ListingShape TfrmRptSortie_Clt_Art::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des ventes par client/article au CUMP");
    s.caption =
        QStringLiteral("Au ") + listing::DateText(FirstDay()) + QStringLiteral(" Au ") + listing::DateText(LastDay());
    report::PageSetup page = report::PageSetup::A4().margins(10, 8, 8, 8);
    page.landscape = true;
    s.page = page;
    // The first page opens with the title block; the later ones repeat the column titles.
    s.headerFromSecondPage = true;
    // The fixed columns take 420 on the left and 440 on the right, so DESIG gets w - 860 and ends
    // at w - 440. Changing a width means moving its neighbours and this remainder.
    const double w = s.page.printableWidth();
    // The invoice's date, kind, number and customer on its first line only.
    auto onFirst = [this](const char* field, bool date = false) {
        // The lambda keeps the bare pointer and reads it at printing time, so field has to be a
        // string literal. m_first is also read then, not when the columns are built.
        return [this, field, date] {
            if (!m_first) return QVariant(QString());
            return date ? QVariant(listing::DateText(Rows().field(QLatin1String(field)).toDate()))
                        : QVariant(Rows().str(QLatin1String(field)).trimmed());
        };
    };
    auto cost = [this] { return AverageCost(Rows().integer(QStringLiteral("ID_ART"))); };
    s.columns = {
        {.field = QStringLiteral("DATE_S"),
         .title = QStringLiteral("Date"),
         .x = 0,
         .width = 75,
         .value = onFirst("DATE_S", true)},
        {.field = QStringLiteral("TYPE"),
         .title = QStringLiteral("Type"),
         .x = 75,
         .width = 60,
         .value = [this] { return QVariant(m_first ? QStringLiteral("Facture") : QString()); }},
        {.field = QStringLiteral("NOFACT"),
         .title = QString::fromUtf8("N° Fact."),
         .x = 135,
         .width = 60,
         .value = onFirst("NOFACT")},
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Client"),
         .x = 195,
         .width = 170,
         .value = onFirst("NOM"),
         .wrap = true},
        {.field = QStringLiteral("ID_ART"),
         .title = QStringLiteral("Code"),
         .x = 365,
         .width = 55,
         .value =
             [this] {
                 // A null NUM marks the single row of an invoice without article lines, which has
                 // no code to show.
                 return QVariant(Rows().isNull(QStringLiteral("NUM"))
                                     ? QString()
                                     : QString::number(Rows().integer(QStringLiteral("ID_ART"))));
             }},
        {.field = QStringLiteral("DESIG"),
         .title = QString::fromUtf8("Désignation"),
         .x = 420,
         .width = w - 860,
         .wrap = true},
        {.field = QStringLiteral("UM"), .title = QStringLiteral("U.M"), .x = w - 440, .width = 50},
        {.field = QStringLiteral("QTE"),
         .title = QString::fromUtf8("Quantité "),
         .x = w - 390,
         .width = 90,
         .format = ColumnFormat::Quantity},
        {.field = QStringLiteral("CUMP"),
         .title = QStringLiteral("CUMP HA "),
         .x = w - 300,
         .width = 110,
         .format = ColumnFormat::Money,
         .value = [cost] { return QVariant::fromValue(cost()); }},
        {.field = QStringLiteral("MONTANT"),
         .title = QStringLiteral("Montant  H.T "),
         .x = w - 190,
         .width = 190,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value =
             [this, cost] {
                 // Multiplies the same cut cost that the CUMP column prints, so the two columns
                 // agree: 3 units at 12.34 come to 37.02.
                 return QVariant::fromValue(costing::CutProduct(cost(), Rows().money(QStringLiteral("QTE"))));
             }},
    };
    // Prints every row; it is here to set m_first before the cells are read. Rows of invoices 7,
    // 7, 9 give true, false, true.
    s.printRow = [this] {
        const qint64 id = Rows().integer(QStringLiteral("ID_FACT"));
        m_first = id != m_lastFact;
        m_lastFact = id;
        return true;
    };
    // The label is only a blank, since the footer handler set in the constructor puts the
    // customer's name in its place.
    s.group = ListingGroup{.key = [this] { return QVariant(Rows().integer(QStringLiteral("ID_FACT"))); },
                           .totalLabel = QStringLiteral(" ")};
    s.totalLabel = QString::fromUtf8("Total Général");
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> SortieCltArtCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The statement in Open() has no customer or article condition, so the period is the only
    // selection given.
    r.push_back({.number = 69,
                 .rows = {{.code = "RPT_VENTE_CLT_ART",
                           .title = "Etat des ventes par client/article au CUMP",
                           .group = 1,
                           .order = 133,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Upgrade}},
                 .variants = {one(listingOf<TfrmRptSortie_Clt_Art>("TfrmRptSortie_Clt_Art"), periodB())}});
    return r;
}
