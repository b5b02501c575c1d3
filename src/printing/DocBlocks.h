#pragma once
// Blocks shared by the A4 document layouts: money text, number on paper,
// payment mode, letterhead, document box, client block, row height by line
// count, the VAT breakdown and the logo; the order forms' blocks; the payment
// receipts' copy and page.
#include <QDate>
#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <vector>
#include "platform/Money.h"
#include "documents/SalesLine.h"
#include "report/Report.h"

class QueryRows;
struct LineShare; // documents/DocTotals.h

// What the current row of a document's lines (QTE, P_UNIT, REMISE) adds to the
// document, by the rule its line table's editor counts it with: its .vatBase is
// the amount the line prints (after its own discount), its .ht what it adds to
// the header's HT.
// A document whose lines hold tax-inclusive prices (a counter sale) counts
// them as the counter does: .vatBase is then the line's tax-inclusive amount.
LineShare PrintedLineShare(const QueryRows& lines, const QString& lineTable, LinePrices prices = LinePrices::PreTax);

// A document's pre-tax lines printed with their VAT, each by the one rule of
// TaxInclusiveLineOf (quantity x tax-inclusive unit price, to the cent). The
// document takes each rate's VAT once, on the rate's whole base, so these
// lines can add up to a few cents more or less than its tax-inclusive amount
// before its discount: this is what they lack ("Arrondi T.V.A", printed on a
// row of its own under them so that the rows lead to the amount to pay
// unchanged). `afterLineDiscount` false: the lines print their gross amount
// (their discount comes off at the foot). Zero for a document whose lines
// hold tax-inclusive prices already.
Money TaxInclusiveRounding(const QString& lineTable, qint64 idFact, LinePrices prices, bool afterLineDiscount = true);
// The caption of that row.
QString TaxInclusiveRoundingCaption();

// The header's discount as a percentage of each VAT base (REMISE), or 0 when
// the header gives it as an amount (its own TYPE_REM, as it was saved): an
// amount is taken off the total, the bases left whole, as the editor counts it.
Money DiscountRateOfBases(const QueryRows& header);

// The pre-tax rows under lines printed after their own discount: "Total H.T"
// is what the lines printed, and the discount row goes from there to the
// document's net pre-tax amount (its own discount, the lines' being in the
// lines already), so the rows add up and the net stays the header's.
struct RowsOverNetLines {
    Money ht, discount;
};
RowsOverNetLines OverNetLines(Money printedLines, Money headerHt, Money headerDiscount);

// The amount a paper prints under its last row: "Total à payer :" and the
// document's total, or for a credit note "Total de l'avoir :" and what the
// note gives (its total without the sign its lines are stored with), never a
// negative amount to pay. `creditSign` is 0 for a document that is not a
// credit note, else the sign that turns its stored total into what it gives.
struct AmountToPay {
    QString caption;
    Money amount;
};
AmountToPay ToPayOnPaper(Money total, int creditSign, const QString& caption = QStringLiteral("Total à payer :"));
// The sentence before a credit note's amount in words, whatever paper prints
// it: "Arrêté le présent Avoir à la somme de :".
QString CreditNoteInWordsCaption();
// The sign of a credit note's stored total (see ToPayOnPaper) by its header
// table and its AVOIR: a sales or purchase invoice stored with AVOIR -1 and a
// customer's financial note hold negative amounts, a supplier's financial note
// positive ones; 0 for any other document.
int CreditSignOf(const QString& headerTable, qint64 avoir);
// The same for the sales invoice `idFact` (FENT), 0 when there is none.
int InvoiceCreditSign(qint64 idFact);

// An amount with digits grouped by three with blanks, "." and the dossier's
// number of amount decimals (at least 2), "-" before negatives.
QString MoneyText(Money amount);
// A unit price as MoneyText prints an amount, with the further decimals the
// price holds (a purchase price of 60.125 prints 60.125, never 60.12), so
// that the price times the quantity is the amount beside it.
QString PriceText(Money price);
// NOFACT + "/" + the two last digits of the year; suffix + "-" + NOFACT when
// the dossier sets a document number suffix.
QString NumberOnPaper(const QString& nofact);
// NOFACT + "/" + the two last digits of the year, whatever the suffix: the
// papers that never print the suffix form.
QString PlainNumberOnPaper(const QString& nofact);
// "Espèce" .. "Versement" for MP 0..4, "??????" for anything else.
QString PaymentModeText(const QVariant& mp);
// The logo named by [INFORMATIONS] LOGO of the dossier NARDEX.INI, read from the
// dossier settings folder (base name only); a null image when missing or unreadable.
QImage LoadLogo();
// Row height of a detail line of the A4 invoice for n lines.
int InvoiceRowHeight(int lineCount);
// Gives `lines` (a document's lines, read as the pages are laid out) the
// statement of their count, which a layout needs before page 1. The line
// tables keyed by document and line number count from their first and last
// numbers (a few index reads, whatever the number of lines), checked as the
// lines are read; the others count their lines.
void CountLinesBeforeReading(QueryRows& lines, const QString& lineTable, qint64 docId);
// Gives `lines` (a document's article lines, CTL '1', read as the pages are
// laid out) the statement of their count as far as the A5 row height needs
// it: up to A5RowHeightCountLimit, a few reads whatever the document's size.
void CountArticleLinesForA5Height(QueryRows& lines, const QString& lineTable, qint64 docId);

