#include "report/Outputs.h"
#include <QDebug>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <xlsxwriter.h>
#include "platform/SafeFiles.h"
#include "platform/WorkbookNumbers.h"
#include "report/PageStore.h"
#include "report/Report.h"

namespace report {

namespace {
QPageLayout layoutOf(const Page& p) {
    QSizeF mm(UnitsToMm(p.size.width()), UnitsToMm(p.size.height()));
    return QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
} // namespace

namespace {
// A PDF file written a page at a time, each page painted as it is handed and
// then dropped by its caller. A start again (a report run once more) writes
// the file afresh. The writer paints into a file of ours, whose errors are
// read at the end: a paper cut short by a full disk is no paper.
class PdfPages final : public PageSink {
public:
    explicit PdfPages(QString fileName) : m_fileName(std::move(fileName)) {}
    void start(const QString& title) override {
        if (m_painter.isActive()) m_painter.end();
        m_writer.reset();
        m_file = std::make_unique<QFile>(m_fileName);
        m_count = 0;
        m_failed = false;
        m_why.clear();
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(m_file->errorString());
            return;
        }
        m_writer = std::make_unique<QPdfWriter>(m_file.get());
        m_writer->setResolution(600);
        m_writer->setTitle(title);
        m_writer->setCreator(QStringLiteral("Nardex"));
    }
    void page(const Page& page) override {
        if (!m_writer || m_failed) return;
        m_writer->setPageLayout(layoutOf(page));
        if (m_count == 0) {
            if (!m_painter.begin(m_writer.get())) {
                fail(m_file->errorString());
                return;
            }
        } else {
            m_writer->newPage();
        }
        ++m_count;
        m_painter.save();
        BeginDesignUnits(m_painter);
        PaintPage(page, m_painter);
        m_painter.restore();
    }
    // The file complete and on the disk; false (the reason in why()) when it
    // could not be written whole.
    bool finish() {
        if (!m_writer || m_failed) return false;
        bool painted = false;
        if (m_count == 0) {
            QPainter p;
            painted = p.begin(m_writer.get()) && p.end();
        } else {
            painted = m_painter.end();
        }
        m_writer.reset();
        QString why;
        const bool written = FinishWrittenFile(*m_file, &why) && painted;
        if (!written) m_why = why.isEmpty() ? WriteFailureReason(m_fileName) : why;
        return written;
    }
    const QString& why() const { return m_why; }

private:
    void fail(const QString& systemText) {
        m_failed = true;
        m_why = WriteFailureReason(m_fileName, systemText);
    }
    QString m_fileName;
    std::unique_ptr<QFile> m_file; // outlives the writer that paints into it
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_count = 0;
    bool m_failed = false;
    QString m_why;
};

// Writes the pages one at a time: `pageAt(i)` gives page i (a reference into
// pages in memory, or a page read back from a store and dropped once painted).
template <class PageAt>
bool paintPdfPages(const QString& title, int count, PageAt pageAt, const QString& fileName, QString* why) {
    PdfPages pdf(fileName);
    pdf.start(title);
    for (int i = 0; i < count; ++i) pdf.page(pageAt(i));
    const bool ok = pdf.finish();
    if (!ok && why) *why = pdf.why();
    return ok;
}

// The paper holds the dossier's data: the file is its owner's only, whatever
// the umask, and takes its name once complete.
template <class PageAt>
bool writePdfPages(const QString& title, int count, PageAt pageAt, const QString& fileName, QString* why) {
    return WritePrivateFile(
        fileName, [&](const QString& partial) { return paintPdfPages(title, count, pageAt, partial, why); }, why);
}

template <class PageAt>
bool printPageRange(int n, PageAt pageAt, QPrinter& printer, int fromPage, int toPage, int copies) {
    if (n == 0) return true;
    int from = fromPage <= 0 ? 1 : std::min(fromPage, n);
    int to = toPage <= 0 ? n : std::min(toPage, n);
    if (to < from) std::swap(from, to);
    copies = std::max(1, copies);
    int ownCopies = copies;
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
        ownCopies = 1;
    } else {
        printer.setCopyCount(1);
    }
    printer.setFullPage(true);
    QPainter painter;
    bool first = true;
    for (int c = 0; c < ownCopies; ++c) {
        for (int i = from; i <= to; ++i) {
            decltype(auto) page = pageAt(i - 1);
            printer.setPageLayout(layoutOf(page));
            if (first) {
                if (!painter.begin(&printer)) return false;
            } else {
                printer.newPage();
            }
            first = false;
            painter.save();
            // The printer's origin is the paper's corner (full page).
            BeginDesignUnits(painter);
            PaintPage(page, painter);
            painter.restore();
        }
    }
    return painter.end();
}
} // namespace

