#include "purchasing/OrderConfirm.h"

#include "core/UDM.h"
#include "fb/Query.h"
#include "documents/DocModel.h"

qint64 ConfirmOrder(TDM& dm, const OrderConfirmation& in, QString* refusal) {
    QVariantMap v;
    v[QStringLiteral("DFACT")] = in.day;
    v[QStringLiteral("HFACT")] = in.time;
    v[QStringLiteral("REMISE")] = QVariant::fromValue(Money(0));
    v[QStringLiteral("ID_FOUR")] = in.supplierId;
    v[QStringLiteral("ID_CHAUF")] = -1;
    v[QStringLiteral("MP")] = int(pmTerm);
    v[QStringLiteral("BNQ")] = QString();
    v[QStringLiteral("CHQ")] = QString();
    v[QStringLiteral("NB")] = in.note;
    v[QStringLiteral("AVOIR")] = 1;
    v[QStringLiteral("MTHT")] = QVariant::fromValue(in.amountHT);
    v[QStringLiteral("MTTVA")] = QVariant::fromValue(in.amountTVA);
    v[QStringLiteral("MTREMISE")] = QVariant::fromValue(Money(0));
    v[QStringLiteral("MTTMB")] = QVariant::fromValue(Money(0));
    v[QStringLiteral("MT_TH")] = QVariant::fromValue(Money(0));
    v[QStringLiteral("NOFACTFOUR")] = QString();
    v[QStringLiteral("DFACTFOUR")] = QVariant(QMetaType::fromType<QDate>());
    v[QStringLiteral("DATEM")] = in.day;
    v[QStringLiteral("USERID")] = in.userName.left(20);

    const NumberingRule rule{QStringLiteral("FENT_H"), QStringLiteral("GEN_ID_FENT_H"), kPurchaseNumberWidth, false,
                             QStringLiteral("facture")};
    qint64 id = -1;
    QString refused;
    const bool ok = dm.WriteStep([&] {
        const auto h = InsertNumberedDocHeader(dm, rule, v, in.day, &refused);
        if (!h) return;
        if (in.depotId > 0) {
            // The depot's stock rows of the order's articles, where missing.
            fb::Query d(dm.NARDEX,
                        QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) "
                                       "SELECT DISTINCT CAST(:DEP AS INTEGER), C.ID_ART, 0 FROM FDET_C C "
                                       "WHERE C.ID_FACT=:ID AND C.ID_ART>0 AND NOT EXISTS (SELECT 1 FROM QTE_IN_DEPOT "
                                       "Q WHERE Q.ID_ART=C.ID_ART AND Q.ID_DEPOT=CAST(:DEP AS INTEGER))"));
            d.ParamByName(QStringLiteral("DEP")).AsInteger(in.depotId);
            d.ParamByName(QStringLiteral("ID")).AsInteger(in.orderId);
            d.ExecSQL();
        }
        fb::Query q(dm.NARDEX,
                    QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, "
                                   "CTL, DLC, ID_DEPOT, TX_HUILE) "
                                   "SELECT CAST(:NEW_ID AS INTEGER), NUM, ID_ART, COALESCE(QTE, 0), DESIG, "
                                   "COALESCE(P_UNIT, 0), COALESCE(TVA, 0), 0, 1, CTL, NULL, CAST(:DEP AS SMALLINT), 0 "
                                   "FROM FDET_C WHERE ID_FACT=:ID ORDER BY NUM, ID_ART"));
        q.ParamByName(QStringLiteral("NEW_ID")).AsInteger(h->id);
        q.ParamByName(QStringLiteral("DEP")).AsInteger(in.depotId);
        q.ParamByName(QStringLiteral("ID")).AsInteger(in.orderId);
        q.ExecSQL();
        id = h->id;
    });
    if (!refused.isEmpty()) {
        if (refusal) *refusal = refused;
        return -1;
    }
    return ok ? id : -1;
}
