/*
 * Prints three views of the till tickets in FENT_CS: a ticket list, a total per vendor and an
 * hourly bar chart. The two lists share a base class that supplies the period defaults, the SQL
 * condition and its parameters, and each prints straight from its query. The histogram works
 * differently: its Open sums the tickets into arrays by hour and feeds the report a single dummy
 * row, and placeChart then sizes the drawn elements from those arrays as the detail band prints.
 * Its figures must therefore be loaded before the band is printed.
 */
#include "reports/URptRecap_Caisse.h"

#include <algorithm>

#include "core/USession.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "printing/QueryRows.h"
#include "reports/URptSit_Caisse.h"

namespace {

using report::ReportFont;

// The baseline lies at 50 + 510 = 560, so a full bar reaches up to 50 and leaves room above it for
// three lines of figures.
constexpr double kBarTop = 50; // the chart's top; bars stand on kBarTop + kBarArea
constexpr double kBarArea = 510;

QString vendorText(const QString& nom, const QString& prenom) {
    return nom.trimmed() + QStringLiteral("  ") + prenom.trimmed();
}

} // namespace

// ---------------------------------------------------------------- shared

TRptTicketRecap::TRptTicketRecap(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindInteger(QStringLiteral("IdVendor"), &IdVendor);
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    bind(QStringLiteral("TimeD"), &TimeD);
    bind(QStringLiteral("TimeF"), &TimeF);
}

TRptTicketRecap::~TRptTicketRecap() = default;

// Each bound falls back to today on its own, so setting only DateD gives a period from that day to
// today.
QDate TRptTicketRecap::FirstDay() const { return DateD.isValid() ? DateD : SessionToday(); }
QDate TRptTicketRecap::LastDay() const { return DateF.isValid() ? DateF : SessionToday(); }

// Date and time are compared separately, not as one moment: for 1 to 3 March from 08:00 to 12:00,
// a ticket of 2 March at 15:00 is left out. The start time must not be later than the end time, or
// no ticket matches. A ticket whose HFACT is NULL fails the comparison and is not listed.
QString TRptTicketRecap::window(const QString& a) const {
    return QStringLiteral("%1DFACT >= :DATED AND %1HFACT >= :TIMED AND %1DFACT <= :DATEF AND %1HFACT <= :TIMEF")
        .arg(a.isEmpty() ? QString() : a + QLatin1Char('.'));
}

