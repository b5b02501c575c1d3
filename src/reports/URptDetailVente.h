#pragma once
// "Détail des Ventes": every invoice line of the period grouped by article,
// with the article's quantity and amount: each line's pre-tax amount after its
// own discount (the sales lines' rule) beside its net unit price; the title,
// text and blank lines left out. Under the lines' total, the invoices' own
// discounts and roundings, then the invoices' pre-tax turnover.
#include "platform/Money.h"
#include "reports/URptVenteCommon.h"

class TfrmRptDetailVente : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmRptDetailVente(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    QString Side = QStringLiteral("C");

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    QString m_desig; // the designation of the article being printed
    Money m_qty;
    Money m_lines; // every line of the period
    Money m_adjustments; // the invoices' discounts and roundings
};
