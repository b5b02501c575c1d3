#include "reports/URptSoldeClient.h"

#include "money/DocTotalSql.h"

TFrmRptSoldeClient::TFrmRptSoldeClient(fb::Connection* conn, QObject* owner)
    : TRptPartyRecap(PartySide::Customer, conn, owner) {
    bindInteger(QStringLiteral("IdCom"), &IdCom);
    bind(QStringLiteral("SalesmanName"), &SalesmanName, Text::Trimmed);
    bindFlag(QStringLiteral("SortByAmount"), &SortByAmount);
}

TFrmRptSoldeClient::~TFrmRptSoldeClient() = default;

QString TFrmRptSoldeClient::turnoverSql() const {
    const QString period = QStringLiteral("DFACT BETWEEN :D1 AND :D2");
    const QString sales = QStringLiteral("FENT"), credits = QStringLiteral("FENT_AF");
    return PartySumsTotalSql(
        {PartySumsSql(PartySide::Customer, sales, DocTotalSqlOf(sales), period),
         PartySumsSql(PartySide::Customer, QStringLiteral("FENT_CS"), TicketTotalSql(), period, false, true),
         PartySumsSql(PartySide::Customer, credits, DocTotalSqlOf(credits), period)});
}

QString TFrmRptSoldeClient::title() const {
    return Turnover() ? QStringLiteral("RECAP DES C.A CLIENTS") : QStringLiteral("RECAP DES SOLDES CLIENTS");
}

QString TFrmRptSoldeClient::caption() const {
    if (Turnover())
        return QStringLiteral("Du ") + listing::DateText(FirstDay()) + QStringLiteral(" Au ") +
            listing::DateText(LastDay());
    return QStringLiteral("Au ") + listing::DateText(LastDay());
}

QString TFrmRptSoldeClient::subtitle() const {
    return IdCom > 0 ? QStringLiteral("Commercial : ") + SalesmanName : QString();
}

void RegisterSoldeClient() {
    RegisterListing(QStringLiteral("TFrmRptSoldeClient"), [] { return std::make_unique<TFrmRptSoldeClient>(); });
}
