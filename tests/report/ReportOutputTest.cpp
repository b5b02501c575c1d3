// PDF, printer and .xlsx outputs of one page model.
#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include "report/Outputs.h"
#include "report/PageStore.h"
#include "report/Report.h"
#include "ReportTestUtil.h"
#include "support/XlsxSheet.h"

using namespace report;

namespace {
struct FivePages {
    QStandardItemModel model;
    ModelRows rows{&model};
    Report r;
    Band* footer;
    FivePages() {
        FillArticles(model, 48 * 5);
        r.title = QStringLiteral("Cinq pages");
        r.addBand(BandKind::PageHeader, 40)
            ->addText("t", {0, 10, 400, 20}, QStringLiteral("Liste à imprimer"), ReportFont("Arial", 12, Bold));
        Band* d = r.addBand(BandKind::Detail, 20);
        d->addField("c", {0, 2, 80, 16}, [this] { return rows.field("CODE"); });
        d->addField(
            "p", {200, 2, 100, 16}, [this] { return rows.field("PRIX"); }, ReportFont(), Qt::AlignRight);
        r.carryExpression = [this] { return Money::fromString(rows.text("PRIX")); };
        footer = r.addBand(BandKind::PageFooter, 30);
        footer->addSystem("page", {300, 5, 0, 16}, SystemData::PageNumber, QStringLiteral("Page "));
        footer->addField(
            "carry", {400, 5, 200, 16}, [this] { return QVariant::fromValue(r.carry()); }, ReportFont(), Qt::AlignLeft,
            QStringLiteral("### ### ##0.00"));
        footer->find("carry")->prefix = QStringLiteral("A reporter  : ");
        r.source = &rows;
    }
};
} // namespace

TEST(ReportOutput, PdfHoldsThePagesTexts) {
    FivePages f;
    QTemporaryDir dir;
    const QString file = dir.filePath("liste.pdf");
    ReportPages pages = f.r.generate();
    ASSERT_TRUE(WritePdf(pages, file));
    EXPECT_EQ(PdfPageCount(file), 5);
    QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Liste à imprimer")));
    EXPECT_TRUE(text.contains(QStringLiteral("A reporter : 1 176.00")) ||
                text.contains(QStringLiteral("A reporter  : 1 176.00")))
        << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 5")));
    EXPECT_FALSE(WritePdf(pages, dir.filePath("absent/x.pdf")));
}

