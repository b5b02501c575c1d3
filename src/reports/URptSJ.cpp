#include "reports/URptSJ.h"
#include "reports/CatalogueReport.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "printing/QueryRows.h"
#include "reports/URptSit_Caisse.h"
#include "reports/WorkTable.h"

namespace {

using report::ReportFont;

// The printed lines of the recap: a group's caption ("G"), its lines ("L"),
// its total ("T") and a blank line after it ("B").
const QString kKindField = QStringLiteral("KIND");
const QStringList kLineFields{kKindField, QStringLiteral("NO"), QStringLiteral("NOM"), QStringLiteral("MONTANT")};

QString maskText(Money m) { return listing::MoneyText(m); }

// One source of a recap: its rows inserted by the engine, the period bound
// (DATE_D, DATE_F) and BASE, the last NUM written before them where the
// numbering goes on from an earlier source.
bool insertSource(WorkTableFill& f, const QString& select, const QDate& d1, const QDate& d2, qint64 base = 0,
                  qint64* inserted = nullptr) {
    return f.insertSelect(
        select,
        [&](fb::Query& q) {
            q.ParamByName(QStringLiteral("DATE_D")).AsDate(d1);
            q.ParamByName(QStringLiteral("DATE_F")).AsDate(d2);
            if (q.HasParam(QStringLiteral("BASE"))) q.ParamByName(QStringLiteral("BASE")).AsInteger(base);
        },
        inserted);
}

// A source whose rows name a party: `rows` gives the columns G (the group), D
// (the date), N (the number), P (the party's key) and M (the amount) with the
// FROM and WHERE of the source, `party` the party's table and the join, e.g.
// "FCL B ON B.ID_CLIENT = X.P". The rows are numbered before the names are
// joined: the numbering's sort then carries the source's rows alone, where a
// numbering over the join carried each party's whole record along.
QString namedRows(const QString& rows, const QString& party, int nameWidth) {
    return QStringLiteral("SELECT X.G, X.D, X.N, LEFT(TRIM(B.NOM), %3), X.M FROM (SELECT %1) X LEFT JOIN %2")
        .arg(rows, party)
        .arg(nameWidth);
}

} // namespace

QString RecapPeriodCaption(const QDate& first, const QDate& last) {
    if (first == last)
        return QStringLiteral("Journée du ") + FrenchDayName(first) + QStringLiteral("  ") + listing::DateText(first);
    return listing::PeriodCaption(first, last);
}

// ---------------------------------------------------------------- shared

TRptPeriodicRecap::TRptPeriodicRecap(fb::Connection* conn, QObject* owner)
    : TRptListing(conn, owner), m_lines(kLineFields) {
    TakesPeriod(&DateD, &DateF);
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        // Two columns per page, filled down; the groups flow with the lines.
        m_report.columns = 2;
        m_report.columnSpacing = 12;
        m_report.columnsAcross = false;
        if (report::Band* head = m_report.find(QStringLiteral("bdPageHeader"))) {
            for (const char* n : {"shpTitles", "lblNO", "lblNOM", "lblMONTANT"})
                if (report::Element* e = head->find(QLatin1String(n))) e->visible = false;
        }
        if (report::Band* det = m_report.find(QStringLiteral("bdDetail"))) {
            // The fonts of a line by its kind, made once: a caption bold and
            // underlined, a total bold, the rest plain.
            const QFont plain = ReportFont(QStringLiteral("Arial"), 9);
            const QFont bold = ReportFont(QStringLiteral("Arial"), 9, report::Bold);
            const QFont caption = ReportFont(QStringLiteral("Arial"), 9, report::Bold | report::Underline);
            report::Element* name = det->find(QStringLiteral("dbNOM"));
            report::Element* amount = det->find(QStringLiteral("dbMONTANT"));
            auto base = det->beforePrint;
            det->beforePrint = [this, base, name, amount, plain, bold, caption](report::Band& b, bool& print) {
                if (base) base(b, print);
                const QString kind = m_lines.text(kKindField);
                const bool isCaption = kind == QLatin1String("G"), isTotal = kind == QLatin1String("T");
                if (name) name->font = isCaption ? caption : isTotal ? bold : plain;
                if (amount) amount->font = isTotal ? bold : plain;
            };
        }
        if (report::Band* sum = m_report.find(QStringLiteral("bdSummary"))) {
            sum->beforePrint = [this](report::Band& b, bool&) {
                double y = 4;
                for (int i = 0;; ++i) {
                    report::Element* caption = b.find(QStringLiteral("lSum%1").arg(i));
                    report::Element* value = b.find(QStringLiteral("vSum%1").arg(i));
                    if (!caption || !value) break;
                    const bool shown = !hideRecapLine(i);
                    caption->visible = value->visible = shown;
                    if (!shown) continue;
                    caption->rect.moveTop(y);
                    value->rect.moveTop(y);
                    y += 18;
                }
                b.height = y + 4;
            };
        }
    };
}

