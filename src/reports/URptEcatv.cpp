#include "reports/URptEcatv.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/QueryRows.h"
#include "documents/SalesLine.h"
#include "reports/WorkTable.h"

namespace sales_journal {

using report::Band;
using report::BandKind;
using report::ReportFont;

constexpr double kDateX = 0, kDateW = 80, kNoX = 80, kNoW = 80, kSlotX = 160, kSlotW = 100;
constexpr double kTotalX = kSlotX + TfrmRptEcatv::Slots * kSlotW;

// The work table's column of a slot ("CA1".."CA4"); every row reads them.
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

// The documents of a period in a header table: how many, and the span of
// their ids.
struct DocSpan {
    qint64 count = 0, first = 0, last = -1;
};

DocSpan spanOf(fb::Connection& c, const QString& table, const QDate& from, const QDate& to) {
    fb::Query q(c,
                QStringLiteral("SELECT COUNT(*), MIN(ID_FACT), MAX(ID_FACT) FROM %1 "
                               "WHERE DFACT BETWEEN :DATE_D AND :DATE_F")
                    .arg(table));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
    q.Open();
    DocSpan s;
    s.count = q.FieldByIndex(0).AsInteger();
    if (s.count > 0) {
        s.first = q.FieldByIndex(1).AsInteger();
        s.last = q.FieldByIndex(2).AsInteger();
    }
    return s;
}

// The rows of a period's documents inserted a slice of ids at a time (about
// kSlice documents each), so that the progress moves and the user may stop
// between two slices. The period is filtered row by row ("+ 0"): the ids
// lead the search.
constexpr qint64 kSlice = 2000;

bool insertBySlices(WorkTableFill& fill, const QString& select, const DocSpan& span, const QDate& from, const QDate& to,
                    const std::function<void(fb::Query&)>& bindRates) {
    if (span.count == 0) return true;
    const qint64 slices = (span.count + kSlice - 1) / kSlice;
    const qint64 width = (span.last - span.first) / slices + 1;
    for (qint64 lo = span.first; lo <= span.last; lo += width) {
        const qint64 hi = std::min(span.last, lo + width - 1);
        const bool going = fill.insertSelect(select, [&](fb::Query& q) {
            q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
            q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
            q.ParamByName(QStringLiteral("ID_D")).AsInteger(lo);
            q.ParamByName(QStringLiteral("ID_F")).AsInteger(hi);
            bindRates(q);
        });
        if (!going) return false;
    }
    return true;
}

// a x b x c / divisor, exact, rounded once half away from zero.
qint64 roundedQuotient(__int128 product, __int128 divisor) {
    const bool negative = product < 0;
    if (negative) product = -product;
    __int128 q = product / divisor;
    if ((product % divisor) * 2 >= divisor) ++q;
    return qint64(negative ? -q : q);
}

} // namespace sales_journal

Money JournalLineAmount(Money qte, Money pUnit, Money discountPercent) {
    const Money kept = Money(100) - discountPercent;
    // raw: qte.raw x pUnit.raw x kept.raw / (10^4 x 10^4 x 100)
    const __int128 product = __int128(qte.raw()) * pUnit.raw() * kept.raw();
    return Money::fromRaw(sales_journal::roundedQuotient(product, __int128(Money::Scale) * Money::Scale * 100));
}

Money JournalRowVat(Money turnover, Money rate) {
    // cents: turnover.raw x rate.raw / (10^4 x 10^4 x 100) x 100, cut toward zero
    const __int128 cents = __int128(turnover.raw()) * rate.raw() / (__int128(Money::Scale) * Money::Scale);
    return Money::fromRaw(qint64(cents) * (Money::Scale / 100));
}

