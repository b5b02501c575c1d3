/*
 * Builds three till papers and their catalogue entries. The till situation and the cheque
 * statement share TRptCashBook: Prepare() has the derived fill() write movements into a work
 * table, Open() reads them back by date, and the running balance is accumulated row by row while
 * printing. Amounts are split by sign into MT_D and MT_R, so the balance is the sum of MT_R less
 * MT_D, opening row included. The daily recap uses no work table: it loads one row per day into a
 * list held in memory and prints from that.
 */
#include "reports/URptSit_Caisse.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "money/TillFigures.h"
#include "platform/Format.h"
#include "printing/QueryRows.h"
#include "reports/WorkTable.h"

namespace {

using report::ReportFont;

QString tillDate(const QDate& d) { return listing::DateText(d); }

// The amount of a movement in the column its sign gives: `inWhenPositive`
// puts a positive amount under receipts (MT_R), else under expenses (MT_D);
// 0 goes to the other side, as a zero.
std::pair<Money, Money> placed(Money amount, bool inWhenPositive) {
    // Both results are zero or positive, the sign being expressed by the column. With
    // inWhenPositive, -50 gives a = 50 and receipt false, hence (50, 0): an expense of 50. Without
    // it, the same -50 gives (0, 50), a receipt. placedSql() applies the same rule in SQL, so the
    // two must change together.
    const Money zero;
    const bool positive = amount > zero;
    const Money a = positive ? amount : zero - amount;
    const bool receipt = inWhenPositive ? positive : !positive;
    return receipt ? std::make_pair(zero, a) : std::make_pair(a, zero); // (MT_D, MT_R)
}

// The rows of one source inserted by the engine, numbered on after the rows
// written so far in the source's order.
void insertMovements(WorkTableFill& f, const QString& select, const QDate& d1, const QDate& d2) {
    // Taken before the insert, because ROW_NUMBER() starts again at 1 for each source: with 5 rows
    // already written, the first new one gets 5 + 1 = 6. NUM thus stays unique and rising across
    // the sources.
    const qint64 base = f.rows();
    // Each select passed here must contain the three parameters DATE_D, DATE_F and BASE, and must
    // give its columns in the work table's order: kind, date, label, MT_D, MT_R, an empty column,
    // NUM.
    f.insertSelect(select, [&](fb::Query& q) {
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(d1);
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(d2);
        q.ParamByName(QStringLiteral("BASE")).AsInteger(base);
    });
}

} // namespace

// Qt numbers Monday 1 to Sunday 7, while DayNames is read with Sunday at 1: Sunday gives 7 % 7 + 1
// = 1, Monday 2, Saturday 7. An invalid date gives an empty name.
QString FrenchDayName(const QDate& d) { return d.isValid() ? DayNames[d.dayOfWeek() % 7 + 1] : QString(); }

QString TillPeriodCaption(const QDate& first, const QDate& last) {
    if (first == last) return QStringLiteral("Journée du ") + tillDate(first);
    return QStringLiteral("Période du ") + tillDate(first) + QStringLiteral(" au ") + tillDate(last);
}

// ---------------------------------------------------------------- the cash book

TRptCashBook::TRptCashBook(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    TakesPeriod(&DateD, &DateF);
    // The handler already installed is kept and run first; the detail band is looked up only after
    // it. Replacing it without the call would lose what it does.
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        report::Band* det = m_report.find(QStringLiteral("bdDetail"));
        // styledRows() is asked when the report is prepared, not in the constructor body: during
        // construction a virtual call would not reach the derived class's override, and the answer
        // would be false for the till situation too.
        if (!det || !styledRows()) return;
        auto base = det->beforePrint;
        det->beforePrint = [this, base](report::Band& b, bool& print) {
            // An earlier handler may decide that the row does not print, so it goes first and a
            // dropped row is not styled.
            if (base) base(b, print);
            if (!print) return;
            const QString kind = Rows().str(QStringLiteral("TYPE_SIT")).trimmed();
            // Customer and supplier rows ('C', 'F') get 0, the plain style. It is assigned like
            // the others, because the elements serve row after row and would otherwise keep the
            // bold or italic of an earlier one.
            const int style = kind == QLatin1String("I") ? report::Bold
                : kind == QLatin1String("D")             ? report::Italic
                                                         : 0;
            const QString amounts = kind == QLatin1String("I") ? QStringLiteral("Arial") : QStringLiteral("Verdana");
            // An element missing from the band is passed over, so a column can be taken out of
            // Shape() without breaking this loop.
            for (const char* f : {"dbDATE_SIT", "dbLIBELLE"})
                if (report::Element* e = b.find(QLatin1String(f)))
                    e->font = ReportFont(QStringLiteral("Arial"), 9, style);
            for (const char* f : {"dbMT_R", "dbMT_D", "dbSOLDE"})
                if (report::Element* e = b.find(QLatin1String(f))) e->font = ReportFont(amounts, 8, style);
        };
    };
}

