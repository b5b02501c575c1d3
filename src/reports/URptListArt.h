#pragma once
// The article listings of the catalogue on the shared article selection:
// the article list with its price including tax, family by family, or the dead
// stock (articles without any sales-invoice or till-ticket line in the
// period); and the articles at or below their alert stock.
#include <QColor>
#include "reports/ArticleSelection.h"

class TfrmRptListArt : public TRptArticleListing {
    Q_OBJECT
public:
    explicit TfrmRptListArt(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListArt() override;

    bool DeadStock = false;
    QDate DateD, DateF; // the dead-stock period

    static QColor EvenRowColor() { return QColor(0xE5, 0xE5, 0xE5); }
    // P_VENTE x (1 + TVA / 100) to the nearest cent, as the counter sells it.
    static Money PriceWithTax(Money priceHT, Money vatRate);

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    void finishBands();
    int m_line = 0;
    qint64 m_family = 0;
    bool m_first = true;
};

class TfrmRptListArtRupture : public TRptArticleListing {
    Q_OBJECT
public:
    explicit TfrmRptListArtRupture(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListArtRupture() override;

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};