TRptPeriodicRecap::~TRptPeriodicRecap() = default;

Money TRptPeriodicRecap::GroupTotal(int group) const {
    auto it = m_groupTotals.find(group);
    return it == m_groupTotals.end() ? Money() : it->second;
}

Money TRptPeriodicRecap::GroupMagnitude(int group) const {
    auto it = m_groupMagnitudes.find(group);
    return it == m_groupMagnitudes.end() ? Money() : it->second;
}

void TRptPeriodicRecap::Prepare() {
    FillOptions o;
    o.message = QStringLiteral("Versements, patientez ...");
    o.cancellable = cancellable();
    o.keepWhenStopped = true; // a stopped build prints what it wrote
    o.quiet = Unattended;
    m_stopped =
        FillWorkTable(Connection(), PeriodicRecapTable(), o, [&](WorkTableFill& f) { build(f); }) == FillEnd::Stopped;
}

void TRptPeriodicRecap::Open(QueryRows&) {
    // The groups as the table holds them: caption, numbered lines, total.
    m_lines.clear();
    m_groupTotals.clear();
    m_groupMagnitudes.clear();
    const std::vector<QString> names = captions();
    // The rows in the order of the groups, of the dates and of the numbers
    // (a row without a date first), rows alike in the three in the order
    // written: read as the table holds them and sorted here, which costs far
    // less than the engine's sort of the whole table.
    struct Written {
        int group;
        qint64 day;
        qint64 number;
        QString name;
        Money amount;
    };
    std::vector<Written> rows;
    {
        fb::Query q(Connection(),
                    QStringLiteral("SELECT ID, DATE_SJ, NUM, NOM, MONTANT FROM ") + PeriodicRecapTable().name);
        for (q.Open(); !q.Eof(); q.Next()) {
            const QDate day = q.FieldByIndex(1).AsDate();
            rows.push_back({int(q.FieldByIndex(0).AsInteger()),
                            day.isValid() ? day.toJulianDay() : std::numeric_limits<qint64>::min(),
                            q.FieldByIndex(2).AsInteger(), q.FieldByIndex(3).AsString().trimmed(),
                            q.FieldByIndex(4).AsDecimal()});
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Written& a, const Written& b) {
        return std::tie(a.group, a.day, a.number) < std::tie(b.group, b.day, b.number);
    });
    int group = -1, no = 0;
    Money sum, magnitude;
    auto caption = [&](int g) { return g >= 0 && g < int(names.size()) ? names[size_t(g)] : QString(); };
    auto closeGroup = [&] {
        if (group < 0) return;
        m_groupTotals[group] = sum;
        m_groupMagnitudes[group] = magnitude;
        m_lines.append({QStringLiteral("T"), QString(),
                        QStringLiteral("Total ") + caption(group) + QStringLiteral("  "), maskText(sum)});
        m_lines.append({QStringLiteral("B"), QString(), QString(), QString()});
    };
    for (Written& r : rows) {
        if (r.group != group) {
            closeGroup();
            group = r.group;
            no = 0;
            sum = magnitude = Money();
            m_lines.append({QStringLiteral("G"), QString(), caption(group), QString()});
        }
        sum += r.amount;
        magnitude += r.amount < Money() ? -r.amount : r.amount;
        m_lines.append({QStringLiteral("L"), QString::number(++no), std::move(r.name), maskText(r.amount)});
    }
    closeGroup();
}

