/*
 * Turns a map of styled cells into an .xlsx file and supplies the blocks that exported sheets have
 * in common. A caller fills a SheetCells with the letterhead, title row, grid and foot, then
 * passes it to WriteSheetCells, which has fillSheetCells write a partial file through
 * libxlsxwriter. The Put and Style functions only touch the map, so a cell can receive its style
 * and its content in either order. Rows count from 1 in the map and columns from 0.
 */
#include "sales/SheetWriter.h"
#include "core/UDossier.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>
#include <xlsxwriter.h>

#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "platform/Memory.h"
#include "platform/SafeFiles.h"
#include "platform/WorkbookNumbers.h"
#include "documents/DocTotals.h"
#include "ui/GridExport.h"

namespace {

// Writes the whole workbook under `fileName`, which is the partial name WriteSheetCells receives
// from WritePrivateFile, not the final one. `why` may be null.
bool fillSheetCells(const SheetCells& m, const QString& fileName, QString* why) {
    KeepFreedMemoryForLargeOutputs();
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* wb = workbook_new(path.constData());
    // Every failure leaves through here, so that no half-written file stays behind and the reason
    // is set in one place.
    auto fail = [&](const QString& reason) {
        QFile::remove(fileName);
        if (why) *why = reason;
        return false;
    };
    if (!wb) return fail(WriteFailureReason(fileName));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    // One workbook format per distinct style, shared by all the cells that have it. The formats
    // belong to the workbook and must not be used once workbook_close() has run.
    std::map<SheetStyle, lxw_format*> formats;
    auto formatOf = [&](const SheetStyle& st) -> lxw_format* {
        // A null format means the default one, so plain cells create none.
        if (st.plain()) return nullptr;
        auto it = formats.find(st);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (st.bold) format_set_bold(f);
        if (st.italic) format_set_italic(f);
        if (st.size) format_set_font_size(f, st.size);
        if (st.align == 1) format_set_align(f, LXW_ALIGN_LEFT);
        if (st.align == 2) format_set_align(f, LXW_ALIGN_RIGHT);
        if (st.bottom) format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
        if (st.bTop) format_set_top(f, LXW_BORDER_THICK);
        if (st.bLeft) format_set_left(f, LXW_BORDER_THICK);
        if (st.bRight) format_set_right(f, LXW_BORDER_THICK);
        if (st.bBottom) format_set_bottom(f, LXW_BORDER_THICK);
        if (!st.numFormat.isEmpty()) format_set_num_format(f, st.numFormat.constData());
        formats[st] = f;
        return f;
    };
    // Holds the first error met. Both loops stop on it, but control still reaches
    // workbook_close().
    lxw_error e = LXW_NO_ERROR;
    for (const auto& [w, width] : m.widths) {
        e = worksheet_set_column(ws, lxw_col_t(w), lxw_col_t(w), width, nullptr);
        if (e != LXW_NO_ERROR) break;
    }
    for (const auto& [pos, cell] : m.cells()) {
        if (e != LXW_NO_ERROR) break;
        // The map's rows start at 1 and the library's at 0, so map row 1 is written as row 0;
        // columns already agree.
        const lxw_row_t r = lxw_row_t(pos.first - 1);
        const lxw_col_t c = lxw_col_t(pos.second);
        lxw_format* f = formatOf(cell.style);
        switch (cell.kind) {
        case SheetCell::Text: {
            // no blank before a text (a caption keeps the blank after it)
            qsizetype lead = 0;
            while (lead < cell.text.size() && cell.text.at(lead).isSpace()) ++lead;
            const QString shown = cell.text.mid(lead);
            if (shown.isEmpty()) {
                // A text made only of blanks is written as an empty cell, and only if it has a
                // style to show, such as a border.
                if (f) e = worksheet_write_blank(ws, r, c, f);
            } else {
                // An Excel cell holds at most 32767 characters; a longer text is cut there.
                e = worksheet_write_string(ws, r, c, shown.left(32767).toUtf8().constData(), f);
            }
            break;
        }
        case SheetCell::Number: e = worksheet_write_number(ws, r, c, cell.number, f); break;
        case SheetCell::Blank:
            if (f) e = worksheet_write_blank(ws, r, c, f);
            break;
        }
    }
    // Closing writes the file and frees the workbook with its formats, so it is done even after a
    // cell error. That earlier error is then reported before any from the closing.
    const lxw_error closed = workbook_close(wb);
    if (e != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(e)));
    if (closed != LXW_NO_ERROR) {
        // The library's words go to the log; the user reads what failed where.
        qWarning().noquote() << "Classeur non écrit :" << fileName << lxw_strerror(closed);
        return fail(WriteFailureReason(fileName));
    }
    QString reason;
    // This works on the file by its name, so it has to come after the close.
    if (!ShortestWorkbookNumbers(fileName, &reason)) return fail(reason);
    return true;
}

} // namespace

