#pragma once
#include "reports/URptSoldeParty.h"

// The customers' balances at the end of DateF ("SLD") or their turnover from
// DateD to DateF ("CA"), for every customer or for those of one sales
// representative. A balance counts the invoices, till tickets and payments made
// before 23:59:59 of DateF, a financial credit note through its payment row
// (the balance rule of money/Figures.h); the turnover adds the invoices, the
// till tickets and the financial credit notes (stored negative) of the period.
class TFrmRptSoldeClient : public TRptPartyRecap {
    Q_OBJECT
public:
    explicit TFrmRptSoldeClient(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TFrmRptSoldeClient() override;

    qint64 IdCom = -1; // FCOM id; above 0 prints that representative's customers only
    QString SalesmanName; // printed in the heading with a representative
    bool SortByAmount = false; // by amount, largest first, instead of by name

protected:
    QTime balanceTime() override { return QTime(23, 59, 59); }
    QString turnoverSql() const override;
    bool sortByAmount() const override { return SortByAmount; }
    qint64 representative() const override { return IdCom; }
    QString title() const override;
    QString caption() const override;
    QString subtitle() const override;
};
