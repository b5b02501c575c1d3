#include "reports/URptEcatv.h"
#include "reports/CatalogueReport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cstring>
#include <set>
#include <functional>
#include <unordered_map>
#include <vector>
#include "core/UInfos.h"
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "documents/SalesLine.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "platform/Win1252.h"
#include "printing/QueryRows.h"
#include "ui/UMsgBox.h"

namespace sales_journal {

using report::Band;
using report::BandKind;
using report::ReportFont;

constexpr double kDateX = 0, kDateW = 80, kNoX = 80, kNoW = 80, kSlotX = 160, kSlotW = 100;
constexpr double kTotalX = kSlotX + TfrmRptEcatv::Slots * kSlotW;

// The row's field of a slot ("CA1".."CA4").
const QString& slotField(int slot) {
    static const std::array<QString, TfrmRptEcatv::Slots> names = [] {
        std::array<QString, TfrmRptEcatv::Slots> n;
        for (int k = 0; k < TfrmRptEcatv::Slots; ++k) n[size_t(k)] = QStringLiteral("CA%1").arg(k + 1);
        return n;
    }();
    return names[size_t(slot)];
}

QString rateCaption(Money rate) {
    return QStringLiteral("C.Aff. à  ") + listing::MoneyText(rate) + QStringLiteral(" %");
}

// An amount of a rate column: nothing when it reads "0.00".
QString slotText(Money m) { return m.isZero() ? QString() : listing::MoneyText(m); }

// How many documents of a period a header table holds.
qint64 countOf(fb::Connection& c, const QString& table, const QDate& from, const QDate& to) {
    fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DFACT BETWEEN :DATE_D AND :DATE_F").arg(table));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
    q.Open();
    return q.FieldByIndex(0).AsInteger();
}

// The documents of a period are read by one statement per table, its rows
// grouped per document and rate (the engine's sort for the grouping gives a
// document's rows one after the other); the progress moves, and the user may
// stop, every kStep documents, between two documents. (One statement sorts the
// period once: slices of ids sorted one by one cost a fifth more on a year.)
constexpr qint64 kStep = 1000;

// The information window of the build: its text, its progress bar, Escape and
// the question "Voulez-vous vraiment arrêter le traitement ?"; nothing shows
// for an unattended journal.
class BuildWindow {
public:
    BuildWindow(bool quiet, const QString& text, qint64 expected) {
        if (quiet) return;
        m_info = std::make_unique<TfrmInfos>();
        m_info->lEsc->setVisible(true);
        m_info->setWindowModality(Qt::ApplicationModal);
        phase(text, expected);
        m_info->show();
    }
    void phase(const QString& text, qint64 expected) {
        m_done = 0;
        if (!m_info) return;
        m_info->lInfos->setText(text);
        m_info->pBar->setMaximum(int(std::max<qint64>(1, expected)));
        m_info->pBar->setValue(0);
        m_info->pBar->setVisible(expected > 0);
        ProcessMessages(UserInput::Allowed);
    }
    // After `documents` more: the bar moves, messages run, and an Escape asks
    // whether to stop; false once the user chose to.
    bool advance(qint64 documents) {
        m_done += documents;
        if (!m_info) return true;
        m_info->pBar->setValue(int(std::min<qint64>(m_done, m_info->pBar->maximum())));
        ProcessMessages(UserInput::Allowed);
        if (!m_info->Cancelled) return true;
        m_info->Cancelled = false;
        m_info->hide();
        if (MsgBox(QStringLiteral("Voulez-vous vraiment arrêter le traitement ?"), mtConfirmation, mbYesNo) == mrYes)
            return false;
        m_info->show();
        return true;
    }
    void finish() {
        if (!m_info) return;
        m_info->pBar->setValue(m_info->pBar->maximum());
        m_info->lInfos->setText(QStringLiteral("Calculs terminés."));
        m_info->lEsc->setVisible(false);
        ProcessMessagesFor(1000, UserInput::Held);
    }

private:
    BusyCursor m_busy;
    std::unique_ptr<TfrmInfos> m_info;
    qint64 m_done = 0;
};

// Whether the number `a` sorts before `b` as the dossier's texts sort
// (WIN1252 codes, the shorter one padded with blanks).
bool numberBefore(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const uchar x = i < a.size() ? uchar(a[i]) : uchar(' ');
        const uchar y = i < b.size() ? uchar(b[i]) : uchar(' ');
        if (x != y) return x < y;
    }
    return false;
}

} // namespace sales_journal

