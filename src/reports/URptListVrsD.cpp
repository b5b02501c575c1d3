/*
 * Builds the printed listing of the payments of customers or suppliers over a period, for one
 * party or, with IdParty -1, for all of them. PreviewListVrsD checks the right for the side,
 * copies the criteria into the report and hands it to RunListing. Open supplies the statement;
 * Shape supplies the titles, the columns and the row filter. Both read the side, the party and the
 * period from the members, so these must be set before the run. Apart from the row number, the
 * columns and the filter use the aliases of Open's SELECT and must change together with them.
 */
#include "reports/URptListVrsD.h"

#include "core/RightLevels.h"
#include "core/WorkingContext.h"
#include "money/TillFigures.h"
#include "printing/QueryRows.h"

TfrmRptListVrsD::TfrmRptListVrsD(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    // Customers() compares with "C" exactly, so without the upper case a bound "c" would select
    // the supplier tables.
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    bindInteger(QStringLiteral("IdParty"), &IdParty);
    bind(QStringLiteral("PartyName"), &PartyName, Text::Trimmed);
    TakesPeriod(&DateD, &DateF);
    bindFlag(QStringLiteral("ManualOnly"), &ManualOnly);
}

TfrmRptListVrsD::~TfrmRptListVrsD() = default;

void TfrmRptListVrsD::SetCriteria(const ListVrsDCriteria& c) {
    Side = c.side;
    IdParty = c.idParty;
    PartyName = c.partyName;
    DateD = c.dateD;
    DateF = c.dateF;
    ManualOnly = c.manualOnly;
}

void TfrmRptListVrsD::Open(QueryRows& rows) {
    // Table and column names are the program's own; the values are bound.
    const bool c = Customers();
    const QString table = c ? QStringLiteral("FVCR") : QStringLiteral("FVFR");
    const QString parties = c ? QStringLiteral("FCL") : QStringLiteral("FFR");
    const QString key = c ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR");
    const QString date = c ? QStringLiteral("DATE_VCR") : QStringLiteral("DATE_VFR");
    const QString time = c ? QStringLiteral("TIME_VCR") : QStringLiteral("TIME_VFR");
    const QString id = c ? QStringLiteral("ID_VCR") : QStringLiteral("ID_VFR");
    // A financial credit note's row is listed as the note, under its own
    // caption and in its own column, never as a payment.
    const PartySide side = c ? PartySide::Customer : PartySide::Supplier;
    const QString a = QStringLiteral("A");
    // The single arg() call fills all seven places in one pass, so a percent sign inside an
    // inserted SQL fragment is not taken for a place. The LEFT JOIN keeps a payment whose party
    // has no record.
    QString sql = QStringLiteral(
                      "SELECT A.%1 AS DATE_VRS, %5 AS MONTANT, %6 AS AVOIR, %7 AS LIBELLE, A.ID, B.NOM FROM %2 A "
                      "LEFT JOIN %3 B ON A.%4 = B.%4 WHERE A.%1 >= :DATED AND A.%1 <= :DATEF")
                      .arg(date, table, parties, key, till::PaymentAmountSql(side, a), till::NoteAmountSql(side, a),
                           till::PaymentCaptionSql(side, a));
    // This condition has to be added before the ORDER BY. ID_PARTY exists in the statement under
    // this test alone, which is why the binding below repeats it.
    if (IdParty != -1) sql += QStringLiteral(" AND A.%1 = :ID_PARTY").arg(key);
    // Payments of one day in the order they were made.
    sql += QStringLiteral(" ORDER BY A.%1, A.%2, A.%3").arg(date, time, id);
    fb::Query& q = rows.query();
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("DATED")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATEF")).AsDate(LastDay());
    if (IdParty != -1) q.ParamByName(QStringLiteral("ID_PARTY")).AsInteger(IdParty);
}

ListingShape TfrmRptListVrsD::Shape() {
    ListingShape s;
    const bool c = Customers();
    s.title = c ? QStringLiteral("Listing des Versements Clients")
                : QStringLiteral("Listing des Versements aux Fournisseurs");
    s.caption = PeriodCaption();
    if (IdParty != -1)
        s.subtitle = (c ? QStringLiteral("Versements de : ") : QStringLiteral("Versements à : ")) + PartyName;
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    const double w = s.page.printableWidth();
    // The widths close on the page: the label ends at 140 + w - 400 = w - 260, the notes at w -
    // 150, the amounts at w. Space for a wider column has to come from another one.
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 50,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("DATE_VRS"),
         .title = QStringLiteral("Date"),
         .x = 50,
         .width = 90,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Observations"), .x = 140, .width = w - 400},
        {.field = QStringLiteral("AVOIR"),
         .title = QStringLiteral("Avoirs fin."),
         .x = w - 260,
         .width = 110,
         .format = ColumnFormat::Money,
         .total = true},
        {.field = QStringLiteral("MONTANT"),
         .title = QStringLiteral("Montant  "),
         .x = w - 150,
         .width = 150,
         .format = ColumnFormat::Money,
         .total = true},
    };
    s.printRow = [this] {
        const QueryRows& r = Rows();
        // Both columns are tested because a note's figure stands in AVOIR: a row of 0 and 500
        // prints, a row of 0 and 0 does not.
        if (r.money(QStringLiteral("MONTANT")) == Money(0) && r.money(QStringLiteral("AVOIR")) == Money(0))
            return false;
        // A blank ID marks a payment entered by hand; a row written by a document carries an ID
        // and is dropped under ManualOnly.
        return !ManualOnly || r.str(QStringLiteral("ID")).trimmed().isEmpty();
    };
    return s;
}

void PreviewListVrsD(QWidget* parent, const ListVrsDCriteria& criteria) {
    // The catalogue's listing of one customer's or one supplier's payments.
    const bool customers = criteria.side.trimmed().toUpper() == QLatin1String("C");
    // The two sides have separate rights, and the check comes before the report is built.
    CheckReportRight(customers ? QStringLiteral("RPT_LIST_VCR_D") : QStringLiteral("RPT_LIST_VFR_D"));
    TfrmRptListVrsD rpt;
    rpt.SetCriteria(criteria);
    RunListing(rpt, parent);
}