bool WriteSheetCells(const SheetCells& m, const QString& fileName, QString* why) {
    // Cleared first so that a reason left from an earlier call is not taken for this one's.
    if (why) why->clear();
    // The sheet holds the dossier's data: private to its user, and under its
    // name only once complete.
    return WritePrivateFile(
        fileName, [&](const QString& partial) { return fillSheetCells(m, partial, why); }, why);
}

// Appends to `columns` and `rows` without emptying them, and leaves both as they are when there is
// no grid or model. Rows the model loads on demand are fetched first, since rowCount() counts only
// those already loaded.
void ReadShownGrid(QTableView* grid, QList<ShownColumn>& columns, QList<QStringList>& rows) {
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model) return;
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    QList<int> logical;
    QHeaderView* header = grid->horizontalHeader();
    for (int v = 0; v < model->columnCount(); ++v) {
        // The user may have moved columns: `v` is the place on screen and `l` the model's column.
        // With model columns 0, 1, 2 shown as 2, 0, 1 and column 0 hidden, `logical` becomes 2, 1.
        const int l = header->logicalIndex(v);
        if (l < 0 || grid->isColumnHidden(l)) continue;
        logical << l;
        columns << ShownColumn{model->headerData(l, Qt::Horizontal).toString(), grid->columnWidth(l)};
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList texts;
        for (int l : logical) texts << model->index(r, l).data(Qt::DisplayRole).toString();
        rows << texts;
    }
}