// One journal row: a document's date and number, and per slot its turnover
// excluding tax and the VAT the recapitulation adds.
struct JournalRow {
    QDate date;
    QByteArray number; // WIN1252, as the dossier stores it: the rows sort as its texts sort
    bool ticket = false;
    qint64 id = 0;
    std::array<Money, TfrmRptEcatv::Slots> turnover{};
    std::array<Money, TfrmRptEcatv::Slots> vat{};
};

class TfrmRptEcatv::Lines final : public report::RowSource {
public:
    std::vector<JournalRow> rows;
    const JournalRow& current() const { return rows[size_t(m_row)]; }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= int(rows.size()); }
    int rowCount() const override { return int(rows.size()); }
    int recNo() const override { return m_row; }
    QVariant field(const QString& name) const override {
        if (eof()) return {};
        const JournalRow& r = current();
        if (name == QLatin1String("DATE_JV")) return r.date;
        if (name == QLatin1String("NOFACT")) return win1252::decode(r.number);
        for (int k = 0; k < Slots; ++k)
            if (name == sales_journal::slotField(k)) return QVariant::fromValue(r.turnover[size_t(k)]);
        return {};
    }

private:
    int m_row = 0;
};

void SettleJournalRates(std::vector<JournalRate>& rates, const JournalHeader& h) {
    const bool percent = h.prices == LinePrices::PreTax && !h.discountAsAmount;
    Money amounts;
    for (JournalRate& r : rates) {
        const Money d = percent ? DocumentDiscountOfBase(r.amount, h.discount) : Money();
        r.turnover = r.amount - d;
        r.vat = VatOfBase(h.prices, r.turnover, r.rate);
        if (h.prices == LinePrices::TaxInclusive) r.turnover -= r.vat;
        amounts += r.amount;
    }
    if (!h.discountAsAmount || h.discount.isZero() || rates.empty()) return;
    Money left = h.discount;
    for (size_t i = 0; i + 1 < rates.size(); ++i) {
        JournalRate& r = rates[i];
        const Money share = amounts.isZero() ? Money() : (h.discount * r.amount / amounts).truncDecimals(2);
        r.turnover -= share;
        left -= share;
    }
    rates.back().turnover -= left;
}

JournalHeader InvoiceJournalHeader(bool taxInclusive, Money remise, const QString& discountKind, int avoir,
                                   bool amountByDefault) {
    JournalHeader h;
    h.prices = taxInclusive ? LinePrices::TaxInclusive : LinePrices::PreTax;
    if (h.prices == LinePrices::PreTax) h.discount = remise;
    h.discountAsAmount = DiscountIsAmount(discountKind.trimmed(), amountByDefault);
    // A credit note's amount comes off its negative turnover.
    if (h.discountAsAmount) h.discount = SignedAmountDiscount(h.discount, avoir);
    return h;
}

TfrmRptEcatv::TfrmRptEcatv(fb::Connection* conn, QObject* owner)
    : TRptListing(conn, owner), m_lines(std::make_unique<Lines>()) {
    TakesPeriod(&DateD, &DateF);
    TakesPeriodCaption(&PeriodText);
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
    auto start = m_report.onStart;
    m_report.onStart = [this, start] {
        m_turnover.fill(Money());
        m_vat.fill(Money());
        start();
    };
}

