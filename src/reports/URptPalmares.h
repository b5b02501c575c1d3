#pragma once
// The customer palmares ("Palmarès client"): what one customer bought over a
// period, either one article (each of its sales lines, dearest price first;
// the daily number when the dossier numbers per day) or one article family
// (every sales line of the family's articles, in invoice-number order), with
// quantities, unit prices and amounts, and the totals.
#include <QDate>
#include <QString>
#include "platform/Money.h"
#include "reports/Listing.h"

class TfrmRptPalmares : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptPalmares(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptPalmares() override;

    qint64 IdClient = -1;
    QString ClientName;
    qint64 IdArt = -1; // -1: the family mode
    QString ArticleName;
    qint64 IdFam = -1;
    QString FamName;
    QDate DateD, DateF; // inclusive; unset: the exercise year's bounds
    QString PeriodText; // the catalogue's period caption; empty: computed from the period

    QString Check() const override;

    // After a generation: the totals of the printed lines (the quantity in the
    // article mode only).
    Money TotalQuantity() const { return m_qty; }
    Money TotalAmount() const { return m_amount; }

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool familyMode() const { return IdArt == -1; }
    void finishBands();
    Money m_running; // the article mode's running quantity of the lines read
    Money m_qty, m_amount;
    bool m_firstPrinted = false; // the designation printed on this pass
};
