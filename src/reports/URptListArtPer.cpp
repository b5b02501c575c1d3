/*
 * Works out which batches of perishable articles have expired by a date while still in stock, and
 * lists them by expiry date. Prepare settles the date and runs BuildExpiredLots, which combines
 * the batches with the stock at that date and writes the result into a work table. Open then reads
 * that table back, joined to the articles for their designations, so the fill has to come first.
 */
#include "reports/URptListArtPer.h"
#include "reports/CatalogueReport.h"

#include <QHash>
#include <unordered_map>
#include <vector>
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/ExpiryBatches.h"
#include "printing/QueryRows.h"
#include "reports/StockSums.h"
#include "reports/WorkTable.h"

TfrmRptListArtPer::TfrmRptListArtPer(fb::Connection* conn, QObject* owner) : TRptArticleListing(conn, owner) {
    bindDate(QStringLiteral("DateF"), &DateF);
    unbind(QStringLiteral("PrintHidden")); // hidden articles are listed
}

TfrmRptListArtPer::~TfrmRptListArtPer() = default;

// Without a date, the last day of the working year is used, not the current day.
void TfrmRptListArtPer::Prepare() {
    if (!DateF.isValid()) DateF = listing::YearBounds(WC().ExerciseYear).second;
    BuildExpiredLots();
}

void TfrmRptListArtPer::BuildExpiredLots() {
    fb::Connection& c = Connection();
    // Both article queries below share this condition and the alias A, so the batches and the
    // article list cover the same selection.
    const QString condition = AllOf({Selection.condition(QStringLiteral("A")), QStringLiteral("A.IS_PERISSABLE = 1")});
    // Every batch of the selected articles up to the date (the opening
    // stock's included), in the stock's order.
    std::unordered_map<qint64, std::vector<ExpiryBatch>> batches;
    {
        // Purchases of one article with the same expiry date are summed into one batch. The query
        // is handed to ReadExpiryBatches bound but not yet opened.
        fb::Query q(c,
                    QStringLiteral("SELECT B.ID_ART, B.DLC, SUM(B.QTE) AS QTE FROM (") + ExpiryBatchRowsSql() +
                        QStringLiteral(") B JOIN FART A ON A.ID_ART = B.ID_ART WHERE ") + condition +
                        QStringLiteral(" GROUP BY B.ID_ART, B.DLC"));
        q.ParamByName(QStringLiteral("D")).AsDate(DateF);
        Selection.bind(q);
        batches = ReadExpiryBatches(q);
    }
    const QHash<qint64, Money> stocks = StocksAt(c, DateF, -1);
    // The articles are read in full beforehand, which gives the progress its count and fixes the
    // order in which the rows are written.
    std::vector<qint64> articles;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT A.ID_ART FROM FART A WHERE ") + condition +
                        QStringLiteral(" ORDER BY SUBSTRING(A.DESIG FROM 1 FOR 20), A.ID_ART"));
        Selection.bind(q);
        q.Open();
        for (; !q.Eof(); q.Next()) articles.push_back(q.FieldByIndex(0).AsInteger());
        q.Close();
    }
    FillOptions o;
    o.message = QStringLiteral("Traitement en cours ... Patientez SVP");
    // Counts articles, not rows: an article may add several rows or none.
    o.expectedRows = int(articles.size());
    o.quiet = Unattended;
    o.donePauseMs = 0;
    o.doneText.clear();
    FillWorkTable(c, ExpiredLotsTable(), o, [&](WorkTableFill& fill) {
        for (const qint64 art : articles) {
            const auto it = batches.find(art);
            if (it == batches.end()) continue;
            // With a stock of 12 and batches of 5 without a date, 4 still good and 10 expired, 9
            // go to the first two and the expired one is written with 3. The isValid test is
            // needed because an invalid date compares below any valid one and would pass as
            // expired. A batch expiring on DateF itself is listed.
            for (const ExpiryBatch& b : BatchesInStock(it->second, stocks.value(art)))
                if (b.expiry.isValid() && b.expiry <= DateF) fill.add({art, b.expiry, QVariant::fromValue(b.quantity)});
        }
    });
}

// The left join keeps a work row whose article has gone. FOUND repeats the article's key and is
// null just in that case, so Shape can tell a missing article from one with an empty designation.
void TfrmRptListArtPer::Open(QueryRows& rows) {
    rows.query().SetSQL(
        QStringLiteral("SELECT W.ID_ART, W.DLC, W.QTE, A.DESIG, A.ID_ART AS FOUND "
                       "FROM W_ART_PER W LEFT JOIN FART A ON A.ID_ART = W.ID_ART "
                       "ORDER BY W.DLC, W.ID_ART"));
}

ListingShape TfrmRptListArtPer::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des articles périmés");
    s.caption = QStringLiteral("Au ") + listing::DateText(DateF);
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("ID_ART"), .title = QStringLiteral("Code"), .x = 0, .width = 60},
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 60,
         .width = w - 60 - 200,
         .value = [this]() -> QVariant {
             // an article no longer there
             return Rows().isNull(QStringLiteral("FOUND")) ? QStringLiteral("?????")
                                                           : Rows().str(QStringLiteral("DESIG"));
         }},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité "),
         .x = w - 200,
         .width = 100,
         .format = ColumnFormat::Quantity,
         .blankZero = false},
        {.field = QStringLiteral("DLC"),
         .title = QStringLiteral("Date Peremp."),
         .x = w - 100,
         .width = 100,
         .format = ColumnFormat::Date},
    };
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListArtPerCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The catalogue passes an end date and the article filters, with no start date, as the stock
    // is taken at a single day.
    r.push_back({.number = 23,
                 .rows = {{.id = 7,
                           .code = "RPT_LIST_ART_PER",
                           .title = "Listing des Articles Périmés",
                           .group = 3,
                           .order = 70,
                           .page = 1,
                           .paper = 1,
                           .period = 1,
                           .shows = Family | EndDateOnly}},
                 .variants = {one(listingOf<TfrmRptListArtPer>("TfrmRptListArtPer"), dateF() + articleFilters())}});
    return r;
}
