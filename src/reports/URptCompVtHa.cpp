/*
 * Gathers purchases, sales invoices and till tickets into one work table under a code for each
 * source, then prints them grouped by that code and sets sales against purchases. Purchases have
 * their own period, separate from the one shared by invoices and tickets. Totals are not queried:
 * the printRow function in Shape adds up the rows as they pass, even those that do not print, and
 * the footer and summary fields read the running members when they print. The constructor chains
 * two report events, one clearing the totals at the start and one letting finishBands rework the
 * bands. A group's sum is restarted by its header, so that header's handler has to run with or
 * without detail.
 */
#include "reports/URptCompVtHa.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "reports/SalesFigures.h"
#include "printing/QueryRows.h"
#include "reports/WorkTable.h"

namespace purchases_sales {

// The codes also set the printing order, since Open sorts on them: purchases, then invoices, then
// tickets. They are stored as CHAR(1), so a new code must be a single character.
const QString kPurchases = QStringLiteral("0"), kInvoices = QStringLiteral("1"), kTickets = QStringLiteral("2");

// A code that is neither purchases nor invoices gets the till caption.
QString captionOf(const QString& code) {
    if (code == kPurchases) return QStringLiteral("Achats");
    if (code == kInvoices) return QStringLiteral("Ventes");
    return QStringLiteral("Point de Vente");
}

// "### ### ### ##0.00"
QString masked(Money m) { return report::FormatMask(QVariant::fromValue(m), QStringLiteral("### ### ### ##0.00")); }

} // namespace purchases_sales

// The names bound here are the ones CompVtHaCatalogue passes to give(). The last letter tells the
// period: H for purchases, V for sales.
TfrmRptCompVtHa::TfrmRptCompVtHa(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindDate(QStringLiteral("DateDH"), &DateDH);
    bindDate(QStringLiteral("DateFH"), &DateFH);
    bindDate(QStringLiteral("DateDV"), &DateDV);
    bindDate(QStringLiteral("DateFV"), &DateFV);
    bindFlag(QStringLiteral("WithDetail"), &WithDetail);
    // The handler already installed is copied before being replaced and is called first, because
    // finishBands looks up existing bands by name. Calling m_report.onPrepare from inside the new
    // handler would make it call itself.
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
    auto start = m_report.onStart;
    m_report.onStart = [this, start] {
        // Cleared at each start, so running the same report again, as when printing after a
        // preview, does not add to the previous sums.
        m_salesHT = m_salesVAT = m_buyHT = m_buyVAT = m_group = Money();
        start();
    };
}

TfrmRptCompVtHa::~TfrmRptCompVtHa() = default;

// Passes the chosen start with a null end and keeps just the first date of the result. True picks
// the sales period, false the purchases period.
QDate TfrmRptCompVtHa::from(bool sales) const { return ExercisePeriod(sales ? DateDV : DateDH, QDate()).first; }

// The mirror of from(): a null start goes in and the second date is kept.
QDate TfrmRptCompVtHa::to(bool sales) const { return ExercisePeriod(QDate(), sales ? DateFV : DateFH).second; }

// Compares the bounds that from() and to() resolve, not the raw members. A one-day period passes,
// and the two periods need not overlap: sales in March against purchases in January are accepted,
// while purchases from 5 March to 1 March return the message.
QString TfrmRptCompVtHa::Check() const {
    // Two periods, the sales' and the purchases'.
    if (from(true) > to(true) || from(false) > to(false)) return ReversedPeriodText();
    return QString();
}

