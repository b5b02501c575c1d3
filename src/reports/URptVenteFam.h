#pragma once
// Sales by article family: the amount of each family over a period (invoices
// and till tickets), the same for one customer, each family with its customers
// and their shares, and the quantities of each article by family.
#include <map>
#include "platform/Money.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"
#include "reports/URptVenteCommon.h"

// "Etat des ventes par famille": every family (or one) with its amount, two
// columns per landscape page, and the grand total. Sales of articles without a
// family row count under "(sans famille)"; with every family listed, the
// documents' discounts and roundings (SalesAdjustments) print in a last row of
// their own, so that the total is the sales journal's.
class TfrmRptVenteFam : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmRptVenteFam(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdFam = -1;
    Money FamilyAmount(qint64 idFam) const;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
    // The adjustments' row's amount, every family being listed.
    void addAdjustments(const FamilySalesQuery& q);
    bool isAdjustmentRow() const;
    std::map<qint64, Money> m_amounts;
    int m_columnsPerPage = 2;
};

// "Récap. des ventes Clients par famille": what one customer bought of each
// family, invoices and till tickets, every family printed.
class TfrmRptVente_Clt_Fam : public TfrmRptVenteFam {
    Q_OBJECT
public:
    explicit TfrmRptVente_Clt_Fam(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdClient = -1;
    QString ClientName;
    QString Check() const override;

protected:
    void Prepare() override;
    ListingShape Shape() override;
};

// "Etat des ventes par famille et par client": each family sold (invoices
// only) and under it its customers, largest first, with their shares.
class TfrmRptVenteFam_Clt : public TfrmRptVenteFam {
    Q_OBJECT
public:
    explicit TfrmRptVenteFam_Clt(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptVenteFam_Clt() override;

protected:
    void Prepare() override;
    ListingShape Shape() override;

private:
    std::unique_ptr<QueryRows> m_customers;
    int m_customerNo = 0;
    Money share() const;
};

// "Etat des Ventes cumulées par famille": per family, each article's quantity
// sold by invoice and by ticket (whole numbers) and the family's total.
class TfrmRptVenteFam_Cum : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmRptVenteFam_Cum(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdFam = -1;

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    Money quantity() const;
    QString m_family; // the caption of the family being printed
    Money m_familyTotal;
};
