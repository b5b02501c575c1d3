#pragma once
// The older credit voucher on A4 ("Bon d'Avoir"): the letterhead of the
// company, the voucher's number, date and customer, one row per line with
// "Servi le " and its date under "Observations", a dotted rule below. It
// reads the voucher from its Paradox table files, chosen by comparing the
// number (core/OldVouchers.h).
#include <vector>
#include "documents/OldVouchers.h"
#include "printing/RollTicket.h"
#include "printing/RptLayout.h"

class TfrmRptAvoir : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptAvoir(QObject* owner = nullptr);

    QString Folder; // of FENTA.db / FDETA.DB
    QString CustomerFolder; // of FCL.db (the dossier folder)
    QString NoFact;

    report::Band *bdTitle = nullptr, *bdDetail = nullptr, *bdSummary = nullptr;

    bool DocumentExists() override;

private:
    void prepare();
    OldVoucher m_voucher;
    OldParty m_party;
    VariantRows m_rows;
    int m_counter = 0;
};
