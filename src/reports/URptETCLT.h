#pragma once
// The customer statement 104 print ("ETAT DES CLIENTS (104)", A4 landscape):
// for the whole financial year (every sales invoice of the dossier's
// database), one numbered line per customer whose sales excluding tax are not
// 0, with the trade register, tax identification, tax article and address, the
// sales net of header discounts, the VAT and the total; then the three totals.
// Stamp duty and oil tax are not part of it; credit notes count as stored.
#include <QString>
#include "platform/Money.h"
#include "reports/Listing.h"

class TfrmRptETCLT : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptETCLT(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptETCLT() override;

    // After a generation: the totals excluding tax and of VAT.
    Money TotalHT() const { return m_ht; }
    Money TotalVAT() const { return m_vat; }

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    Money amountHT() const;
    void finishBands();
    Money m_ht, m_vat;
};