// Must be called on a query whose text contains window(), since the four parameter names are those
// written there.
void TRptTicketRecap::bindWindow(fb::Query& q) const {
    q.ParamByName(QStringLiteral("DATED")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATEF")).AsDate(LastDay());
    const QTime from = TimeD.isValid() ? TimeD : QTime(0, 0);
    // Only the hour and minute of this value are kept: 12:30 becomes 12:30:59.999, so a ticket at
    // 12:30:45 is still included.
    const QTime to = TimeF.isValid() ? TimeF : QTime(23, 59);
    q.ParamByName(QStringLiteral("TIMED")).AsTime(from);
    // The end time takes its whole minute, as in the till recap window's list.
    q.ParamByName(QStringLiteral("TIMEF")).AsTime(QTime(to.hour(), to.minute(), 59, 999));
}

// ---------------------------------------------------------------- ticket by ticket

TfrmRptRecap_Caisse::TfrmRptRecap_Caisse(fb::Connection* conn, QObject* owner) : TRptTicketRecap(conn, owner) {}

void TfrmRptRecap_Caisse::Open(QueryRows& rows) {
    // The vendor condition and its parameter go together: the same flag adds the clause to the
    // text and binds the value below.
    const bool one = IdVendor != -1;
    fb::Query& q = rows.query();
    q.SetSQL(QStringLiteral("SELECT A.ID_FACT, A.DFACT, A.HFACT, A.MT_ESP, A.MT_CHQ, A.MT_REM, %1 AS TOTAL FROM "
                            "FENT_CS A WHERE %2%3 ORDER BY A.DFACT, A.HFACT, A.ID_FACT")
                 .arg(TicketTotalSql(QStringLiteral("A")), window(QStringLiteral("A")),
                      one ? QStringLiteral(" AND A.ID_VENDOR = :ID_VENDOR") : QString()));
    bindWindow(q);
    if (one) q.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(IdVendor);
}

ListingShape TfrmRptRecap_Caisse::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Récap. des ventes");
    s.caption = TillPeriodCaption(FirstDay(), LastDay());
    if (IdVendor != -1) {
        fb::Query q(Connection(), QStringLiteral("SELECT NOM, PRENOM FROM T_VENDORS WHERE ID_VENDOR = :ID_VENDOR"));
        q.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(IdVendor);
        q.Open();
        // A vendor id with no row in T_VENDORS leaves the subtitle with its label alone.
        s.subtitle = QStringLiteral("Vendeur : ") +
            (q.Eof() ? QString() : vendorText(q.FieldByIndex(0).AsString(), q.FieldByIndex(1).AsString()));
    }
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    const double w = s.page.printableWidth();
    // The number and date columns take 230, and the four amounts share the rest equally: with w =
    // 750 each is 130 wide and the last ends at the right margin.
    const double amount = (w - 230) / 4;
    // Zero amounts are printed rather than left blank, so a ticket paid wholly in cash shows its
    // cheque column as zero. Only the TOTAL column asks for a sum at the foot.
    auto money = [](const char* field, const QString& title, double x, double width, bool total) {
        return ListingColumn{.field = QLatin1String(field),
                             .title = title,
                             .x = x,
                             .width = width,
                             .format = ColumnFormat::Money,
                             .total = total,
                             .blankZero = false};
    };
    s.columns = {
        {.field = QStringLiteral("ID_FACT"),
         .title = QStringLiteral("No Ticket"),
         .x = 0,
         .width = 80,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("MOMENT"),
         .title = QStringLiteral("Date "),
         .x = 80,
         .width = 150,
         .value =
             [this] {
                 // MOMENT is not a column of the query; its text is put together from the current
                 // row's date and time.
                 return QVariant(listing::DateText(Rows().field(QStringLiteral("DFACT")).toDate()) +
                                 QStringLiteral("  ") +
                                 Rows().field(QStringLiteral("HFACT")).toTime().toString(QStringLiteral("HH:mm:ss")));
             },
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        money("MT_ESP", QStringLiteral("Espèces"), 230, amount, false),
        money("MT_CHQ", QStringLiteral("Chèque"), 230 + amount, amount, false),
        money("MT_REM", QStringLiteral("Remise"), 230 + 2 * amount, amount, false),
        money("TOTAL", QStringLiteral("Total TTC"), 230 + 3 * amount, amount, true),
    };
    s.totalLabel = QStringLiteral("TOTAL :  ");
    return s;
}

// ---------------------------------------------------------------- per vendor

TfrmRptRecap_Caisse_Glob::TfrmRptRecap_Caisse_Glob(fb::Connection* conn, QObject* owner)
    : TRptTicketRecap(conn, owner) {}

void TfrmRptRecap_Caisse_Glob::Open(QueryRows& rows) {
    // Any id of 0 or below means every vendor here.
    const bool one = IdVendor > 0;
    fb::Query& q = rows.query();
    // Totals are grouped by vendor id before the names are joined, so two vendors with the same
    // name keep separate rows. The LEFT JOIN keeps tickets whose vendor is absent from T_VENDORS,
    // with a NULL name. The inner query reads one table only, so window() gets no alias.
    q.SetSQL(
        QStringLiteral("SELECT V.ID_VENDOR, B.NOM, B.PRENOM, V.TOTAL FROM (SELECT ID_VENDOR, SUM(%1) AS TOTAL "
                       "FROM FENT_CS WHERE %2%3 GROUP BY ID_VENDOR HAVING SUM(%1) <> 0) V "
                       "LEFT JOIN T_VENDORS B ON B.ID_VENDOR = V.ID_VENDOR ORDER BY B.NOM, B.PRENOM, V.ID_VENDOR")
            .arg(TicketTotalSql(), window(QString()), one ? QStringLiteral(" AND ID_VENDOR = :ID_VENDOR") : QString()));
    bindWindow(q);
    if (one) q.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(IdVendor);
}

ListingShape TfrmRptRecap_Caisse_Glob::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Récap. des ventes par vendeur");
    s.caption = TillPeriodCaption(FirstDay(), LastDay());
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    // The name ends at w - 360, where the total starts; the total ends at w - 220, which leaves a
    // gap of 10 before the signature box.
    const double w = s.page.printableWidth();
    s.rowHeight = 28; // room for a signature
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("N°"),
         .x = 0,
         .width = 40,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("VENDEUR"),
         .title = QStringLiteral("Vendeur"),
         .x = 40,
         .width = w - 400,
         .value =
             [this] {
                 return QVariant(vendorText(Rows().str(QStringLiteral("NOM")), Rows().str(QStringLiteral("PRENOM"))));
             }},
        {.field = QStringLiteral("TOTAL"),
         .title = QStringLiteral("Total TTC "),
         .x = w - 360,
         .width = 140,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("SIGNATURE"),
         .title = QStringLiteral("Signature"),
         .x = w - 210,
         .width = 210,
         .value = [] { return QVariant(QString()); }},
    };
    return s;
}

