#pragma once
// The sales recap by customer ("ETAT DES VENTES PAR CLIENT"): one customer's
// (or every customer's) sales invoices and counter tickets of a period, merged
// by date in W_CFD, each with its amount excluding tax, its taxes and its
// total, optionally with its article lines under it, then the three totals.
// Documents of one day print invoices first, then tickets, each by number.
#include <QDate>
#include <QString>
#include <memory>
#include "platform/Money.h"
#include "reports/Listing.h"

class TfrmRptCFD : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptCFD(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptCFD() override;

    QDate DateD, DateF; // inclusive; unset: the exercise year's bounds
    qint64 IdClient = -1; // -1 every customer
    QString ClientName;
    bool WithDetail = false; // the article lines under each document

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool isTicket() const;
    Money amountHT() const;
    Money taxes() const;
    void openLines();
    std::unique_ptr<QueryRows> m_lines;
};
