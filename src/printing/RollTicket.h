#pragma once
// The roll tickets' common ground: a roll page whose length is computed before
// each generation, the company identity texts, the rows a caller hands over,
// and direct printing on a named printer with the roll's size.
#include <QPrinter>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>
#include "platform/Money.h"
#include "printing/RptLayout.h"
#include "report/RowSource.h"

// Rows held in memory (the lines a caller hands over, or read for the command line).
class VariantRows final : public report::RowSource {
public:
    std::vector<QVariantMap> rows;
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= int(rows.size()); }
    QVariant field(const QString& name) const override {
        return eof() ? QVariant() : rows[size_t(m_row)].value(name.toUpper());
    }
    int rowCount() const override { return int(rows.size()); }
    int recNo() const override { return m_row; }

private:
    int m_row = 0;
};

class TRollTicket : public TRptLayout {
    Q_OBJECT
public:
    explicit TRollTicket(double widthMm, QObject* owner = nullptr);

    // Direct printing: on the printer named (empty or "-1": the system's default),
    // the roll's width and the ticket's length. A printer the system does not
    // know gives a message naming it and prints nothing.
    bool PrintTicket(const QString& printerName, int copies = 1);
    // The ticket's length as computed for the next generation, in mm.
    double LengthMm() const { return m_lengthMm; }

    // Seams of direct printing (tests replace them): whether the system knows the
    // printer, and the printing of the pages on the prepared printer (given the
    // name asked for: empty for the system's default).
    std::function<bool(const QString&)> PrinterKnown;
    std::function<bool(QPrinter&, const QString& printerName, const report::ReportPages&, int copies)> PrintSink;

protected:
    // Sets the page to the roll with the content's length (design units) and
    // extra millimetres, not less than minMm.
    void setLength(double contentUnits, double extraMm, double minMm);
    double m_widthMm;
    double m_lengthMm = 0;
};

// The number a sales invoice prints on its tickets and vouchers: its daily
// number (NOFACT1) when the dossier numbers by day and the invoice has one,
// else NOFACT.
QString PrintedInvoiceNumber(const QString& nofact, const QString& nofact1);

// The line tables a ticket can be given for a document id (command line):
// its article lines with QTE, P_UNIT and TOTAL tax-inclusive, ID_ART, DESIG.
// The total to pay of the header goes in *toPay when asked (0 when no header),
// its stamp duty in *stamp, and in *rounding what pre-tax lines printed with
// their VAT lack of its amount before its discount (TaxInclusiveRounding).
void ReadTicketLines(qint64 idFact, VariantRows& rows, Money* toPay = nullptr, QString* nofact = nullptr,
                     Money* stamp = nullptr, Money* rounding = nullptr);
