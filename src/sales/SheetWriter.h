#pragma once
// The .xlsx sheets the editors export (libxlsxwriter): cells are first placed in
// a map, each with the union of the styles of the ranges it falls in, then the
// map is written in one pass. Also what every exported sheet lays out the same
// way (letterhead, column titles and grid copy, the foot with the totals), the
// grid's shown columns and texts, and the file name and opening of a new
// exported sheet.
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <tuple>
#include "platform/Money.h"
#include "platform/WorkbookNumbers.h"

struct DocTotalsValue;

class QTableView;

// The sheet's columns by their letters (A is column 0).
enum SheetColumn : int { ColA = 0, ColB, ColC, ColD, ColE, ColF, ColG, ColH, ColI };

struct SheetStyle {
    bool bold = false, italic = false;
    int size = 0; // 0: the default
    int align = 0; // 0 none, 1 left, 2 right
    bool bottom = false; // vertical alignment
    bool bTop = false, bLeft = false, bRight = false, bBottom = false; // thick borders
    QByteArray numFormat; // a number's or a date's format, empty for General
    auto key() const { return std::tuple(bold, italic, size, align, bottom, bTop, bLeft, bRight, bBottom, numFormat); }
    bool operator<(const SheetStyle& o) const { return key() < o.key(); }
    bool plain() const { return key() == SheetStyle().key(); }
};

struct SheetCell {
    enum Kind { Blank, Text, Number } kind = Blank;
    QString text;
    double number = 0;
    SheetStyle style;
};

class SheetCells {
public:
    SheetCell& at(int row, int col) { return m_cells[{row, col}]; } // rows from 1, columns from 0 (A)
    void text(int row, int col, const QString& t) {
        SheetCell& c = at(row, col);
        c.kind = SheetCell::Text;
        c.text = t;
    }
    // An amount or a quantity, shown with grouped thousands and `decimals`
    // decimals (-1: those it holds, two at least).
    void number(int row, int col, Money m, int decimals = -1) {
        SheetCell& c = at(row, col);
        c.kind = SheetCell::Number;
        c.number = m.toDouble();
        if (decimals < 0) {
            decimals = 2;
            while (decimals < 4 && TruncDecimals(decimals, m) != m) ++decimals;
        }
        c.style.numFormat = WorkbookAmountFormat(decimals);
    }
    // A text the program printed, in the cell it stands for: a figure
    // ("1 720.00", "12.345") a number at its decimals, a date a date, anything
    // else (a code, a name, a whole number that may be a code unless
    // `wholeNumbers`) a text.
    void printed(int row, int col, const QString& t, bool wholeNumbers = false) {
        if (const std::optional<PrintedNumber> n = ReadPrintedNumber(t, wholeNumbers)) {
            SheetCell& c = at(row, col);
            c.kind = SheetCell::Number;
            c.number = n->value;
            c.style.numFormat = WorkbookAmountFormat(n->decimals);
        } else if (const QDate d = ReadPrintedDate(t); d.isValid()) {
            SheetCell& c = at(row, col);
            c.kind = SheetCell::Number;
            c.number = WorkbookDateSerial(d);
            c.style.numFormat = WorkbookDateFormat();
        } else {
            text(row, col, t.trimmed());
        }
    }
    template <class F>
    void range(int r1, int c1, int r2, int c2, F apply) {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) apply(at(r, c).style);
    }
    const std::map<std::pair<int, int>, SheetCell>& cells() const { return m_cells; }
    std::map<int, double> widths; // column (from 0) -> width in characters

private:
    std::map<std::pair<int, int>, SheetCell> m_cells;
};

// Writes the cells into `fileName`: texts without blanks before them.
// On failure returns false with the library's reason in *why, and leaves no file.
bool WriteSheetCells(const SheetCells& cells, const QString& fileName, QString* why);

struct ShownColumn {
    QString title;
    int widthPx = 64;
};
// The view's shown columns in the order shown, and each row's display texts in them.
void ReadShownGrid(QTableView* grid, QList<ShownColumn>& columns, QList<QStringList>& rows);

// A new dated file name "<prefix>_yyyyMMdd_hhmmss_zzz.xlsx" in `dir` (created).
QString NewSheetFileName(const QString& dir, const QString& prefix);
// Opens the written sheet with the desktop's application.
void OpenSheetFile(const QString& fileName);

// ---- what the exported sheets share ----

// The company's identity at the head of the sheets.
struct SheetCompany {
    QString statut, activity, address, city, phone, fax, rc, rib, mf, ai;
};
// The dossier's company, as the working context holds it.
SheetCompany SheetCompanyNow();
// Rows 1 to 8: the name (14 pt) and the activity (10 pt) bold in A, the
// address, phone and fax under them; the registration numbers in E.
void PutSheetLetterhead(SheetCells& m, const SheetCompany& c);

// The framed row of column titles (bold 8 pt, thick borders, A-C on the left,
// D-I on the right).
void StyleSheetTitleRow(SheetCells& m, int row);
// The grid copy: the titles on `row` from column A, the widths widthPx / 8,
// then one row per line, each cell as printed (SheetCells::printed).
// Returns the row after the last line.
int PutSheetGrid(SheetCells& m, int row, const QList<ShownColumn>& columns, const QList<QStringList>& rows);

// The amounts at the foot of a sheet.
struct SheetTotals {
    Money amountHT, discount, amountTVA, stampDuty;
    Money totalToPay; // oil tax and stamp duty included: the amount in words states it
    QString totalToPayText; // as the editor's total label shows it
};
// An editor's amounts, with its total label's text.
SheetTotals SheetTotalsOf(const DocTotalsValue& totals, const QString& totalToPayText);
// Which totals the foot lists: none; H.T, the discount and the net H.T and the
// stamp duty when not zero, VAT, to pay; H.T, VAT, to pay.
enum class SheetTotalLines { None, All, HtVatToPay };
// The foot from `row`: a thick rule over A-I and column I bold 10 pt on the
// right for eight rows; with `inWords` "Arrêtée la présente facture à la somme
// de : " in B and the amount in words under it; then the totals, captions in G
// and amounts in I as numbers, from the row after.
void PutSheetFoot(SheetCells& m, int row, const SheetTotals& t, bool inWords, SheetTotalLines lines);
