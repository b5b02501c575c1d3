/*
 * Builds a table of loan or borrowing balances at a date and prints it, one row per party with the
 * grand total below. Prepare refills the table and sets Solde, and Open then only reads that table
 * back. With LastDisplay set, both the rows and Solde are used as they stand, so whoever sets it
 * must also supply the matching total.
 */
#include "reports/URptRecapPret.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/WorkTable.h"

Money FillLoanRecapTable(fb::Connection& conn, int side, const QDate& date) {
    FillOptions o;
    o.quiet = true; // the engine fills it at once
    const WorkTableDef& table = LoanRecapTable();
    Money total;
    FillWorkTable(conn, table, o, [&](WorkTableFill&) {
        // The column list comes from the table's definition, so the SELECT must yield its columns
        // in that same order and number.
        fb::Query insert(conn,
                         QStringLiteral("INSERT INTO %1 (%2) %3")
                             .arg(table.name, table.columnNames().join(QStringLiteral(", ")), LoanRecapSelectSql()));
        insert.ParamByName(QStringLiteral("SIDE")).AsInteger(side);
        insert.ParamByName(QStringLiteral("D")).AsDate(date);
        insert.ExecSQL();
        // An aggregate without GROUP BY returns one row even from an empty table, hence no Eof
        // test.
        fb::Query sum(conn, QStringLiteral("SELECT SUM(MT_SLD) FROM ") + table.name);
        sum.Open();
        total = sum.FieldByIndex(0).AsDecimal();
    });
    return total;
}

TfrmRptRecapPret::TfrmRptRecapPret(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindFlag(QStringLiteral("Emprunt"), &Emprunt);
    bindDate(QStringLiteral("DateF"), &DateF);
}

TfrmRptRecapPret::~TfrmRptRecapPret() = default;

QString TfrmRptRecapPret::Check() const {
    if (!DateF.isValid()) return PeriodFaultMessage(PeriodFault::BadEnd);
    if (DateF.year() != WC().ExerciseYear) return PeriodFaultMessage(PeriodFault::OutsideYear);
    return QString();
}

void TfrmRptRecapPret::Prepare() {
    if (LastDisplay) return;
    Solde = FillLoanRecapTable(Connection(), Emprunt ? 1 : 0, DateF);
}

void TfrmRptRecapPret::Open(QueryRows& rows) {
    // ID_TIERS settles the order of parties that share a name.
    rows.query().SetSQL(QStringLiteral("SELECT * FROM ") + LoanRecapTable().name +
                        QStringLiteral(" ORDER BY NOM, ID_TIERS"));
}

ListingShape TfrmRptRecapPret::Shape() {
    ListingShape s;
    s.title = Emprunt ? QStringLiteral("Récap. DES EMPRUNTS") : QStringLiteral("Récap. DES PRETS");
    s.caption = QStringLiteral("Au ") + listing::DateText(DateF);
    // The name column takes what the fixed ones leave: with w = 700 it runs from 100 to 570, where
    // the balance starts.
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 40,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("ID_TIERS"), .title = QStringLiteral("Code"), .x = 40, .width = 60},
        {.field = QStringLiteral("NOM"), .title = QStringLiteral("Libellé"), .x = 100, .width = w - 230},
        {.field = QStringLiteral("MT_SLD"),
         .title = QStringLiteral("Solde "),
         .x = w - 130,
         .width = 130,
         .format = ColumnFormat::Money},
    };
    // Solde is read when the line is evaluated, not when the shape is built.
    s.summaryLines = {{QStringLiteral("Solde : "), [this] { return listing::MoneyText(Solde); }}};
    return s;
}
