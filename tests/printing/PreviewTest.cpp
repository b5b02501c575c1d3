// The preview window: generation, captions, navigation, zoom, print, export.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include "core/UStartup.h"
#include "platform/IniFile.h"
#include "printing/UPreview.h"
#include "report/Report.h"
#include "support/TestEnv.h"
#include "support/PdfFiles.h"
#include "support/SmallDisk.h"
#include "support/XlsxSheet.h"
#include "ui/UMsgBox.h"

using namespace report;

namespace {
// A listing of n rows (48 a page), with the page number and a running sum.
struct Pages {
    // The members are declared in order of dependence: rows points at model, and the report reads
    // rows by pointer and through lambdas that hold this. A Pages therefore has to stay where it
    // was built and outlive the preview that shows it; the tests declare it before their
    // TfrmPreview.
    QStandardItemModel model;
    ModelRows rows{&model};
    Report r;
    explicit Pages(int n) {
        FillArticles(model, n);
        r.title = QStringLiteral("Liste");
        r.addBand(BandKind::PageHeader, 40)->addText("t", {0, 10, 300, 20}, QStringLiteral("Liste de test"));
        Band* d = r.addBand(BandKind::Detail, 20, QStringLiteral("detail"));
        d->addField("c", {0, 2, 80, 16}, [this] { return rows.field("CODE"); });
        r.carryExpression = [this] { return Money::fromString(rows.text("PRIX")); };
        Band* f = r.addBand(BandKind::PageFooter, 30);
        f->addSystem("page", {300, 5, 0, 16}, SystemData::PageNumber, QStringLiteral("Page "));
        f->addField(
            "carry", {400, 5, 200, 16}, [this] { return QVariant::fromValue(r.carry()); }, ReportFont(), Qt::AlignLeft,
            QStringLiteral("### ### ##0.00"));
        r.source = &rows;
    }
};

// Prepares the stored zoom before a preview is built. The number is an index into cmbZoom, not a
// percentage. A negative one deletes the key, so the next preview starts on its default index, 3.
void setZoomIni(int z) {
    IniFile ini(ProgramIniFile());
    if (z < 0)
        ini.DeleteKey(QStringLiteral("INFORMATIONS"), QStringLiteral("ZOOM"));
    else
        ini.WriteInteger(QStringLiteral("INFORMATIONS"), QStringLiteral("ZOOM"), z);
}
} // namespace

// Ten rows stay under the 48 of a page, so there is a single page. Generate turns the toolbar on
// and clears the progress text, yet the five navigation controls must each stay disabled, since
// the one page is both first and last.
TEST(Preview, OnePageDisablesNavigationAndSaysPage) {
    Pages p(10);
    TfrmPreview frm;
    frm.Report = &p.r;
    EXPECT_FALSE(frm.ToolBar->isEnabled());
    EXPECT_EQ(frm.stPanel1->text(), QStringLiteral("Impression en cours ..."));
    frm.Generate();
    EXPECT_TRUE(frm.ToolBar->isEnabled());
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Liste - 1 page"));
    EXPECT_EQ(frm.stPanel0->text(), QStringLiteral("Page : 1/1"));
    EXPECT_TRUE(frm.stPanel1->text().isEmpty());
    // The element type is spelled out because the buttons and the page box are different widget
    // classes, from which a plain braced list could not deduce a common type.
    for (QWidget* w : std::initializer_list<QWidget*>{frm.sbFirstPage, frm.sbPreviousPage, frm.sbNextPage,
                                                      frm.sbLastPage, frm.sePage})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(frm.btnPrint->isEnabled());
    EXPECT_TRUE(frm.btnExcel->isEnabled());
    EXPECT_TRUE(frm.SpinEditCopies->isEnabled());
    EXPECT_EQ(frm.SpinEditCopies->value(), 1);
    EXPECT_EQ(frm.SpinEditCopies->maximum(), 99);
    EXPECT_EQ(frm.sbFirstPage->toolTip(), QStringLiteral("premiére page"));
    EXPECT_EQ(frm.btnExcel->toolTip(), QStringLiteral("Exporter vers MS-Excel"));
}

