#include "reports/URptSJ.h"
#include "reports/CatalogueReport.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "money/TillFigures.h"
#include "printing/QueryRows.h"
#include "reports/ListingProgress.h"
#include "reports/URptSit_Caisse.h"

namespace {

using report::ReportFont;

// The printed lines of the recap: a group's caption ("G"), its lines ("L"),
// its total ("T") and a blank line after it ("B").
const QString kKindField = QStringLiteral("KIND");
const QStringList kLineFields{kKindField, QStringLiteral("NO"), QStringLiteral("NOM"), QStringLiteral("MONTANT")};

QString maskText(Money m) { return listing::MoneyText(m); }

// The order of a source's numbering: the engine's ORDER BY, or key columns
// the rows are sorted by once read (integers, NULL first: see sortKeys).
struct Numbering {
    QString orderBy;
    QString keys;
    QString clauses() const { return orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderBy; }
    QString columns() const { return keys.isEmpty() ? QString() : QStringLiteral(", ") + keys; }
};

// Keys in the engine's order: a date's days, a time's ten-thousandths of a
// second (its whole precision), and an integer as it is.
Numbering sortKeys(const QString& day, const QString& time, const QString& id) {
    return {QString(),
            QStringLiteral("DATEDIFF(DAY, DATE '2000-01-01', %1), CAST((%2 - TIME '00:00:00') * 10000 AS "
                           "BIGINT), %3")
                .arg(day, time, id)};
}

// A source whose rows name a party: `columns` gives the group, the date and
// the amount from `table` (alias A) under `where`, `party` the party's table
// and its join, e.g. "FCL B ON B.ID_CLIENT = A.ID_CLIENT".
QString namedRows(const QString& columns, const QString& table, const QString& where, const QString& party,
                  int nameWidth, const Numbering& order) {
    return QStringLiteral("SELECT %1, LEFT(TRIM(B.NOM), %5)%6 FROM %2 LEFT JOIN %3 WHERE %4%7")
        .arg(columns, table, party, where)
        .arg(nameWidth)
        .arg(order.columns(), order.clauses());
}

} // namespace

// The sources of a recap, read one after another into its rows. A source is
// a SELECT of the group, the date, the amount and the name, bound to the
// period (DATE_D, DATE_F) and sorted in the order of its numbering: its n-th
// row (from 1) takes the number base + step * n - offset. The user may stop
// between two sources.
class RecapSources {
public:
    using Row = TRptPeriodicRecap::Row;
    RecapSources(fb::Connection& c, const QDate& first, const QDate& last, std::vector<Row>& rows,
                 std::function<bool()> goOn)
        : m_conn(c), m_first(first), m_last(last), m_rows(rows), m_goOn(std::move(goOn)) {}

    fb::Connection& connection() { return m_conn; }
    QDate first() const { return m_first; }
    QDate last() const { return m_last; }

    // Reads a source, each row once under its own group; returns the rows
    // read in `count`, and false once the user chose to stop (read nothing more).
    bool read(const QString& select, qint64 base = 0, qint64* count = nullptr) {
        return readAs(select, base, 1, {}, count);
    }
    // Reads a source whose rows print under each of `copies` (group, offset),
    // in that order, whatever their own group.
    bool readAs(const QString& select, qint64 base, int step, const std::vector<std::pair<int, int>>& copies,
                qint64* count = nullptr) {
        if (count) *count = 0;
        if (m_stopped) return false;
        fb::Query q(m_conn, select);
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(m_first);
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(m_last);
        // Columns past the name are the numbering's keys (NULL first): the
        // rows are then sorted here, which costs less than the engine's sort.
        struct Read {
            std::array<qint64, 3> key;
            int group;
            qint64 day;
            Money amount;
            QString name;
        };
        std::vector<Read> read;
        q.Open();
        const int keys = std::min(3, q.FieldCount() - 4);
        for (; !q.Eof(); q.Next()) {
            Read r{{0, 0, 0},
                   int(q.FieldByIndex(0).AsInteger()),
                   0,
                   q.FieldByIndex(2).AsDecimal(),
                   q.FieldByIndex(3).AsString().trimmed()};
            const QDate date = q.FieldByIndex(1).AsDate();
            r.day = date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min();
            for (int k = 0; k < keys; ++k) {
                const fb::Field& f = q.FieldByIndex(4 + k);
                r.key[size_t(k)] = f.IsNull() ? std::numeric_limits<qint64>::min() : f.AsInteger();
            }
            read.push_back(std::move(r));
        }
        if (keys > 0)
            std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.key < b.key; });
        qint64 n = 0;
        for (Read& r : read) {
            ++n;
            if (copies.empty()) {
                m_rows.push_back({r.group, r.day, base + step * n, std::move(r.name), r.amount});
                continue;
            }
            for (const auto& [group, offset] : copies)
                m_rows.push_back({group, r.day, base + step * n - offset, r.name, r.amount});
        }
        if (count) *count = n;
        m_stopped = !m_goOn();
        return !m_stopped;
    }

    bool stopped() const { return m_stopped; }

