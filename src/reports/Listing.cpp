/*
 * Turns a listing's description (columns, groups, sub-detail, notes) into report bands, and
 * numbers and sums the rows while they print. onPrepare checks the parameters, prepares the data
 * and builds the bands; onStart clears the counters and opens the rows. Each detail row is then
 * filtered, numbered, styled and summed in the detail band's beforePrint, and the footers and the
 * summary print the sums gathered by then. The band callbacks read m_shape and the counters
 * through the listing itself, so it must outlive the run. A registry by class name creates the
 * listings.
 */
#include "reports/Listing.h"

#include <algorithm>
#include <stdexcept>

#include "core/UDM.h"
#include "platform/Memory.h"
#include "core/UDossier.h"
#include "core/WorkingContext.h"
#include "printing/QueryRows.h"
#include "printing/RunLayout.h"
#include "reports/ListingFormat.h"
#include "ui/UMsgBox.h"

namespace {

using report::Band;
using report::BandKind;
using report::Element;
using report::ReportFont;

// A value that already is a Money is taken as it stands, without a detour through text. A null
// counts as zero, so an empty cell adds nothing to a sum.
Money moneyOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    if (v.isNull()) return Money();
    return Money::fromString(v.toString());
}

// A text cell's value without its surrounding blanks, as QVariant::toString
// and QString::trimmed give it; texts and whole numbers (most cells) are read
// without a conversion.
QString trimmedText(const QVariant& v) {
    QString t;
    switch (v.metaType().id()) {
    case QMetaType::QString: t = *static_cast<const QString*>(v.constData()); break;
    case QMetaType::Int: return QString::number(*static_cast<const int*>(v.constData()));
    case QMetaType::LongLong: return QString::number(*static_cast<const qlonglong*>(v.constData()));
    default: t = v.toString(); break;
    }
    // The empty test comes first because at(0) needs a character. Inner blanks are kept; only a
    // text with a blank at one end is trimmed.
    if (t.isEmpty() || (!t.at(0).isSpace() && !t.at(t.size() - 1).isSpace())) return t;
    return std::move(t).trimmed();
}

