#pragma once
// The counter sale as a simple .xlsx sheet laid out as an invoice: letterhead,
// number, today's date, cash payment, the counter customer, one row per line
// with the grid's shown columns, and the totals with the amount in words.
#include <QList>
#include <QString>
#include <QStringList>
#include "platform/Money.h"
#include "sales/SheetWriter.h"

// A grid column: its title and width (the sheet's width is widthPx / 8).
using CounterSheetColumn = ShownColumn;

// The company, then the sale, then its totals (the total as its label shows it).
struct CounterSheet : SheetCompany, SheetTotals {
    QString number; // NOFACT, or NOFACT1 with daily numbering
    QString date; // today
    QList<CounterSheetColumn> columns; // the grid's shown columns, in the order shown
    QList<QStringList> rows;
};

// The first row of the totals block: 40, or two rows under the last line when
// the lines reach row 40 (titles on row 15, lines from row 16).
int CounterSheetTotalsRow(int lineCount);

// Writes the sheet into `fileName`. On failure returns false, *error holds a
// French message and no file is left.
bool WriteCounterSheet(const CounterSheet& sheet, const QString& fileName, QString* error = nullptr);
