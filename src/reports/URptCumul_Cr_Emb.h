#pragma once
// The cumulative receivables and packaging ("Cumul des Créances et
// Emballages"): per client, grouped by sales representative, the dates of the
// last invoice and the last payment, the amount still due (the balance
// service, every client at once) and one column per packaging type: the packs
// given with the client's documents, plus the opening balance, less the
// returns, up to the date.
#include "reports/URptSit_Consigne.h"

class TfrmRptCumul_Cr_Emb : public TRptPackagingColumns {
    Q_OBJECT
public:
    explicit TfrmRptCumul_Cr_Emb(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptCumul_Cr_Emb() override;

    qint64 IdClient = -1;
    qint64 IdCom = -1;
    QString SalesmanName;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    qint64 cell(qint64 type) const;
    QHash<PartyPackaging, qint64> m_cells;
    QHash<qint64, Money> m_due;
};