// ---------------------------------------------------------------- histogram

TfrmRptHisto_Vente::TfrmRptHisto_Vente(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindInteger(QStringLiteral("IdVendor"), &IdVendor);
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    bind(QStringLiteral("VendorName"), &VendorName, Text::Trimmed);
    // The source has one field and gets one row, so the detail band prints once and carries the
    // whole chart.
    m_chart.setNames({QStringLiteral("CHART")});
    // The callback already installed is kept and run first, because the bands looked up afterwards
    // are expected to exist by then. Replacing it without the call would lose that work.
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        if (report::Band* head = m_report.find(QStringLiteral("bdPageHeader")))
            if (report::Element* e = head->find(QStringLiteral("shpTitles"))) e->visible = false;
        report::Band* det = m_report.find(QStringLiteral("bdDetail"));
        if (!det) return;
        // The band must hold the totals line, which ends at 582 + 16 = 598. Shape gives the same
        // 600 as row height, so change both together.
        det->height = 600;
        const double slot = m_report.page.printableWidth() / 24;
        const QFont small = ReportFont(QStringLiteral("Arial"), 7);
        for (int h = 0; h < 24; ++h) {
            // Each hour owns one slot of a 24th of the width. Its bar is inset by 4 on both sides
            // and starts with no height on the baseline; placeChart finds it again by its name and
            // hour number.
            const double x = h * slot;
            det->addRect(QStringLiteral("Rect_%1").arg(h), {x + 4, kBarTop + kBarArea, slot - 8, 0}, 0,
                         QColor(192, 192, 192));
            // Hours are padded to two digits and the end wraps at midnight: 9 gives "09-10" and 23
            // gives "23-00".
            det->addText(
                QStringLiteral("lH_%1").arg(h), {x, kBarTop + kBarArea + 3, slot, 14},
                QStringLiteral("%1-%2").arg(h, 2, 10, QLatin1Char('0')).arg((h + 1) % 24, 2, 10, QLatin1Char('0')),
                small, Qt::AlignHCenter);
            // These three texts are created at the top of the band, empty; placeChart fills them
            // and moves them above the bar.
            det->addText(QStringLiteral("lNb_%1").arg(h), {x, 0, slot, 14}, QString(), small, Qt::AlignHCenter);
            det->addText(QStringLiteral("lTaux_%1").arg(h), {x, 0, slot, 14}, QString(),
                         ReportFont(QStringLiteral("Arial"), 7, report::Bold | report::Underline), Qt::AlignHCenter);
            det->addText(QStringLiteral("lTot_%1").arg(h), {x, 0, slot, 14}, QString(), small, Qt::AlignHCenter);
        }
        const QFont bold = ReportFont(QStringLiteral("Arial"), 9, report::Bold);
        const double w = m_report.page.printableWidth() / 3;
        det->addText(QStringLiteral("lTotTicket"), {0, 582, w, 16}, QString(), bold, Qt::AlignHCenter);
        det->addText(QStringLiteral("lTotCA"), {w, 582, w, 16}, QString(), bold, Qt::AlignHCenter);
        det->addText(QStringLiteral("lTotPercent"), {2 * w, 582, w, 16}, QStringLiteral("100 % : % du C. Affaire"),
                     bold, Qt::AlignHCenter);
        // The figures are placed when the band prints, so the chart shows what the latest Open
        // loaded.
        det->beforePrint = [this](report::Band& b, bool&) { placeChart(b); };
    };
}