TRptCashBook::~TRptCashBook() = default;

void TRptCashBook::Prepare() {
    FillOptions o;
    o.message = message();
    o.quiet = Unattended;
    // table() and fill() come from the derived class: this is the one place where a cash book's
    // rows get written.
    FillWorkTable(Connection(), table(), o, [&](WorkTableFill& f) { fill(f); });
}

void TRptCashBook::addOpening(WorkTableFill& f, Money opening) {
    // Kept before the zero test, so that Opening() is right even when no opening row is written.
    m_opening = opening;
    if (opening == Money()) return;
    // A till holding 500 opens with 500 under receipts; one overdrawn by 200 opens with 200 under
    // expenses. The running balance starts from 0 and gets the opening back from this row, so the
    // opening must not be added to it a second time.
    const auto [d, r] = placed(opening, true);
    // The date is a null of type QDate, which Open() sorts first. The values follow the same
    // column order as the selects of insertMovements(). FirstDay().addDays(-1) names the eve of
    // the period: from 1 March, the label says the last day of February.
    f.add({QStringLiteral("I"), QVariant(QMetaType::fromType<QDate>()),
           QStringLiteral("Situation au ") + tillDate(FirstDay().addDays(-1)) + QStringLiteral(" ..."),
           QVariant::fromValue(d), QVariant::fromValue(r), QVariant(), f.rows() + 1});
}

// Rows are grouped by day, and HAVING drops the days whose sum is 0 or null. ROW_NUMBER() then
// counts the groups left, so dropped days leave no gap in NUM. The sum is placed as a whole:
// tickets of 80 and -30 on one day make a single receipt of 50. The three texts go into the SQL in
// one arg() call, so a percent marker inside one of them is not replaced by the next.
void TRptCashBook::addTicketDays(WorkTableFill& f, const QString& label, const QString& amount, const QDate& d1,
                                 const QDate& d2) {
    // The label is a code constant.
    insertMovements(f,
                    QStringLiteral("SELECT 'C', S.DFACT, '%2', %1, NULL, CAST(:BASE AS INTEGER) + ROW_NUMBER() OVER "
                                   "(ORDER BY S.DFACT) FROM FENT_CS S WHERE S.DFACT BETWEEN :DATE_D AND :DATE_F "
                                   "GROUP BY S.DFACT HAVING SUM(%3) <> 0")
                        .arg(placedSql(QStringLiteral("SUM(%1)").arg(amount), true), label, amount),
                    d1, d2);
}

QString TRptCashBook::placedSql(const QString& amount, bool inWhenPositive) {
    // A null amount counts as 0; without this a null would reach both columns and spoil the sums
    // made from them.
    const QString m = QStringLiteral("COALESCE(%1, 0)").arg(amount);
    // For -50 with inWhenPositive, `out` gives 50 and `in` gives 0, so MT_D is 50 and MT_R 0. For
    // 80 without it, the pair is swapped: `in` comes first and MT_D is 80. An amount of 0 gives 0
    // in both columns.
    const QString in = QStringLiteral("IIF(%1 > 0, %1, 0)").arg(m), out = QStringLiteral("IIF(%1 > 0, 0, -%1)").arg(m);
    // MT_D, MT_R
    return inWhenPositive ? out + QStringLiteral(", ") + in : in + QStringLiteral(", ") + out;
}

void TRptCashBook::Open(QueryRows& rows) {
    // Starts the balance afresh for each generation; otherwise a second printing would begin from
    // the closing balance of the first.
    m_balance = Money();
    // The opening row has no date: it comes first. Rows of one date keep the
    // order they were written in.
    rows.query().SetSQL(QStringLiteral("SELECT TYPE_SIT, DATE_SIT, LIBELLE, MT_D, MT_R FROM %1 "
                                       "ORDER BY DATE_SIT NULLS FIRST, NUM")
                            .arg(table().name));
}