TEST(Preview, NavigatesSeveralPagesAndClampsThePageBox) {
    // 193 rows: four full pages of 48 and one row left over, which makes the fifth page.
    Pages p(48 * 4 + 1);
    TfrmPreview frm;
    frm.Report = &p.r;
    frm.Generate();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Liste - 5 pages"));
    EXPECT_EQ(frm.stPanel0->text(), QStringLiteral("Page : 1/5"));
    EXPECT_FALSE(frm.sbPreviousPage->isEnabled());
    EXPECT_TRUE(frm.sbNextPage->isEnabled());
    frm.sbNextPage->click();
    EXPECT_EQ(frm.CurrentPage(), 2);
    EXPECT_EQ(frm.stPanel0->text(), QStringLiteral("Page : 2/5"));
    EXPECT_TRUE(frm.sbPreviousPage->isEnabled());
    frm.sbLastPage->click();
    EXPECT_EQ(frm.CurrentPage(), 5);
    // Qt's click() does nothing on a disabled button, so the extra click below must leave page 5
    // in place.
    EXPECT_FALSE(frm.sbNextPage->isEnabled());
    EXPECT_FALSE(frm.sbLastPage->isEnabled());
    frm.sbNextPage->click(); // nothing past the last page
    EXPECT_EQ(frm.CurrentPage(), 5);
    frm.sbPreviousPage->click();
    EXPECT_EQ(frm.CurrentPage(), 4);
    frm.sbFirstPage->click();
    EXPECT_EQ(frm.CurrentPage(), 1);
    // typed values outside the bounds show the first or the last page
    QTest::keyClicks(frm.sePage, QStringLiteral("9"));
    // The box itself has to be corrected along with the page shown: with five pages, 99 reads back
    // as 5 and 0 as 1.
    frm.sePage->setValue(99);
    EXPECT_EQ(frm.sePage->value(), 5);
    EXPECT_EQ(frm.CurrentPage(), 5);
    frm.sePage->setValue(0);
    EXPECT_EQ(frm.sePage->value(), 1);
    EXPECT_EQ(frm.CurrentPage(), 1);
    frm.sePage->setValue(3);
    EXPECT_EQ(frm.CurrentPage(), 3);
    // Looks in the page model that the view displays, at its printed footer, so a page counter
    // that moved without the view following would be caught.
    EXPECT_TRUE(frm.pageView->page()->findText(QStringLiteral("Page 3")));
}

TEST(Preview, FirstPageShowsWhileLaterPagesAreGenerated) {
    Pages p(48 * 3);
    TfrmPreview frm;
    frm.Report = &p.r;
    bool seen = false;
    // The hook runs inside Generate, after each detail row, which lets the test look at the window
    // halfway through. On page 3 the title counts only the two finished pages, the first page can
    // already be seen, and the toolbar is still off.
    p.r.band(BandKind::Detail)->afterPrint = [&](Band&) {
        // The seen flag limits the checks to the first row of page 3; the other 47 rows there
        // would only repeat them.
        if (p.r.pageNumber() == 3 && !seen) {
            seen = true;
            EXPECT_TRUE(frm.pageView->page());
            EXPECT_EQ(frm.windowTitle(), QStringLiteral("Liste - 2 pages"));
            EXPECT_FALSE(frm.ToolBar->isEnabled());
        }
    };
    frm.Generate();
    // Without this the test would also pass if the hook never reached page 3, since the checks
    // inside it would simply not run.
    EXPECT_TRUE(seen);
    EXPECT_EQ(frm.PageCount(), 3);
}

TEST(Preview, ZoomIsReadAndKeptInTheProgramIni) {
    Pages p(3);
    // Starts with no stored value, so that index 3 below is the preview's own default and not a
    // choice left by an earlier run.
    setZoomIni(-1);
    {
        // The block destroys the first preview before the second is built, so the second can know
        // the choice only from the ini file.
        TfrmPreview frm;
        frm.Report = &p.r;
        EXPECT_EQ(frm.cmbZoom->currentIndex(), 3);
        EXPECT_EQ(frm.cmbZoom->itemText(3), QStringLiteral(" 75 %"));
        frm.Generate();
        EXPECT_DOUBLE_EQ(frm.Zoom(), 0.75);
        frm.cmbZoom->setCurrentIndex(6);
        frm.reject();
    }
    // The index 6 is what gets stored, and the -1 given as fallback would show that nothing was
    // written.
    EXPECT_EQ(IniFile(ProgramIniFile()).ReadInteger("INFORMATIONS", "ZOOM", -1), 6);
    TfrmPreview again;
    again.Report = &p.r;
    EXPECT_EQ(again.cmbZoom->currentIndex(), 6);
    again.Generate();
    // The restored index must act on the scale as well as on the combo box: staying at 0.75 would
    // mean that it was selected but not applied.
    EXPECT_NE(again.Zoom(), 0.75);
    again.cmbZoom->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(again.Zoom(), 2.0);
    setZoomIni(-1);
}