Qt::Alignment alignOf(const ListingColumn& c) {
    if (c.align) return *c.align;
    switch (c.format) {
    case ColumnFormat::Money:
    case ColumnFormat::Quantity: return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnFormat::Date:
    case ColumnFormat::RowNumber: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnFormat::Text: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// What a column's cells hold, for a workbook: figures and row numbers as
// numbers, dates as dates; a text column's cells are read as printed (its
// codes stay texts).
report::CellKind cellKindOf(const ListingColumn& c) {
    if (c.cell != report::CellKind::Auto) return c.cell;
    switch (c.format) {
    case ColumnFormat::Money:
    case ColumnFormat::Quantity:
    case ColumnFormat::RowNumber: return report::CellKind::Number;
    case ColumnFormat::Date: return report::CellKind::Date;
    case ColumnFormat::Text: break;
    }
    return report::CellKind::Auto;
}

// A wrapping column's cell: it wraps and grows its band when its text is
// wider than the cell, and prints as a one-line cell otherwise (a normal row
// keeps its height and its cells' vertical centring).
void wrapCell(Element* cell, const ListingColumn& c) {
    if (!c.wrap) return;
    // Decided again for each text, so a long designation does not leave the next row's cell
    // wrapping. The exact width is measured only when ReportTextSurelyFits cannot settle it, and
    // half a unit is tolerated: a text 100.4 wide stays on one line in a cell of 100.
    cell->onPrint = [cell](QString& text) {
        const QString line = text.trimmed();
        cell->wrap = cell->stretch = !report::ReportTextSurelyFits(cell->font, line, cell->rect.width()) &&
            report::ReportTextWidth(cell->font, line) > cell->rect.width() + 0.5;
    };
}

const QFont& cellFont() {
    static const QFont f = ReportFont(QStringLiteral("Arial"), 9);
    return f;
}

const QFont& boldFont() {
    static const QFont f = ReportFont(QStringLiteral("Arial"), 9, report::Bold);
    return f;
}

// A static inside a function is built on first use, so a registration made during static
// initialisation finds the map already constructed.
std::map<QString, ListingFactory>& listings() {
    static std::map<QString, ListingFactory> r;
    return r;
}

} // namespace

// A null connection is accepted: Connection() then answers the data module's NARDEX. The two hooks
// set here capture this listing and do their work only when the report calls them.
TRptListing::TRptListing(fb::Connection* conn, QObject* owner) : TRptLayout(owner), m_conn(conn) {
    // The command line's document id: a listing has none and takes 0.
    bind(QStringLiteral("Id"), [](const QString& v) { return v.trimmed() == QLatin1String("0"); });
    bind(QStringLiteral("Title"), &Title, Text::Trimmed);
    bind(QStringLiteral("ReportPaper"), &ReportPaper);
    m_report.onPrepare = [this] {
        // Checked here as well as in RunListing, so that a run started another way is refused too,
        // this time by an exception.
        const QString refusal = Check();
        if (!refusal.isEmpty()) throw std::runtime_error(refusal.toStdString());
        ++m_computations;
        KeepFreedMemoryForLargeOutputs();
        // Created at the first computation and kept for the later ones.
        if (!m_rows) {
            m_rows = std::make_unique<QueryRows>(Connection());
            // One row in memory at a time: a year's listing reads a million lines.
            m_rows->setStreamed(true);
        }
        Prepare();
        // Shape comes after Prepare, so it can use what Prepare computed. The bound Title and
        // paper then override the description, and must do so before build lays out the bands. The
        // description is kept in m_shape because the callbacks read it there while printing.
        m_shape = Shape();
        if (!Title.isEmpty()) m_shape.title = Title;
        m_shape.page = listing::PaperFor(ReportPaper, m_shape.page);
        build(m_shape);
    };
    m_report.onStart = [this] {
        m_rowNo = 0;
        m_printed = 0;
        m_rowsMet = 0;
        m_totals.clear();
        m_groupTotals.clear();
        m_storedSums.clear();
        Open(*m_rows);
        // Taken after Open, so that rows of its own which a listing prepares there are in place
        // when the report receives them.
        m_report.source = &Source();
    };
}

TRptListing::~TRptListing() = default;

// A text that is no whole number, the empty one included, is refused and leaves the field as it
// was.
void TRptListing::bindInteger(const QString& name, qint64* field) {
    bind(
        name,
        [field](const QString& v) {
            bool ok = false;
            const qint64 n = v.trimmed().toLongLong(&ok);
            if (ok) *field = n;
            return ok;
        },
        [field] { return QString::number(*field); }, field);
}

// An empty text clears the date, which ExercisePeriod then replaces by the year's bound. Otherwise
// 05/03/2024 is tried first, then 2024-03-05; a text that is neither is refused and the field
// keeps its value.
void TRptListing::bindDate(const QString& name, QDate* field) {
    bind(
        name,
        [field](const QString& v) {
            const QString t = v.trimmed();
            if (t.isEmpty()) {
                *field = QDate();
                return true;
            }
            QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) d = QDate::fromString(t, Qt::ISODate);
            if (d.isValid()) *field = d;
            return d.isValid();
        },
        [field] { return field->isValid() ? field->toString(QStringLiteral("dd/MM/yyyy")) : QString(); }, field);
}

// Unlike bindInteger, an empty text is accepted and gives -1. Any other text must be a whole
// number, or the field keeps its value.
void TRptListing::bindIdOrAll(const QString& name, qint64* field) {
    bind(
        name,
        [field](const QString& v) {
            const QString t = v.trimmed();
            if (t.isEmpty()) return *field = -1, true;
            bool ok = false;
            const qint64 n = t.toLongLong(&ok);
            if (ok) *field = n;
            return ok;
        },
        [field] { return QString::number(*field); }, field);
}

// Accepts the listed words whatever their case and writes back 1 or 0. Any other text, the empty
// one included, is refused and the field keeps its value.
void TRptListing::bindFlag(const QString& name, bool* field) {
    bind(
        name,
        [field](const QString& v) {
            const QString t = v.trimmed().toLower();
            for (const char* yes : {"1", "oui", "true", "yes"})
                if (t == QLatin1String(yes)) return *field = true, true;
            for (const char* no : {"0", "non", "false", "no"})
                if (t == QLatin1String(no)) return *field = false, true;
            return false;
        },
        [field] { return *field ? QStringLiteral("1") : QStringLiteral("0"); }, field);
}

// Only the pointers are kept: the two dates must live as long as the listing, and a value bound
// later is seen by the next FirstDay or LastDay.
void TRptListing::TakesPeriod(QDate* first, QDate* last) {
    m_periodFirst = first;
    m_periodLast = last;
    bindDate(QStringLiteral("DateD"), first);
    bindDate(QStringLiteral("DateF"), last);
}

void TRptListing::TakesPeriodCaption(QString* caption) {
    m_periodCaption = caption;
    bind(QStringLiteral("PeriodText"), caption);
}

// Each bound is completed on its own: with only a last date given, the period runs from the
// exercise year's first bound to that date. A given date is not held within the year.
std::pair<QDate, QDate> TRptListing::ExercisePeriod(const QDate& first, const QDate& last) {
    const auto year = listing::YearBounds(WC().ExerciseYear);
    return {first.isValid() ? first : year.first, last.isValid() ? last : year.second};
}

