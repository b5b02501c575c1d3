#pragma once
#include <QDate>
#include <QString>
class QWidget;
struct ListVrsDCriteria {
    QString side = "C"; // "C" customers (FVCR), anything else suppliers (FVFR)
    qint64 idParty = -1;
    QString partyName;
    QDate dateD, dateF;
    bool manualOnly = false;
};
// Modal preview of the payments of one party over the period.
void PreviewListVrsD(QWidget* parent, const ListVrsDCriteria& criteria);

#include "reports/Listing.h"

// The payments of one customer or one supplier over a period, in date order:
// number, date, label and amount; rows of amount 0 (and, with ManualOnly, the
// rows documents wrote) are not printed but keep their number; the total sums
// the printed rows. Without a party (-1, the command line's default) every
// party's payments are listed; without dates, the whole exercise year.
class TfrmRptListVrsD : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptListVrsD(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListVrsD() override;

    QString Side = QStringLiteral("C");
    qint64 IdParty = -1;
    QString PartyName;
    QDate DateD, DateF; // invalid: 1 January, resp. 31 December of the exercise year
    bool ManualOnly = false;

    void SetCriteria(const ListVrsDCriteria& c);
    bool Customers() const { return Side == QLatin1String("C"); }

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};
