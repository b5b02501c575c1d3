#pragma once
// A till ticket of the counter program printed on A4: as an invoice
// (TfrmRptFact_CS) or as a delivery note (TfrmRptBL_CS). The lines are the
// ticket editor's own rows, handed over as a row source (fields DESIG, QTE,
// P_UNIT); the customer is read from FCL.
#include <QString>
#include <vector>
#include "platform/Money.h"
#include "printing/RptLayout.h"

// The rows of a ticket as the editor shows them.
struct TicketPrintLine {
    QString desig;
    Money qte;
    Money pUnit;
};

class TicketLineRows final : public report::RowSource {
public:
    explicit TicketLineRows(std::vector<TicketPrintLine> lines = {}) : m_lines(std::move(lines)) {}
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= int(m_lines.size()); }
    QVariant field(const QString& name) const override;
    int rowCount() const override { return int(m_lines.size()); }
    int recNo() const override { return m_row; }

private:
    std::vector<TicketPrintLine> m_lines;
    int m_row = 0;
};

class TRptTicketA4 : public TRptLayout {
    Q_OBJECT
public:
    qint64 IdFact = 0;
    QString DateText;
    qint64 IdClient = 0; // 0: none
    Money MtEsp;
    Money MtChq;
    Money MtRem; // the ticket's discount (invoice: shown with the net to pay)
    QString ChequeNo;
    report::RowSource* Lines = nullptr; // the editor's rows; not owned

    report::Band* bdTitle = nullptr;
    report::Band* DetailBand = nullptr;
    report::Band* bdSummary = nullptr; // invoice only
    report::Band* pgFooter = nullptr;

    int LineCounter() const { return m_lineCounter; }
    // The command line's check: the ticket exists in FENT_CS. What was not
    // handed over is read from it, as the ticket editor hands it over: its
    // date, customer, payments, discount, cheque and its lines.
    bool DocumentExists() override;

    // "ESPECES", "ESPECES + CHEQUE N° : ..", "CHEQUE N° : ..", or empty.
    static QString PaymentText(Money esp, Money chq, const QString& chequeNo);

protected:
    TRptTicketA4(bool invoice, QObject* owner);
    void titleBeforePrint(report::Band& b);
    void detailBeforePrint(report::Band& b);
    void summaryBeforePrint(report::Band& b);

    bool m_invoice;
    int m_lineCounter = 0;
    QString m_clientName, m_clientAddress;
    report::NoRows m_noRows;
    TicketLineRows m_ticketLines; // the ticket's own lines, when none are handed over
};

class TfrmRptFact_CS : public TRptTicketA4 {
    Q_OBJECT
public:
    explicit TfrmRptFact_CS(QObject* owner = nullptr) : TRptTicketA4(true, owner) {}
};

class TfrmRptBL_CS : public TRptTicketA4 {
    Q_OBJECT
public:
    explicit TfrmRptBL_CS(QObject* owner = nullptr) : TRptTicketA4(false, owner) {}
};

void RegisterTicketLayouts();
