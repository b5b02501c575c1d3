#pragma once
// The global packaging situation ("Situation globales des emballages"): one
// line per packaging type with the balance of all clients (or all suppliers)
// together at a date: the packs given with the documents, whole line by line
// as every party's balance counts them (money/Figures.h LinePacks), plus the
// opening balances, less the returns.
#include <QHash>
#include "reports/Listing.h"

class TfrmRptSit_Cons_G : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptSit_Cons_G(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptSit_Cons_G() override;

    QString Side = QStringLiteral("C");
    QDate DateF;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool customers() const { return Side.trimmed().toUpper() != QLatin1String("F"); }
    QHash<qint64, qint64> m_balance;
};