TfrmRptEcatv::~TfrmRptEcatv() = default;

namespace {

// One row per invoice and rate of its lines (one with a null rate and a null
// sum for an invoice without lines); the header's columns, the same on every
// line, are taken along by MAX.
QString invoiceSumsSql() {
    namespace sql = sales_line_sql;
    return QStringLiteral(
               "SELECT A.ID_FACT, MAX(A.DFACT), MAX(TRIM(A.NOFACT)), MAX(IIF(%1, 1, 0)), COALESCE(B.TVA, 0), "
               "COUNT(B.TVA), SUM(%2), MAX(COALESCE(A.REMISE, 0)), MAX(TRIM(COALESCE(A.TYPE_REM, ''))), "
               "MAX(A.AVOIR) "
               "FROM FENT A LEFT JOIN FDET B ON B.ID_FACT = A.ID_FACT "
               "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F GROUP BY A.ID_FACT, COALESCE(B.TVA, 0)")
        .arg(sql::TaxInclusive(QStringLiteral("A")), sql::Amount(QStringLiteral("B")));
}

// A ticket's line counts at its own rate, or its article's where it has none,
// its amounts summed per rate; the ticket's own discount (MT_REM) comes off as
// a discount given as an amount, so that its row holds its net amount, as the
// balances count it.
QString ticketSumsSql() {
    namespace sql = sales_line_sql;
    const QString ticketRate = QStringLiteral("COALESCE(B.TVA, C.TVA, 0)");
    return QStringLiteral(
               "SELECT A.ID_FACT, MAX(A.DFACT), COUNT(B.ID_FACT), %1, SUM(%2), MAX(COALESCE(A.MT_REM, 0)) FROM "
               "FENT_CS A "
               "LEFT JOIN FDET_CS B ON B.ID_FACT = A.ID_FACT LEFT JOIN FART C ON C.ID_ART = B.ID_ART "
               "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F GROUP BY A.ID_FACT, %1")
        .arg(ticketRate, sql::Amount(QStringLiteral("B"), false));
}

// The journal's one pass over the period's documents: each document's row,
// and its sums per rate until the slots are known, with how its header takes
// them.
class JournalPass {
public:
    struct Sum {
        qint32 row;
        JournalRate rate;
    };

    JournalPass(fb::Connection& c, const QDate& from, const QDate& to, std::vector<JournalRow>& rows)
        : m_c(c), m_from(from), m_to(to), m_rows(rows) {}

    void reserve(qint64 documents) {
        m_rows.reserve(size_t(documents));
        headers.reserve(size_t(documents));
        sums.reserve(size_t(documents) * 2);
    }

    // False once the user chose to stop.
    bool readInvoices(sales_journal::BuildWindow& window, qint64 invoices) {
        const bool amountByDefault = WC().GlobalDiscountAsAmount;
        return read(
            window, invoiceSumsSql(), false, invoices,
            [amountByDefault](fb::Query& q, JournalRow& r, JournalHeader& h) {
                r.date = q.FieldByIndex(1).AsDate();
                r.number = win1252::encode(q.FieldByIndex(2).AsString());
                h = InvoiceJournalHeader(q.FieldByIndex(3).AsInteger() == 1, q.FieldByIndex(7).AsDecimal(),
                                         q.FieldByIndex(8).AsString(), int(q.FieldByIndex(9).AsInteger()),
                                         amountByDefault);
            },
            [this](fb::Query& q, qint32 row) {
                keep(row, q.FieldByIndex(4).AsDecimal(), q.FieldByIndex(5).AsInteger() > 0,
                     q.FieldByIndex(6).AsDecimal());
            });
    }

