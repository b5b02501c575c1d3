// The export of a 500-line document to an .xlsx sheet against a bare
// libxlsxwriter program writing the same cells and formats.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>
#include "BenchUtil.h"
#include "salesdocs/DocExport.h"

namespace {

// Builds the input both sides share: nine columns, and in each row nine texts made of the row and
// column numbers, so row 2, column 3 holds "2.3". No two cells of the grid repeat a text, so the
// workbook's shared string table gets an entry for each one.
DocExportSheet Sheet(int lines) {
    DocExportSheet s;
    s.statut = QStringLiteral("SARL NARDEX");
    s.number = QStringLiteral("00042");
    s.date = QStringLiteral("05/03/2026");
    for (int c = 0; c < 9; ++c) s.columns << ShownColumn{QStringLiteral("Colonne %1").arg(c), 80};
    for (int i = 0; i < lines; ++i) {
        QStringList r;
        for (int c = 0; c < 9; ++c) r << QStringLiteral("%1.%2").arg(i).arg(c);
        s.rows << r;
    }
    // Fixed amounts, not sums of the rows. Bare() writes the same three as literals, so a change
    // here has to be made there too.
    s.amountHT = Money(1000);
    s.amountTVA = Money(190);
    s.totalToPay = Money(1190);
    s.totalToPayText = QStringLiteral("1 190,00");
    return s;
}

// The same cells written straight through libxlsxwriter.
void Bare(const DocExportSheet& s, const QByteArray& file) {
    lxw_workbook* wb = workbook_new(file.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_align(head, LXW_ALIGN_LEFT);
    lxw_format* title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_font_size(title, 8);
    format_set_border(title, LXW_BORDER_THICK);
    lxw_format* rule = workbook_add_format(wb);
    format_set_top(rule, LXW_BORDER_THICK);
    lxw_format* total = workbook_add_format(wb);
    format_set_bold(total);
    format_set_align(total, LXW_ALIGN_RIGHT);
    worksheet_write_string(ws, 0, 0, s.statut.toUtf8().constData(), head);
    worksheet_write_string(ws, 10, 1, ("BON DE LIVRAISON N°  : " + s.number).toUtf8().constData(), title);
    worksheet_write_string(ws, 11, 1, ("DATE  : " + s.date).toUtf8().constData(), nullptr);
    for (int c = 0; c < s.columns.size(); ++c) {
        // Column widths are in characters, not pixels: 80 px / 8 gives 10.
        worksheet_set_column(ws, c, c, s.columns[c].widthPx / 8, nullptr);
        worksheet_write_string(ws, 15, c, (" " + s.columns[c].title).toUtf8().constData(), title);
    }
    // Rows count from 0, so the lines start directly under the titles of row 15.
    int row = 16;
    for (const QStringList& r : s.rows) {
        for (int c = 0; c < r.size(); ++c) worksheet_write_string(ws, row, c, r[c].toUtf8().constData(), nullptr);
        ++row;
    }
    // After 500 lines row is 516; this makes it 518 for the thick rule, with the totals on 519 to
    // 521.
    row += 2;
    for (int c = 0; c < 9; ++c) worksheet_write_blank(ws, row, c, rule);
    worksheet_write_string(ws, row + 1, 6, "TOTAL H.T : ", nullptr);
    worksheet_write_number(ws, row + 1, 8, 1000, total);
    worksheet_write_string(ws, row + 2, 6, "T.V.A : ", nullptr);
    worksheet_write_number(ws, row + 2, 8, 190, total);
    worksheet_write_string(ws, row + 3, 6, "TOTAL A PAYER : ", nullptr);
    worksheet_write_string(ws, row + 3, 8, "1 190,00", total);
    // The sheet is assembled and compressed to disk here, so the close belongs in the timed work.
    // It also frees the workbook with its sheet and formats.
    workbook_close(wb);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must outlive the timing: both files are written in it, and its destructor removes them.
    QTemporaryDir dir;
    const DocExportSheet s = Sheet(500);
    const DocExportMember& m = *DocExportOf(QStringLiteral("FENT_L"));
    const QString ours = dir.filePath(QStringLiteral("export.xlsx"));
    // libxlsxwriter takes a char* path, hence the conversion to the file system's encoding before
    // the timing.
    const QByteArray bare = QFile::encodeName(dir.filePath(QStringLiteral("bare.xlsx")));
    // The two sides in turns, so that the allocator's state and the machine's
    // load fall on both alike.
    const bench::PairTimes t = bench::timeAlternating(
        bench::runsArg(argc, argv, 15), [&] { WriteDocExport(m, s, ours); }, [&] { Bare(s, bare); });
    std::printf("500-line export: %.1f ms; bare libxlsxwriter: %.1f ms\n", t.a, t.b);
    // A ratio of 1.2 is, for example, 60 ms of export for 50 ms bare.
    return bench::exitCode(bench::verdict("export against bare libxlsxwriter", t.ratio(), 1.2));
}
