#pragma once
// A banded report: bands of elements laid out on pages, as a page model.
//
//   report::Report r;
//   r.title = "Liste";
//   r.page = report::PageSetup::A4().margins(10, 8, 5, 5);
//   auto* head = r.addBand(report::BandKind::PageHeader, 40);
//   head->addText("lTitle", {0, 10, 700, 20}, "Liste des articles", report::ReportFont("Arial", 12, report::Bold));
//   auto* det = r.addBand(report::BandKind::Detail, 18);
//   det->addField("CODE", {0, 2, 80, 14}, [&] { return rows.field("CODE"); });
//   r.source = &rows;
//   report::ReportPages pages = r.generate();
//
// Every call of generate() runs the report start hook first and gives the same
// pages again; the prepare hook runs once per report object, before the first
// generation (questions, work tables).
#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <vector>
#include "platform/Money.h"
#include "report/Barcode.h"
#include "report/PageModel.h"
#include "report/ReportUnits.h"
#include "report/RowSource.h"

namespace report {

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    Detail,
    SubDetail,
    GroupHeader,
    GroupFooter,
    Child,
    Summary,
    PageFooter
};

// Text the report fills in at print time.
enum class SystemData { None, PageNumber, PageCount, Date, Time, DateTime };

// Formats a value with a display mask: numeric masks like "### ### ##0.00" or
// "0.000" (decimals = digits after ".", groups of three with a blank when the
// mask has one; rounded half away from zero; a "#" after the point is a digit
// printed only when it is not a trailing zero), date masks like "dd/mm/yyyy".
// Without a mask: amounts as their shortest decimal text, dates "dd/MM/yyyy".
QString FormatMask(const QVariant& value, const QString& mask);

class Band;
class PageStore;

// One design element of a band. Hooks may change any field before the band
// prints; positions are relative to the band.
class Element {
public:
    ItemKind kind = ItemKind::Text;
    QString name;
    QRectF rect; // a text with width 0 takes the width of its text
    bool visible = true;
    // text
    QString text;
    QFont font = ReportFont();
    // The point size the text was designed with: while the layout leaves it, a
    // text too large for its box prints smaller; a size the layout chose itself
    // is kept.
    double designPointSize = 0;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false; // wraps to the width
    bool stretch = false; // grows the band when the wrapped text is taller
    std::function<QVariant()> value; // field text: the current value, formatted with mask
    QString mask;
    SystemData system = SystemData::None;
    QString prefix; // printed before a system or field value ("Page ")
    // What the text holds, for a workbook (a date for Date system data when Auto).
    CellKind cell = CellKind::Auto;
    std::function<void(QString&)> onPrint; // last change of the text just before it is placed
    // shapes
    QColor penColor = Qt::black;
    double penWidth = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill;
    double radius = 0;
    // picture (stretched to the rectangle)
    QImage picture;
    // barcode
    BarcodeKind barcodeKind = BarcodeKind::Ean13;
    bool barcodeShowText = true;
    // Width of one module in design units; 0: the bars fill the width of rect.
    // Set, the symbol keeps its natural width (modules x module) from rect's left.
    double barcodeModule = 0;

    Element& at(double x, double y) {
        rect.moveTo(x, y);
        return *this;
    }
    Element& size(double w, double h) {
        rect.setSize(QSizeF(w, h));
        return *this;
    }
    // The text this element prints now (value or system data resolved, print hook run).
    QString resolvedText(int page, int pageCount, const QDateTime& now = QDateTime()) const;
};

class Band {
public:
    Band(BandKind kind, double height, QString name) : kind(kind), name(std::move(name)), height(height) {}

    BandKind kind;
    QString name;
    double height;
    bool enabled = true;
    QColor color; // background, when valid
    bool alignToBottom = false; // summary: at the foot of the page
    bool forceNewPage = false; // starts on a new page
    // before print: change elements, height, visibility; set print = false to skip
    std::function<void(Band&, bool& print)> beforePrint;
    std::function<void(Band&)> afterPrint;
    Band* child = nullptr; // printed right after this band whenever it prints
    // group header: the expression whose change starts a group; its footer
    std::function<QVariant()> groupExpression;
    bool newPageOnGroup = false;
    Band* groupFooter = nullptr;
    // sub-detail: its own rows, reopened for each master row
    RowSource* source = nullptr;
    std::function<void()> openForMaster;
    // sub-detail: its heading (column titles), printed above the rows of each
    // master that has any, kept on the page of their first row, and printed
    // again at the top of every page the rows continue on
    Band* header = nullptr;
    bool headerWithoutRows = false; // the heading also under a master without rows

