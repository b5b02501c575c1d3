#pragma once
// The listings: what every analytical listing shares, so that a listing is a
// criteria value, a query (or a work-table fill), a description of its page,
// and a few hooks for what it computes itself.
//
//   class TfrmRptXxx : public TRptListing {
//       QString Check() const override;          // missing criteria: the French refusal
//       void Prepare() override;                 // once per instance: work tables (WorkTable.h)
//       void Open(QueryRows& rows) override;     // every generation: the query and its parameters
//       ListingShape Shape() override;           // heading, columns, groups, totals, hooks
//   };
//   RegisterListing("TfrmRptXxx", [] { return std::make_unique<TfrmRptXxx>(); });
//
// A caller creates the listing, sets its public fields and calls RunListing
// (check, then the modal preview); the catalogue creates it by its class name
// (CreateListing); `nardex --pdf <class> 0 <file> field=value` reaches the
// same fields by name. Every output generates the pages again: Open and the
// shape's hooks run again, Prepare does not.
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include "platform/Money.h"
#include "printing/RptLayout.h"
#include "report/Report.h"
#include "report/RowSource.h"
#include "reports/ListingFormat.h"

class QWidget;
class QueryRows;
namespace fb {
class Connection;
}

enum class ColumnFormat {
    Text,
    Money, // the currency format, trimmed
    Quantity, // the currency format, or whole numbers under PrintIntegerQty
    Date, // "dd/MM/yyyy"
    RowNumber // the listing's row counter
};

struct ListingColumn {
    QString field = {}; // the row's field; the printed elements are named "db" + field
    QString title = {}; // its title in the heading ("lbl" + field)
    double x = 0;
    double width = 0;
    ColumnFormat format = ColumnFormat::Text;
    bool total = false; // summed over the printed rows, amounts as printed (group footer, summary)
    bool blankZero = true; // an amount or quantity of 0 prints nothing
    // A value the listing computes itself; the row's field otherwise.
    std::function<QVariant()> value = {};
    // Left for text, centred for dates and numbers, right for amounts and quantities.
    std::optional<Qt::Alignment> align = {};
    // The printed element's name when not the band's prefix + field.
    QString name = {};
    // The cell's font style for the current row (report::Bold, Italic,
    // Underline; Arial 9), when it depends on the row.
    std::function<int()> style = {};
    // A text the summary prints under the column ("tot" + field) for a column
    // the summary does not total.
    std::function<QString()> summary = {};
    // A long text (a name, a designation, an address) wraps onto as many
    // lines as it needs within the column's width, at its own size: the row
    // grows to hold them, the row's other cells staying on its first line. A
    // text that holds on one line prints as in any other column.
    bool wrap = false;
    // What the cells hold for a workbook where the format does not say it: a
    // count printed as text is a number (Auto: read as printed).
    report::CellKind cell = report::CellKind::Auto;
};

struct ListingGroup {
    std::function<QVariant()> key = {}; // a change of key starts a group
    std::function<QString()> title = {}; // printed in the group header ("lGroup")
    bool newPage = false;
    QString totalLabel = {}; // group footer caption; empty: no group footer
    // Values of the group's first row on the header's line, in bold, in place
    // of the title ("g" + field; at x, no cell padding).
    std::vector<ListingColumn> fields = {};
    // The column titles under each group's header line instead of in the page heading.
    bool columnTitles = false;
    // A total column whose group footer prints a field of the group's first
    // row (an amount the document stores) in place of the sum of its rows;
    // the summary's total of that column is then the sum of those printed
    // stored amounts.
    std::map<QString, QString> storedTotals = {};
    // Called as each group starts, on its first row, once the base has
    // cleared the group's totals: the listing's own group figures start there.
    std::function<void()> onStart = {};
    // The footer's caption ("lGroupTotal") as the footer prints, in place of
    // totalLabel (the group's name, a figure the listing kept).
    std::function<QString()> footerCaption = {};
    // Whether the group's footer prints (a group that sold nothing: no footer).
    std::function<bool()> printFooter = {};
};

struct ListingSubDetail {
    report::RowSource* rows = nullptr; // reopened for each master row by `open`
    std::function<void()> open = {};
    std::vector<ListingColumn> columns = {}; // elements "sd" + field
    double rowHeight = 15;
    // The columns' titles above the rows of each master that has any, kept
    // with the first row and printed again at the top of a page the rows
    // continue on ("bdSubDetailHeader", elements "sdl" + field).
    bool heading = false;
    // The heading under every master row, with rows or without.
    bool headingWithoutRows = false;
};

// A text at the left of the page footer (the program and its version).
struct ListingFooterText {
    QString name;
    QString text;
    double width = 200;
    QFont font = report::ReportFont();
};

// A text under the summary's totals and lines, laid out one under another.
struct ListingNote {
    QString name;
    std::function<QString()> text;
    double gapBefore = 0; // blank room above it
    double x = 0;
    double width = 0; // 0: to the right edge
    double height = 16;
    int style = 0; // report::Bold, Italic, Underline
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false; // wraps to the width and grows the summary
};