    // A ticket's number is "C" and its id on six digits at least.
    bool readTickets(sales_journal::BuildWindow& window, qint64 tickets) {
        return read(
            window, ticketSumsSql(), true, tickets,
            [](fb::Query& q, JournalRow& r, JournalHeader& h) {
                r.date = q.FieldByIndex(1).AsDate();
                r.number = 'C' + QByteArray::number(r.id).rightJustified(6, '0');
                h.prices = LinePrices::TaxInclusive;
                h.discount = q.FieldByIndex(5).AsDecimal();
                h.discountAsAmount = true;
            },
            [this](fb::Query& q, qint32 row) {
                keep(row, q.FieldByIndex(3).AsDecimal(), q.FieldByIndex(2).AsInteger() > 0,
                     q.FieldByIndex(4).AsDecimal());
            });
    }

    std::vector<Sum> sums; // each document's one after the other
    std::vector<JournalHeader> headers; // by row
    std::set<Money> rates; // the rates of the lines read, lowest first

private:
    // Reads one statement's rows: `make` fills a document's row and header at
    // its first sum, `add` keeps each sum. False once the user chose to stop.
    bool read(sales_journal::BuildWindow& window, const QString& select, bool ticket, qint64 expected,
              const std::function<void(fb::Query&, JournalRow&, JournalHeader&)>& make,
              const std::function<void(fb::Query&, qint32 row)>& add) {
        fb::Query q(m_c, select);
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(m_from);
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(m_to);
        std::unordered_map<qint64, qint32> rowOf; // a document's row, made at its first sum
        rowOf.reserve(size_t(expected));
        qint64 step = 0;
        for (q.Open(); !q.Eof(); q.Next()) {
            const qint64 id = q.FieldByIndex(0).AsInteger();
            auto [at, added] = rowOf.try_emplace(id, qint32(m_rows.size()));
            if (added) {
                if (step == sales_journal::kStep) {
                    if (!window.advance(step)) return false;
                    step = 0;
                }
                ++step;
                JournalRow& r = m_rows.emplace_back();
                r.id = id;
                r.ticket = ticket;
                make(q, r, headers.emplace_back());
            }
            add(q, at->second);
        }
        q.Close();
        return window.advance(step);
    }

    // A rate takes a slot when a line holds it, or when lines without a rate
    // count an amount at 0.
    void keep(qint32 row, Money rate, bool rated, Money amount) {
        if (!rated && amount.isZero()) return;
        rates.insert(rate);
        sums.push_back({row, JournalRate{rate, amount, Money(), Money()}});
    }

    fb::Connection& m_c;
    const QDate m_from, m_to;
    std::vector<JournalRow>& m_rows;
};

// Each document's sums come one after the other: they are settled together,
// then each goes to its rate's slot.
void settleJournalRows(std::vector<JournalRow>& rows, const JournalPass& pass,
                       const std::array<std::optional<Money>, TfrmRptEcatv::Slots>& slots) {
    std::vector<JournalRate> settled;
    const std::vector<JournalPass::Sum>& sums = pass.sums;
    for (size_t i = 0; i < sums.size();) {
        const qint32 row = sums[i].row;
        settled.clear();
        for (; i < sums.size() && sums[i].row == row; ++i) settled.push_back(sums[i].rate);
        SettleJournalRates(settled, pass.headers[size_t(row)]);
        JournalRow& r = rows[size_t(row)];
        for (const JournalRate& s : settled)
            for (size_t slot = 0; slot < slots.size(); ++slot) {
                if (slots[slot] != s.rate) continue;
                r.turnover[slot] = s.turnover;
                r.vat[slot] = s.vat;
            }
    }
}

// By date, then number, an invoice before a ticket of the same number.
void sortJournalRows(std::vector<JournalRow>& rows) {
    std::sort(rows.begin(), rows.end(), [](const JournalRow& a, const JournalRow& b) {
        if (a.date != b.date) return a.date < b.date;
        if (a.number != b.number) return sales_journal::numberBefore(a.number, b.number);
        if (a.ticket != b.ticket) return !a.ticket;
        return a.id < b.id;
    });
}

} // namespace