QString NewSheetFileName(const QString& dir, const QString& prefix) {
    QDir().mkpath(dir);
    // The two-argument arg() replaces both marks in one pass, so a "%2" inside the prefix is kept
    // as it is.
    return QDir(dir).filePath(
        QStringLiteral("%1_%2.xlsx")
            .arg(prefix, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"))));
}

void OpenSheetFile(const QString& fileName) { OpenExportedFile(fileName); }

SheetCompany SheetCompanyNow() {
    const WorkingContext& wc = WC();
    // The values are matched to SheetCompany's members by position, and all are strings: the
    // compiler would not notice two of them swapped.
    return {PrintedCompanyName(), wc.CompanyActivity, wc.CompanyAddress, wc.CompanyCity, wc.CompanyPhone,
            wc.CompanyFax,        wc.CompanyRC,       wc.CompanyRIB,     wc.CompanyMF,   wc.CompanyAI};
}

void PutSheetLetterhead(SheetCells& m, const SheetCompany& c) {
    m.range(1, ColA, 4, ColA, [](SheetStyle& st) {
        st.bold = true;
        st.align = 1;
        st.bottom = true;
    });
    // The order of these two ranges matters: row 2 is in both, and the later one leaves it at 10
    // while row 1 keeps 14.
    m.range(1, ColA, 2, ColA, [](SheetStyle& st) { st.size = 14; });
    m.range(2, ColA, 3, ColA, [](SheetStyle& st) { st.size = 10; });
    m.text(1, ColA, c.statut);
    m.text(2, ColA, c.activity);
    m.text(4, ColA, QStringLiteral("Adresse : ") + c.address + QStringLiteral(", ") + c.city);
    m.text(5, ColA, QStringLiteral("Tél. : ") + c.phone);
    m.text(5, ColE, c.rc);
    m.text(6, ColA, QStringLiteral("Fax  : ") + c.fax);
    m.text(6, ColE, c.rib);
    m.text(7, ColE, c.mf);
    m.text(8, ColE, c.ai);
}

void StyleSheetTitleRow(SheetCells& m, int h) {
    // Only styles are set here; text() later changes the kind and the text of a cell and keeps its
    // borders.
    m.range(h, ColA, h, ColI, [](SheetStyle& st) {
        st.bold = true;
        st.size = 8;
        st.bottom = true;
        st.bTop = st.bLeft = st.bRight = st.bBottom = true;
    });
    m.range(h, ColA, h, ColC, [](SheetStyle& st) { st.align = 1; });
    m.range(h, ColD, h, ColI, [](SheetStyle& st) { st.align = 2; });
}

int PutSheetGrid(SheetCells& m, int h, const QList<ShownColumn>& columns, const QList<QStringList>& rows) {
    for (int c = 0; c < columns.size(); ++c) {
        m.text(h, c, columns[c].title.trimmed());
        // An integer division: 64 pixels give 8 characters, 70 also give 8.
        m.widths[c] = columns[c].widthPx / 8;
    }
    int row = h + 1;
    for (const QStringList& line : rows) {
        // A line shorter than the titles leaves its last cells unset, and texts beyond the last
        // title are dropped.
        for (int c = 0; c < columns.size() && c < line.size(); ++c) m.printed(row, c, line[c]);
        ++row;
    }
    return row;
}

SheetTotals SheetTotalsOf(const DocTotalsValue& t, const QString& totalToPayText) {
    // Matched by position too. The amount to pay goes in twice: as a value for the words and as
    // the label's text for the cell.
    return {t.amountHT, t.discount, t.amountTVA, t.stampDuty, t.totalToPay(), totalToPayText};
}

void PutSheetFoot(SheetCells& m, int n, const SheetTotals& s, bool inWords, SheetTotalLines lines) {
    m.range(n, ColA, n, ColI, [](SheetStyle& st) { st.bTop = true; });
    // Eight rows are enough for the longest foot. With n = 20, words, a discount and a stamp duty,
    // H.T is on row 22, REMISE 23, H.T NET 24, T.V.A 25, TIMBRE 26 and the amount to pay 27, which
    // is n + 7.
    m.range(n, ColI, n + 7, ColI, [](SheetStyle& st) {
        st.bold = true;
        st.size = 10;
        st.align = 2;
        st.bottom = true;
    });
    int t = n;
    if (inWords) {
        m.text(n, ColB, QStringLiteral("Arrêtée la présente facture à la somme de : "));
        m.text(n + 1, ColB, AmountInWords(s.totalToPay));
        m.at(n + 1, ColB).style.italic = true;
        m.at(n + 1, ColB).style.bold = true;
        m.at(n + 1, ColB).style.size = 8;
        // The words take row n + 1, so the totals start at n + 2 with them and at n + 1 without.
        t = n + 1;
    }
    if (lines == SheetTotalLines::None) return;
    // HtVatToPay leaves out the discount and the stamp duty even when they are not zero.
    const bool all = lines == SheetTotalLines::All;
    ++t;
    m.text(t, ColG, QStringLiteral("TOTAL H.T : "));
    m.number(t++, ColI, s.amountHT);
    // The gross, its discount and the net, as the invoice prints them.
    if (all && !s.discount.isZero()) {
        m.text(t, ColG, QStringLiteral("REMISE : "));
        m.number(t++, ColI, s.discount);
        m.text(t, ColG, QStringLiteral("H.T NET : "));
        m.number(t++, ColI, s.amountHT - s.discount);
    }
    m.text(t, ColG, QStringLiteral("T.V.A : "));
    m.number(t++, ColI, s.amountTVA);
    if (all && !s.stampDuty.isZero()) {
        m.text(t, ColG, QStringLiteral("TIMBRE : "));
        m.number(t++, ColI, s.stampDuty);
    }
    // The amount to pay as the editor's label shows it, a number.
    m.text(t, ColG, QStringLiteral("TOTAL A PAYER : "));
    // printed() turns the label's text into a number with the decimals it shows; a text it cannot
    // read as a number or a date stays a text.
    m.printed(t, ColI, s.totalToPayText);
}
