#pragma once
// The global packaging situation ("Situation globales des emballages"): one
// line per packaging type with the balance of all clients (or all suppliers)
// together at a date: the packs given with the documents (a credit note's
// negated, never divided), plus the opening balances, less the returns.
#include <QHash>
#include "reports/Listing.h"

class TfrmRptSit_Cons_G : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptSit_Cons_G(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptSit_Cons_G() override;

    QString Side = QStringLiteral("C");
    QDate DateF;

    // The packs of one line: its whole quantity, negated on a credit note,
    // divided by the pack size (when quantities go by pack and it reaches one).
    static qint64 LinePacks(Money qte, int avoir, Money cond, bool usePack);

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool customers() const { return Side.trimmed().toUpper() != QLatin1String("F"); }
    QHash<qint64, qint64> m_balance;
};