// Every document of the period is read once, its lines' amounts summed per
// rate by the engine, each line's amount by the sales lines' rule (the line's
// discount taken off its unit price, cut to the cent, then times the
// quantity, cut to the cent); each document's rates are then settled as its
// totals settle them (SettleJournalRates), so that its row holds its header's
// HT and VAT. A till ticket's line counts at its own rate (its article's when
// it has none). The rates of the lines read, lowest first, take the slots; a
// rate beyond the fourth has no slot, and a line whose rate has none counts
// nowhere. A line without a rate counts at 0.
void TfrmRptEcatv::Prepare() {
    using namespace sales_journal;
    m_rates.fill(std::nullopt);
    m_lines->rows.clear();
    fb::Connection& c = Connection();
    const QDate from = FirstDay(), to = LastDay();
    const bool ownTransaction = !c.InTransaction();
    std::vector<JournalRow>& rows = m_lines->rows;
    {
        JournalPass pass(c, from, to, rows);
        try {
            const qint64 invoices = countOf(c, QStringLiteral("FENT"), from, to);
            const qint64 tickets = countOf(c, QStringLiteral("FENT_CS"), from, to);
            BuildWindow window(Unattended, QStringLiteral("Traitement des ventes en cours ..."), invoices);
            pass.reserve(invoices + tickets);
            if (pass.readInvoices(window, invoices)) {
                window.phase(QStringLiteral("Traitement de la caisse en cours ..."), tickets);
                pass.readTickets(window, tickets);
            }
            if (ownTransaction && c.InTransaction()) c.Commit();
            window.finish();
        } catch (...) {
            rows.clear();
            if (ownTransaction && c.InTransaction()) c.Rollback();
            throw;
        }
        size_t k = 0;
        for (auto r = pass.rates.begin(); r != pass.rates.end() && k < m_rates.size(); ++r) m_rates[k++] = *r;
        settleJournalRows(rows, pass, m_rates);
    } // the pass's sums and headers are freed before the sort
    sortJournalRows(rows);
    rows.shrink_to_fit();
}

// The rows are the journal's own (OwnRows).
void TfrmRptEcatv::Open(QueryRows&) {}

report::RowSource* TfrmRptEcatv::OwnRows() { return m_lines.get(); }

ListingShape TfrmRptEcatv::Shape() {
    using namespace sales_journal;
    ListingShape s;
    s.title = QStringLiteral("JOURNAL DES VENTES");
    s.caption = PeriodCaption();
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("DATE_JV"),
         .title = QStringLiteral("Date"),
         .x = kDateX,
         .width = kDateW,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOFACT"),
         .title = QStringLiteral("No Facture"),
         .x = kNoX,
         .width = kNoW,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
    };
    // The columns of the slots that hold a rate; the others stay blank.
    for (int k = 0; k < Slots; ++k) {
        if (!m_rates[size_t(k)]) continue;
        s.columns.push_back({.field = slotField(k),
                             .title = rateCaption(*m_rates[size_t(k)]),
                             .x = kSlotX + k * kSlotW,
                             .width = kSlotW,
                             .format = ColumnFormat::Money});
    }
    s.columns.push_back({.field = QStringLiteral("TCA"),
                         .title = QStringLiteral("T o t a l"),
                         .x = kTotalX,
                         .width = w - kTotalX,
                         .format = ColumnFormat::Money,
                         .blankZero = false,
                         .value = [this] {
                             Money t;
                             for (Money m : m_lines->current().turnover) t += m;
                             return QVariant::fromValue(t);
                         }});
    // Each row adds its turnover to its slot's total and its VAT (the
    // document's own, as its rates were settled) to the slot's VAT total.
    s.printRow = [this] {
        const JournalRow& r = m_lines->current();
        for (int k = 0; k < Slots; ++k) {
            m_turnover[size_t(k)] += r.turnover[size_t(k)];
            m_vat[size_t(k)] += r.vat[size_t(k)];
        }
        return true;
    };
    s.documentTitle = QStringLiteral("Journal des ventes");
    return s;
}

