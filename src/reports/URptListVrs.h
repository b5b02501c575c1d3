#pragma once
// The money listings of the catalogue: every payment of all customers or all
// suppliers over a period, the customer payments with each customer's
// turnover up to the payment, the payment situation of every party, and the
// expenses by family.
#include <QDate>
#include <QString>
#include <memory>
#include "reports/Listing.h"

class Figures;

// Every payment of the period, customers (FVCR) or suppliers (FVFR), by date:
// rows of amount 0, and with ManualOnly the rows documents wrote, are not
// printed but keep their number; the total sums the printed rows. A financial
// credit note's row prints as the note ("AVOIR FIN. N° ..."), its amount in
// the column of the notes, never among the payments.
class TfrmRptListVrs : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptListVrs(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListVrs() override;
    QString Side = QStringLiteral("C");
    QDate DateD, DateF;
    // Customers only: 0 cash, 1 cheques, anything else every payment.
    qint64 ModePmt = 2;
    bool ManualOnly = false;
    bool Customers() const { return Side == QLatin1String("C"); }

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
    // The payments' statement of the side, its mode and the period.
    void openPayments(QueryRows& rows, bool customers);
};

// The customer payments of the period with the turnover of each customer up
// to the payment's date; a row prints when its payment or turnover is not 0,
// and every row's turnover enters the turnover total.
class TfrmRptListCA_Vrs : public TfrmRptListVrs {
    Q_OBJECT
public:
    explicit TfrmRptListCA_Vrs(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListCA_Vrs() override;
    Money TurnoverTotal() const { return m_caTotal; }

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    std::unique_ptr<Figures> m_figures;
    Money m_ca, m_caTotal;
};

// Per customer (Side "C") or supplier: balance before the period, invoiced
// and paid in the period, rest to pay, last document and last payment dates.
// Every party prints, zero rows included, by name.
class TfrmRptEtat_Pmt : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptEtat_Pmt(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    QString Side = QStringLiteral("C");
    QDate DateD, DateF;

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};

// The expenses of the period totalled by family (in the order of the
// families' ids), with each expense under its family when WithDetail; the
// general total only for every family (IdFam -1).
class TfrmrptListRD : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmrptListRD(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmrptListRD() override;
    qint64 IdFam = -1;
    bool WithDetail = false;
    QDate DateD, DateF;

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    std::unique_ptr<QueryRows> m_lines;
};