// Five VAT slots (rate, base, VAT), empty = -1 in all three.
class VatTable {
public:
    struct Slot {
        Money rate = Money(-1), base = Money(-1), vat = Money(-1);
        bool used() const { return rate != Money(-1); }
    };
    void clear();
    // An article line: net unit price x quantity and its line amount.
    void add(Money rate, Money base, Money lineAmount);
    bool tooManyRates() const { return m_tooMany; }
    // Sorts by rate and applies the document discount rate to each base, the VAT
    // being computed again from the base.
    void finish(Money documentDiscountRate);
    // The same for lines of `prices`: the bases of tax-inclusive lines (which
    // take no document discount) become their pre-tax part, the VAT what each
    // rate's tax-inclusive base holds (the sales lines' one rule).
    void finish(Money documentDiscountRate, LinePrices prices);
    const std::array<Slot, 5>& slots() const { return m_slots; }

private:
    std::array<Slot, 5> m_slots;
    bool m_tooMany = false;
};

// The paper's own smaller sizes for a one-line text that may not have the
// room: from `from` a `step` at a time down to `floor`, the largest at which
// it stands inside its box (a text of the usual length keeps `from`). The size
// it gets is the one the paper prints it at, not a shrink to fit.
void SizeToLine(report::Element& e, double from, double floor, double step = 1);

// Where the rows that lead from a document's lines to its total stand in a
// summary band: the first row's top, the step from one row to the next, and
// the caption's and the figure's offsets from their row's top.
struct LinesToTotalPlace {
    double top = 0;
    double step = 0;
    double captionDy = 0;
    double figureDy = 0;
};

// The lines' total ("lBrut", "vBrut"), what tax-inclusive lines lack of the
// document's VAT ("lArrondi", "vArrondi": `rounding`, TaxInclusiveRounding),
// the document's discount ("lRemise",
// "vRemise": the total less its stamp duty, its VAT and the lines), its VAT
// ("lTVA", "vTVA": pre-tax lines under a tax-inclusive total), its oil tax
// ("lHuiles", "vHuiles") and its stamp duty ("lTimbre", "vTimbre"), shown
// when `allowed` and the document's total
// differs from what its lines add up to (the discount, the VAT and the stamp
// only when not zero), each row under the one before; a row not shown takes
// no room. Each figure is written by `text`. Returns the top of the row that
// would come next, `at.top` when none shows.
double PlaceLinesToTotalRows(report::Band& b, bool allowed, Money linesSum, Money total, Money stamp,
                             const LinesToTotalPlace& at, const std::function<QString(Money)>& text,
                             Money vat = Money(), Money oilTax = Money(), Money rounding = Money());

// The letterhead of the A4 documents in a title band (names lStatut, lCapital,
// lActivite, lAdresse, lTel, lFax, lMF, lAI, lNIS, lRC, lRIB, imgLogo, rules).
void AddLetterhead(report::Band& title);
// Fills it from the company identity; with a logo the name and activity stand
// right of it and shrink until they fit.
void FillLetterhead(report::Band& title, const QImage& logo);

// The client block at (x, y) of the band: "DOIT :" cell, shadowed rounded box,
// name, address, activity and the registration numbers with their captions.
struct ClientData {
    bool found = false;
    QString name, address, activity, rc, nis, mf, ai;
};
void AddClientBlock(report::Band& band);
void FillClientBlock(report::Band& band, const ClientData& c);

// ---- the order forms' blocks (purchase orders, the customer's order form, the
// order proposal) ----

// A4, 10 mm at the top and 5 at the bottom, a band `bandWidth` wide centred
// across the paper.
report::PageSetup CentredA4(double bandWidth);
// The column rules (items named "dRule...") stop at the summary's rule, the
// page footer's top rule or the paper's bottom margin.
void ClipColumnRules(report::ReportPages& pages);

