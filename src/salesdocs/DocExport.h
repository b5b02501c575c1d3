#pragma once
// The document editors' export to a spreadsheet (.xlsx) laid out like the
// printed paper: letterhead, title and number, date, party, payment, a framed
// row of column titles, one row per line (the grid's shown columns, or a fixed
// set of columns), the amount in words and the totals. Each kind of document
// is a member of one table (keyed by its header table); an editor joins by
// attaching its export commands with AttachDocExport.
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include "platform/Money.h"
#include "sales/SheetWriter.h"

class DocumentEditor;
class QAction;

struct DocExportMember {
    QString title; // before the number in B11, e.g. "PROFORMA N°  : "
    QString partyLabel; // E11: "Client", "Fournisseur", "Fournis.", "Four."
    bool paymentLines = false; // B13 the payment mode, B14 the bank and reference
    enum class Lines { GridCopy, Fixed, FixedShort } lines = Lines::GridCopy;
    bool amountInWords = false;
    using Totals = SheetTotalLines;
    Totals totals = Totals::All;
    bool supplierIds = false; // the supplier's M.F, A.I and R.C below its address
};

// Registers (or replaces) the member of a kind. The kinds of the sales and
// purchase editors are known already; a new kind registers its own.
void RegisterDocExport(const QString& headerTable, const DocExportMember& member);
// The member of a kind; nullptr when the kind has none.
const DocExportMember* DocExportOf(const QString& headerTable);

struct DocExportFixedLine {
    QString designation, unit;
    Money quantity, unitPrice, vat, discountRate;
};

// What one export writes, read from the editor: the company, the document,
// the lines and the totals.
struct DocExportSheet : SheetCompany, SheetTotals {
    QString number, date, partyName, paymentMode, bank, reference;
    bool hasParty = false; // the party code is a number
    QString partyAddress, partyWilaya, partyMF, partyAI, partyRC;
    QList<ShownColumn> columns; // grid copy
    QList<QStringList> rows; // grid copy: one text per shown column
    QList<DocExportFixedLine> fixedLines; // fixed layout
};

// The rows the layout uses: the column titles' row and the footer row.
int DocExportTitleRow(const DocExportMember& member, const DocExportSheet& sheet);
int DocExportFooterRow(const DocExportMember& member, const DocExportSheet& sheet);

// Writes the sheet into `fileName`. On failure returns false, *error holds a
// French message and no file is left.
bool WriteDocExport(const DocExportMember& member, const DocExportSheet& sheet, const QString& fileName,
                    QString* error = nullptr);

// The sheet of the document the editor shows (its totals computed again first).
DocExportSheet DocExportSheetFromEditor(DocumentEditor& editor, const DocExportMember& member);

// The export command: a new file in `dir` (default: the user's temporary
// folder), opened with the desktop's application when `open`. Returns the file
// written, or an empty text (nothing shown, or the failure shown).
QString ExportDocument(DocumentEditor& editor, const QString& dir = QString(), bool open = true);

// Enables the editor's export commands and runs the export from them.
void AttachDocExport(DocumentEditor& editor, std::initializer_list<QAction*> actions);
