/*
 * Prints one row for each invoice of payment mode 0 dated within the period, with its amount
 * including tax, its stamp duty and both totals. The constructor ties the period and its caption
 * to the listing base; Open then supplies the rows and Shape the layout. The query returns stored
 * amounts, and the tax-inclusive amount is worked out from the current row as it prints. The
 * closing notes put the stamp-duty total into words.
 */
#include "reports/URptTmb.h"
#include "reports/CatalogueReport.h"

#include "core/USession.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "printing/QueryRows.h"

TfrmRptTmb::TfrmRptTmb(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    TakesPeriod(&DateD, &DateF);
    TakesPeriodCaption(&PeriodText);
    m_report.documentName = QStringLiteral("Etat des timbres");
}

TfrmRptTmb::~TfrmRptTmb() = default;

void TfrmRptTmb::Open(QueryRows& rows) {
    // Cash invoices only; credit notes paid in cash come with their stored amounts.
    fb::Query& q = rows.query();
    // BETWEEN takes in both bounds. ID_FACT settles the order of rows that share a NOFACT, so two
    // runs list them alike.
    q.SetSQL(
        QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, MTHT, MTTVA, MTTMB, MTREMISE FROM FENT "
                       "WHERE MP = 0 AND DFACT BETWEEN :DATE_D AND :DATE_F ORDER BY NOFACT, ID_FACT"));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
}

ListingShape TfrmRptTmb::Shape() {
    ListingShape s;
    s.title = QStringLiteral("ETAT DES TIMBRES PAYES SUR ETAT");
    s.caption = PeriodCaption();
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    // The last column takes the width left after the first 430 units, so w has to be larger than
    // that.
    const double w = s.page.printableWidth();
    s.totalLabel = QStringLiteral("TOTAUX ");
    s.columns = {
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date Facture"),
         .x = 0,
         .width = 95,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOFACT"),
         .title = QStringLiteral("No Facture"),
         .x = 95,
         .width = 85,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        // the amount including tax, stamp duty excluded
        {.field = QStringLiteral("TTC"),
         .title = QStringLiteral("Montant T.T.C"),
         .x = 180,
         .width = 140,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value =
             [this] {
                 // For example, MTHT 1000, MTTVA 190 and MTREMISE 50 give 1140. MTTMB stays out of
                 // the sum because it has a column and a total of its own.
                 const QueryRows& r = Rows();
                 return QVariant::fromValue(r.money(QStringLiteral("MTHT")) + r.money(QStringLiteral("MTTVA")) -
                                            r.money(QStringLiteral("MTREMISE")));
             }},
        {.field = QStringLiteral("MTTMB"),
         .title = QStringLiteral("T. Fiscal"),
         .x = 320,
         .width = 110,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
        // left empty for notes written by hand
        {.field = QStringLiteral("OBS"), .title = QStringLiteral("Observations"), .x = 430, .width = w - 430},
    };
    // The company's address under its name; under the totals, the place and
    // date, and the stamp-duty total in words.
    const WorkingContext& wc = WC();
    s.address = wc.CompanyAddress;
    // These texts are functions that can run after Shape has returned. The city is therefore
    // copied into the first one, and the last one asks for the total when it is called, not while
    // the layout is being built.
    s.notes = {
        {.name = QStringLiteral("lblDate"),
         .text = [city = wc.CompanyCity] { return city + QStringLiteral(", le  ") + FormatDate(SessionToday()); },
         .gapBefore = 10,
         .x = w - 300,
         .width = 300,
         .align = Qt::AlignRight | Qt::AlignVCenter},
        {.name = QStringLiteral("lArrete"),
         .text = [] { return QStringLiteral("Arrêté le présent état à la somme de :"); },
         .gapBefore = 10,
         .style = report::Bold | report::Underline},
        {.name = QStringLiteral("lblToLetter"),
         .text = [this] { return AmountInWords(Total(QStringLiteral("MTTMB"))); },
         .gapBefore = 4,
         .x = 20,
         .height = 18,
         .style = report::Italic,
         .wrap = true},
    };
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> TmbCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The catalogue hands over its own period caption along with the dates, so the listing need
    // not compute one.
    r.push_back(
        {.number = 27,
         .rows = {{.id = 45,
                   .code = "RPT_TMB",
                   .title = "Etat des timbres à payer",
                   .group = 1,
                   .order = 115,
                   .page = 4,
                   .paper = 1,
                   .period = 1}},
         .variants = {one(listingOf<TfrmRptTmb>("TfrmRptTmb"), periodA() + Fields{give("PeriodText", periodText)})}});
    return r;
}
