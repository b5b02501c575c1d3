/*
 * Fills the statement work table and prints it as one party's account listing. The table is the
 * meeting point: WriteStatementTable copies rows already held in memory into it, while
 * FillStatementTable has the database engine write them and brings back only the opening and the
 * totals. TfrmRptSitClient reads the table in Open, so it must be filled by then, either by
 * Prepare or, with LastDisplay, by the window that built the last display. Side selects the rules,
 * tables, captions and price expressions for a customer or a supplier.
 */
#include "reports/URptSitClient.h"
#include "money/Loans.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"
#include "reports/URptSitFour.h"
#include "reports/URptSitPret.h"
#include "reports/WorkTable.h"

void WriteStatementTable(fb::Connection& conn, const std::vector<StatementRow>& rows, bool quiet, QWidget* parent) {
    FillOptions o;
    o.message = QStringLiteral("Calcul en cours, patientez ...");
    // With quiet false, 1,999 rows are written without a window and 2,000 show it.
    o.quiet = quiet || rows.size() < 2000; // a short statement shows no window
    o.donePauseMs = 0;
    o.parent = parent;
    FillWorkTable(conn, StatementTable(), o, [&](WorkTableFill& f) {
        // Values go in by position, so their order must follow the columns of StatementTable. An
        // invalid date or time is stored as a null.
        for (const StatementRow& r : rows)
            f.add({r.idFact, r.num, r.date.isValid() ? QVariant(r.date) : QVariant(),
                   r.time.isValid() ? QVariant(r.time) : QVariant(), r.type, r.label, QVariant::fromValue(r.debit),
                   QVariant::fromValue(r.credit), QVariant::fromValue(r.balance)});
    });
}

Statement FillStatementTable(fb::Connection& conn, const StatementRules& rules, qint64 party, const QDate& from,
                             const QDate& to, int exerciseYear) {
    return FillStatementTableBy(conn, StatementBlock(conn, rules, party, from, to, exerciseYear));
}

// A Block supplies `opening`, `sql(table)` and `bind(query)`. The opening is taken from the block
// itself; only the debit and credit come from the query.
template <class Block>
Statement FillStatementTableBy(fb::Connection& conn, const Block& block) {
    Statement st;
    st.opening = block.opening;
    FillOptions o;
    o.quiet = true; // the engine fills it at once
    // The fill object goes unused because the block's own SQL inserts the rows, but running inside
    // FillWorkTable keeps the emptying and the writing in one step.
    FillWorkTable(conn, StatementTable(), o, [&](WorkTableFill&) {
        fb::Query fill(conn, block.sql(StatementTable().name));
        block.bind(fill);
        // Opening the query runs the whole block. Its result is the totals row, so MT_DB and MT_CR
        // can be read at once.
        fill.Open();
        st.debit = fill.FieldByName(QStringLiteral("MT_DB")).AsDecimal();
        st.credit = fill.FieldByName(QStringLiteral("MT_CR")).AsDecimal();
    });
    return st;
}

// The template's body is in this source file, so other units can link only to the instantiations
// listed here. A new block type needs its own line.
template Statement FillStatementTableBy<StatementBlock>(fb::Connection&, const StatementBlock&);
template Statement FillStatementTableBy<LoanSituationBlock>(fb::Connection&, const LoanSituationBlock&);

// Side is put in upper case so that "f" still matches the "F" tested by Customers(). LastDisplay
// and ClosingBalance are not bound by name and have to be set in code.
TfrmRptSitClient::TfrmRptSitClient(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    bindInteger(QStringLiteral("IdParty"), &IdParty);
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    bindFlag(QStringLiteral("WithDetail"), &WithDetail);
    bind(QStringLiteral("PartyCaption"), &PartyCaption, Text::Trimmed);
}

// Defined here because the header only forward-declares QueryRows, and destroying the unique_ptr
// needs the complete type.
TfrmRptSitClient::~TfrmRptSitClient() = default;

// The printed display needs no party or period of its own, hence the early return. Otherwise -1,
// the default of IdParty, means no party was chosen. A supplier's period is checked with 0 in
// place of the exercise year.
QString TfrmRptSitClient::Check() const {
    if (LastDisplay) return QString();
    if (IdParty == -1)
        return Customers() ? QStringLiteral("Choisissez un client !") : QStringLiteral("Choisissez un fournisseur !");
    return PeriodFaultMessage(
        CheckPeriod(listing::DateText(DateD), listing::DateText(DateF), Customers() ? WC().ExerciseYear : 0));
}

// With LastDisplay nothing is computed, so the caller must set ClosingBalance and PartyCaption
// itself.
void TfrmRptSitClient::Prepare() {
    if (LastDisplay) return;
    const StatementRules rules =
        Customers() ? CustomerStatementRules(WC().DocNumberFormat == 1) : SupplierStatementRules();
    ClosingBalance = FillStatementTable(Connection(), rules, IdParty, DateD, DateF, WC().ExerciseYear).closing();
    if (PartyCaption.isEmpty()) {
        // Table and column names cannot be query parameters, so they are inserted into the text;
        // the id is bound. A party that is not found leaves the name blank, as in "Client : 7 - ".
        const PartyTables& t = TablesOf(rules.side);
        fb::Query q(Connection(), QStringLiteral("SELECT NOM FROM %1 WHERE %2=:ID").arg(t.partyTable, t.partyId));
        q.ParamByName(QStringLiteral("ID")).AsInteger(IdParty);
        q.Open();
        const QString name = q.Eof() ? QString() : q.FieldByIndex(0).AsString().trimmed();
        PartyCaption = (Customers() ? QStringLiteral("Client : ") : QStringLiteral("Four.: ")) +
            QString::number(IdParty) + QStringLiteral(" - ") + name;
    }
}

