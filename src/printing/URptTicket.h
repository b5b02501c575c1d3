#pragma once
// The till tickets on roll paper: 80 mm (the rows its caller hands over) and
// 58 mm (the document's lines, read by the layout).
#include <memory>
#include <utility>
#include <vector>
#include "printing/GrowingText.h"
#include "printing/QueryRows.h"
#include "printing/RollTicket.h"

class TfrmRptTicket : public TRollTicket {
    Q_OBJECT
public:
    explicit TfrmRptTicket(QObject* owner = nullptr);
    ~TfrmRptTicket() override;

    qint64 IdFact = 0; // the command line's document (its lines are read by DocumentExists)
    QString NoFact;
    QString TillId;
    qint64 IdClient = -1;
    Money MtRem;
    Money MtTmb; // the stamp duty: its own row, added to what is paid (0: no row)
    int AmountFromPrice = 0; // not 0: line amount = QTE x P_UNIT; 0: the rows' TOTAL
    QString ChequeNo;
    Money MtChq, MtEsp;
    // A tender was made: MtEsp (and MtChq) are what the customer handed, and
    // the ticket prints them with the change.
    bool Tendered = false;
    qint64 IdVendor = 0;
    // The lines (QTE, P_UNIT, ID_ART, and TOTAL when AmountFromPrice is 0), walked
    // from the first row. None: the ticket prints no lines.
    report::RowSource* Lines = nullptr;

    report::Band* bdTitle;
    report::Band* bdDetail;
    report::Band* bdSummary;

    // The command line: the document's article lines, tax-inclusive; the
    // number and the discount that brings the total to the header's total to
    // pay are taken from the header unless handed over.
    bool DocumentExists() override;
    // The lines of the document IdFact as its ticket prints them (each its
    // tax-inclusive amount, TOTAL), the stamp duty and the discount that bring
    // them to the header's total to pay; false when it does not exist.
    bool ReadDocument();
    // What brings the lines' TOTAL to the document's total to pay: what
    // pre-tax lines printed with their VAT lack of it (a row of its own), the
    // stamp duty of the document IdFact (MtTmb) and the discount (MtRem), so
    // that none prints as another.
    void SetTotalToPay(Money toPay);
    // The 80 mm ticket on WC().DefaultPrinterName, or the system's default printer.
    bool PrintDirect(int copies = 1);

    double TitleShrink() const { return m_shrink; }

private:
    void reportStart();
    double stampRowHeight() const { return MtTmb.isZero() ? 0 : 20; }
    // the row of what pre-tax lines printed with their VAT lack of the
    // document's amount, under the lines' total, when there is any
    double roundingRowHeight() const { return m_rounding.isZero() ? 0 : 20; }
    double tenderRowsHeight() const { return Tendered ? 42 : 0; }
    VariantRows m_docLines;
    struct Below {
        report::Element* element;
        double top; // its design top
        bool belowTender; // moves down by the tender's rows too
    };
    std::vector<Below> m_belowStamp;
    std::vector<Below> m_belowRounding; // the discount and stamp rows
    Money m_rounding; // read with the document's lines (TaxInclusiveRounding)
    double m_shrink = 0;
    int m_lineCounter = 0;
    Money m_sum;
    int m_creditSign = 0; // a credit note (see ToPayOnPaper)
};

class TfrmRptTicket_58 : public TRollTicket {
    Q_OBJECT
public:
    explicit TfrmRptTicket_58(QObject* owner = nullptr);
    ~TfrmRptTicket_58() override;

    qint64 IdFact = 0;
    QString NoFact; // printed as handed over
    // The caller's lines (QTE, P_UNIT, TOTAL, ID_ART, DESIG) in place of the
    // document's lines read from FDET; the amount to pay stays the header's.
    const VariantRows* Lines = nullptr;
    QString ChequeCaption;
    Money MtChq, MtEsp;
    qint64 IdVendor = 0;
    QString TillId;
    Money MtRem;
    // Something was handed over (a sale paid in cash): the ESPECES and RENDU
    // columns print. A document on credit prints neither.
    bool Tendered = true;

    report::Band* bdTitle;
    report::Band* bdDetail;
    report::Band* bdSummary;
    report::Band* pgFooter;

    bool DocumentExists() override;

private:
    void reportStart();
    double placeTender(report::Band& b);
    paper::GrowingColumn m_titleColumn;
    paper::GrowingColumn m_lineColumn;
    VariantRows m_lines;
    Money m_toPay;
    Money m_stamp; // the document's stamp duty
    Money m_rounding; // what its pre-tax lines printed with their VAT lack of its amount
    bool m_header = false;
    int m_creditSign = 0; // a credit note (see ToPayOnPaper)
    int m_lineCounter = 0;
    Money m_sum;
    // How far the rows between the lines' total and the document's (its
    // discount, its stamp duty) push the rest of the summary down.
    double m_rowsShift = 0;
    double placeTotalRows(report::Band& b, Money linesSum);
};
