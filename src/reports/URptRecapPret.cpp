#include "reports/URptRecapPret.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/WorkTable.h"

void WriteLoanRecapTable(fb::Connection& conn, const std::vector<LoanRecapRow>& rows, bool quiet, QWidget* parent) {
    FillOptions o;
    o.message = QStringLiteral("Traitements en cours, patientez ...");
    o.expectedRows = int(rows.size());
    o.quiet = quiet;
    o.donePauseMs = 0;
    o.parent = parent;
    FillWorkTable(conn, LoanRecapTable(), o, [&](WorkTableFill& f) {
        for (const LoanRecapRow& r : rows) f.add({r.idTiers, r.name, QVariant::fromValue(r.balance)});
    });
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
    const std::vector<LoanRecapRow> rows = LoanRecap(Connection(), Emprunt ? 1 : 0, DateF);
    Solde = Money();
    for (const LoanRecapRow& r : rows) Solde += r.balance;
    WriteLoanRecapTable(Connection(), rows, true);
}

void TfrmRptRecapPret::Open(QueryRows& rows) {
    rows.query().SetSQL(QStringLiteral("SELECT * FROM ") + LoanRecapTable().name +
                        QStringLiteral(" ORDER BY NOM, ID_TIERS"));
}

ListingShape TfrmRptRecapPret::Shape() {
    ListingShape s;
    s.title = Emprunt ? QStringLiteral("Récap. DES EMPRUNTS") : QStringLiteral("Récap. DES PRETS");
    s.caption = QStringLiteral("Au ") + listing::DateText(DateF);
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
    s.summaryLines = {{QStringLiteral("Solde : "), [this] { return listing::MoneyText(Solde); }}};
    return s;
}
