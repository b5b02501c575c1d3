#pragma once
// Confirming a pro-forma into a sales invoice (FENT / FDET): one writing step
// that numbers the invoice as the invoice editor does (its width, the daily
// second number when that format is set, a number taken meanwhile given up for
// the next), copies the lines that the stock allows with the numbers 1..n,
// stores the totals of the copied lines and writes the invoice's payment row.
// The pro-forma stays as it is and may be confirmed again.
#include <QDate>
#include <QString>
#include <optional>

class TDM;

struct ConfirmedInvoice {
    qint64 id = 0;
    QString number; // NOFACT
    QString daily; // NOFACT1 (daily numbering only)
    int linesCopied = 0;
    int linesLeftOut = 0;
};

// Runs the confirmation of pro-forma `proformaId` dated `day` (the session's
// today). Checks, in this order, before anything is written: the write rights
// of "mnListProf" and of the sales invoice (DenyWrite), the day within the open
// year (the invoice's year message), and the stock of each article, its
// quantities cumulated over the pro-forma's lines and compared with the stock
// read now: StockShortageAction 1 leaves a line that goes over out, 2 asks
// whether to invoice it all the same, any other value copies it. Returns
// nothing when refused (the message shown) or when the step failed (rolled
// back, nothing left behind); database errors pass on after the rollback.
std::optional<ConfirmedInvoice> ConfirmProforma(TDM& dm, qint64 proformaId, const QDate& day);