// The invalid date passed for the other bound only completes the call; that half of the pair is
// dropped.
QDate TRptListing::FirstDay() const { return ExercisePeriod(m_periodFirst ? *m_periodFirst : QDate(), QDate()).first; }

QDate TRptListing::LastDay() const { return ExercisePeriod(QDate(), m_periodLast ? *m_periodLast : QDate()).second; }

QString TRptListing::ReversedPeriodText() {
    return QStringLiteral("La date de début est postérieure à la date de fin !");
}

QString TRptListing::PeriodRefusal() const {
    // The completed bounds are compared, so a first date given alone is refused when it falls
    // after the exercise year's end.
    return HasPeriod() && FirstDay() > LastDay() ? ReversedPeriodText() : QString();
}

QString TRptListing::PeriodCaption() const {
    // A caption of blanks counts as none, and the period's own dates are then printed.
    if (m_periodCaption && !m_periodCaption->trimmed().isEmpty()) return *m_periodCaption;
    return listing::PeriodCaption(FirstDay(), LastDay());
}

// The listing's own rows win over the query's. Without them m_rows must exist, which is the case
// once onPrepare has run.
report::RowSource& TRptListing::Source() const {
    report::RowSource* own = const_cast<TRptListing*>(this)->OwnRows();
    return own ? *own : *m_rows;
}

// An unknown name, a position outside the rows or a row shorter than the names gives an empty
// value rather than a read out of range.
QVariant ListRows::field(const QString& name) const {
    const int i = m_names.indexOf(name);
    if (i < 0 || m_row < 0 || m_row >= int(m_rows.size()) || i >= int(m_rows[size_t(m_row)].size())) return {};
    return m_rows[size_t(m_row)][size_t(i)];
}

fb::Connection& TRptListing::Connection() const { return m_conn ? *m_conn : DM()->NARDEX; }

// Whether a column's grand total comes from the groups' stored figures instead of the rows. This
// needs a labelled group total; otherwise the rows' own sum is used.
bool TRptListing::storedTotal(const QString& field) const {
    return m_shape.group && !m_shape.group->totalLabel.isEmpty() && m_shape.group->storedTotals.count(field) > 0;
}

// Zero when nothing was added under that field. The result grows while the listing prints, so it
// is the grand total only once the last row, or for a stored total the last group footer, has
// passed.
Money TRptListing::Total(const QString& field) const {
    const auto& totals = storedTotal(field) ? m_storedSums : m_totals;
    auto it = totals.find(field);
    return it == totals.end() ? Money() : it->second;
}

// A column's value function wins over its field. The row number comes from the running count,
// whatever source is passed, so a sub-detail line shows its master row's number.
QString TRptListing::CellText(const ListingColumn& c, report::RowSource& rows) const {
    if (c.format == ColumnFormat::RowNumber) return QString::number(m_rowNo);
    return formatCell(c, c.value ? c.value() : rows.field(c.field));
}

QString TRptListing::formatCell(const ListingColumn& c, const QVariant& v) const {
    switch (c.format) {
    case ColumnFormat::Money: {
        const Money m = moneyOf(v);
        return c.blankZero ? listing::MoneyOrBlank(m) : listing::MoneyText(m);
    }
    case ColumnFormat::Quantity: {
        const Money q = moneyOf(v);
        const bool whole = WC().PrintIntegerQty;
        return c.blankZero ? listing::QuantityOrBlank(q, whole) : listing::QuantityText(q, whole);
    }
    case ColumnFormat::Date: return listing::DateText(v.toDate());
    case ColumnFormat::Text: return trimmedText(v);
    case ColumnFormat::RowNumber: return QString::number(m_rowNo);
    }
    return QString();
}

