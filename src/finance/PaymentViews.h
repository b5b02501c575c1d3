#pragma once
// What the payment lists share: their grid's query and columns, the period
// filter, the row colours, the period pickers and the count and total.
#include <QDate>
#include "finance/PaymentSide.h"
#include "ui/UListFrame.h"

class DateField;
class QLabel;
class QWidget;

// The grid of one party's payments (global false: date, label, amount) or of
// every party's (with the party's name).
TListFrame::Config PaymentListConfig(const PaymentSide& side, bool global);
// The rows of the period (both days included), of one party (none: of all).
std::vector<TListFrame::FilterTerm> PaymentPeriodFilter(const PaymentSide& side, std::optional<qint64> idParty,
                                                        const QDate& from, const QDate& to);
// Cheque rows on light green, rows written by documents in grey text.
void SetPaymentRowColours(TListFrame* list);
// A date picker "dd/MM/yyyy" with its calendar.
DateField* PeriodEdit(QWidget* parent, const char* name, const QDate& date);
// The count in the status bar (" Versements") and the total in `total`.
void ShowPaymentFigures(TListFrame* list, QLabel* total, const PaymentFigures& figures);
// Their texts.
QString PaymentCountText(qint64 count);
QString PaymentTotalText(const Money& total);
// The list's current payment deleted after the checks both lists make, in
// their order: the write right, the right to change saved payments
// (`rightOld`), a row written by a document, then the question; each refusal
// in the side's own words. True when deleted.
bool DeleteListedPayment(TListFrame* list, const PaymentSide& side, bool canWrite, bool rightOld);