// Runs the three sources through one helper so that their rows reach W_VT_HA in the same form.
// Tax-inclusive tickets are split on the way: one asking 1190 with 190 of VAT is stored as 1000 in
// MT_HT and 190 in MT_TVA, so later code treats it like an invoice.
void TfrmRptCompVtHa::Prepare() {
    using namespace purchases_sales;
    fb::Connection& c = Connection();
    FillOptions o;
    o.message = QStringLiteral("Traitements des Achats ... Patientez SVP");
    o.donePauseMs = 0;
    o.quiet = Unattended;
    FillWorkTable(c, PurchasesSalesTable(), o, [&](WorkTableFill& fill) {
        // Each source's rows inserted by the engine; a source without any
        // leaves its placeholder row.
        auto run = [&](const QString& code, const QString& message, const QString& sql, bool sales,
                       const QString& none) {
            // The rows are not counted beforehand, so the phase gets 0 as its expected number.
            fill.phase(message, 0);
            qint64 inserted = 0;
            // A source statement must return NOFACT, DFACT, TIERS, MT_HT and MT_TVA under those
            // names. The cast gives the bare parameter a type in the select list. A party missing
            // from the left join arrives as null and is stored as an empty text, cut to 59
            // characters otherwise, and null amounts become 0.
            fill.insertSelect(
                QStringLiteral("SELECT CAST(:CODE AS CHAR(1)), DFACT, COALESCE(TRIM(NOFACT), ''), "
                               "COALESCE(LEFT(TRIM(TIERS), 59), ''), COALESCE(MT_HT, 0), COALESCE(MT_TVA, 0) "
                               "FROM (") +
                    sql + QLatin1Char(')'),
                [&](fb::Query& q) {
                    // The ticket statement names the period twice, in its own WHERE and in the VAT
                    // subquery; binding by name serves both places.
                    q.ParamByName(QStringLiteral("CODE")).AsString(code);
                    q.ParamByName(QStringLiteral("DATE_D")).AsDate(from(sales));
                    q.ParamByName(QStringLiteral("DATE_F")).AsDate(to(sales));
                },
                &inserted);
            // The placeholder keeps an empty source visible as a group. Its zero amounts leave the
            // totals unchanged, and its date is the start of the period.
            if (inserted == 0)
                fill.add({code, from(sales), QStringLiteral("****"), none, QVariant::fromValue(Money()),
                          QVariant::fromValue(Money())});
        };
        run(kPurchases, QStringLiteral("Traitements des Achats ... Patientez SVP"),
            QStringLiteral("SELECT A.NOFACT, A.DFACT, B.NOM AS TIERS, (A.MTHT - A.MTREMISE) AS MT_HT, "
                           "A.MTTVA AS MT_TVA FROM FENT_H A LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR "
                           "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F"),
            false, QStringLiteral("*** AUCUN ACHAT *** "));
        // The alternative column is renamed to NOFACT because the enclosing SELECT reads that
        // name. The choice applies to the sales invoices; purchases keep their NOFACT.
        const QString number =
            WC().DocNumberFormat == 1 ? QStringLiteral("A.NOFACT1 AS NOFACT") : QStringLiteral("A.NOFACT");
        run(kInvoices, QStringLiteral("Traitements des Ventes ... Patientez SVP"),
            QStringLiteral("SELECT %1, A.DFACT, B.NOM AS TIERS, (A.MTHT - A.MTREMISE) AS MT_HT, "
                           "A.MTTVA AS MT_TVA FROM FENT A LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT "
                           "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F")
                .arg(number),
            true, QStringLiteral("*** AUCUNE VENTE *** "));
        // Tickets under their till operator, for what they ask, the VAT in
        // it as the sales journal takes it.
        run(kTickets, QStringLiteral("Traitements des points de vente ... Patientez SVP"),
            QStringLiteral("SELECT CAST(A.ID_FACT AS VARCHAR(20)) AS NOFACT, A.DFACT, "
                           "TRIM(B.NOM) || ' ' || TRIM(B.PRENOM) AS TIERS, "
                           "(%1 - COALESCE(V.TVA, 0)) AS MT_HT, CAST(COALESCE(V.TVA, 0) AS DECIMAL(15, 2)) AS MT_TVA "
                           "FROM FENT_CS A LEFT JOIN T_VENDORS B ON A.ID_VENDOR = B.ID_VENDOR "
                           "LEFT JOIN (%2) V ON V.ID_FACT = A.ID_FACT "
                           "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F")
                .arg(TicketTotalSql(QStringLiteral("A")),
                     TicketVatsSql(QStringLiteral("T.DFACT BETWEEN :DATE_D AND :DATE_F"))),
            true, QStringLiteral("*** AUCUNE VENTE *** "));
    });
}