namespace {

// The company's name and the date, its address under them when given; the
// height the line takes.
double addCompanyLine(Band* b, const ListingShape& shape, const QString& company) {
    const double width = shape.page.printableWidth();
    b->addText(QStringLiteral("lStatut"), {0, 0, width * 0.6, 16}, company, boldFont());
    b->addSystem(QStringLiteral("lDate"), {width - 160, 0, 160, 16}, report::SystemData::Date, QString(), cellFont(),
                 Qt::AlignRight | Qt::AlignVCenter);
    if (!shape.address) return 24.0;
    b->addText(QStringLiteral("lAdr"), {0, 17, width * 0.6, 15}, *shape.address, cellFont());
    return 40.0;
}

// The column titles at `y`, the band ending under them; a page heading leaves
// them to the group headers when each group prints its own.
void addColumnTitles(Band* b, const ListingShape& shape, double y) {
    const bool titlesInGroups = shape.group && shape.group->columnTitles;
    if (titlesInGroups && b->kind != BandKind::GroupHeader) {
        b->height = y + 4;
        return;
    }
    const double width = shape.page.printableWidth();
    b->addRect(QStringLiteral("shpTitles"), {0, y, width, 20}, 1, QColor(235, 235, 235));
    for (const ListingColumn& c : shape.columns)
        b->addText(QStringLiteral("lbl") + c.field, {c.x + 2, y + 2, c.width - 4, 16}, c.title, boldFont(), alignOf(c));
    // 20 for the title box and 4 of space under it.
    b->height = y + 24;
}

// buildDetail names the cells with this and later finds the styled ones by it, so both steps must
// go through the same function.
QString detailCellName(const ListingColumn& c) { return c.name.isEmpty() ? QStringLiteral("db") + c.field : c.name; }

} // namespace

// The bands of a description: heading on every page (or a title block, then
// a page header from the second page), one detail per row (the sub-detail
// under it), the group bands, the summary and the page footer.
void TRptListing::build(const ListingShape& shape) {
    report::Report& r = m_report;
    r.title = shape.title;
    r.page = shape.page;

    buildHeading(shape);
    // Whether the current master row printed: its sub-detail lines and its
    // gap follow it.
    const auto masterPrinted = buildDetail(shape);
    if (shape.subDetail) buildSubDetail(*shape.subDetail, masterPrinted);
    buildGroups(shape, masterPrinted);
    buildSummary(shape);
    if (shape.pageNumber) buildPageFooter(shape);

    if (shape.columnsPerPage > 1) {
        r.columns = shape.columnsPerPage;
        r.columnSpacing = shape.columnSpacing;
        r.columnsAcross = !shape.columnsDown;
    }
    // Replaces the report's own title only; the heading already printed from shape.title stays as
    // it is.
    if (!shape.documentTitle.isEmpty()) r.title = shape.documentTitle;
}

void TRptListing::buildHeading(const ListingShape& shape) {
    report::Report& r = m_report;
    const double width = shape.page.printableWidth();
    Band* head = shape.headerFromSecondPage ? r.addBand(BandKind::Title, 0, QStringLiteral("bdTitle"))
                                            : r.addBand(BandKind::PageHeader, 0, QStringLiteral("bdPageHeader"));
    double y = addCompanyLine(head, shape, PrintedCompanyName());
    head->addText(QStringLiteral("lTitle"), {0, y, width, 22}, shape.title,
                  ReportFont(QStringLiteral("Arial"), 13, report::Bold | report::Underline), Qt::AlignHCenter);
    y += 26;
    if (!shape.caption.isEmpty()) {
        head->addText(QStringLiteral("lPeriode"), {0, y, width, 16}, shape.caption,
                      ReportFont(QStringLiteral("Arial"), 10), Qt::AlignHCenter);
        y += 20;
    }
    if (!shape.subtitle.isEmpty()) {
        // a subtitle naming an article takes the lines its designation needs
        const double h = std::max(16.0, report::ReportTextHeight(boldFont(), shape.subtitle, width));
        Element* sub = head->addText(QStringLiteral("lSubTitle"), {0, y, width, h}, shape.subtitle, boldFont());
        // A one-line subtitle keeps the height of 16 and moves y by 20; one that needs 30 wraps
        // and moves it by 34, so the column titles always start below it.
        sub->wrap = h > 16;
        y += h + 4;
    }
    addColumnTitles(head, shape, y);
    if (shape.headerFromSecondPage) {
        // The title band already carries the heading on the first page. The later pages repeat
        // only the company line and the column titles.
        r.firstPageHeader = false;
        Band* later = r.addBand(BandKind::PageHeader, 0, QStringLiteral("bdPageHeader"));
        addColumnTitles(later, shape, addCompanyLine(later, shape, PrintedCompanyName()));
    }
}