QDate TfrmRptHisto_Vente::FirstDay() const { return DateD.isValid() ? DateD : SessionToday(); }
QDate TfrmRptHisto_Vente::LastDay() const { return DateF.isValid() ? DateF : SessionToday(); }

// With a largest total of 400, bars are drawn at one unit per dinar and the tallest is 400. With
// 2040, an hour of 1000 gets 1000 * 510 / 2040 = 250, and an hour of 1 would round down to 0 but
// is raised to 1 so that it stays visible. Returning early for totals of 0 or below also keeps a
// zero `largest` out of the division.
int TfrmRptHisto_Vente::BarHeight(qint64 total, qint64 largest) {
    if (total <= 0) return 0;
    const qint64 area = qint64(kBarArea);
    // One dinar per unit up to the area's height, else the busiest hour fills it.
    const qint64 h = largest <= area ? total : total * area / largest;
    return int(std::max<qint64>(1, std::min<qint64>(h, area)));
}

QString TfrmRptHisto_Vente::ShareText(qint64 total, qint64 overall) {
    if (overall == 0) return QString();
    const qint64 hundredths = total == 0 ? 0 : total * 10000 / overall; // cut, not rounded
    // The sign is written separately because the whole part can be 0: -1 out of 300 gives -33
    // hundredths, printed as "-0.33%", whereas -33 / 100 alone would lose the minus.
    const qint64 a = hundredths < 0 ? -hundredths : hundredths;
    return (hundredths < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
        QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0')) + QLatin1Char('%');
}

void TfrmRptHisto_Vente::Open(QueryRows&) {
    // The figures are added up below, so a second generation must start again from zero.
    m_totals.fill(0);
    m_counts.fill(0);
    m_total = 0;
    m_tickets = 0;
    // TRUNC applies to each ticket before the sum: 10.90 and 5.50 make 15, not 16. A ticket
    // without a time counts in hour 0, and no time window applies.
    const bool one = IdVendor != -1;
    // Each ticket cut to whole dinars toward zero, then summed by hour.
    fb::Query q(Connection(),
                QStringLiteral("SELECT EXTRACT(HOUR FROM COALESCE(HFACT, CAST('00:00:00' AS TIME))) AS H, "
                               "SUM(TRUNC(COALESCE(%1, 0))) AS TOT, COUNT(*) AS NB FROM FENT_CS "
                               "WHERE DFACT BETWEEN :DATED AND :DATEF%2 GROUP BY 1")
                    .arg(TicketTotalSql(), one ? QStringLiteral(" AND ID_VENDOR = :ID_VENDOR") : QString()));
    q.ParamByName(QStringLiteral("DATED")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATEF")).AsDate(LastDay());
    if (one) q.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(IdVendor);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int h = int(q.FieldByIndex(0).AsInteger());
        // The hour indexes both arrays, so anything outside 0 to 23 is skipped, and it then counts
        // in neither the hours nor the overall figures.
        if (h < 0 || h > 23) continue;
        const qint64 tot = q.FieldByIndex(1).AsDecimal().integerPart();
        m_totals[size_t(h)] += tot;
        m_counts[size_t(h)] += int(q.FieldByIndex(2).AsInteger());
        m_total += tot;
        m_tickets += int(q.FieldByIndex(2).AsInteger());
    }
    // The single row is added even when no ticket was found, so an empty period still has a chart
    // band to print.
    m_chart.clear();
    m_chart.append({QVariant(1)});
}

void TfrmRptHisto_Vente::placeChart(report::Band& b) {
    // Starting from 0 means negative hours never set the scale; any positive total is then at most
    // `largest`.
    qint64 largest = 0;
    for (qint64 t : m_totals) largest = std::max(largest, t);
    for (int h = 0; h < 24; ++h) {
        const qint64 total = m_totals[size_t(h)];
        const int count = m_counts[size_t(h)];
        const int height = BarHeight(total, largest);
        // Vertical positions grow downwards, so a height of 250 puts the top at 310, and the
        // count, share and amount go 45, 30 and 15 above it. An hour without a bar has its texts
        // just above the baseline.
        const double top = kBarTop + kBarArea - height;
        report::Element& bar = b[QStringLiteral("Rect_%1").arg(h)];
        bar.rect.setTop(top);
        bar.rect.setHeight(height);
        bar.visible = height > 0;
        report::Element& nb = b[QStringLiteral("lNb_%1").arg(h)];
        nb.rect.moveTop(top - 45);
        nb.text = QString::number(count);
        // Visibility follows each figure: tickets that cancel out to 0 still show their count,
        // while a negative hour shows its amount without a bar.
        nb.visible = count != 0;
        report::Element& share = b[QStringLiteral("lTaux_%1").arg(h)];
        share.rect.moveTop(top - 30);
        share.text = ShareText(total, m_total);
        // The share is also hidden when the overall total is 0, as there is nothing to divide by.
        share.visible = count != 0 && !share.text.isEmpty();
        report::Element& amount = b[QStringLiteral("lTot_%1").arg(h)];
        amount.rect.moveTop(top - 15);
        amount.text = QString::number(total);
        amount.visible = total != 0;
    }
    b[QStringLiteral("lTotTicket")].text = QString::number(m_tickets) + QStringLiteral(" : Nbre de tickets");
    b[QStringLiteral("lTotCA")].text = QString::number(m_total) + QStringLiteral(" : Chiffre d'affaire");
}

ListingShape TfrmRptHisto_Vente::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Histogramme des ventes");
    s.caption = TillPeriodCaption(FirstDay(), LastDay());
    // The name is printed as the caller supplied it in VendorName; it is not looked up from the
    // id.
    if (IdVendor != -1) s.subtitle = QString::number(IdVendor) + QStringLiteral(" : ") + VendorName;
    s.page = report::PageSetup::A4().margins(8, 6, 8, 6);
    s.page.landscape = true;
    s.rowHeight = 600;
    s.totalLabel.clear();
    s.pageNumber = false;
    return s;
}

// Each factory creates a new report with the constructor's defaults, so neither a connection nor
// an owner is passed. The shared base is not registered, as its constructor is protected.
void RegisterTicketRecaps() {
    RegisterListing(QStringLiteral("TfrmRptRecap_Caisse"), [] { return std::make_unique<TfrmRptRecap_Caisse>(); });
    RegisterListing(QStringLiteral("TfrmRptRecap_Caisse_Glob"),
                    [] { return std::make_unique<TfrmRptRecap_Caisse_Glob>(); });
    RegisterListing(QStringLiteral("TfrmRptHisto_Vente"), [] { return std::make_unique<TfrmRptHisto_Vente>(); });
}