// A paper or a workbook that cannot be written says why in French, naming
// the folder: one that does not exist, a path through a file, a folder the
// user may not write in.
TEST(ReportOutput, AFileNotWrittenSaysWhyInFrench) {
    FivePages f;
    QTemporaryDir dir;
    const ReportPages pages = f.r.generate();
    QFile plain(dir.filePath("fichier"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("fermé"));
    QFile::setPermissions(dir.filePath("fermé"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool asRoot = ::geteuid() == 0;
    const struct {
        QString folder, reason;
    } cases[] = {
        {dir.filePath("absent"), QStringLiteral("le dossier %1 n'existe pas").arg(dir.filePath("absent"))},
        {dir.filePath("fichier"), QStringLiteral("le dossier %1 n'existe pas").arg(dir.filePath("fichier"))},
        {dir.filePath("fermé"),
         QStringLiteral("impossible d'écrire dans le dossier %1 (accès refusé)").arg(dir.filePath("fermé"))},
    };
    for (const auto& c : cases) {
        if (asRoot && c.folder.endsWith(QStringLiteral("fermé"))) continue;
        QString why;
        EXPECT_FALSE(WritePdf(pages, c.folder + QStringLiteral("/x.pdf"), &why));
        EXPECT_EQ(why, c.reason);
        why.clear();
        EXPECT_FALSE(WriteXlsx(pages, c.folder + QStringLiteral("/x.xlsx"), &why));
        EXPECT_EQ(why, c.reason);
    }
    QFile::setPermissions(dir.filePath("fermé"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A PDF holds the dossier's data: its owner's only, whatever the umask, and an
// existing file written over is made so too.
TEST(ReportOutput, PdfIsWrittenForItsOwnerOnlyWhateverTheUmask) {
    FivePages f;
    QTemporaryDir dir;
    const QString file = dir.filePath("liste.pdf");
    const ReportPages pages = f.r.generate();
    const mode_t old = ::umask(0);
    const bool written = WritePdf(pages, file);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const bool again = WritePdf(pages, file);
    ::umask(old);
    ASSERT_TRUE(written);
    ASSERT_TRUE(again);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(PdfPageCount(file), 5);
}

// A workbook of a report too, from the pages in memory or from the store.
TEST(ReportOutput, XlsxIsWrittenForItsOwnerOnlyWhateverTheUmask) {
    FivePages f;
    QTemporaryDir dir;
    const ReportPages pages = f.r.generate();
    PageStore store;
    for (const Page& p : pages.pages) store.append(p);
    const QString file = dir.filePath("liste.xlsx");
    const mode_t old = ::umask(0);
    const bool fromPages = WriteXlsx(pages, file);
    struct stat first {};
    ::stat(QFile::encodeName(file).constData(), &first);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const bool fromStore = WriteXlsx(store, file);
    ::umask(old);
    ASSERT_TRUE(fromPages);
    ASSERT_TRUE(fromStore);
    EXPECT_EQ(first.st_mode & 0777, 0600u);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("liste.xlsx")});
}

TEST(ReportOutput, PrintingARangeRegeneratesAndEmitsOnlyThosePagesWithCopies) {
    FivePages f;
    int starts = 0;
    f.r.onStart = [&] { ++starts; };
    QTemporaryDir dir;
    const QString file = dir.filePath("print.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ASSERT_TRUE(PrintReport(f.r, printer, 2, 3, 2));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(PdfPageCount(file), 4);
    QString text = PdfText(file);
    // pages 2 and 3 twice, with the carry-forward of the whole generation
    EXPECT_EQ(text.count(QStringLiteral("Page 2")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Page 3")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("Page 1")));
    EXPECT_FALSE(text.contains(QStringLiteral("A049\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("4 656.00"))); // sum of 1..96 at the foot of page 2
}

TEST(ReportOutput, XlsxHoldsTheTextsInReadingOrderAndLeavesThePagesAlone) {
    FivePages f;
    ReportPages pages = f.r.generate();
    const QStringList before = pages.allTexts();
    QTemporaryDir dir;
    const QString file = dir.filePath("Report.xlsx");
    ASSERT_TRUE(WriteXlsx(pages, file));
    EXPECT_EQ(pages.allTexts(), before);
    const SheetRead sheet = ReadSheet(file);
    // The row of the cell holding `text`, or 0.
    const auto rowOf = [&](const QString& text) {
        for (const auto& [ref, value] : sheet.cells)
            if (value == text) return QStringView(ref).mid(1).toInt();
        return 0;
    };
    const int title = rowOf(QStringLiteral("Liste à imprimer")), a1 = rowOf(QStringLiteral("A001")),
              a49 = rowOf(QStringLiteral("A049")), a240 = rowOf(QStringLiteral("A240")),
              p5 = rowOf(QStringLiteral("Page 5"));
    EXPECT_TRUE(title == 1 && title < a1 && a1 < a49 && a49 < a240 && a240 < p5)
        << title << " " << a1 << " " << a49 << " " << a240 << " " << p5;
    // one sheet: the page heading once, the foot once after the last row, and
    // the rows of the pages one after another
    int headings = 0, feet = 0;
    for (const auto& [ref, value] : sheet.cells) {
        headings += value == QStringLiteral("Liste à imprimer");
        feet += value.startsWith(QStringLiteral("Page "));
    }
    EXPECT_EQ(headings, 1);
    EXPECT_EQ(feet, 1);
    EXPECT_EQ(a240 - a1, 239);
    // code in column A, price in column B, one row per detail line
    EXPECT_EQ(sheet.at(QStringLiteral("A2")), QStringLiteral("A001"));
    EXPECT_FALSE(sheet.at(QStringLiteral("B2")).isEmpty());
    EXPECT_EQ(sheet.at(QStringLiteral("A3")), QStringLiteral("A002"));
    EXPECT_FALSE(WriteXlsx(pages, dir.filePath("absent/Report.xlsx")));
}

TEST(ReportOutput, XlsxFromTheStoreIsTheSheetOfThePagesInMemory) {
    // The store is read back a page at a time: the rows, the columns and the
    // texts of two texts sharing a cell come out as from the whole model.
    FivePages f;
    f.footer->addText("same", {302, 5, 40, 16}, QStringLiteral("bis"));
    const ReportPages pages = f.r.generate();
    PageStore store;
    f.r.generateTo(store);
    ASSERT_EQ(store.count(), pages.count());
    QTemporaryDir dir;
    ASSERT_TRUE(WriteXlsx(pages, dir.filePath("model.xlsx")));
    ASSERT_TRUE(WriteXlsx(store, dir.filePath("store.xlsx")));
    const QByteArray written = ZipMember(dir.filePath("store.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(written, ZipMember(dir.filePath("model.xlsx"), "xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(written.contains(">Page 5 bis<")) << written.left(400).constData();
    EXPECT_FALSE(WriteXlsx(store, dir.filePath("absent/Report.xlsx")));
}

// A listing's amounts go into the workbook as numbers, shown with the
// listing's grouping and decimals, so that a spreadsheet sums them, and dates
// as dates; codes, document numbers and words stay texts.
TEST(ReportOutput, XlsxHoldsAmountsAsNumbersInTheListingsFormat) {
    ReportPages pages;
    Page page;
    page.size = QSizeF(700, 1000);
    const struct {
        const char* text;
        double left;
        bool number;
        const char* value;
    } cases[] = {
        {"6 100.00", 300, true, "6100"},   {"-261.60", 400, true, "-261.6"},   {"1 250 000.50", 500, true, "1250000.5"},
        {"12.3456", 600, true, "12.3456"}, {"0007", 10, false, "0007"},        {"16/12/2026", 100, true, "46372"},
        {"2026", 200, false, "2026"},      {"A payer", 650, false, "A payer"},
    };
    double top = 10;
    for (const auto& c : cases) {
        Item it;
        it.text = QString::fromUtf8(c.text);
        it.rect = QRectF(c.left, top, 60, 14);
        page.items.push_back(it);
        top += 20;
    }
    pages.pages.push_back(page);
    QTemporaryDir dir;
    const QString file = dir.filePath("liste.xlsx");
    ASSERT_TRUE(WriteXlsx(pages, file));
    const QString xml = QString::fromUtf8(ZipMember(file, "xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(ZipMember(file, "xl/styles.xml"));
    const SheetRead sheet = ReadSheet(file);
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The cell of this row, whatever its column.
        QString ref, value;
        for (const auto& [r, v] : sheet.cells)
            if (QStringView(r).mid(1).toInt() == row) ref = r, value = v;
        ASSERT_FALSE(ref.isEmpty());
        const QRegularExpression cell(QStringLiteral("<c r=\"%1\"([^>]*)>").arg(ref));
        const QString attrs = cell.match(xml).captured(1);
        EXPECT_EQ(!attrs.contains(QStringLiteral("t=\"")), c.number) << attrs.toStdString();
        EXPECT_EQ(value, QString::fromUtf8(c.value));
        ++row;
    }
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.0000\"")));
}

// Amounts are written as their decimal text ("65.1", not the sixteen digits
// "65.09999999999999" of the nearest double), a listing of megabytes as a
// short one: every cell, whatever part of the sheet it falls in.
TEST(ReportOutput, XlsxAmountsAreWrittenAsTheirDecimalText) {
    ReportPages pages;
    Page page;
    page.size = QSizeF(700, 1000);
    const char* amounts[] = {"65.10", "8.70", "1 234 567.89", "0.10"};
    const char* written[] = {"<v>65.1</v>", "<v>8.7</v>", "<v>1234567.89</v>", "<v>0.1</v>"};
    constexpr int kRows = 40000;
    for (int r = 0; r < kRows; ++r) {
        Item it;
        it.text = QString::fromLatin1(amounts[r % 4]);
        it.rect = QRectF(300, 10 + 20.0 * r, 60, 14);
        page.items.push_back(it);
    }
    pages.pages.push_back(page);
    QTemporaryDir dir;
    const QString file = dir.filePath("liste.xlsx");
    ASSERT_TRUE(WriteXlsx(pages, file));
    const QByteArray xml = ZipMember(file, "xl/worksheets/sheet1.xml");
    ASSERT_GT(xml.size(), 2 << 20); // several parts of the rewriting
    for (int i = 0; i < 4; ++i) EXPECT_EQ(xml.count(written[i]), kRows / 4) << written[i];
    EXPECT_EQ(xml.count("<v>"), kRows);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("liste.xlsx")});
}

// A text whose element says what it holds goes in as that: a whole number
// is a figure, a code with digits a text, a date a date; a heading printed
// again on the following pages, read back from the page store, goes in once.
TEST(ReportOutput, XlsxCellsAreWhatTheirElementsHold) {
    QStandardItemModel model;
    FillArticles(model, 48 * 3);
    ModelRows rows{&model};
    Report r;
    Band* head = r.addBand(BandKind::PageHeader, 40);
    head->addText("t", {0, 10, 400, 20}, QStringLiteral("Mouvements"), ReportFont("Arial", 12, Bold));
    head->addText("d", {500, 10, 100, 20}, QStringLiteral("01/02/2027"))->cell = CellKind::Date;
    Band* d = r.addBand(BandKind::Detail, 20);
    int n = 0;
    d->addField("code", {0, 2, 80, 16}, [&] {
         return QVariant(QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')));
     })->cell = CellKind::Code;
    d->addField("doc", {100, 2, 80, 16}, [&] { return QVariant(QString::number(1000 + n)); })->cell = CellKind::Code;
    d->addField("qte", {200, 2, 60, 16}, [&] { return QVariant(QString::number(n % 7)); })->cell = CellKind::Number;
    d->beforePrint = [&](Band&, bool&) { ++n; };
    r.addBand(BandKind::PageFooter, 30)->addSystem("page", {300, 5, 0, 16}, SystemData::PageNumber, "Page : ");
    r.source = &rows;
    PageStore store;
    r.generateTo(store);
    ASSERT_EQ(store.count(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath("mouvements.xlsx");
    ASSERT_TRUE(WriteXlsx(store, file));
    const SheetRead sheet = ReadSheet(file);
    int sum = 0, expected = 0, figures = 0, codes = 0, headings = 0, dates = 0, feet = 0;
    for (int i = 1; i <= 48 * 3; ++i) expected += i % 7;
    for (const auto& [ref, value] : sheet.cells) {
        const CellStyle& st = sheet.styles.at(ref);
        headings += value == QStringLiteral("Mouvements");
        feet += value.startsWith(QStringLiteral("Page : "));
        if (ref.startsWith(QLatin1Char('C')) && st.number) sum += value.toInt(), ++figures;
        if ((ref.startsWith(QLatin1Char('A')) || ref.startsWith(QLatin1Char('B'))) && value.at(0).isDigit()) {
            EXPECT_FALSE(st.number) << ref.toStdString();
            ++codes;
        }
        if (st.number && st.numFmt == QStringLiteral("dd/mm/yyyy")) {
            EXPECT_EQ(value, QString::number(QDate(1899, 12, 30).daysTo(QDate(2027, 2, 1))));
            ++dates;
        }
    }
    EXPECT_EQ(headings, 1);
    EXPECT_EQ(dates, 1);
    EXPECT_EQ(feet, 1);
    EXPECT_EQ(codes, 2 * 48 * 3);
    EXPECT_EQ(figures, 48 * 3); // "0" too
    EXPECT_EQ(sum, expected);
}