TfrmRptEcatv::TfrmRptEcatv(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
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

// The rates of the period's invoice lines, lowest first, into the slots; a
// rate beyond the fourth has no slot. Counter tickets add no rate.
void TfrmRptEcatv::findRates() {
    m_rates.fill(std::nullopt);
    fb::Query q(Connection(),
                QStringLiteral("SELECT DISTINCT A.TVA FROM FDET A JOIN FENT B ON A.ID_FACT = B.ID_FACT "
                               "WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F AND A.TVA IS NOT NULL "
                               "ORDER BY 1"));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    size_t k = 0;
    for (q.Open(); !q.Eof() && k < m_rates.size(); q.Next()) m_rates[k++] = q.FieldByIndex(0).AsDecimal();
}

// Each document's row is computed by the engine: its lines' amounts (see
// JournalLineAmount: the product kept to four decimals, rounded half away
// from zero once) summed per slot, each sum rounded to the cent. A line
// whose rate has no slot counts nowhere; a line without a rate counts at 0.
// The product stays exact (the kept share is multiplied by 0.01, not
// divided), so it is rounded once as the C++ rounding does.
void TfrmRptEcatv::Prepare() {
    using namespace sales_journal;
    findRates();
    fb::Connection& c = Connection();
    const QDate from = FirstDay(), to = LastDay();
    const DocSpan invoices = spanOf(c, QStringLiteral("FENT"), from, to);
    const DocSpan tickets = spanOf(c, QStringLiteral("FENT_CS"), from, to);
    FillOptions o;
    o.message = QStringLiteral("Traitement des ventes en cours ...");
    o.expectedRows = int(invoices.count);
    o.cancellable = true;
    o.keepWhenStopped = true; // a stopped build prints the rows written
    o.quiet = Unattended;

    // One column per slot: the lines at its rate, or 0 for a slot without one.
    // A document whose lines hold tax-inclusive prices (a counter sale, a
    // ticket) gives the pre-tax part of the rate's summed amounts, its VAT
    // taken once on that sum, as its header totals take it.
    namespace sql = sales_line_sql;
    auto slotColumns = [this](const QString& rate, const QString& amount, const QString& counted,
                              const QString& inclusiveAmount, const QString& taxInclusive) {
        QStringList cols;
        for (int k = 0; k < Slots; ++k) {
            if (!m_rates[size_t(k)]) {
                cols << QStringLiteral("0");
                continue;
            }
            const QString at = QStringLiteral("%1COALESCE(%2, 0) = :R%3").arg(counted, rate, QString::number(k + 1));
            const QString preTax = QStringLiteral("ROUND(SUM(IIF(%1, %2, 0)), 2)").arg(at, amount);
            const QString inclusive =
                sql::HtOf(QStringLiteral("SUM(IIF(%1, %2, 0))").arg(at, inclusiveAmount),
                          QStringLiteral("CAST(:R%1 AS NUMERIC(15, 2))").arg(k + 1), QStringLiteral("TRUE"));
            cols << (taxInclusive == QLatin1String("TRUE")
                         ? inclusive
                         : QStringLiteral("IIF(%1, %2, %3)").arg(taxInclusive, inclusive, preTax));
        }
        return cols.join(QStringLiteral(", "));
    };
    auto bindRates = [this](fb::Query& q) {
        for (int k = 0; k < Slots; ++k)
            if (m_rates[size_t(k)]) q.ParamByName(QStringLiteral("R%1").arg(k + 1)).AsDecimal(*m_rates[size_t(k)]);
    };
    // The header's rate adds to the line's only when it differs from the
    // header's discount amount.
    const QString headerRate =
        QStringLiteral("IIF(COALESCE(A.REMISE, 0) <> COALESCE(A.MTREMISE, 0), COALESCE(A.REMISE, 0), 0)");
    const QString invoiceLine =
        QStringLiteral(
            "CAST(ROUND(COALESCE(B.QTE, 0) * COALESCE(B.P_UNIT, 0) * ((100 - COALESCE(B.REMISE, 0) - "
            "%1) * 0.01), 4) AS NUMERIC(18, 4))")
            .arg(headerRate);
    const QString invoiceRows =
        QStringLiteral(
            "SELECT A.DFACT, TRIM(A.NOFACT), %1 FROM FENT A LEFT JOIN FDET B ON B.ID_FACT = A.ID_FACT "
            "WHERE A.ID_FACT BETWEEN :ID_D AND :ID_F AND A.DFACT + 0 BETWEEN :DATE_D AND :DATE_F "
            "GROUP BY A.ID_FACT, A.DFACT, A.NOFACT, A.PRIX_TTC")
            .arg(slotColumns(QStringLiteral("B.TVA"), invoiceLine, QString(), sql::Amount(QStringLiteral("B")),
                             sql::TaxInclusive(QStringLiteral("A"))));
    // A ticket's line counts at the rate of its article, without discount;
    // a line whose article is gone counts nowhere. Its number is "C" and the
    // id on six digits at least.
    const QString ticketRows =
        QStringLiteral(
            "SELECT A.DFACT, 'C' || IIF(CHAR_LENGTH(CAST(A.ID_FACT AS VARCHAR(12))) >= 6, "
            "CAST(A.ID_FACT AS VARCHAR(12)), LPAD(A.ID_FACT, 6, '0')), %1 FROM FENT_CS A "
            "LEFT JOIN FDET_CS B ON B.ID_FACT = A.ID_FACT LEFT JOIN FART C ON C.ID_ART = B.ID_ART "
            "WHERE A.ID_FACT BETWEEN :ID_D AND :ID_F AND A.DFACT + 0 BETWEEN :DATE_D AND :DATE_F "
            "GROUP BY A.ID_FACT, A.DFACT")
            .arg(slotColumns(QStringLiteral("C.TVA"), QString(), QStringLiteral("C.ID_ART IS NOT NULL AND "),
                             sql::Amount(QStringLiteral("B"), false), QStringLiteral("TRUE")));
    readInclusiveVat();

    FillWorkTable(c, SalesJournalTable(), o, [&](WorkTableFill& fill) {
        if (!insertBySlices(fill, invoiceRows, invoices, from, to, bindRates)) return;
        fill.phase(QStringLiteral("Traitement de la caisse en cours ..."), int(tickets.count));
        insertBySlices(fill, ticketRows, tickets, from, to, bindRates);
    });
}

// The VAT of each slot of the rows whose lines hold tax-inclusive prices:
// each rate's summed amounts give it once, by the sales lines' rule; the
// other rows' VAT is cut from their turnover as they print.
void TfrmRptEcatv::readInclusiveVat() {
    using namespace sales_journal;
    m_inclusiveVat.clear();
    auto read = [this](const QString& select, const std::function<QString(fb::Query&)>& number) {
        fb::Query q(Connection(), select);
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
        for (q.Open(); !q.Eof(); q.Next()) {
            if (q.FieldByIndex(2).IsNull()) continue;
            const Money rate = q.FieldByIndex(2).AsDecimal();
            for (int k = 0; k < Slots; ++k) {
                if (m_rates[size_t(k)] != rate) continue;
                auto& vat = m_inclusiveVat[rowKey(q.FieldByIndex(0).AsDate(), number(q))];
                vat[size_t(k)] = VatOfBase(LinePrices::TaxInclusive, q.FieldByIndex(3).AsDecimal(), rate);
            }
        }
    };
    namespace sql = sales_line_sql;
    read(QStringLiteral("SELECT A.DFACT, TRIM(A.NOFACT), COALESCE(B.TVA, 0), SUM(%1) FROM FENT A "
                        "JOIN FDET B ON B.ID_FACT = A.ID_FACT WHERE %2 AND A.DFACT BETWEEN :DATE_D AND :DATE_F "
                        "GROUP BY A.ID_FACT, A.DFACT, A.NOFACT, COALESCE(B.TVA, 0)")
             .arg(sql::Amount(QStringLiteral("B")), sql::TaxInclusive(QStringLiteral("A"))),
         [](fb::Query& q) { return q.FieldByIndex(1).AsString(); });
    read(QStringLiteral("SELECT A.DFACT, A.ID_FACT, COALESCE(C.TVA, 0), SUM(%1) FROM FENT_CS A "
                        "JOIN FDET_CS B ON B.ID_FACT = A.ID_FACT JOIN FART C ON C.ID_ART = B.ID_ART "
                        "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F GROUP BY A.ID_FACT, A.DFACT, COALESCE(C.TVA, 0)")
             .arg(sql::Amount(QStringLiteral("B"), false)),
         [](fb::Query& q) {
             const QString id = QString::number(q.FieldByIndex(1).AsInteger());
             return QLatin1Char('C') + id.rightJustified(6, QLatin1Char('0'));
         });
}

QString TfrmRptEcatv::rowKey(const QDate& date, const QString& number) {
    return date.toString(Qt::ISODate) + QLatin1Char(' ') + number.trimmed();
}

void TfrmRptEcatv::Open(QueryRows& rows) {
    rows.query().SetSQL(QStringLiteral("SELECT * FROM W_JV ORDER BY DATE_JV, NOFACT"));
}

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
                             for (int k = 0; k < Slots; ++k) t += Rows().money(slotField(k));
                             return QVariant::fromValue(t);
                         }});
    // Each row adds its turnover to its slot's total and its VAT, cut to the
    // cent row by row (a tax-inclusive row: the VAT its amounts hold), to the
    // slot's VAT total.
    s.printRow = [this] {
        const auto inclusive = m_inclusiveVat.find(
            rowKey(Rows().field(QStringLiteral("DATE_JV")).toDate(), Rows().str(QStringLiteral("NOFACT"))));
        for (int k = 0; k < Slots; ++k) {
            if (!m_rates[size_t(k)]) continue;
            const Money ca = Rows().money(slotField(k));
            m_turnover[size_t(k)] += ca;
            m_vat[size_t(k)] += inclusive == m_inclusiveVat.end() ? JournalRowVat(ca, *m_rates[size_t(k)])
                                                                  : inclusive->second[size_t(k)];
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
                 .rows = {{.code = "RPT_ECATV",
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