struct ListingShape {
    QString title; // "lTitle"
    QString caption; // the period caption ("lPeriode")
    QString subtitle; // a line under it ("lSubTitle"): the party, the article...
    report::PageSetup page = report::PageSetup::A4().margins(10, 8, 8, 8);
    std::vector<ListingColumn> columns;
    double rowHeight = 17;
    // Whether the current row prints; a row that does not still takes its
    // number when skippedRowsTakeNumber (the printed numbers then have gaps).
    std::function<bool()> printRow;
    bool skippedRowsTakeNumber = true;
    std::optional<ListingGroup> group;
    std::optional<ListingSubDetail> subDetail;
    // Summary: the caption before the column totals ("lTotal"); empty with no
    // total column: no summary.
    QString totalLabel = QStringLiteral("Total : ");
    // Further summary lines the listing computes (caption, text), under the totals.
    std::vector<std::pair<QString, std::function<QString()>>> summaryLines;
    // Texts under them (Arial 10), the summary keeping 6 units below the last.
    std::vector<ListingNote> notes;
    // A line under the company name in the heading ("lAdr"): its address
    // (the line keeps its room when the address is empty).
    std::optional<QString> address;
    // A rule over each row ("shpDocRule").
    bool rowRule = false;
    bool pageNumber = true; // footer "Page : n" ("lPage")
    // The footer also dates the print, date and time on its left ("lPrinted"),
    // the page number then centred.
    bool footerDateTime = false;
    // The heading (company, title, caption, column titles) as a title block on
    // the first page only ("bdTitle"); from the second page on, a page header
    // of the company line and the column titles.
    bool headerFromSecondPage = false;
    // Rows printed in bold when it answers true.
    std::function<bool()> boldRow;
    // Every second printed row shaded, counted afresh in every output.
    bool alternateShading = false;
    // Room left blank after each group, or without a group after each row and
    // its sub-detail lines.
    double gapAfter = 0;
    // A printed row's background (after alternateShading), when it depends on the row.
    std::function<QColor()> rowColor;
    // Called for every row read, printed or not, once the base has numbered
    // and summed it: the listing's own running figures.
    std::function<void()> onRow;
    // Several columns of rows on a page, the room between them, and whether
    // the rows fill a column down before the next (else they go across).
    int columnsPerPage = 1;
    double columnSpacing = 0;
    bool columnsDown = false;
    // The pages' own title (the PDF's, the preview's) when not the printed
    // one: a title the caller hands over prints, the document keeps this.
    QString documentTitle;
    std::optional<ListingFooterText> footerText;
};