    Element* addText(const QString& name, const QRectF& rect, const QString& text, const QFont& font = ReportFont(),
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    Element* addField(const QString& name, const QRectF& rect, std::function<QVariant()> value,
                      const QFont& font = ReportFont(), Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop,
                      const QString& mask = QString());
    Element* addSystem(const QString& name, const QRectF& rect, SystemData data, const QString& prefix = QString(),
                       const QFont& font = ReportFont(), Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    // A rule along the middle of rect (horizontal when wider than high).
    Element* addLine(const QString& name, const QRectF& rect, double penWidth = 1, Qt::PenStyle style = Qt::SolidLine);
    Element* addRect(const QString& name, const QRectF& rect, double penWidth = 1, const QColor& fill = QColor(),
                     double radius = 0, Qt::PenStyle style = Qt::SolidLine);
    Element* addCircle(const QString& name, const QRectF& rect, double penWidth = 1, const QColor& fill = QColor());
    Element* addPicture(const QString& name, const QRectF& rect, const QImage& picture);
    Element* addBarcode(const QString& name, const QRectF& rect, BarcodeKind kind, const QString& data,
                        bool showText = true);

    Element* find(const QString& name) const; // nullptr when absent
    Element& operator[](const QString& name) const; // throws std::out_of_range when absent
    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }
    void removeElement(const QString& name);

private:
    Element* add(std::unique_ptr<Element> e);
    std::vector<std::unique_ptr<Element>> m_elements;
};

// Where a generation hands each page as soon as it is finished (a PDF being
// written): the page is dropped once handed.
class PageSink {
public:
    virtual ~PageSink() = default;
    // A generation starts, with the pages' title; called again when the
    // report runs once more, the pages handed before then void.
    virtual void start(const QString& title) = 0;
    virtual void page(const Page& page) = 0;
};

class Report {
public:
    Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title;
    // The printed document's own name, for a file it is written to ("Facture
    // 000001"); a layout sets it while generating. Empty: the title serves.
    QString documentName;
    PageSetup page = PageSetup::A4();
    // Several columns per page for the detail band (label sheets, two-column
    // listings): filled across (left to right, then down) or down (top to
    // bottom, then the next column).
    int columns = 1;
    double columnSpacing = 0;
    bool columnsAcross = true;
    bool firstPageHeader = true; // page header on page 1 too
    // The date and time printed by Date/Time elements; the clock when not set
    // (the program gives its session's date, which may differ from the clock's).
    std::function<QDateTime()> clock;

    // the detail's rows: a row source, or a callback that says whether one more
    // detail band is wanted (reports without data); with neither no detail prints
    RowSource* source = nullptr;
    std::function<bool()> moreData;

    std::function<void()> onPrepare; // once per report object
    std::function<void()> onStart; // at the start of every generation
    // After the last page: last touches on the finished pages (frames clipped...).
    std::function<void(ReportPages&)> onFinish;
    // The running sum printed as carry-forward: added after each detail band.
    std::function<Money()> carryExpression;

    Band* addBand(BandKind kind, double height, const QString& name = QString());
    Band* band(BandKind kind) const; // the first band of that kind
    Band* find(const QString& name) const;

    // Generates the pages. pageDone is called with the number of pages finished
    // so far (for a preview that shows page 1 while the rest is generated); it
    // may call cancel().
    ReportPages generate(const std::function<void(int)>& pageDone = {});
    // The same generation, each page written to `store` as it is finished
    // (a long listing keeps no more than its current page in memory); a report
    // with an onFinish hook gives its pages to the store once finished.
    // lastPages() holds the pages' sizes only, the store their items.
    void generateTo(PageStore& store, const std::function<void(int)>& pageDone = {});
    // The same generation, each page handed to `sink` as it is finished and
    // dropped, when nothing printed waits for the last page (a page count) and
    // no onFinish hook touches the finished pages; otherwise through a page
    // store, the finished pages handed at the end. Either way no more than a
    // few pages are in memory.
    void generateTo(PageSink& sink, const std::function<void(int)>& pageDone = {});
    // Whether its pages can go out as they are finished (after onPrepare,
    // which may build the bands).
    bool paintsAsLaidOut() const;
    void cancel() { m_cancelled = true; }
    bool generating() const { return m_generating; }

    // during generation
    int pageNumber() const { return m_pageNo; }
    Money carry() const { return m_carry; }
    double bandWidth() const; // printable width of one column
    double currentY() const { return m_y; } // in page units
    const ReportPages& lastPages() const { return m_out; } // while generating; empty afterwards

private:
    void newPage();
    void finishPage();
    bool printBand(Band& b);
    using BandTexts = std::vector<std::pair<Element*, QString>>;
    double resolveBand(Band& b, BandTexts& texts);
    // The texts are moved into the page's items.
    void place(Band& b, double x, double y, double width, double h, BandTexts& texts);
    // What a date, time or date-and-time element prints: the report's clock.
    QDateTime clockFor(SystemData data);
    double bottomLimit() const;
    bool detailLike(const Band& b) const { return b.kind == BandKind::Detail || b.kind == BandKind::SubDetail; }
    void closeColumns();
    bool pageHasBody() const { return m_y > m_bodyTop + 0.001; }
    void breakPage();
    void run(const std::function<void(int)>& pageDone);
    void prepareOnce();

    std::vector<std::unique_ptr<Band>> m_bands;
    bool m_prepared = false;
    bool m_cancelled = false;
    bool m_generating = false;
    ReportPages m_out;
    PageStore* m_store = nullptr; // where finished pages go, while generateTo runs
    PageSink* m_sink = nullptr; // or where they are handed, as they are finished
    size_t m_lastItems = 0; // items of the page finished last
    int m_pageNo = 0;
    PageRole m_role = PageRole::Body; // of the texts placed now
    double m_y = 0;
    double m_bodyTop = 0; // where the page's bands start below its page header
    Money m_carry;
    std::function<void(int)> m_pageDone;
    // columns
    int m_col = 0;
    double m_colTop = 0;
    double m_rowBottom = 0; // across: the lowest band of the current row; down: the lowest of all columns
    bool m_inColumns = false;
    // a sub-detail heading printed again on each new page while its rows go on
    Band* m_repeatHeader = nullptr;
    double m_keepRoom = 0; // room the band being printed keeps below it (a heading and its first row)
    // The clock's last reading and its age, for the dates printed page after page.
    QDateTime m_clockRead;
    qint64 m_clockDayMs = 0;
    QElapsedTimer m_clockAge;
    // The texts of the bands being printed, one buffer for each band printing
    // (a band prints its child, or a page break the page's heading, while its
    // own texts wait), kept from band to band; a deque, whose buffers stay in
    // place as deeper ones are added.
    std::deque<BandTexts> m_bandTexts;
    size_t m_bandDepth = 0;
};

} // namespace report