// CODE has to come first: the group key is compared from row to row, and scattered codes would
// open the same group several times. NOFACT is stored as text and sorts as text, so '10' comes
// before '9'.
void TfrmRptCompVtHa::Open(QueryRows& rows) {
    rows.query().SetSQL(QStringLiteral("SELECT * FROM W_VT_HA ORDER BY CODE, NOFACT, DFACT"));
}

QString TfrmRptCompVtHa::groupCaption() const { return purchases_sales::captionOf(Rows().str(QStringLiteral("CODE"))); }

ListingShape TfrmRptCompVtHa::Shape() {
    using namespace purchases_sales;
    ListingShape s;
    s.title = QStringLiteral("Etat Comparatif entre les Achats et les Ventes");
    s.caption = QStringLiteral("Période Achats : Du  ") + listing::DateText(from(false)) + QStringLiteral("  Au ") +
        listing::DateText(to(false));
    s.subtitle = QStringLiteral("Période Ventes : Du  ") + listing::DateText(from(true)) + QStringLiteral("  Au ") +
        listing::DateText(to(true));
    const double w = s.page.printableWidth();
    // This local name hides the namespace function, hence the qualified call inside. The returned
    // function keeps the char pointer, so the argument must be a string literal.
    auto masked = [this](const char* field) {
        return [this, field] { return QVariant(purchases_sales::masked(Rows().money(QString::fromLatin1(field)))); };
    };
    s.columns = {
        {.field = QStringLiteral("NOFACT"), .title = QStringLiteral("No Fact"), .x = 0, .width = 80},
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date"),
         .x = 80,
         .width = 80,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("TIERS"),
         .title = QStringLiteral("Client"),
         .x = 160,
         .width = w - 160 - 330,
         .wrap = true},
        {.field = QStringLiteral("MT_HT"),
         .title = QStringLiteral("Montant H.T "),
         .x = w - 330,
         .width = 115,
         .value = masked("MT_HT"),
         .align = Qt::AlignRight | Qt::AlignVCenter},
        {.field = QStringLiteral("MT_TVA"),
         .title = QStringLiteral("T.V.A "),
         .x = w - 215,
         .width = 100,
         .value = masked("MT_TVA"),
         .align = Qt::AlignRight | Qt::AlignVCenter},
        {.field = QStringLiteral("TOT"),
         .title = QStringLiteral("Total "),
         .x = w - 115,
         .width = 115,
         .format = ColumnFormat::Money,
         .blankZero = false,
         .value =
             [this] {
                 // The work table has no total column, so the value is added up from the two
                 // stored amounts.
                 return QVariant::fromValue(Rows().money(QStringLiteral("MT_HT")) +
                                            Rows().money(QStringLiteral("MT_TVA")));
             }},
    };
    // Every document counts; it prints with the detail only.
    s.printRow = [this] {
        // This function has a side effect and must run once per row: a second call would count the
        // document twice. A row of code '0' with 1000 and 190 adds 1190 to m_group, 1000 to
        // m_buyHT and 190 to m_buyVAT. Codes '1' and '2' both go to the sales sums.
        const Money ht = Rows().money(QStringLiteral("MT_HT")), tva = Rows().money(QStringLiteral("MT_TVA"));
        m_group += ht + tva;
        if (Rows().str(QStringLiteral("CODE")) == purchases_sales::kPurchases) {
            m_buyHT += ht;
            m_buyVAT += tva;
        } else {
            m_salesHT += ht;
            m_salesVAT += tva;
        }
        // Returned after the sums are updated, so hiding the rows does not change the totals.
        return WithDetail;
    };
    s.group = ListingGroup{.key = [this] { return QVariant(Rows().str(QStringLiteral("CODE"))); },
                           .title = [this] { return groupCaption().toUpper(); },
                           .totalLabel = QStringLiteral("Total : ")};
    s.documentTitle = QStringLiteral("Etat Comparatif entre les Achats et les Ventes");
    return s;
}