private:
    fb::Connection& m_conn;
    QDate m_first, m_last;
    std::vector<Row>& m_rows;
    std::function<bool()> m_goOn;
    bool m_stopped = false;
};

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
    m_rows.clear();
    m_stopped = false;
    // Between two sources: the window's messages, and Escape's question.
    ListingProgress progress(QStringLiteral("Versements, patientez ..."), 0, cancellable(), Unattended);
    auto goOn = [&progress] { return progress.step(0, true); };
    fb::Connection& c = Connection();
    try {
        RecapSources sources(c, FirstDay(), LastDay(), m_rows, goOn);
        build(sources);
        m_stopped = sources.stopped(); // a stopped build prints what it read
        if (c.InTransaction()) c.Commit();
    } catch (...) {
        m_rows.clear();
        if (c.InTransaction()) c.Rollback();
        throw;
    }
    // In the order of the groups, of the dates and of the numbers (a row
    // without a date first), rows alike in the three in the order read.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.group, a.day, a.number) < std::tie(b.group, b.day, b.number);
    });
    progress.finish();
}

void TRptPeriodicRecap::Open(QueryRows&) {
    // The groups as read: caption, numbered lines, total.
    m_lines.clear();
    m_groupTotals.clear();
    m_groupMagnitudes.clear();
    const std::vector<QString> names = captions();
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
    for (const Row& r : m_rows) {
        if (r.group != group) {
            closeGroup();
            group = r.group;
            no = 0;
            sum = magnitude = Money();
            m_lines.append({QStringLiteral("G"), QString(), caption(group), QString()});
        }
        sum += r.amount;
        magnitude += r.amount < Money() ? -r.amount : r.amount;
        m_lines.append({QStringLiteral("L"), QString::number(++no), r.name, maskText(r.amount)});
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

void TfrmRptSJ::build(RecapSources& src) {
    m_netCounted = Money();
    fb::Connection& c = src.connection();

    // The counted net takings of the days.
    {
        fb::Query q(c,
                    QStringLiteral("SELECT SUM(MT_NET) FROM NET_R WHERE DATE_NET >= :DATE_D AND DATE_NET <= :DATE_F"));
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(src.first());
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(src.last());
        q.Open();
        m_netCounted = q.FieldByIndex(0).AsDecimal();
    }
    // Rows of amount 0 are left out and take no number. The customer payments
    // are numbered from 1, the supplier payments from 1 again; the tickets and
    // the invoices go on after the supplier payments (a ticket takes two
    // numbers: its sale, then its takings); the expenses are numbered from 1
    // again; the credit notes take their numbers among the customer payments.
    // Within a group and a date, rows print in the order of these numbers.
    qint64 suppliers = 0, tickets = 0;
    const QString customers = QStringLiteral("FCL B ON B.ID_CLIENT = A.ID_CLIENT");
    const QString ticketTotal = TicketTotalSql(QStringLiteral("A"));
    const QString a = QStringLiteral("A");
    const bool whole =
        // Customer payments: by hand (no document id), written by documents,
        // cheques. A customer's financial credit note enters by its payment row
        // as the till reads it: refunded in cash, it is listed among the
        // financial credit notes (negative, as the note) and counted with the
        // expenses; refunded by cheque, among the cheques, negative; on credit,
        // nowhere, as it moved no money.
        src.read(namedRows(
            QStringLiteral("IIF(A.CHQ = 1, 2, IIF(%1, 7, IIF(TRIM(COALESCE(A.ID, '')) = '', 0, 1))), "
                           "A.DATE_VCR, %2")
                .arg(till::CreditNoteRowSql(PartySide::Customer, a), till::TillAmountSql(PartySide::Customer, a)),
            QStringLiteral("FVCR A"),
            QStringLiteral("A.DATE_VCR BETWEEN :DATE_D AND :DATE_F AND A.MONTANT <> 0 AND %1")
                .arg(till::MovesMoneySql(PartySide::Customer, a)),
            customers, 59,
            sortKeys(QStringLiteral("A.DATE_VCR"), QStringLiteral("A.TIME_VCR"), QStringLiteral("A.ID_VCR")))) &&
        // Supplier payments, cheques included (a supplier's credit note refunded
        // negative, none on credit).
        src.read(
            namedRows(QStringLiteral("8, A.DATE_VFR, %1").arg(till::TillAmountSql(PartySide::Supplier, a)),
                      QStringLiteral("FVFR A"),
                      QStringLiteral("A.DATE_VFR BETWEEN :DATE_D AND :DATE_F AND A.MONTANT <> 0 AND %1")
                          .arg(till::MovesMoneySql(PartySide::Supplier, a)),
                      QStringLiteral("FFR B ON B.ID_FOUR = A.ID_FOUR"), 59,
                      sortKeys(QStringLiteral("A.DATE_VFR"), QStringLiteral("A.TIME_VFR"), QStringLiteral("A.ID_VFR"))),
            0, &suppliers) &&
        // Counter tickets: once as sales, once more as takings.
        src.readAs(namedRows(QStringLiteral("0, A.DFACT, %1").arg(ticketTotal), QStringLiteral("FENT_CS A"),
                             QStringLiteral("A.DFACT BETWEEN :DATE_D AND :DATE_F AND %1 <> 0").arg(ticketTotal),
                             QStringLiteral("T_VENDORS B ON B.ID_VENDOR = A.ID_VENDOR"), 59,
                             Numbering{QString(),
                                       QStringLiteral("A.ID_FACT, DATEDIFF(DAY, DATE '2000-01-01', A.DFACT), "
                                                      "A.ID_VENDOR")}),
                   suppliers, 2, {{3, 1}, {1, 0}}, &tickets) &&
        // Sales invoices: paid, or on credit (MP 2); a document without HT is left out.
        src.read(
            namedRows(QStringLiteral("IIF(A.MP = 2, 5, 4), A.DFACT, %1")
                          .arg(DocTotalSqlOf(QStringLiteral("FENT"), QStringLiteral("A"))),
                      QStringLiteral("FENT A"), QStringLiteral("A.DFACT BETWEEN :DATE_D AND :DATE_F AND A.MTHT <> 0"),
                      customers, 59, Numbering{QStringLiteral("A.DFACT, A.NOFACT"), QString()}),
            suppliers + 2 * tickets) &&
        // Expenses (the credit notes refunded in cash came with the payments).
        src.read(QStringLiteral("SELECT 6, DATE_DEP, MONTANT, LEFT(TRIM(LIBELLE), 59)%1 FROM FDEP WHERE DATE_DEP "
                                "BETWEEN :DATE_D AND :DATE_F AND MONTANT <> 0")
                     .arg(sortKeys(QStringLiteral("DATE_DEP"), QStringLiteral("TIME_DEP"), QStringLiteral("ID_DEP"))
                              .columns()),
                 0);
    (void)whole; // stopped: the figures count what was read (the printed lines sum them)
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

Money TfrmRptSJFour::Balance() const { return Turnover() - GroupTotal(0) - m_notesBooked; }

void TfrmRptSJFour::build(RecapSources& src) {
    // Rows of amount 0 (documents without HT) are left out and take no
    // number; the purchase invoices and the credit notes are numbered on after
    // the payments.
    qint64 payments = 0, invoices = 0;
    const QString suppliers = QStringLiteral("FFR B ON B.ID_FOUR = A.ID_FOUR");
    auto documents = [&](const char* table, const QString& group) {
        return namedRows(
            QStringLiteral("%1, A.DFACT, %2").arg(group, DocTotalSqlOf(QLatin1String(table), QStringLiteral("A"))),
            QLatin1String(table) + QStringLiteral(" A"),
            QStringLiteral("A.DFACT BETWEEN :DATE_D AND :DATE_F AND A.MTHT <> 0"), suppliers, 60,
            Numbering{QStringLiteral("A.DFACT, A.NOFACT"), QString()});
    };
    const QString a = QStringLiteral("A");
    // The credit notes of the period through their payment rows. A note is
    // never a payment: it is listed under its own caption alone. Booked on
    // credit it lowers the balance by its amount; refunded (in cash or by
    // cheque) the shop took the money instead, and the balance stays.
    {
        fb::Query q(
            src.connection(),
            QStringLiteral("SELECT SUM(A.MONTANT) FROM FVFR A WHERE A.DATE_VFR BETWEEN :DATE_D AND :DATE_F "
                           "AND %1 AND NOT %2")
                .arg(till::CreditNoteRowSql(PartySide::Supplier, a), till::RefundedNoteSql(PartySide::Supplier, a)));
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(src.first());
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(src.last());
        q.Open();
        m_notesBooked = q.FieldByIndex(0).AsDecimal();
    }
    const bool whole =
        // Supplier payments in cash, then by cheque; a financial credit
        // note's payment row is no payment, whatever its mode.
        src.read(
            namedRows(QStringLiteral("IIF(A.CHQ = 1, 1, 0), A.DATE_VFR, A.MONTANT"), QStringLiteral("FVFR A"),
                      QStringLiteral("A.DATE_VFR BETWEEN :DATE_D AND :DATE_F AND A.MONTANT <> 0 AND NOT %1")
                          .arg(till::CreditNoteRowSql(PartySide::Supplier, a)),
                      suppliers, 60,
                      sortKeys(QStringLiteral("A.DATE_VFR"), QStringLiteral("A.TIME_VFR"), QStringLiteral("A.ID_VFR"))),
            0, &payments) &&
        // Purchase invoices: paid, or on credit (MP 2); then the financial credit notes.
        src.read(documents("FENT_H", QStringLiteral("IIF(A.MP = 2, 3, 2)")), payments, &invoices) &&
        src.read(documents("FENT_AF_FR", QStringLiteral("4")), payments + invoices);
    (void)whole; // stopped: the turnover counts what was read (the printed lines sum it)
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