ListingShape TRptPeriodicRecap::Shape() {
    ListingShape s;
    s.title = title();
    s.caption = RecapPeriodCaption(FirstDay(), LastDay());
    s.page = report::PageSetup::A4().margins(10, 10, 10, 10);
    const double w = (s.page.printableWidth() - 12) / 2;
    auto text = [this](const char* f) { return [this, name = QString::fromLatin1(f)] { return m_lines.field(name); }; };
    s.columns = {
        {.field = QStringLiteral("NO"),
         .x = 0,
         .width = 30,
         .value = text("NO"),
         .align = Qt::AlignRight | Qt::AlignVCenter},
        {.field = QStringLiteral("NOM"), .x = 34, .width = w - 144, .value = text("NOM"), .wrap = true},
        {.field = QStringLiteral("MONTANT"),
         .x = w - 110,
         .width = 110,
         .value = text("MONTANT"),
         .align = Qt::AlignRight | Qt::AlignVCenter},
    };
    s.rowHeight = 16;
    s.totalLabel.clear();
    s.summaryLines = recapLines();
    return s;
}

// ---------------------------------------------------------------- sales

TfrmRptSJ::TfrmRptSJ(fb::Connection* conn, QObject* owner) : TRptPeriodicRecap(conn, owner) {}

std::vector<QString> TfrmRptSJ::captions() const {
    return {QStringLiteral("Versements"),
            QStringLiteral("Encaissements"),
            QStringLiteral("Chèques"),
            QStringLiteral("Ventes au comptoir"),
            QStringLiteral("Factures payées"),
            QStringLiteral("Factures impayées"),
            QStringLiteral("Dépenses"),
            QStringLiteral("Avoirs Financiers"),
            QStringLiteral("Versements Fournisseurs")};
}

Money TfrmRptSJ::NetTheoretical() const { return GroupTotal(0) + GroupTotal(1) - Expenses(); }

