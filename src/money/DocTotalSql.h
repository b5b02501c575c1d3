#pragma once
// The total of a document as SQL text: HT + VAT + oil tax + stamp duty -
// discount, read from the document's header row. Every list, balance, record
// and listing that shows or sums a document's total takes its text from here,
// so that they all count the same amount.
//
// A header table that has no column for a part (a delivery note has no
// discount nor stamp duty, an order neither of them nor the oil tax) leaves
// that part out; which parts a table carries is written once, in
// DocTotalPartsOf(). A part missing from a row (NULL) counts 0.
#include <QString>

// The parts of a document's total that its header table carries.
struct DocTotalParts {
    bool oilTax = true; // MT_TH
    bool stampDuty = true; // MTTMB
    bool discount = true; // MTREMISE
};

// The parts of `headerTable` (FENT, FENT_H, FENT_L ...); a table not described
// carries every part.
DocTotalParts DocTotalPartsOf(const QString& headerTable);

// The total's expression, in parentheses; `alias` ("F") qualifies the columns.
QString DocTotalSql(const QString& alias = {}, const DocTotalParts& parts = {});

// The total's expression for the header table `headerTable`.
QString DocTotalSqlOf(const QString& headerTable, const QString& alias = {});

// The total of a till ticket (FENT_CS): cheque + cash - discount.
QString TicketTotalSql(const QString& alias = {});
