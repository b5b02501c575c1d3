/*
 * Prints the statement of loans or borrowings from the statement work table. Check() refuses a
 * faulty period, Prepare() refills the table or leaves it alone, Open() reads it back and Shape()
 * lays it out. Emprunt picks both the side that is read and the wording of the paper. Solde passes
 * from Prepare(), or from the caller, to the closing summary line.
 */
#include "reports/URptSitPret.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Loans.h"
#include "printing/QueryRows.h"
#include "reports/URptRecapPret.h"
#include "reports/URptSitClient.h"
#include "reports/WorkTable.h"

Statement FillLoanSituationTable(fb::Connection& conn, int side, std::optional<qint64> party, const QDate& from,
                                 const QDate& to) {
    return FillStatementTableBy(conn, LoanSituationBlock(conn, side, party, from, to));
}

TfrmRptSitPret::TfrmRptSitPret(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindFlag(QStringLiteral("Emprunt"), &Emprunt);
    bindInteger(QStringLiteral("IdTiers"), &IdTiers);
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    bind(QStringLiteral("TiersCaption"), &TiersCaption, Text::Trimmed);
}

TfrmRptSitPret::~TfrmRptSitPret() = default;

QString TfrmRptSitPret::Check() const {
    return PeriodFaultMessage(CheckPeriod(listing::DateText(DateD), listing::DateText(DateF), WC().ExerciseYear));
}

void TfrmRptSitPret::Prepare() {
    // Here neither the table nor Solde is touched: the caller must have set Solde itself, or the
    // summary prints a default amount.
    if (LastDisplay) return;
    // Side 1 is the borrowings and 0 the loans; an IdTiers of -1 becomes "no party", which covers
    // them all.
    const Statement st = FillLoanSituationTable(
        Connection(), Emprunt ? 1 : 0, IdTiers == -1 ? std::nullopt : std::optional<qint64>(IdTiers), DateD, DateF);
    // Credits are the sums lent or borrowed, debits the repayments: 1000 against 300 leaves 700.
    Solde = st.credit - st.debit;
}

void TfrmRptSitPret::Open(QueryRows& rows) {
    // MT_SLD is read as stored, not recomputed, so another order would make the printed balance
    // jump about. NUM settles rows of the same date and time.
    rows.query().SetSQL(QStringLiteral("SELECT * FROM ") + StatementTable().name +
                        QStringLiteral(" ORDER BY DATE_SIT, TIME_SIT, NUM"));
}

ListingShape TfrmRptSitPret::Shape() {
    ListingShape s;
    s.title = Emprunt ? QStringLiteral("SITUATION DES EMPRUNTS") : QStringLiteral("SITUATION DES PRETS");
    s.caption = listing::PeriodCaption(DateD, DateF);
    s.subtitle = TiersCaption;
    // The label takes what the fixed columns leave: 120 on its left and three amounts of 110 on
    // its right, hence w - 450.
    const double w = s.page.printableWidth();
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
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Libellé"), .x = 120, .width = w - 450},
        {.field = QStringLiteral("MT_CR"),
         .title = Emprunt ? QStringLiteral("Emprunts ") : QStringLiteral("P r e t s "),
         .x = w - 330,
         .width = 110,
         .format = ColumnFormat::Money},
        {.field = QStringLiteral("MT_DB"),
         .title = QStringLiteral("Remboursements"),
         .x = w - 220,
         .width = 110,
         .format = ColumnFormat::Money},
        {.field = QStringLiteral("MT_SLD"),
         .title = QStringLiteral("Solde "),
         .x = w - 110,
         .width = 110,
         .format = ColumnFormat::Money,
         .blankZero = false},
    };
    // Solde is read when the line prints, not when the shape is built.
    s.summaryLines = {{QStringLiteral("Solde : "), [this] { return listing::MoneyText(Solde); }}};
    return s;
}

void RegisterLoanListings() {
    RegisterListing(QStringLiteral("TfrmRptSitPret"), [] { return std::make_unique<TfrmRptSitPret>(); });
    RegisterListing(QStringLiteral("TfrmRptRecapPret"), [] { return std::make_unique<TfrmRptRecapPret>(); });
}
