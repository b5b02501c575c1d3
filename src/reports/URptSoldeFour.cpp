#include "reports/URptSoldeFour.h"

#include "money/DocTotalSql.h"

TfrmRptSoldeFour::TfrmRptSoldeFour(fb::Connection* conn, QObject* owner)
    : TRptPartyRecap(PartySide::Supplier, conn, owner) {
    bindFlag(QStringLiteral("SortByValue"), &SortByValue);
}

TfrmRptSoldeFour::~TfrmRptSoldeFour() = default;

QTime TfrmRptSoldeFour::balanceTime() {
    if (!BalanceTime.isValid()) BalanceTime = QTime::currentTime();
    return BalanceTime;
}

QString TfrmRptSoldeFour::turnoverSql() const {
    const QString period = QStringLiteral("DFACT BETWEEN :D1 AND :D2");
    const QString purchases = QStringLiteral("FENT_H"), credits = QStringLiteral("FENT_AF_FR");
    return PartySumsTotalSql({PartySumsSql(PartySide::Supplier, purchases, DocTotalSqlOf(purchases), period),
                              PartySumsSql(PartySide::Supplier, credits, DocTotalSqlOf(credits), period, true)});
}

QString TfrmRptSoldeFour::title() const {
    return Turnover() ? QStringLiteral("RECAP DES C.A FOURNISSEURS") : QStringLiteral("RECAP DES SOLDES FOURNISSEURS");
}

QString TfrmRptSoldeFour::caption() const {
    if (Turnover())
        return QStringLiteral("Période du ") + listing::DateText(FirstDay()) + QStringLiteral(" Au ") +
            listing::DateText(LastDay());
    return QStringLiteral("Au ") + listing::DateText(LastDay());
}

void RegisterSoldeFour() {
    RegisterListing(QStringLiteral("TfrmRptSoldeFour"), [] { return std::make_unique<TfrmRptSoldeFour>(); });
}
