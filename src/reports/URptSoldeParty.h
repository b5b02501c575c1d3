#pragma once
// What the supplier and customer recaps share: one amount per party, either
// the balances at a date or the turnover of a period, computed for every party
// at once (one grouped statement over each source) into the per-party work
// table W_PARTY_AMOUNT, then read once with the parties' names, joined to the
// party table, and printed from memory by name or by amount. Parties whose
// amount is 0 are neither printed, numbered nor totalled.
#include <QDate>
#include <QString>
#include <QTime>
#include "money/Figures.h"
#include "reports/Listing.h"

class TRptPartyRecap : public TRptListing {
    Q_OBJECT
public:
    ~TRptPartyRecap() override;

    // "CA": the turnover from DateD to DateF; anything else: the balances at
    // DateF (titles and figures agree).
    QString Mode = QStringLiteral("SLD");
    QDate DateD, DateF; // invalid: 1 January, resp. 31 December of the exercise year

    bool Turnover() const;
    QString Check() const override;
    // Every party's amount into the work table, as one writing step; the
    // listing runs it once, before its first page.
    void ComputeAmounts();

protected:
    TRptPartyRecap(PartySide side, fb::Connection* conn, QObject* owner);

    void Prepare() override;
    void Open(QueryRows& rows) override;
    report::RowSource* OwnRows() override { return &m_printed; }
    ListingShape Shape() override;

    // The time of day of the balance at LastDay(), asked when the amounts are
    // computed (a row of that day counts when made before it).
    virtual QTime balanceTime() = 0;
    // The turnover's grouped statement over the period (:D1 to :D2): rows
    // ID_PARTY, AMOUNT.
    virtual QString turnoverSql() const = 0;
    virtual bool sortByAmount() const = 0;
    // The sales representative whose customers print; 0 or less: every party.
    virtual qint64 representative() const { return -1; }
    virtual QString title() const = 0;
    virtual QString caption() const = 0;
    virtual QString subtitle() const { return QString(); }

    PartySide side() const { return m_side; }

private:
    // The work table's parties with their code and name, in the printed order.
    void readPrinted();

    PartySide m_side;
    ListRows m_printed;
};