TEST(Preview, PrintingARangeWithCopiesRegeneratesOnlyThosePages) {
    Pages p(48 * 5);
    int starts = 0;
    // Counts the generations: one for the preview and one for the print make 2, and the cancelled
    // print at the end must leave it at 2.
    p.r.onStart = [&] { ++starts; };
    TfrmPreview frm;
    frm.Report = &p.r;
    frm.Generate();
    frm.SpinEditCopies->setValue(2);
    QTemporaryDir dir;
    const QString file = dir.filePath("print.pdf");
    int copiesOffered = 0;
    // Stands in for the user in the print dialog. It checks the page bounds and the copy count
    // offered, then redirects the printer to a PDF of pages 2 to 3. Any other dialog is rejected.
    SetModalResponder([&](QDialog* d) {
        auto* pd = qobject_cast<QPrintDialog*>(d);
        if (!pd) return int(QDialog::Rejected);
        EXPECT_EQ(pd->minPage(), 1);
        EXPECT_EQ(pd->maxPage(), 5);
        copiesOffered = pd->printer()->copyCount();
        pd->printer()->setOutputFormat(QPrinter::PdfFormat);
        pd->printer()->setOutputFileName(file);
        pd->printer()->setPrintRange(QPrinter::PageRange);
        pd->printer()->setFromTo(2, 3);
        return int(QDialog::Accepted);
    });
    MsgBoxScript box;
    frm.btnPrintClick();
    // Removed before the assertions: the lambda refers to locals of this test, and a failed ASSERT
    // returns at once, which would leave it installed with dangling references.
    SetModalResponder(nullptr);
    // Printed to a file, the program says where it went.
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(box.calls[0].text.endsWith(file)) << box.calls[0].text.toStdString();
    EXPECT_EQ(copiesOffered, 2);
    EXPECT_EQ(starts, 2);
    // Two pages in two copies make four PDF pages, and each page number then occurs twice in the
    // text.
    EXPECT_EQ(PdfPageCount(file), 4);
    const QString text = PdfText(file);
    EXPECT_EQ(text.count(QStringLiteral("Page 2")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Page 3")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("Page 1")));
    // 4 656 is 1 + 2 + ... + 96, the running sum after two pages of 48 rows when row n costs n.
    // The rows of page 1 must therefore be counted even though that page is not printed.
    EXPECT_TRUE(text.contains(QStringLiteral("4 656.00")));
    // cancelling prints nothing
    SetModalResponder([](QDialog*) { return int(QDialog::Rejected); });
    frm.btnPrintClick();
    SetModalResponder(nullptr);
    EXPECT_EQ(starts, 2);
}

// A long report pages through from its first page to its last and back, each
// page read as it is shown, its "Page N / M" known once generated.
TEST(Preview, ALongReportPagesThroughWithItsPageCount) {
    // 1920 rows fill 40 pages. The added footer field needs the total number of pages, which is
    // known only when the last one has been laid out.
    Pages p(48 * 40);
    p.r.band(BandKind::PageFooter)->addSystem("count", {350, 5, 0, 16}, SystemData::PageCount, QStringLiteral("/ "));
    TfrmPreview frm;
    frm.Report = &p.r;
    frm.Generate();
    const int n = frm.PageCount();
    ASSERT_GE(n, 40);
    // Reads the displayed page's own items, for example "Page 17" and "/ 40". A view without a
    // page, or a page without either item, counts as a failure instead of being dereferenced.
    auto shows = [&](int page) {
        const report::Page* shown = frm.pageView->page();
        if (!shown || !shown->findNamed(QStringLiteral("page")) || !shown->findNamed(QStringLiteral("count")))
            return false;
        return shown->findNamed(QStringLiteral("page"))->text == QStringLiteral("Page %1").arg(page) &&
            shown->findNamed(QStringLiteral("count"))->text == QStringLiteral("/ %1").arg(n);
    };
    EXPECT_TRUE(shows(1));
    for (int i = 2; i <= n; ++i) {
        frm.sbNextPageClick();
        // ASSERT stops at the first wrong page, and the streamed index tells which one it is.
        ASSERT_TRUE(shows(i)) << i;
    }
    frm.sbFirstPageClick();
    EXPECT_TRUE(shows(1));
    frm.sePage->setValue(17);
    EXPECT_TRUE(shows(17));
    frm.sbPreviousPageClick();
    EXPECT_TRUE(shows(16));
    frm.sbLastPageClick();
    EXPECT_TRUE(shows(n));
    EXPECT_EQ(frm.stPanel0->text(), QStringLiteral("Page : %1/%1").arg(n));
    // the whole model, for those who ask for it: the same texts as a generation
    EXPECT_EQ(frm.Pages().allTexts(), p.r.generate().allTexts());
}

// Sixty rows give two pages. The page texts are copied before the export and compared after it, so
// an export that laid the report out differently in the preview's model would show.
TEST(Preview, ExportWritesAnXlsxAndLeavesThePagesShown) {
    Pages p(60);
    TfrmPreview frm;
    frm.Report = &p.r;
    frm.Generate();
    const QStringList before = frm.Pages().allTexts();
    QTemporaryDir dir;
    QString proposed, chosen;
    SetModalResponder([&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return int(QDialog::Rejected);
        // Read before the folder is changed, so that it holds the name the program proposed;
        // chosen serves only for the failure message.
        proposed = fd->selectedFiles().value(0);
        EXPECT_EQ(fd->nameFilters(), QStringList({QStringLiteral("Classeurs Excel (*.xlsx)")}));
        // Accepted under the name proposed, in a folder of the test's.
        fd->setDirectory(dir.path());
        chosen = fd->selectedFiles().join(QLatin1Char('|'));
        return int(QDialog::Accepted);
    });
    frm.btnExcelClick();
    SetModalResponder(nullptr);
    // Proposed under the listing's title.
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/Liste.xlsx"))) << proposed.toStdString();
    ASSERT_TRUE(QFile::exists(dir.filePath("Liste.xlsx"))) << chosen.toStdString();
    EXPECT_EQ(frm.Pages().allTexts(), before);
    // the page shown is still a page of the model (read through its pointer)
    ASSERT_TRUE(frm.pageView->page());
    EXPECT_EQ(frm.pageView->page()->texts(), frm.Pages().pages[0].texts());
    const SheetRead sheet = ReadSheet(dir.filePath("Liste.xlsx"));
    // The page header's text takes the first row of the sheet and the first detail row comes right
    // below it.
    EXPECT_EQ(sheet.at(QStringLiteral("A1")), QStringLiteral("Liste de test"));
    EXPECT_EQ(sheet.at(QStringLiteral("A2")), QStringLiteral("A001"));
}

TEST(Preview, ExportThatCannotWriteSaysSo) {
    Pages p(3);
    TfrmPreview frm;
    frm.Report = &p.r;
    frm.Generate();
    QTemporaryDir dir;
    QStringList said;
    SetMsgBoxResponder([&](const MsgBoxCall& c) {
        said << c.text;
        return mrOk;
    });
    // The folder "absent" was never created, so the file cannot be opened. ExportTo must report
    // that through its return value and through exactly one message box.
    EXPECT_FALSE(frm.ExportTo(dir.filePath("absent/Report.xlsx")));
    SetMsgBoxResponder(nullptr);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Impossible d'écrire le fichier : "))) << qPrintable(said[0]);
}

TEST(Preview, ShownThroughShowModalAndClosedWithEscape) {
    Pages p(3);
    bool shown = false;
    SetModalResponder([&](QDialog* d) {
        auto* frm = qobject_cast<TfrmPreview*>(d);
        EXPECT_TRUE(frm);
        // GoogleTest's ASSERT macros need a function returning void, so the lambda checks with
        // EXPECT and then returns by hand before using the pointer.
        if (!frm) return int(QDialog::Rejected);
        frm->Generate();
        shown = frm->Pages().count() == 1;
        QTest::keyClick(frm, Qt::Key_Escape);
        // This -1 is not the result expected from PreviewReport: Rejected comes from Escape, which
        // makes a QDialog reject itself.
        return -1;
    });
    EXPECT_EQ(PreviewReport(p.r), int(QDialog::Rejected));
    SetModalResponder(nullptr);
    EXPECT_TRUE(shown);
}

TEST(Preview, ALayoutErrorShowsTheMessageAndClosesThePreview) {
    Pages p(3);
    // An exception thrown while the generation starts must not leave Generate. Its text becomes
    // the single message box, and the preview ends as not generated.
    p.r.onStart = [] { throw std::runtime_error("Table unknown FENT_ZZ"); };
    MsgBoxScript script;
    TfrmPreview frm;
    frm.Report = &p.r;
    frm.Generate();
    EXPECT_FALSE(frm.Generated());
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(script.calls[0].text, QStringLiteral("Table unknown FENT_ZZ"));
    EXPECT_EQ(frm.result(), int(QDialog::Rejected));
}

// A listing exported or printed to a file on a disk that fills up: the user
// reads that the disk is full and in which folder, and yesterday's file of
// that name is as it was.
TEST(Preview, AListingToAFullDiskSaysSoAndKeepsTheEarlierFile) {
    // Runs the test below by its full name on a disk of limited size, so renaming that test means
    // changing this string too. An unavailable environment is a skip; a non-empty failure text is
    // a failed run.
    const SmallDiskRun run =
        RunOnSmallDisk(QStringLiteral("PreviewOnASmallDisk.ExportAndPrintToAFile"), QStringLiteral("1m"));
    if (run.unavailable) GTEST_SKIP() << "no user namespace here: " << run.failure.toStdString();
    EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
}

TEST(PreviewOnASmallDisk, ExportAndPrintToAFile) {
    // In an ordinary run there is no small disk and the test skips itself; its real run is started
    // by the test above.
    const QString small = SmallDiskFolder();
    if (small.isEmpty()) GTEST_SKIP() << "run by Preview in a namespace of its own";
    // 300 pages, so that neither output fits in the 64 KiB left free further down.
    Pages p(48 * 300);
    TfrmPreview frm;
    frm.Report = &p.r;
    frm.Generate();
    ASSERT_EQ(frm.PageCount(), 300);
    const QString xlsx = small + QStringLiteral("/Liste.xlsx");
    const QString pdf = small + QStringLiteral("/Liste.pdf");
    // The earlier files are written while there is still room. Each QFile closes at the end of its
    // turn, so their contents are on the disk before it is filled.
    for (const QString& f : {xlsx, pdf}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("la liste d'hier");
    }
    ASSERT_TRUE(FillDiskBut(small, 64 * 1024));
    // The complete message expected, its three sentences separated by carriage returns: the file,
    // the full folder, and the earlier file left unchanged.
    const auto said = [&](const QString& file) {
        return QStringLiteral("Impossible d'écrire le fichier : ") + file +
            QStringLiteral("\rLe disque est plein dans le dossier ") + small +
            QStringLiteral(".\rLe fichier qui portait déjà ce nom est inchangé.");
    };

    // "Exporter vers MS-Excel", the proposed name accepted in that folder.
    SetModalResponder([&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return int(QDialog::Rejected);
        // Only the folder changes; the proposed name Liste.xlsx stays, which gives the path in
        // xlsx.
        fd->setDirectory(small);
        return int(QDialog::Accepted);
    });
    {
        // A recorder of its own for each operation, so that one call means one box for this export
        // alone.
        MsgBoxScript box;
        frm.btnExcelClick();
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].text, said(xlsx));
    }

    // Printed to a PDF file.
    SetModalResponder([&](QDialog* d) {
        auto* pd = qobject_cast<QPrintDialog*>(d);
        if (!pd) return int(QDialog::Rejected);
        pd->printer()->setOutputFormat(QPrinter::PdfFormat);
        pd->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    {
        MsgBoxScript box;
        frm.btnPrintClick();
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].text, said(pdf));
    }
    SetModalResponder(nullptr);
    for (const QString& f : {xlsx, pdf}) {
        QFile in(f);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), QByteArray("la liste d'hier"));
    }
    // Hidden files are listed too, so a temporary file left by a failed write would show. QDir
    // sorts by name ignoring case by default, which puts "filler" before "Liste".
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("filler"), QStringLiteral("Liste.pdf"), QStringLiteral("Liste.xlsx")}));
}
