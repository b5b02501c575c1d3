#pragma once
// The cheque deposit form for the bank, twice on one A4 page: the bank agency
// block (the [INSTALLATION] settings BANK_AGENCY_1 to BANK_AGENCY_3 of the
// program's NARDEX.INI), the company's account, the cheque's row and total,
// the amount in words in capitals, the place (DEPOSIT_PLACE) and date. It
// prints for a cheque only: a cash payment is refused (NotAChequeMessage).
#include <QDate>
#include <QTime>
#include "platform/Money.h"
#include "printing/GrowingText.h"
#include "printing/RptLayout.h"

// Why the deposit form of a payment that is no cheque is not printed.
QString NotAChequeMessage();

class TfrmRptBord_VCR : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptBord_VCR(QObject* owner = nullptr);

    QString Bank, ChequeNo, Drawer;
    QDate DateVrs;
    Money Montant;
    // The payment is a cheque (its CHQ is 1); otherwise generating the form
    // throws std::invalid_argument with NotAChequeMessage.
    bool Cheque = false;
    // handed over, not printed
    QString NoVrs, PartyName;
    QTime TimeVrs;
    qint64 IdParty = 0;

    report::Band* bdTitle = nullptr;

    // The fields above by name; the command line's Id: a customer payment.
    bool DocumentExists() override { return m_found; }

    static constexpr double CopyOffset = 529;

private:
    void bdTitleBeforePrint(report::Band& b);
    bool m_found = true;
    paper::GrowingColumn m_company[2]; // the company's block of each copy
};