ListingShape TRptCashBook::Shape() {
    ListingShape s;
    s.title = title();
    s.caption = TillPeriodCaption(FirstDay(), LastDay());
    s.subtitle = scope();
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    const double w = s.page.printableWidth();
    // Width of the three amount columns; their positions are counted back from the right edge in
    // multiples of it, and the label takes the rest after the 80 of the date.
    const double amount = 105;
    s.columns = {
        {.field = QStringLiteral("DATE_SIT"),
         .title = QStringLiteral("Date"),
         .x = 0,
         .width = 80,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("LIBELLE"),
         .title = QStringLiteral("Libellé"),
         .x = 80,
         .width = w - 80 - 3 * amount,
         .wrap = true},
        {.field = QStringLiteral("MT_R"),
         .title = QStringLiteral("Recettes"),
         .x = w - 3 * amount,
         .width = amount,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
        {.field = QStringLiteral("MT_D"),
         .title = QStringLiteral("Dépenses"),
         .x = w - 2 * amount,
         .width = amount,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
        {.field = QStringLiteral("SOLDE"),
         .title = QStringLiteral("Solde"),
         .x = w - amount,
         .width = amount,
         .format = ColumnFormat::Money,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(m_balance); },
         // the closing balance, its caption before the totals
         .summary = [this] { return listing::MoneyText(m_balance); }},
    };
    // The running balance after the row.
    s.printRow = [this] {
        // SOLDE is not a field of the query: its cell reads m_balance, so this addition has to
        // come before the row's cells are filled. An opening of 500, an expense of 120 and a
        // receipt of 50 show 500, 380 and 430. The last value is the closing balance that the
        // summary and FinalBalance() give.
        m_balance += Rows().money(QStringLiteral("MT_R")) - Rows().money(QStringLiteral("MT_D"));
        return true;
    };
    s.totalLabel = (QStringLiteral("SOLDE AU  ") + listing::DateText(LastDay()) + QStringLiteral(" :  ")).trimmed();
    return s;
}

// ---------------------------------------------------------------- the till situation

TfrmRptSit_Caisse::TfrmRptSit_Caisse(fb::Connection* conn, QObject* owner) : TRptCashBook(conn, owner) {}

const WorkTableDef& TfrmRptSit_Caisse::table() const { return TillSituationTable(); }

// The order of the calls is the printing order within a date: customers, suppliers, tickets, then
// expenses. The time of a movement orders it only inside its own source, so a supplier payment of
// the morning prints after a customer's of the afternoon.
void TfrmRptSit_Caisse::fill(WorkTableFill& f) {
    const QDate d1 = FirstDay(), d2 = LastDay();
    Figures figures(Connection(), WC().ExerciseYear);
    addOpening(f, till::TillOpening(figures, d1, WC().ExerciseYear, WC().CompanyStatut, WC().TillNoOpeningWords));
    // Cash payments of customers, cash payments to suppliers (a financial
    // credit note's refund as a payment of its side, negated, under its own
    // caption), the till tickets' cash, expenses.
    const QString a = QStringLiteral("A");
    // The name is cut so that caption and name fit in 40 characters: 13 + 27 for a refund, 9 + 31
    // for a payment. The LEFT JOIN keeps a payment whose customer is not found, with an empty
    // name, so its amount still counts in the balance.
    insertMovements(f,
                    QStringLiteral("SELECT 'C', A.DATE_VCR, IIF(%3, 'Remb. avoir: ' || LEFT(TRIM(COALESCE(B.NOM, "
                                   "'')), 27), 'Client.: ' || LEFT(TRIM(COALESCE(B.NOM, '')), 31)), "
                                   "%1, NULL, CAST(:BASE AS INTEGER) + ROW_NUMBER() OVER (ORDER BY A.DATE_VCR, "
                                   "A.TIME_VCR, A.ID_VCR) FROM FVCR A LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT "
                                   "WHERE %2 AND A.DATE_VCR BETWEEN :DATE_D AND :DATE_F")
                        .arg(placedSql(till::TillAmountSql(PartySide::Customer, a), true),
                             till::TillRowSql(PartySide::Customer, a), till::CreditNoteRowSql(PartySide::Customer, a)),
                    d1, d2);
    // The same for suppliers, with the sign turned round: a positive payment is an expense, a
    // negative one a receipt. The captions again keep to 40 characters, 13 + 27 or 7 + 33.
    insertMovements(f,
                    QStringLiteral("SELECT 'F', A.DATE_VFR, IIF(%3, 'Avoir four.: ' || LEFT(TRIM(COALESCE(B.NOM, "
                                   "'')), 27), 'Four.: ' || LEFT(TRIM(COALESCE(B.NOM, '')), 33)), "
                                   "%1, NULL, CAST(:BASE AS INTEGER) + ROW_NUMBER() OVER (ORDER BY A.DATE_VFR, "
                                   "A.TIME_VFR, A.ID_VFR) FROM FVFR A LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR "
                                   "WHERE %2 AND A.DATE_VFR BETWEEN :DATE_D AND :DATE_F")
                        .arg(placedSql(till::TillAmountSql(PartySide::Supplier, a), false),
                             till::TillRowSql(PartySide::Supplier, a), till::CreditNoteRowSql(PartySide::Supplier, a)),
                    d1, d2);
    // The till tickets' cash, one row a day (a ticket is paid when made).
    addTicketDays(f, till::kTicketTakingsLabel, till::TicketCashSql(QStringLiteral("S")), d1, d2);
    // Expenses have no party, only their own label. A negative MONTANT goes under receipts. Kind
    // 'D' is what prints them in italics.
    insertMovements(f,
                    QStringLiteral("SELECT 'D', DATE_DEP, LEFT(TRIM(COALESCE(LIBELLE, '')), 40), %1, NULL, "
                                   "CAST(:BASE AS INTEGER) + ROW_NUMBER() OVER (ORDER BY DATE_DEP, TIME_DEP, "
                                   "ID_DEP) FROM FDEP WHERE DATE_DEP BETWEEN :DATE_D AND :DATE_F")
                        .arg(placedSql(QStringLiteral("MONTANT"), false)),
                    d1, d2);
}

// ---------------------------------------------------------------- the cheque statement

TfrmRptEtat_Vrs_Chq::TfrmRptEtat_Vrs_Chq(fb::Connection* conn, QObject* owner) : TRptCashBook(conn, owner) {}

const WorkTableDef& TfrmRptEtat_Vrs_Chq::table() const { return ChequeStatementTable(); }

// Works like the till situation but writes no expense rows, and leaves styledRows() at false, so
// its opening row prints in the listing's ordinary fonts.
void TfrmRptEtat_Vrs_Chq::fill(WorkTableFill& f) {
    // The cheques dated before the period, then the period's cheques of
    // customers and cheques to suppliers: the party and the label. A financial
    // credit note refunded by cheque is a cheque the other way.
    addOpening(f, till::ChequeBalanceBefore(Connection(), FirstDay()));
    const QString a = QStringLiteral("A");
    // Name and label are cut to 50 and 40 characters, which with "CL: " and " - " makes 97 at
    // most. The supplier rows divide the same length the other way, 40 and 50.
    insertMovements(f,
                    QStringLiteral("SELECT 'C', A.DATE_VCR, 'CL: ' || LEFT(TRIM(COALESCE(B.NOM, '')), 50) || ' - ' || "
                                   "LEFT(TRIM(COALESCE(A.LIBELLE, '')), 40), %1, NULL, CAST(:BASE AS INTEGER) + "
                                   "ROW_NUMBER() OVER (ORDER BY A.DATE_VCR, A.TIME_VCR, A.ID_VCR) FROM FVCR A "
                                   "LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT WHERE %2 AND A.DATE_VCR "
                                   "BETWEEN :DATE_D AND :DATE_F")
                        .arg(placedSql(till::TillAmountSql(PartySide::Customer, a), true), till::ChequeRowSql(a)),
                    FirstDay(), LastDay());
    // ChequeRowSql() gets no side, so the columns it tests must exist under the same names in FVCR
    // and FVFR.
    insertMovements(f,
                    QStringLiteral("SELECT 'F', A.DATE_VFR, 'FR: ' || LEFT(TRIM(COALESCE(B.NOM, '')), 40) || ' - ' || "
                                   "LEFT(TRIM(COALESCE(A.LIBELLE, '')), 50), %1, NULL, CAST(:BASE AS INTEGER) + "
                                   "ROW_NUMBER() OVER (ORDER BY A.DATE_VFR, A.TIME_VFR, A.ID_VFR) FROM FVFR A "
                                   "LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR WHERE %2 AND A.DATE_VFR "
                                   "BETWEEN :DATE_D AND :DATE_F")
                        .arg(placedSql(till::TillAmountSql(PartySide::Supplier, a), false), till::ChequeRowSql(a)),
                    FirstDay(), LastDay());
    // The till tickets' cheques, one row a day.
    addTicketDays(f, QStringLiteral("CL: ") + till::kTicketTakingsLabel, till::TicketChequeSql(QStringLiteral("S")),
                  FirstDay(), LastDay());
}

// ---------------------------------------------------------------- the daily till

TfrmRptEtatCaisse::TfrmRptEtatCaisse(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    TakesPeriod(&DateD, &DateF);
    // The names are matched by position with the values appended in Open(), so both lists must
    // change together. QUIET has no printed column; it serves the row colour.
    m_days.setNames({QStringLiteral("JOUR"), QStringLiteral("ENTREES"), QStringLiteral("SORTIES"),
                     QStringLiteral("NET"), QStringLiteral("QUIET")});
}

void TfrmRptEtatCaisse::Open(QueryRows&) {
    // Emptied first, or a second generation would print the days of the first one again.
    m_days.clear();
    // A day is quiet when both amounts are 0, not when the net is: 100 in and 100 out nets to 0
    // and still prints on white. The query rows passed in are not used, OwnRows() supplying the
    // list instead.
    for (const till::TillDay& d : till::DailyTill(Connection(), FirstDay(), LastDay()))
        m_days.append({FrenchDayName(d.day) + QStringLiteral("  ") + listing::DateText(d.day),
                       QVariant::fromValue(d.in), QVariant::fromValue(d.out), QVariant::fromValue(d.in - d.out),
                       d.in == Money() && d.out == Money()});
}

ListingShape TfrmRptEtatCaisse::Shape() {
    ListingShape s;
    s.title = QStringLiteral("C A I S S E");
    const QDate d1 = FirstDay(), d2 = LastDay();
    s.caption = d1 == d2 ? QStringLiteral("Journée du ") + FrenchDayName(d1) + QStringLiteral("  ") + tillDate(d1)
                         : QStringLiteral("Période du ") + tillDate(d1) + QStringLiteral("  au ") + tillDate(d2);
    s.subtitle = kDailyTillScope;
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    const double w = s.page.printableWidth();
    const double amount = 130;
    // Titles are read as UTF-8 because of their accents ("Entrées"); field names are plain ASCII,
    // for which Latin-1 is enough.
    auto money = [](const char* field, const char* title, double x, double width) {
        return ListingColumn{.field = QLatin1String(field),
                             .title = QString::fromUtf8(title),
                             .x = x,
                             .width = width,
                             .format = ColumnFormat::Money,
                             .total = true,
                             .blankZero = false};
    };
    s.columns = {
        {.field = QStringLiteral("JOUR"), .title = QStringLiteral("Date"), .x = 0, .width = w - 3 * amount},
        money("ENTREES", "Entrées", w - 3 * amount, amount),
        money("SORTIES", "Sorties", w - 2 * amount, amount),
        money("NET", "Total Net", w - amount, amount),
    };
    s.totalLabel = QStringLiteral("T O T A U X ");
    // A day with neither receipt nor expense prints on light grey.
    s.rowColor = [this] {
        // Reads the list's current row, so it has a meaning only while that row is being printed.
        return m_days.field(QStringLiteral("QUIET")).toBool() ? QColor(0xEF, 0xEF, 0xEF) : QColor(Qt::white);
    };
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> SitCaisseCatalogue() {
    using namespace catalogue;
    // The number of a report and the id of its row are separate values: 53 goes with 55, 60 with
    // 66 and 67 with 64. Neither can be worked out from the other.
    std::vector<CatalogueReport> r;
    r.push_back({.number = 53,
                 .rows = {{.id = 55,
                           .code = "RPT_SIT_CAISSE",
                           .title = "Situation de la caisse",
                           .group = 7,
                           .order = 950,
                           .page = 4,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmRptSit_Caisse>("TfrmRptSit_Caisse"), periodB())}});
    r.push_back({.number = 60,
                 .rows = {{.id = 66,
                           .code = "RPT_VRS_CHQ",
                           .title = "Etat des versements par chèque",
                           .group = 7,
                           .order = 954,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both}},
                 .variants = {one(listingOf<TfrmRptEtat_Vrs_Chq>("TfrmRptEtat_Vrs_Chq"), periodB())}});
    r.push_back({.number = 67,
                 .rows = {{.id = 64,
                           .code = "RPT_REC_CAISSE_J",
                           .title = "Récap. journalière de la caisse",
                           .group = 7,
                           .order = 945,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both}},
                 .variants = {one(listingOf<TfrmRptEtatCaisse>("TfrmRptEtatCaisse"), periodC())}});
    return r;
}
