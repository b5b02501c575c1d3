#pragma once
// The sale lines of an article (or every invoice line) through a work table,
// and the customers' articles by family through another.
#include "platform/Money.h"
#include "reports/URptVenteCommon.h"

// "Etat des ventes par article - Détaillé": every invoice and till-ticket line
// of the article (every invoice line when none is chosen) with its customer,
// quantity, price and amount, from W_VENTE_ART_DET.
class TfrmRptVenteArt_Det : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmRptVenteArt_Det(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdArt = -1; // below 1: every invoice line, no ticket line
    QString ArticleName;
    QString PeriodText; // "lblMois"; empty: the period

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};

// "Etat Ventes par Famille et par clients - détaillé": each customer with the
// articles bought (of one family or all), from W_VENTE_ART; with every family,
// each customer's discounts and roundings of his invoices (SalesAdjustments)
// last in his group. Escape stops the fill; what was gathered prints.
class TfrmRptVente_Fam_Client_D : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmRptVente_Fam_Client_D(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdFam = -1; // 0 or less: every family
    // Whether the last fill was stopped by the user.
    bool Stopped() const { return m_stopped; }

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    // The row of a customer's discounts and roundings.
    bool adjustmentRow() const;
    bool m_stopped = false;
};