bool WritePdf(const ReportPages& pages, const QString& fileName, QString* why) {
    return writePdfPages(
        pages.title, pages.count(), [&](int i) -> const Page& { return pages.pages[size_t(i)]; }, fileName, why);
}

bool WritePdf(const PageStore& pages, const QString& fileName, QString* why) {
    return writePdfPages(
        pages.title, pages.count(), [&](int i) { return pages.page(i); }, fileName, why);
}

bool WritePdf(const PageStore& pages, const QString& fileName, int fromPage, int toPage, int copies, QString* why) {
    const int n = pages.count();
    std::vector<int> order;
    if (n > 0) {
        int from = fromPage <= 0 ? 1 : std::min(fromPage, n);
        int to = toPage <= 0 ? n : std::min(toPage, n);
        if (to < from) std::swap(from, to);
        for (int c = 0; c < std::max(1, copies); ++c)
            for (int i = from; i <= to; ++i) order.push_back(i - 1);
    }
    return writePdfPages(
        pages.title, int(order.size()), [&](int i) { return pages.page(order[size_t(i)]); }, fileName, why);
}

bool WritePdf(Report& report, const QString& fileName, QString* why) {
    return WritePrivateFile(
        fileName,
        [&](const QString& partial) {
            PdfPages pdf(partial);
            report.generateTo(pdf);
            const bool ok = pdf.finish();
            if (!ok && why) *why = pdf.why();
            return ok;
        },
        why);
}

void SelectPrinter(QPrinter& printer, const QString& printerName) {
    if (printerName.isEmpty() || printerName == QLatin1String("-1")) {
        QPrinterInfo def = QPrinterInfo::defaultPrinter();
        if (!def.isNull()) printer.setPrinterName(def.printerName());
        return;
    }
    printer.setPrinterName(printerName);
}

bool PrintPages(const ReportPages& pages, QPrinter& printer, int fromPage, int toPage, int copies) {
    return printPageRange(
        pages.count(), [&](int i) -> const Page& { return pages.pages[size_t(i)]; }, printer, fromPage, toPage, copies);
}

bool PrintPages(const PageStore& pages, QPrinter& printer, int fromPage, int toPage, int copies) {
    return printPageRange(
        pages.count(), [&](int i) { return pages.page(i); }, printer, fromPage, toPage, copies);
}

bool PrintReport(Report& report, QPrinter& printer, int fromPage, int toPage, int copies) {
    PageStore pages;
    report.generateTo(pages);
    return PrintPages(pages, printer, fromPage, toPage, copies);
}

