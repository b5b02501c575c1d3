/*
 * Deletes articles, computes the prices and margins shown for them, and turns grid values into
 * amounts or text. A deletion runs in two halves: the checks and questions come first, then one
 * writing step runs the statements. The price functions hold no state and work on Money
 * throughout.
 */
#include "masterdata/ArtServices.h"

#include <QVariant>

#include "core/UDM.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "ui/UMsgBox.h"

// Does not test whether the article is in use, so a caller checks that first, as
// AskAndDeleteArticle does. FART comes last, after the rows that name the article.
void DeleteArticleRows(qint64 idArt) {
    // Table names are constants; the id is bound.
    static const char* const statements[] = {
        "DELETE FROM CODE_B WHERE ID_ART=:ID_ART",
        "DELETE FROM PV_CLT WHERE ID_ART=:ID_ART",
        "DELETE FROM T_QUOTA_CLT WHERE ID_ART=:ID_ART",
        "DELETE FROM T_OTHER_PRICE WHERE ID_ART=:ID_ART",
        "DELETE FROM T_PROMO WHERE ID_ART=:ID_ART",
        "DELETE FROM QTE_IN_DEPOT WHERE ID_ART=:ID_ART AND (QT_ST = 0 OR QT_ST IS NULL)",
        "DELETE FROM T_SMALL_GOND WHERE ID_ART=:ID_ART",
        "DELETE FROM FART WHERE ID_ART=:ID_ART",
    };
    for (const char* s : statements) {
        fb::Query q(DM()->NARDEX, QString::fromLatin1(s));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
        q.ExecSQL();
    }
}

bool AskAndDeleteArticle(qint64 idArt) {
    if (DM()->ArticleIsUsed(idArt)) {
        ErrorBox(
            QStringLiteral("Cet Article est déjà facturé/acheté ou a subi un mouvement de stock, suppression "
                           "impossible !"));
        return false;
    }
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet Article ?"), mtWarning, mbYesNo) != mrYes)
        return false;
    if (MsgBox(QStringLiteral("Confirmez la suppression définitive de cet article ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return false;
    return DM()->WriteStep([&] { DeleteArticleRows(idArt); });
}

Money ArtPriceTTC(Money pVente, Money tva, Money txHuile) {
    return TruncDecimals(2, TaxInclusiveUnitPrice(pVente, tva) + txHuile);
}

Money ArtMargin(Money pHa, Money price, bool zeroWithoutPrice) {
    if (pHa.isZero() || (zeroWithoutPrice && price.isZero())) return Money();
    // Bought at 3 and sold at 4, the margin is 100 / 3, rounded to 33.3333; a price below the
    // purchase price gives a negative margin.
    return Money::divRound((price - pHa) * Money(100), pHa, 4);
}

// With 10.01 and a margin of 50 percent, 15.015 is cut to 15.01.
Money ArtPriceFromMargin(Money pHa, Money margin) { return TruncDecimals(2, pHa * (Money(1) + margin / Money(100))); }

Money ArtMoneyOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}

QString ArtTextOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>().toString(2);
    return v.toString();
}