std::shared_ptr<bool> TRptListing::buildDetail(const ListingShape& shape) {
    const double width = shape.page.printableWidth();
    Band* det = m_report.addBand(BandKind::Detail, shape.rowHeight, QStringLiteral("bdDetail"));
    // Indexed like shape.columns; sumRow fills the entries of the total columns.
    m_rowValues.assign(shape.columns.size(), QVariant());
    for (size_t i = 0; i < shape.columns.size(); ++i) {
        const ListingColumn& c = shape.columns[i];
        // The cell's callback keeps its own copy of the column, since it runs long after this loop
        // has ended.
        const ListingColumn col = c;
        // A total column's value was taken for the sum just before the row is
        // printed: the cell formats that value rather than computing it again.
        auto text = c.total ? std::function<QVariant()>([this, col, i] {
            // The serials differ when sumRow has not run for the current row; the value is then
            // computed afresh instead of showing an earlier row's.
            return QVariant(m_rowValuesSerial == m_rowSerial ? formatCell(col, m_rowValues[i])
                                                             : CellText(col, Source()));
        })
                            : std::function<QVariant()>([this, col] { return QVariant(CellText(col, Source())); });
        Element* cell = det->addField(detailCellName(c), {c.x + 2, 1, c.width - 4, shape.rowHeight - 2},
                                      std::move(text), cellFont(), alignOf(c));
        cell->cell = cellKindOf(c);
        wrapCell(cell, c);
    }
    if (shape.rowRule) det->addLine(QStringLiteral("shpDocRule"), {0, 0, width, 1});
    // The cells whose font follows the row.
    std::vector<std::pair<Element*, std::function<int()>>> styled;
    for (const ListingColumn& c : shape.columns)
        if (c.style)
            if (Element* e = det->find(detailCellName(c))) styled.emplace_back(e, c.style);
    // Shared, because the callbacks of the sub-detail and gap bands still read it after this
    // function has returned.
    auto masterPrinted = std::make_shared<bool>(true);
    det->beforePrint = [this, masterPrinted, styled](Band& b, bool& print) {
        // Advanced for skipped rows too, so that values kept for an earlier row cannot pass for
        // this one's.
        ++m_rowSerial;
        ++m_rowsMet;
        const bool keep = !m_shape.printRow || m_shape.printRow();
        // With three rows of which the second is skipped, the printed ones are numbered 1 and 2,
        // or 1 and 3 when skipped rows take a number.
        if (keep || m_shape.skippedRowsTakeNumber) ++m_rowNo;
        *masterPrinted = keep;
        print = keep;
        if (!keep) {
            // A skipped row still reaches onRow, but it enters neither the totals nor the count of
            // printed rows.
            if (m_shape.onRow) m_shape.onRow();
            return;
        }
        ++m_printed;
        if (m_shape.boldRow) {
            const bool bold = m_shape.boldRow();
            // Set both ways, because the elements are reused from row to row and a bold row would
            // otherwise leave the next one bold.
            for (const auto& e : b.elements()) e->font.setBold(bold);
        }
        // Applied after boldRow, so a column's own style has the last word on its cell.
        for (const auto& [e, style] : styled) e->font = ReportFont(QStringLiteral("Arial"), 9, style());
        // Counts printed rows only, so the alternation holds across skipped ones: the second, the
        // fourth and so on are shaded. A rowColor replaces this shading.
        if (m_shape.alternateShading) b.color = m_printed % 2 == 0 ? ShadedRowColor() : QColor(Qt::white);
        if (m_shape.rowColor) b.color = m_shape.rowColor();
        // Before onRow, which thus finds the totals with this row included, and before the cells,
        // which reuse the values kept here.
        sumRow();
        if (m_shape.onRow) m_shape.onRow();
    };
    return masterPrinted;
}

// The printed row's total columns: added to the sums, and kept for its cells.
void TRptListing::sumRow() {
    for (size_t i = 0; i < m_shape.columns.size(); ++i) {
        const ListingColumn& c = m_shape.columns[i];
        if (!c.total) continue;
        // A value function is called once here and its result kept, so the cell prints the very
        // figure that was summed.
        QVariant v = c.value ? c.value() : Source().field(c.field);
        Money m = moneyOf(v);
        // An amount counts as it prints: the total is the sum of the printed rows.
        if (c.format == ColumnFormat::Money) {
            m = listing::PrintedAmount(m);
            // The cell must format the amount that was added. A value of another type is kept as
            // it came and converted again when the cell is formatted.
            if (v.metaType() == QMetaType::fromType<Money>()) v = QVariant::fromValue(m);
        }
        // The sums are keyed by field name, so two total columns must not share one: both would
        // add to the same sum.
        m_totals[c.field] += m;
        m_groupTotals[c.field] += m;
        if (i < m_rowValues.size()) m_rowValues[i] = std::move(v);
    }
    // Marks the kept values as this row's; the cells compare the two serials before using them.
    m_rowValuesSerial = m_rowSerial;
}

