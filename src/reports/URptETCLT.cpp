/*
 * Prints one landscape line per customer with the summed net amount, VAT and total of its
 * invoices, followed by three grand totals. The query does the summing per customer, and the row
 * filter set up in Shape both decides which customers print and adds them to the running totals.
 * Those totals are members zeroed at the start of each run and read back by the summary lines. The
 * constructor hooks into the base listing's prepare and start handlers, so the generic bands exist
 * before finishBands looks them up by name and rearranges them.
 */
#include "reports/URptETCLT.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "printing/QueryRows.h"

// Each handler is copied before being replaced, and the replacement calls the copy, so the base's
// own work still runs. finishBands must come after built(), since it looks for bands by name.
// Zeroing the totals at start keeps a second generation from adding to the first one's sums.
TfrmRptETCLT::TfrmRptETCLT(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
    auto start = m_report.onStart;
    m_report.onStart = [this, start] {
        m_ht = m_vat = Money();
        start();
    };
}

TfrmRptETCLT::~TfrmRptETCLT() = default;

// The TOT_ aliases are read by name in amountHT, in the row filter and in the column lambdas, so
// renaming one means changing all of them. The outer join also returns customers without invoices,
// with null sums.
void TfrmRptETCLT::Open(QueryRows& rows) {
    // Every customer with the sums of its invoices: the invoices grouped by
    // customer id first (a narrow sort), then joined to the customers; homonyms
    // stay apart.
    rows.query().SetSQL(QStringLiteral(
        "SELECT C.ID_CLIENT, C.NOM, C.RC, C.MF, C.AI, C.ADR, F.TOT_HT, F.TOT_REM, F.TOT_TVA FROM FCL C "
        "LEFT JOIN (SELECT ID_CLIENT, SUM(MTHT) AS TOT_HT, SUM(MTREMISE) AS TOT_REM, SUM(MTTVA) AS TOT_TVA "
        "FROM FENT GROUP BY ID_CLIENT) F ON F.ID_CLIENT = C.ID_CLIENT ORDER BY C.NOM, C.ID_CLIENT"));
}

// Net of discount: sums of 1000.00 and 100.00 give 900.00. The row filter, the H.T column and the
// T.T.C column share this, so they cannot disagree.
Money TfrmRptETCLT::amountHT() const {
    return Rows().money(QStringLiteral("TOT_HT")) - Rows().money(QStringLiteral("TOT_REM"));
}

