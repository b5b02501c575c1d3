#pragma once
// The article palmares ("Palmarès article", two columns per page): for one
// article over a period, the quantity sold at each unit price, from the sales
// invoices and from the counter tickets apart (a price met in both gives two
// rows, the ticket's quantity in bold), dearest price first, with each price's
// amount and the totals. The quantities are kept in W_PLM_ART to two decimals.
#include <QDate>
#include <QString>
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
    Money m_qty, m_amount;
};