namespace {
// The texts of the pages, pages one below the other: a first pass gathers the
// left positions of the columns, a second writes the rows a page at a time,
// so that only one page is in memory (pages read back from a store).
//
// One sheet holds every page: a page's heading printed again on the pages
// after the first goes in once, and the foot once, after the last page's rows.
// A heading is left out where the first page (or a heading already written)
// holds the same text in the same place; a heading of its own (another
// document's number on its first page) stays.
class SheetTexts {
public:
    bool take(const Item& it, int page, int count) {
        const std::pair<QString, int> key{it.text, int(std::lround(it.rect.left()))};
        if (page == 0) m_seen.insert(key);
        switch (it.role) {
        case PageRole::Body: return true;
        case PageRole::Foot: return page == count - 1;
        case PageRole::RepeatedHeading: return page == 0 || m_seen.insert(key).second;
        }
        return true;
    }

private:
    std::set<std::pair<QString, int>> m_seen;
};

template <class PageAt>
bool fillXlsxPages(int count, PageAt pageAt, const QString& fileName, QString* why) {
    // Columns: every distinct left used anywhere in the report.
    std::vector<double> lefts;
    SheetTexts columnTexts;
    for (int i = 0; i < count; ++i) {
        decltype(auto) page = pageAt(i);
        for (const Item* it : page.textsInReadingOrder())
            if (columnTexts.take(*it, i, count)) lefts.push_back(it->rect.left());
        std::sort(lefts.begin(), lefts.end());
        lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
    }
    std::vector<double> cols;
    for (double l : lefts)
        if (cols.empty() || l - cols.back() > 4.0) cols.push_back(l);
    auto colOf = [&](double left) {
        int best = 0;
        for (int i = 0; i < int(cols.size()); ++i)
            if (cols[i] <= left + 4.0) best = i;
        return best;
    };

    // Each row goes to disk once the next one starts (its texts written in
    // the row, not in a table of shared strings): a year's report of
    // thousands of pages is not held in memory.
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
    if (!wb) {
        if (why) *why = WriteFailureReason(fileName);
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    // Amounts go in as numbers, shown as the listing prints them: grouped
    // thousands and its decimals (one format per count of decimals, bold or not).
    std::map<std::pair<int, bool>, lxw_format*> numberFormats;
    auto numberFormat = [&](int decimals, bool isBold) {
        lxw_format*& f = numberFormats[{decimals, isBold}];
        if (!f) {
            f = workbook_add_format(wb);
            format_set_num_format(f, WorkbookAmountFormat(decimals).constData());
            if (isBold) format_set_bold(f);
        }
        return f;
    };
    lxw_format* dateFormat = nullptr;
    auto dateFormatOf = [&] {
        if (!dateFormat) {
            dateFormat = workbook_add_format(wb);
            format_set_num_format(dateFormat, WorkbookDateFormat().constData());
        }
        return dateFormat;
    };
    // Rows: every distinct text top of a page, a page's rows after the rows
    // of the page above it, in order.
    struct Cell {
        double top, left;
        QString text;
        bool bold;
        CellKind kind;
    };
    std::vector<Cell> cells;
    int row = -1;
    double rowTop = -1e9, offset = 0;
    std::map<int, QString> rowCells; // the texts written in the current row, by column
    SheetTexts sheetTexts;
    for (int i = 0; i < count; ++i) {
        decltype(auto) page = pageAt(i);
        cells.clear();
        for (const Item* it : page.textsInReadingOrder())
            if (sheetTexts.take(*it, i, count))
                cells.push_back({offset + it->rect.top(), it->rect.left(), it->text, it->font.bold(), it->cell});
        offset += page.size.height();
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            if (std::abs(a.top - b.top) > 2.0) return a.top < b.top;
            return a.left < b.left;
        });
        for (const Cell& c : cells) {
            if (row < 0 || c.top - rowTop > 2.0) {
                ++row;
                rowTop = c.top;
                rowCells.clear();
            }
            const int col = colOf(c.left);
            auto [at, first] = rowCells.try_emplace(col, c.text);
            // Two texts in one cell are a text; one text is what its element
            // says it holds: a number (whole numbers too), a date, a code or
            // a text. A text whose element says nothing is read as printed:
            // a figure with decimals or groups, a date; an ungrouped integer
            // may be a code and stays a text.
            CellKind kind = c.kind;
            if (!first) {
                at->second += QLatin1Char(' ') + c.text;
                kind = CellKind::Text;
            }
            const QString& text = at->second;
            const lxw_row_t r = lxw_row_t(row);
            const lxw_col_t k = lxw_col_t(col);
            if (kind == CellKind::Auto || kind == CellKind::Number) {
                if (const std::optional<PrintedNumber> n = ReadPrintedNumber(text, kind == CellKind::Number)) {
                    worksheet_write_number(ws, r, k, n->value, numberFormat(n->decimals, c.bold));
                    continue;
                }
            }
            if (kind == CellKind::Auto || kind == CellKind::Date) {
                if (const QDate d = ReadPrintedDate(text); d.isValid()) {
                    worksheet_write_number(ws, r, k, WorkbookDateSerial(d), dateFormatOf());
                    continue;
                }
            }
            const QString shown = text.trimmed();
            if (!shown.isEmpty()) worksheet_write_string(ws, r, k, shown.toUtf8().constData(), c.bold ? bold : nullptr);
        }
    }
    const lxw_error closed = workbook_close(wb);
    if (closed != LXW_NO_ERROR) {
        // The library's own words go to the log; the user reads what failed where.
        qWarning().noquote() << "Classeur non écrit :" << fileName << lxw_strerror(closed);
        if (why) *why = WriteFailureReason(fileName);
        return false;
    }
    return ShortestWorkbookNumbers(fileName, why);
}
} // namespace

// The workbook is written private to its user and takes its name once complete.
template <class PageAt>
bool writeXlsxPages(int count, PageAt pageAt, const QString& fileName, QString* why) {
    return WritePrivateFile(
        fileName, [&](const QString& partial) { return fillXlsxPages(count, pageAt, partial, why); }, why);
}

bool WriteXlsx(const ReportPages& pages, const QString& fileName, QString* why) {
    return writeXlsxPages(
        pages.count(), [&](int i) -> const Page& { return pages.pages[size_t(i)]; }, fileName, why);
}

bool WriteXlsx(const PageStore& pages, const QString& fileName, QString* why) {
    return writeXlsxPages(
        pages.count(), [&](int i) { return pages.page(i); }, fileName, why);
}

} // namespace report