// The column titles move into each group's heading (the party column named
// after the group); the group footer shows the group's total; the summary sets
// the sales against the purchases.
void TfrmRptCompVtHa::finishBands() {
    using namespace purchases_sales;
    const double w = m_report.page.printableWidth();
    const QFont bold = report::ReportFont(QStringLiteral("Arial"), 9, report::Bold);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    report::Band* head = m_report.find(QStringLiteral("bdPageHeader"));
    report::Band* group = m_report.find(QStringLiteral("bdGroupHeader"));
    report::Band* footer = m_report.find(QStringLiteral("bdGroupFooter"));
    // Without these three bands nothing is reworked, and the summary is not added either.
    if (!head || !group || !footer) return;
    if (const report::Element* strip = head->find(QStringLiteral("shpTitles"))) {
        // Elements keep their spacing as they move: with the strip at 60, a label at 62 is shifted
        // by 22 - 60 and lands at 24 in the group header.
        const double stripTop = strip->rect.y(), top = 22;
        std::vector<QString> moved;
        for (const auto& e : head->elements()) {
            if (e->name != QLatin1String("shpTitles") && !e->name.startsWith(QLatin1String("lbl"))) continue;
            const QRectF r = e->rect.translated(0, top - stripTop);
            if (e->kind == report::ItemKind::Text)
                group->addText(e->name, r, e->text, e->font, e->align);
            else
                group->addRect(e->name, r, e->penWidth, e->fill);
            moved.push_back(e->name);
        }
        // Removal waits until the loop over the elements has ended, since removing one during it
        // would upset the iteration.
        for (const QString& name : moved) head->removeElement(name);
        head->height = stripTop + 4;
        group->height = top + 24;
    }
    group->find(QStringLiteral("lGroup"))->name = QStringLiteral("lType");
    // The handler already on the band is kept and called first; replacing it outright would lose
    // its work.
    auto clearTotals = group->beforePrint;
    group->beforePrint = [this, clearTotals](report::Band& b, bool& print) {
        if (clearTotals) clearTotals(b, print);
        // Restarts the sum before the group's rows are counted. The caption is saved because the
        // footer may print when the current row already belongs to the next group.
        m_group = Money();
        m_groupName = groupCaption();
        if (report::Element* party = b.find(QStringLiteral("lblTIERS")))
            party->text = Rows().str(QStringLiteral("CODE")) == kInvoices ? QStringLiteral("Client")
                                                                          : QStringLiteral("Fournisseur");
        // Set last, so it overrides what the earlier handler decided. The resets above have
        // happened by then, even when the header stays hidden.
        print = WithDetail;
    };
    footer->removeElement(QStringLiteral("shpTotalRule"));
    footer->removeElement(QStringLiteral("lGroupTotal"));
    footer->addField(
        QStringLiteral("lTotType"), {0, 3, w - 120, 16},
        [this] { return QVariant(QStringLiteral("Total ") + m_groupName + QStringLiteral(" : ")); }, bold, right);
    // Read when the footer prints, by which time printRow has added the group's rows.
    footer->addField(
        QStringLiteral("TotType"), {w - 113, 3, 111, 16}, [this] { return QVariant(listing::MoneyText(m_group)); },
        bold, right);
    footer->addLine(QStringLiteral("shpTypeRule"), {w - 330, 0, 330, 1});

    report::Band* sum = m_report.addBand(report::BandKind::Summary, 110, QStringLiteral("bdSummary"));
    // Repeats the positions and widths of the three amount columns in Shape, so the summary lines
    // up under them; change both together.
    const double cx[3] = {w - 330, w - 215, w - 115}, cw[3] = {115, 100, 115};
    const char* heads[3] = {"Hors Taxes ", "T.V.A  ", "Total  T.T.C "};
    sum->addLine(QStringLiteral("shpSumRule"), {0, 4, w, 1});
    for (int i = 0; i < 3; ++i)
        sum->addText(QStringLiteral("lSumHead%1").arg(i + 1), {cx[i] + 2, 12, cw[i] - 4, 16},
                     QString::fromLatin1(heads[i]), bold, right);
    // Holds functions instead of amounts because this runs before any row is counted, when the
    // sums are still zero.
    struct Row {
        const char* caption;
        const char* names[3];
        std::function<Money()> ht, tva;
    };
    const Row rows[3] = {
        {"Total Ventes  : ",
         {"lTotHtV", "lTotTvaV", "lTtcV"},
         [this] { return m_salesHT; },
         [this] { return m_salesVAT; }},
        {"Total Achats  : ", {"lTotHtH", "lTotTvaH", "lTtcH"}, [this] { return m_buyHT; }, [this] { return m_buyVAT; }},
        {"Différence (V-A) : ",
         {"lDifHT", "lDifTva", "lDifTTC"},
         [this] { return m_salesHT - m_buyHT; },
         [this] { return m_salesVAT - m_buyVAT; }},
    };
    double y = 34;
    // The lines fall at 34, 54 and 74; y ends at 94, which makes the band 100 high in place of the
    // 110 it was created with.
    for (const Row& r : rows) {
        // Decoded as UTF-8 because of the accent in "Différence"; reading it as Latin-1 would
        // garble the caption.
        sum->addText(QStringLiteral("lSumCaption"), {0, y, cx[0] - 8, 16}, QString::fromUtf8(r.caption), bold, right);
        // Copied because the rows array is local, while the fields call these functions after this
        // method has returned.
        auto ht = r.ht, tva = r.tva;
        sum->addField(
            QString::fromLatin1(r.names[0]), {cx[0] + 2, y, cw[0] - 4, 16},
            [ht] { return QVariant(listing::MoneyText(ht())); }, bold, right);
        sum->addField(
            QString::fromLatin1(r.names[1]), {cx[1] + 2, y, cw[1] - 4, 16},
            [tva] { return QVariant(listing::MoneyText(tva())); }, bold, right);
        // Derived from the other two columns, so the line always adds up: sales of 5000 and 950
        // against purchases of 3000 and 570 give differences of 2000, 380 and 2380.
        sum->addField(
            QString::fromLatin1(r.names[2]), {cx[2] + 2, y, cw[2] - 4, 16},
            [ht, tva] { return QVariant(listing::MoneyText(ht() + tva())); }, bold, right);
        y += 20;
    }
    sum->height = y + 6;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> CompVtHaCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The dates are passed under the names bound in the constructor, V for sales and H for
    // purchases; swapping a pair would compare the wrong periods without an error.
    r.push_back({.number = 29,
                 .rows = {{.id = 21,
                           .code = "RPT_VENTE_HA",
                           .title = "Etat Comparatif Ventes/Achats",
                           .group = 1,
                           .order = 150,
                           .page = 7,
                           .paper = 0,
                           .period = 0}},
                 .variants = {one(listingOf<TfrmRptCompVtHa>("TfrmRptCompVtHa"),
                                  {give("WithDetail", detail7), give("DateDV", salesFrom), give("DateFV", salesTo),
                                   give("DateDH", purchasesFrom), give("DateFH", purchasesTo)},
                                  {{salesFromBad, BadStartDate, "DateDebV"},
                                   {salesToBad, BadEndDate, "DateFinV"},
                                   {salesMonthMissing, BadStartDate, "cmbMoisV"},
                                   {purchasesFromBad, BadStartDate, "DateDebH"},
                                   {purchasesToBad, BadEndDate, "DateFinH"},
                                   {purchasesMonthMissing, BadStartDate, "cmbMoisH"}})}});
    return r;
}