void TfrmRptSJ::build(WorkTableFill& f) {
    m_netCounted = Money();
    fb::Connection& c = Connection();
    const QDate d1 = FirstDay(), d2 = LastDay();

    // The counted net takings of the days.
    {
        fb::Query q(c,
                    QStringLiteral("SELECT SUM(MT_NET) FROM NET_R WHERE DATE_NET >= :DATE_D AND DATE_NET <= :DATE_F"));
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(d1);
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(d2);
        q.Open();
        m_netCounted = q.FieldByIndex(0).AsDecimal();
    }
    // Rows of amount 0 are left out and take no number. The customer payments
    // are numbered from 1, the supplier payments from 1 again; the tickets and
    // the invoices go on after the supplier payments (a ticket takes two
    // numbers: its sale, then its takings); the expenses are numbered from 1
    // again and the credit notes go on after them. Within a group and a date,
    // rows print in the order of these numbers.
    qint64 suppliers = 0, tickets = 0, expenses = 0;
    const QString ticketTotal = TicketTotalSql(QStringLiteral("A"));
    auto tickets3 = [&](const char* group, const char* offset) {
        return namedRows(QStringLiteral("%2 AS G, A.DFACT AS D, CAST(:BASE AS INTEGER) + 2 * ROW_NUMBER() OVER "
                                        "(ORDER BY A.ID_FACT, A.DFACT, A.ID_VENDOR) - %3 AS N, A.ID_VENDOR AS P, %1 "
                                        "AS M FROM FENT_CS A WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F AND %1 <> 0")
                             .arg(ticketTotal, QLatin1String(group), QLatin1String(offset)),
                         QStringLiteral("T_VENDORS B ON B.ID_VENDOR = X.P"), 59);
    };
    const bool whole =
        // Customer payments: by hand (no document id), written by documents, cheques.
        insertSource(f,
                     namedRows(QStringLiteral("IIF(A.CHQ = 1, 2, IIF(TRIM(COALESCE(A.ID, '')) = '', 0, 1)) AS G, "
                                              "A.DATE_VCR AS D, ROW_NUMBER() OVER (ORDER BY A.DATE_VCR, A.TIME_VCR, "
                                              "A.ID_VCR) AS N, A.ID_CLIENT AS P, A.MONTANT AS M FROM FVCR A WHERE "
                                              "A.DATE_VCR BETWEEN :DATE_D AND :DATE_F AND A.MONTANT <> 0"),
                               QStringLiteral("FCL B ON B.ID_CLIENT = X.P"), 59),
                     d1, d2) &&
        // Supplier payments, cheques included.
        insertSource(f,
                     namedRows(QStringLiteral("8 AS G, A.DATE_VFR AS D, ROW_NUMBER() OVER (ORDER BY A.DATE_VFR, "
                                              "A.TIME_VFR, A.ID_VFR) AS N, A.ID_FOUR AS P, A.MONTANT AS M FROM FVFR "
                                              "A WHERE A.DATE_VFR BETWEEN :DATE_D AND :DATE_F AND A.MONTANT <> 0"),
                               QStringLiteral("FFR B ON B.ID_FOUR = X.P"), 59),
                     d1, d2, 0, &suppliers) &&
        // Counter tickets: once as sales, once more as takings.
        insertSource(f, tickets3("3", "1"), d1, d2, suppliers, &tickets) &&
        insertSource(f, tickets3("1", "0"), d1, d2, suppliers) &&
        // Sales invoices: paid, or on credit (MP 2); a document without HT is left out.
        insertSource(f,
                     namedRows(QStringLiteral("IIF(A.MP = 2, 5, 4) AS G, A.DFACT AS D, CAST(:BASE AS INTEGER) + "
                                              "ROW_NUMBER() OVER (ORDER BY A.DFACT, A.NOFACT) AS N, A.ID_CLIENT AS "
                                              "P, %1 AS M FROM FENT A WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F AND "
                                              "A.MTHT <> 0")
                                   .arg(DocTotalSqlOf(QStringLiteral("FENT"), QStringLiteral("A"))),
                               QStringLiteral("FCL B ON B.ID_CLIENT = X.P"), 59),
                     d1, d2, suppliers + 2 * tickets) &&
        // Expenses, then the customer financial credit notes (stored negative,
        // counted as expenses at their absolute value).
        insertSource(f,
                     QStringLiteral("SELECT 6, DATE_DEP, ROW_NUMBER() OVER (ORDER BY DATE_DEP, TIME_DEP, ID_DEP), "
                                    "LEFT(TRIM(LIBELLE), 59), MONTANT FROM FDEP WHERE DATE_DEP BETWEEN :DATE_D "
                                    "AND :DATE_F AND MONTANT <> 0"),
                     d1, d2, 0, &expenses) &&
        insertSource(f,
                     namedRows(QStringLiteral("7 AS G, A.DFACT AS D, CAST(:BASE AS INTEGER) + ROW_NUMBER() OVER "
                                              "(ORDER BY A.DFACT, A.NOFACT) AS N, A.ID_CLIENT AS P, %1 AS M FROM "
                                              "FENT_AF A WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F AND A.MTHT <> 0")
                                   .arg(DocTotalSqlOf(QStringLiteral("FENT_AF"), QStringLiteral("A"))),
                               QStringLiteral("FCL B ON B.ID_CLIENT = X.P"), 59),
                     d1, d2, expenses);
    (void)whole; // stopped: the figures count what was written (the printed lines sum them)
}

std::vector<std::pair<QString, std::function<QString()>>> TfrmRptSJ::recapLines() {
    auto m = [](Money v) { return listing::MoneyText(v); };
    return {
        {QStringLiteral("Chiffre d'Affaire total"), [this, m] { return m(Turnover()); }},
        {QStringLiteral("Versements "), [this, m] { return m(GroupTotal(0)); }},
        {QStringLiteral("Encaissements "), [this, m] { return m(GroupTotal(1)); }},
        {QStringLiteral("Dépenses "), [this, m] { return m(-Expenses()); }},
        {QStringLiteral("Créances "), [this, m] { return m(Turnover() - GroupTotal(0) - GroupTotal(1)); }},
        {QStringLiteral("Net théorique (1)"), [this, m] { return m(NetTheoretical()); }},
        {QStringLiteral("Net Réel (2)"), [this, m] { return m(m_netCounted); }},
        {QStringLiteral("Ecart (2 - 1)"), [this, m] { return m(m_netCounted - NetTheoretical()); }},
        {QStringLiteral("Versements Fournisseurs"), [this, m] { return m(GroupTotal(8)); }},
        {QStringLiteral("Nouvel Ecart"), [this, m] { return m(m_netCounted - NetTheoretical() - GroupTotal(8)); }},
    };
}