// The recapitulation per rate under the journal.
void TfrmRptEcatv::finishBands() {
    using namespace sales_journal;
    const double w = m_report.page.printableWidth();
    const QFont bold = ReportFont(QStringLiteral("Arial"), 9, report::Bold);
    Band* sum = m_report.addBand(BandKind::Summary, 110, QStringLiteral("bdSummary"));
    sum->addLine(QStringLiteral("shpRecapRule"), {0, 2, w, 1});
    sum->addText(QStringLiteral("lRecap"), {0, 8, w, 18}, QStringLiteral("RECAPITULATION"),
                 ReportFont(QStringLiteral("Arial"), 11, report::Bold | report::Underline), Qt::AlignHCenter);
    const double headY = 32, rowY[3] = {52, 70, 88};
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int k = 0; k < Slots; ++k) {
        if (!m_rates[size_t(k)]) continue;
        const double x = kSlotX + k * kSlotW + 2;
        sum->addText(QStringLiteral("lCa%1").arg(k + 1) + QLatin1Char('1'), {x, headY, kSlotW - 4, 16},
                     rateCaption(*m_rates[size_t(k)]), bold, right);
        sum->addField(
            QStringLiteral("lTotCA%1").arg(k + 1), {x, rowY[0], kSlotW - 4, 16},
            [this, k] { return QVariant(slotText(m_turnover[size_t(k)])); }, bold, right);
        sum->addField(
            QStringLiteral("lTotTVA%1").arg(k + 1), {x, rowY[1], kSlotW - 4, 16},
            [this, k] { return QVariant(slotText(m_vat[size_t(k)])); }, bold, right);
        sum->addField(
            QStringLiteral("lTotTTC%1").arg(k + 1), {x, rowY[2], kSlotW - 4, 16},
            [this, k] { return QVariant(slotText(m_turnover[size_t(k)] + m_vat[size_t(k)])); }, bold, right);
    }
    const char* labels[3] = {"TOTAL HORS TAXES", "TOTAL TVA", "TOTAL T.T.C"};
    for (int r = 0; r < 3; ++r)
        sum->addText(QStringLiteral("lRecapRow%1").arg(r + 1), {0, rowY[r], kSlotX - 6, 16},
                     QString::fromLatin1(labels[r]), bold, Qt::AlignLeft | Qt::AlignVCenter);
    const double tx = kTotalX + 2, tw = w - kTotalX - 4;
    sum->addText(QStringLiteral("lTotHead"), {tx, headY, tw, 16}, QStringLiteral("T o t a l"), bold, right);
    auto sumOf = [](const std::array<Money, Slots>& a) {
        Money t;
        for (Money m : a) t += m;
        return t;
    };
    sum->addField(
        QStringLiteral("lTotCAG"), {tx, rowY[0], tw, 16},
        [this, sumOf] { return QVariant(listing::MoneyText(sumOf(m_turnover))); }, bold, right);
    sum->addField(
        QStringLiteral("lTotTVAG"), {tx, rowY[1], tw, 16},
        [this, sumOf] { return QVariant(listing::MoneyText(sumOf(m_vat))); }, bold, right);
    sum->addField(
        QStringLiteral("lTotTTCG"), {tx, rowY[2], tw, 16},
        [this, sumOf] { return QVariant(listing::MoneyText(sumOf(m_turnover) + sumOf(m_vat))); }, bold, right);
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> EcatvCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back({.number = 1,
                 .rows = {{.id = 18,
                           .code = "RPT_ECATV",
                           .title = "Journal des Ventes",
                           .group = 1,
                           .order = 110,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .numdeb = 1,
                           .numfin = 1}},
                 .variants = {one(listingOf<TfrmRptEcatv>("TfrmRptEcatv"),
                                  periodA() + Fields{give("PeriodText", periodText)})}});
    return r;
}
