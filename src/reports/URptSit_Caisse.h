#pragma once
// The till listings of the catalogue: the till situation (every cash
// movement of the period with a running balance, from the till's balance
// before the period), the cheque statement (cheques received and paid, with a
// running balance from the cheques dated before the period) and the daily
// till recap (one row per calendar day: cash received, expenses and credit
// notes refunded in cash, their difference).
#include <QDate>
#include <QString>
#include "reports/Listing.h"

struct WorkTableDef;
class WorkTableFill;

// The lines under the two till papers' headings: the till situation counts
// every cash movement, the daily recap leaves the supplier payments out.
inline const QString kTillSituationScope = QStringLiteral(
    "Espèces : versements clients, tickets de caisse, versements fournisseurs et dépenses "
    "(chèques non compris)");
inline const QString kDailyTillScope = QStringLiteral(
    "Sorties : dépenses et avoirs financiers remboursés en espèces (versements fournisseurs et chèques non compris)");

// What the till situation and the cheque statement share: a work table filled
// once per instance, printed by date in the order written, amounts placed by
// sign, the running balance and the closing balance under the totals.
class TRptCashBook : public TRptListing {
    Q_OBJECT
public:
    ~TRptCashBook() override;
    QDate DateD, DateF; // invalid: 1 January, resp. 31 December of the exercise year
    // The balance after the last row of the last generation.
    Money FinalBalance() const { return m_balance; }
    // The balance before the period, as the opening row carries it.
    Money Opening() const { return m_opening; }

protected:
    TRptCashBook(fb::Connection* conn, QObject* owner);
    virtual const WorkTableDef& table() const = 0;
    virtual QString title() const = 0;
    virtual QString message() const = 0;
    // Writes the rows in the order they print within a date, NUM numbering
    // them from 1 in that order (placedSql() splits an amount by its sign).
    virtual void fill(WorkTableFill& f) = 0;
    // MT_D and MT_R of the amount `amount` (an SQL expression), as two columns:
    // `inWhenPositive` puts a positive amount under receipts (MT_R), else
    // under expenses (MT_D); 0 goes to the other side, as a zero.
    static QString placedSql(const QString& amount, bool inWhenPositive);
    // The till tickets' `amount` (an SQL expression on FENT_CS aliased S: their
    // cash or their cheques) received on each day of the period, one row a
    // day labelled `label`.
    static void addTicketDays(WorkTableFill& f, const QString& label, const QString& amount, const QDate& d1,
                              const QDate& d2);
    // The opening row ("Situation au " + the day before the period), first,
    // when the balance before the period is not 0.
    void addOpening(WorkTableFill& f, Money opening);
    // Whether rows print in the styles of their kind (opening bold, expenses italic).
    virtual bool styledRows() const { return false; }
    // The line under the heading that says which movements the paper counts.
    virtual QString scope() const { return QString(); }

    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    Money m_balance;
    Money m_opening;
};

class TfrmRptSit_Caisse : public TRptCashBook {
    Q_OBJECT
public:
    explicit TfrmRptSit_Caisse(fb::Connection* conn = nullptr, QObject* owner = nullptr);

protected:
    const WorkTableDef& table() const override;
    QString title() const override { return QStringLiteral("Situation de la caisse"); }
    QString message() const override { return QStringLiteral("Versements clients, patientez ..."); }
    void fill(WorkTableFill& f) override;
    bool styledRows() const override { return true; }
    QString scope() const override { return kTillSituationScope; }
};

class TfrmRptEtat_Vrs_Chq : public TRptCashBook {
    Q_OBJECT
public:
    explicit TfrmRptEtat_Vrs_Chq(fb::Connection* conn = nullptr, QObject* owner = nullptr);

protected:
    const WorkTableDef& table() const override;
    QString title() const override { return QStringLiteral("Etat des versements par chèque"); }
    QString message() const override { return QStringLiteral("Versements clients, patientez ..."); }
    void fill(WorkTableFill& f) override;
};

// One row per calendar day from DateD to DateF: cash received from customers,
// expenses, and their difference; days without either print on grey. Cash
// paid to suppliers is not part of it (the till situation counts it): the
// line under the heading says so.
class TfrmRptEtatCaisse : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptEtatCaisse(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    QDate DateD, DateF;

protected:
    void Open(QueryRows& rows) override;
    report::RowSource* OwnRows() override { return &m_days; }
    ListingShape Shape() override;

private:
    ListRows m_days;
};

// "Journée du " + the date, or "Période du " + first + " au " + last.
QString TillPeriodCaption(const QDate& first, const QDate& last);
// "Lundi" .. "Dimanche".
QString FrenchDayName(const QDate& d);
