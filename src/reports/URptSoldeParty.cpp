#include "reports/URptSoldeParty.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/WorkTable.h"

TRptPartyRecap::TRptPartyRecap(PartySide side, fb::Connection* conn, QObject* owner)
    : TRptListing(conn, owner), m_side(side) {
    bind(QStringLiteral("Mode"), &Mode, Text::Upper);
    TakesPeriod(&DateD, &DateF);
}

TRptPartyRecap::~TRptPartyRecap() = default;

bool TRptPartyRecap::Turnover() const { return Mode.trimmed().toUpper() == QLatin1String("CA"); }

QString TRptPartyRecap::Check() const {
    // The balances read the last day alone.
    return Turnover() ? TRptListing::Check() : QString();
}

void TRptPartyRecap::Prepare() { ComputeAmounts(); }

void TRptPartyRecap::ComputeAmounts() {
    const bool turnover = Turnover();
    QString sql;
    QTime time;
    if (turnover) {
        sql = turnoverSql();
    } else {
        time = balanceTime();
        sql = PartyBalancesSql(m_side, WholeDay(time));
    }
    FillOptions o;
    o.message =
        turnover ? QStringLiteral("Calcul des C.A, patientez ...") : QStringLiteral("Calcul des soldes, patientez ...");
    o.doneText = QStringLiteral("Calcul terminé.");
    o.quiet = Unattended;
    // Every party's amount in one statement; the parties of amount 0 are left out.
    FillWorkTable(Connection(), PartyAmountTable(), o, [&](WorkTableFill&) {
        fb::Query q(Connection(),
                    QStringLiteral("INSERT INTO W_PARTY_AMOUNT (ID_PARTY, MT_DIVERS) "
                                   "SELECT ID_PARTY, AMOUNT FROM (%1) WHERE AMOUNT <> 0")
                        .arg(sql));
        if (turnover) {
            q.ParamByName(QStringLiteral("D1")).AsDate(FirstDay());
            q.ParamByName(QStringLiteral("D2")).AsDate(LastDay());
        } else {
            q.ParamByName(QStringLiteral("D")).AsDate(LastDay());
            if (!WholeDay(time)) q.ParamByName(QStringLiteral("T")).AsTime(time);
        }
        q.ExecSQL();
    });
}

void TRptPartyRecap::Open(QueryRows& rows) {
    const PartyTables& t = TablesOf(m_side);
    const bool onlyOne = representative() > 0;
    QString sql = QStringLiteral(
                      "SELECT P.%1 AS CODE, P.NOM, W.MT_DIVERS AS SOLDE FROM W_PARTY_AMOUNT W "
                      "JOIN %2 P ON P.%1 = W.ID_PARTY")
                      .arg(t.partyId, t.partyTable);
    if (onlyOne) sql += QStringLiteral(" WHERE P.ID_COM = :ID_COM");
    sql += sortByAmount() ? QStringLiteral(" ORDER BY W.MT_DIVERS DESC, P.NOM, P.%1").arg(t.partyId)
                          : QStringLiteral(" ORDER BY P.NOM, P.%1").arg(t.partyId);
    fb::Query& q = rows.query();
    q.SetSQL(sql);
    if (onlyOne) q.ParamByName(QStringLiteral("ID_COM")).AsInteger(representative());
}

ListingShape TRptPartyRecap::Shape() {
    ListingShape s;
    s.title = title();
    s.caption = caption();
    s.subtitle = subtitle();
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 50,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("CODE"),
         .title = QStringLiteral("Code"),
         .x = 50,
         .width = 70,
         .format = ColumnFormat::Text,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("NOM"), .title = QStringLiteral("Client"), .x = 120, .width = w - 290, .wrap = true},
        {.field = QStringLiteral("SOLDE"),
         .title = Turnover() ? QStringLiteral("C. Affaire") : QStringLiteral("Solde"),
         .x = w - 170,
         .width = 170,
         .format = ColumnFormat::Money,
         .total = true},
    };
    return s;
}
