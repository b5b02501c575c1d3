#pragma once
// The article palmares ("Palmarès article", two columns per page): for one
// article over a period, the quantity sold at each unit price, from the sales
// invoices and from the counter tickets apart (a price met in both gives two
// rows, the ticket's quantity in bold), dearest price first, with each price's
// amount and the totals. An invoice line counts at its net unit price, after
// its own discount; a price's amount is the sum of its lines' pre-tax amounts
// by the sales lines' rule. The rows are kept in W_PLM_ART, their amounts here.
#include <QDate>
#include <QString>
#include <map>
#include <utility>
#include "platform/Money.h"
#include "reports/Listing.h"

class TfrmRptPalmArt : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptPalmArt(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptPalmArt() override;

    qint64 IdArt = -1;
    QString ArticleName;
    QDate DateD, DateF; // inclusive; unset: the exercise year's bounds
    QString PeriodText; // the catalogue's period caption; empty: computed from the period

    QString Check() const override;

    Money TotalQuantity() const { return m_qty; }
    Money TotalAmount() const { return m_amount; }

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    void finishBands();
    Money rowAmount() const; // the amount of the current row's price
    Money m_qty, m_amount;
    std::map<std::pair<QString, Money>, Money> m_amounts; // by TYPE_FACT and price
};
