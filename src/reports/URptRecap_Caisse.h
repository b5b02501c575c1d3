#pragma once
// The till ticket recaps opened from the till recap window: every ticket of
// the period with its cash, cheque, discount and total; the total of each till
// operator with room for a signature; and the histogram of the takings by hour
// of the day. The recaps take the tickets whose date lies in the period and
// whose time of day lies in the window of times (each day alike); the
// histogram takes whole days.
#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include "reports/Listing.h"

namespace fb {
class Query;
}

class TRptTicketRecap : public TRptListing {
    Q_OBJECT
public:
    ~TRptTicketRecap() override;
    qint64 IdVendor = -1;
    QDate DateD, DateF; // invalid: today
    QTime TimeD = QTime(0, 0), TimeF = QTime(23, 59);
    QDate FirstDay() const;
    QDate LastDay() const;

protected:
    TRptTicketRecap(fb::Connection* conn, QObject* owner);
    // "DFACT >= :DATED AND HFACT >= :TIMED AND DFACT <= :DATEF AND HFACT <= :TIMEF"
    // with the column prefix `alias`, and its parameters.
    QString window(const QString& alias) const;
    void bindWindow(fb::Query& q) const;
};

class TfrmRptRecap_Caisse : public TRptTicketRecap {
    Q_OBJECT
public:
    explicit TfrmRptRecap_Caisse(fb::Connection* conn = nullptr, QObject* owner = nullptr);

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};

// Vendors whose tickets sum to 0 are left out; rows by vendor name.
class TfrmRptRecap_Caisse_Glob : public TRptTicketRecap {
    Q_OBJECT
public:
    explicit TfrmRptRecap_Caisse_Glob(fb::Connection* conn = nullptr, QObject* owner = nullptr);

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};

class TfrmRptHisto_Vente : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptHisto_Vente(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdVendor = -1;
    QDate DateD, DateF; // invalid: today
    QString VendorName;
    QDate FirstDay() const;
    QDate LastDay() const;

    // The figures of the last generation: whole dinars per hour (each ticket
    // cut toward zero), ticket counts, the overall total and count.
    const std::array<qint64, 24>& HourTotals() const { return m_totals; }
    const std::array<int, 24>& HourCounts() const { return m_counts; }
    qint64 Total() const { return m_total; }
    int Tickets() const { return m_tickets; }

    // The chart's rule: the height (0..510) of an hour's bar for the largest
    // hourly total `largest`; no bar for a total of 0 or below, at least 1 for
    // any other. The share of the overall total "12.5%" cut to two decimals;
    // empty when the overall total is 0.
    static int BarHeight(qint64 total, qint64 largest);
    static QString ShareText(qint64 total, qint64 overall);

protected:
    void Open(QueryRows& rows) override;
    report::RowSource* OwnRows() override { return &m_chart; }
    ListingShape Shape() override;

private:
    void placeChart(report::Band& b);
    ListRows m_chart;
    std::array<qint64, 24> m_totals{};
    std::array<int, 24> m_counts{};
    qint64 m_total = 0;
    int m_tickets = 0;
};

void RegisterTicketRecaps();
