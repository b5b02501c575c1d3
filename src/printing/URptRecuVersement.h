#pragma once
// The customer payment receipt "R E C U DE VERSEMENT", twice on one A4 page:
// what the caller hands over, and, when the dossier prints old balances and the
// payment has a time, the balance box (old balance, payment, new balance).
#include <QDate>
#include <QTime>
#include "platform/Money.h"
#include "printing/DocBlocks.h"
#include "printing/RptLayout.h"

// Dates and times handed over as text: "DD/MM/YYYY" (or ISO), "HH:MM:SS".
QDate HandOverDate(const QString& text);
QTime HandOverTime(const QString& text);

// A customer payment (FVCR) as the payments window hands it to its prints.
struct PaymentHandOver {
    bool found = false;
    QString noVrs; // ID_VCR as text
    QDate date;
    QTime time;
    qint64 idParty = 0;
    QString partyName;
    Money montant;
    bool cheque = false;
    QString bank, chequeNo, drawer;
};
PaymentHandOver LoadPayment(qint64 idVcr);

class TfrmRptRecuVersement : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptRecuVersement(QObject* owner = nullptr);

    QString NoVrs;
    QDate DateVrs;
    QTime TimeVrs; // null (or midnight) when the caller has no time: no balance box
    qint64 IdParty = 0;
    QString PartyName;
    Money Montant;
    QString ModeText, Bank, ChequeNo;

    report::Band* bdTitle = nullptr;

    // The fields above by name; the command line's Id: a customer payment,
    // whose fields are filled as the payments window fills them.
    bool DocumentExists() override { return m_found; }

    // Top of the lower copy relative to the upper one.
    static constexpr double CopyOffset = ReceiptCopyOffset;
    // Whether the balance box prints (the setting, and a time to read it at).
    bool PrintsBalance() const;

private:
    void bdTitleBeforePrint(report::Band& b);
    bool m_found = true;
};
