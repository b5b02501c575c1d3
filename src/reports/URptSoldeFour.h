#pragma once
#include "reports/URptSoldeParty.h"

// The suppliers' balances at DateF ("SLD") or their purchase turnover from
// DateD to DateF ("CA"): purchase invoices less the supplier financial credit
// notes of the period (stored with positive totals). A balance is taken at
// DateF and the time of day of printing, by the balance rule of money/Figures.h.
class TfrmRptSoldeFour : public TRptPartyRecap {
    Q_OBJECT
public:
    explicit TfrmRptSoldeFour(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptSoldeFour() override;

    bool SortByValue = false; // false: by name; true: by amount, largest first
    // The time of day of the balance; invalid: the time the amounts are
    // computed, which is then kept here.
    QTime BalanceTime;

protected:
    QTime balanceTime() override;
    QString turnoverSql() const override;
    bool sortByAmount() const override { return SortByValue; }
    QString title() const override;
    QString caption() const override;
};
