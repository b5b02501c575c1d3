#pragma once
// The periodic recaps: a day's or a period's money movements grouped by kind,
// two columns per page, each group with its caption, its numbered lines and
// its total, then the recapitulation. The sales recap follows the customer
// payments, the counter takings, the sales invoices, the expenses, the
// customer financial credit notes and the supplier payments, and compares the
// expected net with the counted net takings (NET_R); the supplier recap
// follows the supplier payments, purchase invoices and supplier financial
// credit notes.
#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <vector>
#include "reports/Listing.h"

class RecapSources;

class TRptPeriodicRecap : public TRptListing {
    Q_OBJECT
public:
    ~TRptPeriodicRecap() override;
    QDate DateD, DateF; // invalid: 1 January, resp. 31 December of the exercise year
    // The sum of a group as built (0 for a group without rows), and the sum
    // of its amounts taken without their sign.
    Money GroupTotal(int group) const;
    Money GroupMagnitude(int group) const;
    // Whether the last build was stopped by the user (what was written prints).
    bool Stopped() const { return m_stopped; }

protected:
    TRptPeriodicRecap(fb::Connection* conn, QObject* owner);
    virtual QString title() const = 0;
    virtual std::vector<QString> captions() const = 0;
    // Reads the sources one after another into the recap's rows (the group,
    // the date, the number within the group's source, the name, the amount).
    virtual void build(RecapSources& sources) = 0;
    virtual bool cancellable() const { return false; }
    virtual std::vector<std::pair<QString, std::function<QString()>>> recapLines() = 0;
    // Hides summary lines by index (from 0) when true.
    virtual bool hideRecapLine(int) const { return false; }

    void Prepare() override;
    void Open(QueryRows& rows) override;
    report::RowSource* OwnRows() override { return &m_lines; }
    ListingShape Shape() override;

    std::map<int, Money> m_groupTotals, m_groupMagnitudes;

private:
    // A row read from a source, numbered as the source numbers it.
    struct Row {
        int group;
        qint64 day; // the Julian day, the lowest value for a row without a date
        qint64 number;
        QString name;
        Money amount;
    };
    friend class RecapSources;
    std::vector<Row> m_rows; // in the printed order, kept between generations
    ListRows m_lines;
    bool m_stopped = false;
};

class TfrmRptSJ : public TRptPeriodicRecap {
    Q_OBJECT
public:
    explicit TfrmRptSJ(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    // The figures of the recapitulation, after a build.
    // Tickets once and invoices.
    Money Turnover() const { return GroupTotal(3) + GroupTotal(4) + GroupTotal(5); }
    // The expenses and the customer financial credit notes refunded in cash, at
    // their absolute value.
    Money Expenses() const { return GroupTotal(6) + GroupMagnitude(7); }
    Money NetTheoretical() const;
    Money NetCounted() const { return m_netCounted; }

protected:
    QString title() const override { return QStringLiteral("RECAP. PERIODIQUE"); }
    std::vector<QString> captions() const override;
    void build(RecapSources& sources) override;
    bool cancellable() const override { return true; }
    std::vector<std::pair<QString, std::function<QString()>>> recapLines() override;
    bool hideRecapLine(int i) const override;

private:
    Money m_netCounted;
};

class TfrmRptSJFour : public TRptPeriodicRecap {
    Q_OBJECT
public:
    explicit TfrmRptSJFour(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    // The purchase invoices, paid and on credit.
    Money Turnover() const { return GroupTotal(2) + GroupTotal(3); }
    // Turnover less the payments in cash and the financial credit notes, each
    // note once, through its payment row: a note refunded in cash comes back
    // among the payments (negative) and so leaves the balance as it was; one
    // on credit lowers it by its amount.
    Money Balance() const;

protected:
    QString title() const override { return QStringLiteral("RECAP. PERIODIQUE - Fournisseur"); }
    std::vector<QString> captions() const override;
    void build(RecapSources& sources) override;
    std::vector<std::pair<QString, std::function<QString()>>> recapLines() override;

private:
    Money m_notesBooked; // the payment rows of the period's financial credit notes
};

// "Journée du Lundi  01/01/2024" for one day, else "Période du " + first + "  au " + last.
QString RecapPeriodCaption(const QDate& first, const QDate& last);
