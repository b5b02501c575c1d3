#pragma once
// Quantities by customer (or supplier) and article: per party, each article
// with its summed quantity and, when asked, the prices paid; or, for one
// article, each party's lines of it in two columns per page with the total
// quantity.
#include <QHash>
#include "reports/URptVenteCommon.h"

class TfrmRptEtat_Vente_CLT_ART : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmRptEtat_Vente_CLT_ART(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    QString Side = QStringLiteral("C"); // "C" sales, "F" purchases
    qint64 IdTiers = -1;
    qint64 IdArt = -1; // 0 or less: every article
    QString ArticleName;
    // Asked when the listing is prepared ("Voulez-vous imprimer les prix ?"),
    // unless a caller gave it.
    bool ShowPrices = false;
    // After a generation with one article: the sum of the lines' whole quantities.
    qint64 QuantityTotal() const { return m_qtyTotal; }

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool purchases() const { return Side.trimmed().toUpper() == QLatin1String("F"); }
    bool oneArticle() const { return IdArt > 0; }
    bool m_pricesGiven = false;
    int m_lineNo = 0;
    qint64 m_qtyTotal = 0;
    QHash<QString, QStringList> m_prices; // "party/article" -> the distinct prices paid
};
