#pragma once
// The till profit of a period, one printed line per ticket, with the three
// totals (the margins, the discounts granted on the tickets, their
// difference):
// - TfrmRptBenCaisse costs each ticket line at the purchase price stored on it,
//   or at the weighted average purchase cost up to the period's end, else at
//   the article's P_HA, and lists the lines sold below cost under their ticket;
// - TfrmRptBenCaisse_Fifo costs the lines by FIFO layers running per article.
// Both compute their tickets once, before the first page, and keep them in
// memory; printing again from the preview prints the same rows. The lines
// sold below cost are kept by ticket, in the order the engine reads each
// ticket's lines: by designation, in its collation.
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "platform/Money.h"
#include "printing/QueryRows.h"
#include "reports/KeyedRows.h"
#include "reports/Listing.h"
#include "reports/MemoryRows.h"

// The till profit listings' tickets (ID_FACT, NOFACT, DATE_B, MONTANT), in
// their printed order.
struct TillTicket {
    qint64 id = 0;
    QDate date = {};
    Money margin = {}; // printed to the hundredth
};

class TillTicketRows final : public MemoryRows<TillTicket> {
public:
    QVariant field(const QString& name) const override;
    // The current ticket's id; 0 past the last.
    qint64 id() const;
};

class TRptBenTill : public TRptListing {
    Q_OBJECT
public:
    QDate DateD, DateF; // invalid: the exercise year's first, resp. last day
    // The discounts granted on the period's tickets ("Total Bonus").
    Money Bonus();
    // Called after each ticket made (tests stop there).
    std::function<void()> rowWritten;

protected:
    TRptBenTill(fb::Connection* conn, QObject* owner);
    ~TRptBenTill() override;
    // The common page: "No", "No Ticket", "Date", "Marge " and the totals.
    ListingShape tillShape(const QString& title);
    virtual qint64 vendor() const { return -1; }
    void Open(QueryRows&) override {}
    report::RowSource* OwnRows() override { return &m_tickets; }
    // Keeps the tickets made, in that order, their margins to the hundredth,
    // with the progress window meanwhile; a stop keeps those kept so far.
    void keepTickets(const std::vector<TillTicket>& made);
    TillTicketRows m_tickets;

private:
    std::optional<Money> m_bonus;
};

class TfrmRptBenCaisse : public TRptBenTill {
    Q_OBJECT
public:
    explicit TfrmRptBenCaisse(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptBenCaisse() override;
    qint64 IdVendor = -1; // the till operator whose tickets are listed, -1 for all
    // The answer to "Voulez-vous calculer au CUMP ?", asked once when not given.
    std::optional<bool> AtAverage;

protected:
    void Prepare() override;
    ListingShape Shape() override;
    qint64 vendor() const override { return IdVendor; }

private:
    KeyedRows m_below; // the lines sold below cost, by ticket
};

class TfrmRptBenCaisse_Fifo : public TRptBenTill {
    Q_OBJECT
public:
    explicit TfrmRptBenCaisse_Fifo(fb::Connection* conn = nullptr, QObject* owner = nullptr);

protected:
    void Prepare() override;
    ListingShape Shape() override;
};

void RegisterBenCaisse();