bool TfrmRptSJ::hideRecapLine(int i) const { return i >= 8 && GroupTotal(8) == Money(); }

// ---------------------------------------------------------------- suppliers

TfrmRptSJFour::TfrmRptSJFour(fb::Connection* conn, QObject* owner) : TRptPeriodicRecap(conn, owner) {}

std::vector<QString> TfrmRptSJFour::captions() const {
    return {QStringLiteral("Versements"), QStringLiteral("Chèques"), QStringLiteral("Factures payées"),
            QStringLiteral("Factures impayées"), QStringLiteral("Avoirs Financiers")};
}

Money TfrmRptSJFour::Balance() const { return Turnover() - GroupTotal(0); }

void TfrmRptSJFour::build(WorkTableFill& f) {
    const QDate d1 = FirstDay(), d2 = LastDay();
    // Rows of amount 0 (documents without HT) are left out and take no
    // number; the purchase invoices and the credit notes are numbered on after
    // the payments.
    qint64 payments = 0, invoices = 0;
    const QString suppliers = QStringLiteral("FFR B ON B.ID_FOUR = X.P");
    auto documents = [&](const char* table, const QString& group) {
        return namedRows(
            QStringLiteral("%1 AS G, A.DFACT AS D, CAST(:BASE AS INTEGER) + ROW_NUMBER() OVER (ORDER "
                           "BY A.DFACT, A.NOFACT) AS N, A.ID_FOUR AS P, %2 AS M FROM %3 A WHERE "
                           "A.DFACT BETWEEN :DATE_D AND :DATE_F AND A.MTHT <> 0")
                .arg(group, DocTotalSqlOf(QLatin1String(table), QStringLiteral("A")), QLatin1String(table)),
            suppliers, 60);
    };
    const bool whole =
        insertSource(f,
                     namedRows(QStringLiteral("IIF(A.CHQ = 1, 1, 0) AS G, A.DATE_VFR AS D, ROW_NUMBER() OVER (ORDER "
                                              "BY A.DATE_VFR, A.TIME_VFR, A.ID_VFR) AS N, A.ID_FOUR AS P, A.MONTANT "
                                              "AS M FROM FVFR A WHERE A.DATE_VFR BETWEEN :DATE_D AND :DATE_F AND "
                                              "A.MONTANT <> 0"),
                               suppliers, 60),
                     d1, d2, 0, &payments) &&
        // Purchase invoices: paid, or on credit (MP 2); then the financial credit notes.
        insertSource(f, documents("FENT_H", QStringLiteral("IIF(A.MP = 2, 3, 2)")), d1, d2, payments, &invoices) &&
        insertSource(f, documents("FENT_AF_FR", QStringLiteral("4")), d1, d2, payments + invoices);
    (void)whole; // stopped: the turnover counts what was written (the printed lines sum it)
}

std::vector<std::pair<QString, std::function<QString()>>> TfrmRptSJFour::recapLines() {
    auto m = [](Money v) { return listing::MoneyText(v); };
    return {
        {QStringLiteral("Chiffre d'Affaire total"), [this, m] { return m(Turnover()); }},
        {QStringLiteral("Versements "), [this, m] { return m(GroupTotal(0)); }},
        {QStringLiteral("Avoirs Financiers"), [this, m] { return m(GroupTotal(4)); }},
        {QStringLiteral("Solde"), [this, m] { return m(Balance()); }},
    };
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> SJCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back({.number = 26,
                 .rows = {{.id = 15,
                           .code = "RPT_SJ",
                           .title = "Récap. Périodique - Ventes",
                           .group = 1,
                           .order = 100,
                           .page = 4,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmRptSJ>("TfrmRptSJ"), periodC())}});
    r.push_back({.number = 28,
                 .rows = {{.id = 32,
                           .code = "RPT_RECAP_FOUR",
                           .title = "Recap. périodique - Fournisseur",
                           .group = 4,
                           .order = 600,
                           .page = 4,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmRptSJFour>("TfrmRptSJFour"), periodC())}});
    return r;
}