class TRptListing : public TRptLayout {
    Q_OBJECT
public:
    // The listing reads through `conn`, the data module's connection when null.
    explicit TRptListing(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TRptListing() override;

    // What every caller may hand over: the title printed in the heading
    // ("lTitle"; empty keeps the listing's own) and the catalogue's paper
    // choice (0 A4, 1 Letter, 255 the listing's own paper).
    QString Title;
    int ReportPaper = 255;

    // The French refusal of missing or wrong criteria; empty when the listing
    // can print. RunListing shows it before anything; a generation asked
    // without that check (the command line) throws it as an error and prints
    // nothing. Here: the refusal of a period that runs backwards, for a
    // listing that takes one; a listing with checks of its own ends with this.
    virtual QString Check() const { return PeriodRefusal(); }

    // The period of a listing that takes one (TakesPeriod): its first and last
    // day, a day left unset standing for the bound of the exercise the session
    // works on (1 January, 31 December).
    bool HasPeriod() const { return m_periodFirst != nullptr; }
    QDate FirstDay() const;
    QDate LastDay() const;
    // "La date de début est postérieure à la date de fin !"
    static QString ReversedPeriodText();
    // A period's days with the exercise's bounds for those left unset.
    static std::pair<QDate, QDate> ExercisePeriod(const QDate& first, const QDate& last);

    fb::Connection& Connection() const;
    // How many times this instance computed (Prepare ran): once at most.
    int Computations() const { return m_computations; }
    // After a generation: a total column's sum as the summary prints it (the
    // printed rows', or the printed stored group totals'), the rows read and
    // printed.
    Money Total(const QString& field) const;
    int RowsRead() const { return m_rowNo; }
    // "Aucune ligne ne correspond aux critères choisis." after a generation
    // whose detail band met no row (a listing that prints only totals or a
    // chart has rows behind them).
    QString NothingToPrint() const override;
    int RowsPrinted() const { return m_printed; }
    // During a generation: the current row's number (the "No" column).
    int RowNumber() const { return m_rowNo; }

protected:
    // Declares that the listing takes a period: the fields `first` and `last`,
    // bound by name ("DateD", "DateF"), read through FirstDay and LastDay and
    // refused by Check when they run backwards.
    void TakesPeriod(QDate* first, QDate* last);
    // The caller's own caption of the period ("PeriodText": the month the
    // catalogue chose), printed by PeriodCaption in place of the computed one.
    void TakesPeriodCaption(QString* caption);
    // ReversedPeriodText() when the period runs backwards; empty otherwise and
    // for a listing without a period.
    QString PeriodRefusal() const;
    // The heading's caption of the period ("lPeriode"): the caller's caption
    // when it holds one, else "Période du " + first + "  au " + last.
    QString PeriodCaption() const;

    virtual void Prepare() {}
    virtual void Open(QueryRows& rows) = 0;
    // Rows the listing holds itself (a day per row, one chart): printed in
    // place of the query's rows when not null; Open still runs first.
    virtual report::RowSource* OwnRows() { return nullptr; }
    // The rows the detail band prints now: OwnRows(), else the query's.
    report::RowSource& Source() const;
    virtual ListingShape Shape() = 0;
    // Criteria fields for the command line that refuse what is not a value of
    // their kind (a word for a number, 31/02): whole numbers; dates
    // "dd/MM/yyyy" or ISO, empty for none; flags 1/0, oui/non, true/false.
    void bindInteger(const QString& name, qint64* field);
    void bindDate(const QString& name, QDate* field);
    void bindFlag(const QString& name, bool* field);
    // A party or lookup id as the catalogue hands it over: a whole number, or
    // nothing for all (-1).
    void bindIdOrAll(const QString& name, qint64* field);
    QueryRows& Rows() { return *m_rows; }
    const QueryRows& Rows() const { return *m_rows; }
    // The shade of the shaded rows (alternateShading).
    static QColor ShadedRowColor() { return QColor(0xE5, 0xE5, 0xE5); }
    // The value a column prints for the current row, formatted.
    QString CellText(const ListingColumn& c, report::RowSource& rows) const;

private:
    // The report's bands from the description, part by part.
    void build(const ListingShape& shape);
    void buildHeading(const ListingShape& shape);
    // The detail band; the flag it returns tells whether the current row printed.
    std::shared_ptr<bool> buildDetail(const ListingShape& shape);
    void sumRow();
    void buildSubDetail(const ListingSubDetail& sd, const std::shared_ptr<bool>& masterPrinted);
    void buildGroups(const ListingShape& shape, const std::shared_ptr<bool>& masterPrinted);
    void buildSummary(const ListingShape& shape);
    void buildPageFooter(const ListingShape& shape);
    void addTotals(report::Band* b, const ListingShape& shape, const QString& prefix, const QString& label, bool group,
                   std::function<QString()> caption = {});
    // Whether the summary's total of `field` adds the groups' stored totals.
    bool storedTotal(const QString& field) const;
    QString formatCell(const ListingColumn& c, const QVariant& value) const;
    fb::Connection* m_conn;
    QDate* m_periodFirst = nullptr;
    QDate* m_periodLast = nullptr;
    QString* m_periodCaption = nullptr;
    std::unique_ptr<QueryRows> m_rows;
    ListingShape m_shape;
    int m_computations = 0;
    int m_rowNo = 0;
    int m_printed = 0;
    std::map<QString, Money> m_totals;
    std::map<QString, Money> m_groupTotals;
    std::map<QString, Money> m_groupStored; // ListingGroup::storedTotals of the current group
    std::map<QString, Money> m_storedSums; // the stored totals of the group footers printed
    // The total columns' values of the detail row being printed (by column),
    // taken once for the sums and the cells; valid while the serials agree.
    std::vector<QVariant> m_rowValues;
    quint64 m_rowSerial = 0;
    int m_rowsMet = 0; // detail rows met by this generation, printed or not
    quint64 m_rowValuesSerial = 0;
};

// Rows a listing computes itself, by field name.
class ListRows final : public report::RowSource {
public:
    explicit ListRows(QStringList names = {}) : m_names(std::move(names)) {}
    void setNames(const QStringList& names) { m_names = names; }
    void clear() { m_rows.clear(); }
    void append(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= int(m_rows.size()); }
    QVariant field(const QString& name) const override;
    int rowCount() const override { return int(m_rows.size()); }
    int recNo() const override { return m_row; }

private:
    QStringList m_names;
    std::vector<std::vector<QVariant>> m_rows;
    int m_row = 0;
};

// The listings by class name: the catalogue's dispatch and the command line.
using ListingFactory = std::function<std::unique_ptr<TRptListing>()>;
// Also makes the listing a layout of `nardex --pdf`.
void RegisterListing(const QString& className, ListingFactory factory);
std::unique_ptr<TRptListing> CreateListing(const QString& className);
QStringList RegisteredListings();

// The creator's steps: the listing's check (its refusal shown, false), then
// the modal preview (printing/RunLayout.h); the caller's scope frees it.
bool RunListing(TRptListing& listing, QWidget* parent);