void TRptListing::buildSubDetail(const ListingSubDetail& sd, const std::shared_ptr<bool>& masterPrinted) {
    report::Report& r = m_report;
    Band* sub = r.addBand(BandKind::SubDetail, sd.rowHeight, QStringLiteral("bdSubDetail"));
    // The band keeps the pointer, as do its cells: the sub-detail's rows must live as long as the
    // report prints.
    sub->source = sd.rows;
    sub->openForMaster = sd.open;
    for (const ListingColumn& c : sd.columns) {
        const ListingColumn col = c;
        report::RowSource* rows = sd.rows;
        Element* cell = sub->addField(
            QStringLiteral("sd") + c.field, {c.x + 2, 1, c.width - 4, sd.rowHeight - 2},
            [this, col, rows] { return QVariant(CellText(col, *rows)); }, cellFont(), alignOf(c));
        cell->cell = cellKindOf(c);
        wrapCell(cell, c);
    }
    // The lines follow their master row: when printRow refused it, neither they nor their heading
    // print.
    sub->beforePrint = [masterPrinted](Band&, bool& print) { print = *masterPrinted; };
    if (sd.heading || sd.headingWithoutRows) {
        Band* sh = r.addBand(BandKind::Child, 16, QStringLiteral("bdSubDetailHeader"));
        const QFont font = ReportFont(QStringLiteral("Arial"), 8, report::Underline);
        for (const ListingColumn& c : sd.columns)
            sh->addText(QStringLiteral("lblLine") + c.field, {c.x + 2, 0, c.width - 4, 14}, c.title, font, alignOf(c));
        sh->beforePrint = [masterPrinted](Band&, bool& print) { print = *masterPrinted; };
        sub->header = sh;
        sub->headerWithoutRows = sd.headingWithoutRows;
    }
}

// A line of totals: a group footer's ("gtot", the group's sums or its stored
// totals) or the summary's ("tot"), the caption ending before the first figure.
void TRptListing::addTotals(Band* b, const ListingShape& shape, const QString& prefix, const QString& label, bool group,
                            std::function<QString()> caption) {
    const double width = shape.page.printableWidth();
    // Starts at the right edge and moves left to the first figure. With totals at 500 and 400 it
    // ends at 400: the caption stops at 394 and the rule runs from 400 to the edge. Without a
    // figure the caption takes nearly the whole width and the rule has no length.
    double firstX = width;
    // the caption ends before the first figure: a total, or in the
    // summary a text printed under its column
    for (const ListingColumn& c : shape.columns)
        if (!c.total && c.summary && !group) firstX = std::min(firstX, c.x);
    for (const ListingColumn& c : shape.columns) {
        if (!c.total) continue;
        firstX = std::min(firstX, c.x);
        const QString field = c.field;
        // A quantity's total at the quantity's precision, an amount's as amounts print.
        const bool quantity = c.format == ColumnFormat::Quantity;
        auto text = [quantity](Money m) {
            return QVariant(quantity ? listing::QuantityText(m, WC().PrintIntegerQty) : listing::MoneyText(m));
        };
        Element* total = b->addField(
            prefix + c.field, {c.x + 2, 3, c.width - 4, 16},
            [this, field, group, text] {
                if (group) {
                    // A figure stored for the group wins over the sum of its printed rows. A field
                    // with neither prints zero.
                    if (auto stored = m_groupStored.find(field); stored != m_groupStored.end())
                        return text(stored->second);
                    auto it = m_groupTotals.find(field);
                    return text(it == m_groupTotals.end() ? Money() : it->second);
                }
                // Read when the band prints, not when it is built, as the sums do not exist yet at
                // this point.
                return text(Total(field));
            },
            boldFont(), c.align ? *c.align : Qt::AlignRight | Qt::AlignVCenter);
        total->cell = report::CellKind::Number;
    }
    const QString name = prefix == QLatin1String("tot") ? QStringLiteral("lTotal") : QStringLiteral("lGroupTotal");
    // A first figure nearer than 6 to the left edge would give a negative width; it is held at 0.
    const QRectF rect(0, 3, std::max(0.0, firstX - 6), 16);
    if (caption) {
        // a caption naming a row (an article's designation) wraps when long
        Element* e = b->addField(
            name, rect, [caption] { return QVariant(caption()); }, boldFont(), Qt::AlignRight | Qt::AlignVCenter);
        wrapCell(e, ListingColumn{.wrap = true});
    } else {
        b->addText(name, rect, label, boldFont(), Qt::AlignRight | Qt::AlignVCenter);
    }
    b->addLine(QStringLiteral("shpTotalRule"), {firstX, 0, width - firstX, 1});
}