ListingShape TfrmRptETCLT::Shape() {
    ListingShape s;
    s.title = QStringLiteral("ETAT DES CLIENTS (104)");
    // The year is only shown here; the query has no date condition.
    s.caption = QStringLiteral("Exercice : ") + QString::number(WC().ExerciseYear);
    s.page = report::PageSetup::A4().margins(8, 8, 8, 8);
    s.page.landscape = true;
    const double w = s.page.printableWidth();
    // HT, TVA and TTC are not columns of the query, so each takes its figure from a lambda. With
    // blankZero off, a zero VAT is still printed.
    auto money = [](const QString& field, const QString& title, double x, double width,
                    std::function<QVariant()> value) {
        return ListingColumn{.field = field,
                             .title = title,
                             .x = x,
                             .width = width,
                             .format = ColumnFormat::Money,
                             .blankZero = false,
                             .value = std::move(value)};
    };
    // The last three columns are placed from the right edge: 110 + 95 + 110 = 315. The address
    // takes the width left between 614 and them, so changing one width means adjusting the 315 and
    // the offsets.
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 34,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Nom/Raison sociale"),
         .x = 34,
         .width = 160,
         .wrap = true},
        // the registration numbers whole (20 characters) at the cells' size
        {.field = QStringLiteral("RC"), .title = QStringLiteral("No R.C"), .x = 194, .width = 140},
        {.field = QStringLiteral("MF"), .title = QStringLiteral("Matricule Fiscal"), .x = 334, .width = 140},
        {.field = QStringLiteral("AI"), .title = QStringLiteral("Art. Imposition"), .x = 474, .width = 140},
        {.field = QStringLiteral("ADR"),
         .title = QStringLiteral("Adresse"),
         .x = 614,
         .width = w - 614 - 315,
         .wrap = true},
        money(QStringLiteral("HT"), QStringLiteral("Montant H. T "), w - 315, 110,
              [this] { return QVariant::fromValue(amountHT()); }),
        money(QStringLiteral("TVA"), QStringLiteral("TVA "), w - 205, 95,
              [this] { return QVariant::fromValue(Rows().money(QStringLiteral("TOT_TVA"))); }),
        money(QStringLiteral("TTC"), QStringLiteral("Montant T.T.C "), w - 110, 110,
              [this] { return QVariant::fromValue(amountHT() + Rows().money(QStringLiteral("TOT_TVA"))); }),
    };
    // Only a customer whose amount excluding tax is not 0 prints, and only
    // printed lines are numbered; the totals are those of the printed lines
    // (a customer left out, VAT and all, is in no total).
    s.printRow = [this] {
        // The test comes before both additions: with HT 500.00, discount 500.00 and VAT 95.00, the
        // net is 0 and the 95.00 is not added either.
        const Money ht = amountHT();
        if (ht.isZero()) return false;
        m_ht += ht;
        m_vat += Rows().money(QStringLiteral("TOT_TVA"));
        return true;
    };
    s.skippedRowsTakeNumber = false;
    // The lambdas read the totals when called, not when the shape is built. Their order matters,
    // because finishBands matches captions and amounts by position.
    s.summaryLines = {
        {QStringLiteral("Total H.Taxes : "), [this] { return listing::MoneyText(m_ht); }},
        {QStringLiteral("Total T.V.A : "), [this] { return listing::MoneyText(m_vat); }},
        {QStringLiteral("Total  T.T.C : "), [this] { return listing::MoneyText(m_ht + m_vat); }},
    };
    return s;
}

// The company's address under its name, the summary's amounts under their names.
void TfrmRptETCLT::finishBands() {
    m_report.title = QStringLiteral("Etat des Clients");
    const double w = m_report.page.printableWidth();
    if (report::Band* head = m_report.find(QStringLiteral("bdPageHeader"))) {
        constexpr double shift = 16;
        // Elements from y 20 down move by 16, which frees the strip from 17 to 32 for the address;
        // one at 20 lands at 36.
        for (const auto& e : head->elements())
            if (e->rect.y() >= 20) e->rect.translate(0, shift);
        head->addText(QStringLiteral("lAdr"), {0, 17, w * 0.6, 15}, WC().CompanyAddress,
                      report::ReportFont(QStringLiteral("Arial"), 9));
        // The band grows by the same shift, so the moved elements keep their distance from its
        // bottom.
        head->height += shift;
    }
    if (report::Band* sum = m_report.find(QStringLiteral("bdSummary"))) {
        const char* names[3][2] = {{"lSum0", "lblHtG"}, {"lSum1", "lblTaxesG"}, {"lSum2", "lblTTCG"}};
        int i = 0;
        for (const auto& n : names) {
            // The index advances even when an element is absent, which keeps each vSum number in
            // step with its row of names.
            const QString value = QStringLiteral("vSum%1").arg(i++);
            if (report::Element* e = sum->find(value)) {
                e->name = QString::fromLatin1(n[1]);
                e->rect = QRectF(w - 230, e->rect.y(), 230, e->rect.height());
            }
            // Captions span w - 480 to w - 240 and amounts w - 230 to w, leaving a gap of 10 under
            // a rule 480 wide.
            if (report::Element* e = sum->find(QString::fromLatin1(n[0])))
                e->rect = QRectF(w - 480, e->rect.y(), 240, e->rect.height());
        }
        sum->addLine(QStringLiteral("shpSumRule"), {w - 480, 1, 480, 1});
    }
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> EtClientCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back({.number = 7,
                 .rows = {{.id = 29,
                           .code = "RPT_ET_CLT",
                           .title = "Etat des Client (104)",
                           .group = 2,
                           .order = 280,
                           .page = 4,
                           .paper = 0,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmRptETCLT>("TfrmRptETCLT"), {})}});
    return r;
}