void TfrmRptSitClient::Open(QueryRows& rows) {
    // MT_SLD is stored per row and not recomputed here, so this order must stay the one the
    // balances were accumulated in.
    rows.query().SetSQL(QStringLiteral("SELECT * FROM ") + StatementTable().name +
                        QStringLiteral(" ORDER BY DATE_SIT, TIME_SIT, TYPE_REC, NUM"));
}

ListingShape TfrmRptSitClient::Shape() {
    ListingShape s;
    const bool c = Customers();
    s.title = c ? QStringLiteral("SITUATION PAR CLIENT") : QStringLiteral("SITUATION FOURNISSEUR");
    s.caption = listing::PeriodCaption(DateD, DateF);
    s.subtitle = PartyCaption;
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    // The columns fill the width exactly: with w = 720 the label runs from 120 to 420, then debit,
    // credit and balance start at 420, 520 and 620.
    const double w = s.page.printableWidth();
    auto money = [](const char* field, const char* title, double x) {
        return ListingColumn{.field = QString::fromLatin1(field),
                             .title = QString::fromUtf8(title),
                             .x = x,
                             .width = 100,
                             .format = ColumnFormat::Money};
    };
    ListingColumn balance = money("MT_SLD", "Solde ", w - 100);
    // A balance of zero is a result in itself, so it is printed.
    balance.blankZero = false;
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 40,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("DATE_SIT"),
         .title = QStringLiteral("Date"),
         .x = 40,
         .width = 80,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("LIBELLE"),
         .title = QStringLiteral("Libellé"),
         .x = 120,
         .width = w - 420,
         .wrap = true},
        money("MT_DB", "Débit ", w - 300),
        money("MT_CR", "Crédit ", w - 200),
        balance,
    };
    if (WithDetail) {
        // The article lines of each document row (a payment row, even a credit
        // note's, has none): each at its unit price after its discount and its
        // amount by the lines' one rule, pre-tax (a counter sale's as the
        // other sales' lines), so that the row multiplies out.
        const QString lines = c ? QStringLiteral("FDET") : QStringLiteral("FDET_H");
        const QString a = QStringLiteral("A"), h = QStringLiteral("H");
        // One arg call replaces all five markers in a single pass, leaving any percent sign inside
        // the inserted SQL alone. The join fragment ends with a space because WHERE follows %4
        // directly. The left join on FART keeps lines whose article no longer exists.
        m_lines = std::make_unique<QueryRows>(
            Connection(),
            QStringLiteral("SELECT A.ID_FACT, A.ID_ART, A.QTE, %2 AS P_UNIT, B.DESIG, %3 AS TOTAL FROM %1 A "
                           "LEFT JOIN FART B ON A.ID_ART=B.ID_ART %4WHERE A.ID_FACT=:ID_FACT AND %5 "
                           "ORDER BY A.NUM, A.ID_ART")
                .arg(lines, c ? InvoicePreTaxNetUnitPriceSql(a, h) : PurchaseNetUnitPriceSql(a),
                     LinePreTaxAmountSql(lines, a, h),
                     c ? QStringLiteral("LEFT JOIN FENT H ON H.ID_FACT = A.ID_FACT ") : QString(), ArticleLineSql(a)));
        // m_lines keeps ownership and the shape holds a bare pointer, so the listing must outlive
        // the shape, and a further call with detail replaces the rows an earlier shape points to.
        QueryRows* l = m_lines.get();
        ListingColumn total{
            .field = QStringLiteral("TOTAL"), .x = w - 120, .width = 120, .format = ColumnFormat::Money};
        s.subDetail = ListingSubDetail{
            .rows = l,
            .open =
                [this, l] {
                    // Runs against the current statement row: a document of type "F" with ID_FACT
                    // 52 binds 52, while another type binds -1 and so gets no article lines.
                    const bool doc = Rows().str(QStringLiteral("TYPE_REC")) == QLatin1String("F");
                    l->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(doc ? Rows().integer("ID_FACT") : -1);
                },
            .columns =
                {
                    {.field = QStringLiteral("ID_ART"), .x = 40, .width = 80},
                    {.field = QStringLiteral("DESIG"), .x = 120, .width = w - 480, .wrap = true},
                    {.field = QStringLiteral("QTE"), .x = w - 360, .width = 80, .format = ColumnFormat::Quantity},
                    {.field = QStringLiteral("P_UNIT"), .x = w - 240, .width = 110, .format = ColumnFormat::Money},
                    total,
                },
        };
    }
    // The balance is read when the line is printed, not when the shape is built.
    s.summaryLines = {{QStringLiteral("Solde : "), [this] { return listing::MoneyText(ClosingBalance); }}};
    return s;
}

// Each entry stores a factory, so a listing requested by name starts as a new object with default
// parameters. The loan listings are registered along with these two.
void RegisterSitListings() {
    RegisterListing(QStringLiteral("TfrmRptSitClient"), [] { return std::make_unique<TfrmRptSitClient>(); });
    RegisterListing(QStringLiteral("TfrmRptSitFour"), [] { return std::make_unique<TfrmRptSitFour>(); });
    RegisterLoanListings();
}