// The number and date boxes under the title: shaded captions "N°" and "Date"
// over the values vNo and vDate, the number box at x 12 `numberWidth` wide,
// the date box at `dateX`.
void AddNumberDateBoxes(report::Band& title, double numberWidth, double dateX);
// The shadowed "Fournisseur" box, right of the number: lNomFour over lAdrFour.
void AddSupplierBox(report::Band& title);

// A column of the lines: its cell's name ("dbQte"), caption, place and alignment.
struct FormColumn {
    const char* name;
    const char* caption;
    double x, w;
    Qt::Alignment align;
};
// The columns' captions at `top` of the title band, named "c" and the cell's
// name without "db" (Arial 9 bold).
void AddColumnCaptions(report::Band& title, std::initializer_list<FormColumn> columns, double top);
// The columns' cells at 3 in the detail band (Arial 10); the designation wraps.
void AddColumnCells(report::Band& detail, std::initializer_list<FormColumn> columns);

// The summary band: a 2-point rule over the document's note (lNB), kept at the
// page's bottom.
report::Band* AddNoteSummary(report::Report& r, double width);
// The note in the summary band, hidden when empty.
void ShowNote(report::Band& summary, const QString& note);

// A quantity as printed: whole with the integer-quantity setting, else with
// every decimal it holds (two at least): 3.125 prints 3.125, 3 prints 3.00.
QString QuantityText(Money qte);
// One line of a form without prices, by its kind (CTL "1" article, "2" text,
// "5" sub-total): the texts cleared, the band `rowHeight` high, the
// designation (dbDesig) in Arial 9 at 3 on the left. An article line takes
// `articleName` (8 pt when wider than 300), the next number of `counter`
// (dbNo), its quantity (dbQte) and unit (dbUM); a text line DESIG_DET in bold;
// a sub-total `subTotalText` bold underlined on the right, the band 30 high.
void FillQuantityLine(report::Band& b, const QueryRows& det, int rowHeight, int& counter, const QString& articleName,
                      const QString& subTotalText);

// ---- the column sets of the A4 documents (printing/DocNote.h) ----

enum class ColKind { No, Ref, Barcode, Desig, Pack, Qty, Unit, Price, Discount, Rate, Amount };

struct DocColumn {
    ColKind kind;
    const char* caption;
    double x, w;
    Qt::Alignment align = Qt::AlignLeft;
};

// The columns of a document's lines, the rules of its rows and those of its
// header row.
struct DocColumnSet {
    std::vector<DocColumn> columns;
    std::vector<double> detailRules, headerRules;
};
// The invoice with references: number, reference (or the article's barcode),
// designation, quantity, unit, unit price, VAT rate and amount; the pro-forma
// with references takes its columns.
DocColumnSet ReferenceInvoiceColumns(bool barcode);
// The customer-specific delivery note's and invoice's: number, reference,
// designation, unit price, quantity and amount.
DocColumnSet CustomerSpecificColumns();

// ---- the payment receipts (the customer's and the supplier's) ----

// What every payment receipt prints, whichever side: the element `name`'s text
// (company, number, party, amount in figures and in words, mode, bank, cheque,
// date) into `text`; false for an element it does not know.
struct ReceiptTexts {
    QString noVrs, partyName, mode, bank, cheque;
    QDate date;
    Money montant;
};
bool ReceiptText(const QString& name, const ReceiptTexts& t, QString& text);

// What tells one payment receipt from the other: its title (underlined, at
// titleX), the number's box and whether a caption "N° : " stands before it (a
// title that does not end with it), the caption over the party's box and the
// names of both ("l" and "shp" + partyKey), and the balance box (old balance,
// payment, new balance) under the amount in words.
struct ReceiptForm {
    QString title;
    double titleX = 0;
    QRectF number;
    bool numberCaption = false;
    QString partyCaption;
    QString partyKey;
    bool balanceBox = false;
};
// Top of a receipt's lower copy relative to the upper one.
constexpr double ReceiptCopyOffset = 486;
// A receipt's page "Reçu": A4 with the band centred, the receipt twice in the
// title band with a 5-point rule between the copies. Returns the title band.
report::Band* AddReceiptPage(report::Report& r, const ReceiptForm& form);
// Gives the long texts of a receipt their room, after ReceiptText: the
// party's name a point or two smaller when it would not hold in its box at
// its size, the bank's name on further lines, the cheque's row under them.
void FitReceiptTexts(report::Band& b);
// Whether the element `name` belongs to the balance box.
bool IsReceiptBalancePart(const QString& name);