// The group's header, footer and gap; without a group, the gap after each row.
void TRptListing::buildGroups(const ListingShape& shape, const std::shared_ptr<bool>& masterPrinted) {
    report::Report& r = m_report;
    if (!shape.group) {
        if (shape.gapAfter <= 0) return;
        // Each row is a group of its own: the gap closes its sub-detail lines.
        Band* doc = r.addBand(BandKind::GroupHeader, 0, QStringLiteral("bdDocument"));
        doc->groupExpression = [this] { return QVariant(Source().recNo()); };
        Band* gap = r.addBand(BandKind::GroupFooter, shape.gapAfter, QStringLiteral("bdDocumentEnd"));
        // No gap after a skipped row, or the rows left out would show as blank space.
        gap->beforePrint = [masterPrinted](Band&, bool& print) { print = *masterPrinted; };
        doc->groupFooter = gap;
        return;
    }
    const double width = shape.page.printableWidth();
    const ListingGroup& g = *shape.group;
    Band* gh = r.addBand(BandKind::GroupHeader, 20, QStringLiteral("bdGroupHeader"));
    gh->groupExpression = g.key;
    gh->newPageOnGroup = g.newPage;
    if (g.fields.empty()) {
        auto title = g.title;
        Element* caption = gh->addField(
            QStringLiteral("lGroup"), {0, 2, width, 16}, [title] { return QVariant(title ? title() : QString()); },
            boldFont());
        // a long caption wraps, unless the column titles follow it on the band
        if (!g.columnTitles) wrapCell(caption, ListingColumn{.wrap = true});
    }
    for (const ListingColumn& c : g.fields) {
        const ListingColumn col = c;
        Element* cell = gh->addField(
            c.name.isEmpty() ? QStringLiteral("g") + c.field : c.name, {c.x, 3, c.width, 16},
            [this, col] { return QVariant(CellText(col, Source())); }, boldFont(), alignOf(c));
        cell->cell = cellKindOf(c);
        wrapCell(cell, c);
    }
    // The titles start at 22, under the caption line, and addColumnTitles raises the band from 20
    // to 46.
    if (g.columnTitles) addColumnTitles(gh, shape, 22);
    gh->beforePrint = [this](Band&, bool&) {
        // Both maps hold one group only, and are emptied as its header starts, before any of its
        // rows is summed. The stored figures are read at the same moment, from the row the source
        // then stands on.
        m_groupTotals.clear();
        m_groupStored.clear();
        if (!m_shape.group) return;
        // Each pair gives the total column's field, then the source field that holds its ready
        // figure.
        for (const auto& [total, field] : m_shape.group->storedTotals)
            m_groupStored[total] = moneyOf(Source().field(field));
        if (m_shape.group->onStart) m_shape.group->onStart();
    };
    if (!g.totalLabel.isEmpty() || g.footerCaption) {
        Band* gf = r.addBand(BandKind::GroupFooter, 22, QStringLiteral("bdGroupFooter"));
        addTotals(gf, shape, QStringLiteral("gtot"), g.totalLabel, true, g.footerCaption);
        // A footer that prints a stored total: the summary adds the
        // stored totals printed, not the rows, so that it is the sum of
        // the sub-totals above it.
        gf->beforePrint = [this](Band&, bool& print) {
            if (print && m_shape.group && m_shape.group->printFooter) print = m_shape.group->printFooter();
            if (!print) return;
            // Reached only when the footer prints: with footers of 100 and 50 printed and one of
            // 30 suppressed, the summary shows 150.
            for (const auto& [field, amount] : m_groupStored) m_storedSums[field] += amount;
        };
        gh->groupFooter = gf;
    }
    if (shape.gapAfter > 0) {
        Band* gap = r.addBand(BandKind::Child, shape.gapAfter, QStringLiteral("bdGroupGap"));
        // With a footer the gap hangs under it as its child band; without one the gap itself
        // serves as the group's footer.
        if (gh->groupFooter)
            gh->groupFooter->child = gap;
        else
            gh->groupFooter = gap;
    }
}

