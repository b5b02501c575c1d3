#pragma once
// The supplier payment receipt "R E C U DE VERSEMENT FOURNISSEUR", twice on one
// A4 page: what the caller hands over, without balances.
#include <QDate>
#include <QTime>
#include "platform/Money.h"
#include "printing/DocBlocks.h"
#include "printing/RptLayout.h"

class TfrmRptRecuVFR : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptRecuVFR(QObject* owner = nullptr);

    QString NoVrs;
    QDate DateVrs;
    QTime TimeVrs;
    qint64 IdParty = 0;
    QString PartyName;
    Money Montant;
    QString ModeText, BankText, ChequeText;

    report::Band* bdTitle = nullptr;

    // The command line's Id: a supplier payment, filled as the payments window
    // fills it.
    bool DocumentExists() override { return m_found; }

    static constexpr double CopyOffset = ReceiptCopyOffset;

private:
    void bdTitleBeforePrint(report::Band& b);
    bool m_found = true;
};
