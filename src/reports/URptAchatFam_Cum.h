#pragma once
// Cumulated purchases by family ("Etat des Achats cumulés par famille"): for
// each article family, the quantity bought over a period of each of its
// articles, as a whole number (rounded to the nearest unit, halves away from
// zero), and the family's total quantity. Articles without family, and
// articles with nothing bought, are left out; no grand total.
#include <QDate>
#include <QString>
#include "platform/Money.h"
#include "reports/Listing.h"

class TfrmRptAchatFam_Cum : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptAchatFam_Cum(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptAchatFam_Cum() override;

    qint64 IdFam = -1; // -1 every family
    QDate DateD, DateF; // inclusive; unset: the exercise year's bounds

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    Money purchasedQuantity() const;
    QString familyLabel() const;
    void finishBands();
    Money m_famQty;
    QString m_famLabel;
};