// The summary: the column totals (and the texts under the columns it does not
// total), the listing's own lines, then its notes.
void TRptListing::buildSummary(const ListingShape& shape) {
    const bool anyTotal =
        std::any_of(shape.columns.begin(), shape.columns.end(), [](const ListingColumn& c) { return c.total; });
    // Column totals are printed only under a label; a listing that wants none leaves totalLabel
    // empty.
    const bool totals = anyTotal && !shape.totalLabel.isEmpty();
    if (!totals && shape.summaryLines.empty() && shape.notes.empty()) return;
    const double width = shape.page.printableWidth();
    Band* sum = m_report.addBand(BandKind::Summary, 24, QStringLiteral("bdSummary"));
    if (totals) {
        addTotals(sum, shape, QStringLiteral("tot"), shape.totalLabel, false);
        for (const ListingColumn& c : shape.columns) {
            // A total column is passed over even if it has a summary text: addTotals has already
            // placed its figure there, under the same name.
            if (!c.summary || c.total) continue;
            auto text = c.summary;
            sum->addField(
                QStringLiteral("tot") + c.field, {c.x + 2, 3, c.width - 4, 16}, [text] { return QVariant(text()); },
                boldFont(), Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    double ly = anyTotal ? 24 : 4;
    int i = 0;
    // Each line takes 18. Under a totals line the first stands at 24 and the second at 42, and the
    // band then ends at 64.
    for (const auto& [caption, text] : shape.summaryLines) {
        sum->addText(QStringLiteral("lSum%1").arg(i), {0, ly, width * 0.6, 16}, caption, boldFont(),
                     Qt::AlignRight | Qt::AlignVCenter);
        auto t = text;
        sum->addField(
            QStringLiteral("vSum%1").arg(i), {width * 0.6 + 6, ly, width * 0.4 - 6, 16},
            [t] { return QVariant(t ? t() : QString()); }, boldFont(), Qt::AlignRight | Qt::AlignVCenter);
        ly += 18;
        ++i;
    }
    sum->height = ly + 4;
    if (shape.notes.empty()) return;
    double ny = sum->height;
    // Notes are stacked by their declared heights: after a band height of 64, a note of height 16
    // with a gap of 6 stands at 70 and brings the band to 92. A width of 0 extends the note to the
    // right edge.
    for (const ListingNote& n : shape.notes) {
        ny += n.gapBefore;
        auto text = n.text;
        Element* e = sum->addField(
            n.name, {n.x, ny, n.width > 0 ? n.width : width - n.x, n.height},
            [text] { return QVariant(text ? text() : QString()); }, ReportFont(QStringLiteral("Arial"), 10, n.style),
            n.align);
        e->wrap = n.wrap;
        // A wrapping note may also grow, so that a text longer than the declared height is not
        // cut.
        e->stretch = n.wrap;
        ny += n.height;
    }
    sum->height = ny + 6;
}

void TRptListing::buildPageFooter(const ListingShape& shape) {
    const double width = shape.page.printableWidth();
    Band* foot = m_report.addBand(BandKind::PageFooter, 22, QStringLiteral("bdPageFooter"));
    foot->addLine(QStringLiteral("shpFooterRule"), {0, 0, width, 1});
    // With the date and time on the left the page number is centred: on a width of 720 it takes
    // 300 to 420. Otherwise it is set against the right edge.
    if (shape.footerDateTime) {
        foot->addSystem(QStringLiteral("lPrinted"), {0, 4, 200, 16}, report::SystemData::DateTime, QString(),
                        cellFont(), Qt::AlignLeft | Qt::AlignVCenter);
        foot->addSystem(QStringLiteral("lPage"), {width / 2 - 60, 4, 120, 16}, report::SystemData::PageNumber,
                        QStringLiteral("Page : "), cellFont(), Qt::AlignHCenter | Qt::AlignVCenter);
    } else {
        foot->addSystem(QStringLiteral("lPage"), {width - 120, 4, 120, 16}, report::SystemData::PageNumber,
                        QStringLiteral("Page : "), cellFont(), Qt::AlignRight | Qt::AlignVCenter);
    }
    if (shape.footerText)
        foot->addText(shape.footerText->name, {0, 4, shape.footerText->width, 16}, shape.footerText->text,
                      shape.footerText->font);
}

// Enters the class in two registries, this one and the general one of layouts, so it can be
// created as a listing or as a plain layout. Here, a second registration under the same name
// replaces the first.
void RegisterListing(const QString& className, ListingFactory factory) {
    listings()[className] = factory;
    RegisterLayout(className, [factory]() -> std::unique_ptr<TRptLayout> { return factory(); });
}

// Gives null for an unregistered name, so the caller must test the result.
std::unique_ptr<TRptListing> CreateListing(const QString& className) {
    auto it = listings().find(className);
    return it == listings().end() ? nullptr : it->second();
}

// In the map's order, thus sorted by name whatever the order of registration.
QStringList RegisteredListings() {
    QStringList names;
    for (const auto& [name, f] : listings()) names << name;
    return names;
}

QString TRptListing::NothingToPrint() const {
    // Tests the rows met, not the rows printed: when printRow skips every row, no message is
    // given. The count restarts at each onStart, so the answer has a meaning only after a run.
    return m_rowsMet == 0 ? QStringLiteral("Aucune ligne ne correspond aux critères choisis.") : QString();
}

// Asks Check first so that a refusal appears as a message box instead of the exception onPrepare
// would throw. True means the listing was handed to RunLayout, not that any row was printed.
bool RunListing(TRptListing& listing, QWidget* parent) {
    const QString refusal = listing.Check();
    if (!refusal.isEmpty()) {
        InfoBox(refusal);
        return false;
    }
    RunLayout(listing, parent);
    return true;
}
