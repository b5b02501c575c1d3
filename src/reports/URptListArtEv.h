#pragma once
// The article list valued at a price: the sale average, the purchase average
// or the purchase price, times the stock at the valuation date (the current
// stock when the date is today). Lines with stock only, and the total.
#include <QDate>
#include <QString>
#include <optional>
#include <unordered_map>
#include "platform/Money.h"
#include "reports/Listing.h"

class TfrmRptListArtEv : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptListArtEv(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListArtEv() override;

    QDate DateF; // the valuation date; invalid: today
    qint64 IdFam = -1; // the family to list, -1 for all
    qint64 IdFamExcl = -1; // the family to leave out, when no family is chosen
    QString SearchText; // the beginning of the designations, empty for all
    QString FamName; // the chosen family's text
    QString Letters; // the initial letters chosen ("AC"), empty for all

    // The answers to the two questions, asked once before the first page when
    // not given: "Evaluer au Prix d'Achat ?" (Basis "H", else "V") and, on the
    // purchase basis, "Voulez-vous évaluer au CUMP d'Achat ?".
    std::optional<QString> Basis;
    std::optional<bool> PurchaseAverage;

    QDate ValuationDate() const;
    // The price column's title once the questions are answered.
    QString PriceTitle() const;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool today() const;
    bool purchaseBasis() const;
    bool keepsRow() const;
    Money price() const;
    Money quantity() const;
    std::unordered_map<qint64, Money> m_prices; // the average of the articles that have one
    std::unordered_map<qint64, Money> m_stocks;
};
