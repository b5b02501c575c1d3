// Statement 104: the window's list for its period against the printed
// statement of the whole year, customers at zero net and homonyms, the
// statement's workbook read back cell by cell, the customer card, the print
// on a PDF-file printer and the failures that leave nothing half done.
#include "ui/DateField.h"
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include "support/Printers.h"
#include "FinanceTestUtil.h"
#include "finance/UEtat104.h"
#include "masterdata/UClient.h"
#include "platform/Format.h"
#include "report/PageModel.h"
#include "reports/Register.h"
#include "reports/URptETCLT.h"
#include "support/PdfFiles.h"
#include "support/XlsxSheet.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

namespace {

// Collects the texts of the items with that name over all pages. Comparing the result with a
// one-element list therefore also checks that the item is printed once only.
QStringList named(const report::ReportPages& pages, const char* name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) l << i->text;
    return l;
}

//  customer        invoice  date    MTHT   MTREMISE  MTTVA  MTTMB
//  7 ALPHA          1       10/01   1000   100       171    9       (stamp duty: nowhere)
//  7 ALPHA          2       05/06    500     0        95    0
//  9 ALPHA (other)  3       02/02    200     0        38    0
//  12 ZERO          4       03/02      0     0         0    0       (MTHT 0: not listed)
//  8 GAMMA          5, 6    01/03, 02/03   -300 / 300, -57 / 57    (net 0)
class Etat104Test : public fintest::FinanceTest {
protected:
    // The base class has already created customers 7 and 8, which the UPDATE and the invoices
    // below rely on; 9 and 12 are added here.
    void SetUp() override {
        FinanceTest::SetUp();
        SetLocaleFormats();
        WC().CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        rows::Client(conn(), 9, QStringLiteral("ALPHA"), {{QStringLiteral("RC"), QStringLiteral("RC-9")}});
        rows::Client(conn(), 12, QStringLiteral("ZERO"));
        // Customer 7 gets every identity field and its homonym 9 only an RC, so the two ALPHA rows
        // can be told apart by more than their amounts.
        exec("UPDATE FCL SET RC = 'RC-7', MF = 'MF-7', AI = 'AI-7', ADR = 'ALGER' WHERE ID_CLIENT = 7");
        // Net amounts are MTHT less MTREMISE. ALPHA 7 comes to 1000 - 100 + 500 = 1400 before tax,
        // with VAT of 171 + 95 = 266 and a total of 1666; the 9 of stamp duty enters none of
        // these.
        invoice(1, 7, day(1, 10), "1000", "100", "171", "9");
        invoice(2, 7, day(6, 5), "500", "0", "95", "0");
        invoice(3, 9, day(2, 2), "200", "0", "38", "0");
        invoice(4, 12, day(2, 3), "0", "0", "0", "0");
        invoice(5, 8, day(3, 1), "-300", "0", "-57", "0");
        invoice(6, 8, day(3, 2), "300", "0", "57", "0");
        RegisterReportsListings();
    }

    // Amounts are passed as text, and a leading minus also sets AVOIR to -1, as for invoice 5. The
    // invoice number is the id padded to six digits, so 1 becomes 000001.
    void invoice(int id, int client, const QDate& date, const char* ht, const char* rem, const char* tva,
                 const char* tmb) {
        rows::Header(conn(), QStringLiteral("FENT"), id, QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')), date,
                     {{QStringLiteral("ID_CLIENT"), client},
                      {QStringLiteral("AVOIR"), QString::fromLatin1(ht).startsWith('-') ? -1 : 1},
                      {QStringLiteral("MTHT"), QString::fromLatin1(ht)},
                      {QStringLiteral("MTREMISE"), QString::fromLatin1(rem)},
                      {QStringLiteral("MTTVA"), QString::fromLatin1(tva)},
                      {QStringLiteral("MTTMB"), QString::fromLatin1(tmb)}});
    }

    // The list as the grid shows it: the shown columns' texts, row by row.
    static QList<QStringList> shown(TfrmEtat104& w) {
        // Reads the model in the order of the columns on screen and skips hidden ones, so expected
        // rows can be written as the user sees them.
        QList<QStringList> rows;
        UQueryModel* m = GridQueryModel(w.grdEtat104);
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (int c : GridColumnsInDisplayOrder(w.grdEtat104))
                if (!w.grdEtat104->isColumnHidden(c)) row << m->index(r, c).data().toString();
            rows << row;
        }
        return rows;
    }
};

} // namespace

TEST_F(Etat104Test, TheListFollowsTheWindowsPeriodAndThePrintTheWholeYear) {
    TfrmEtat104 w;
    w.show();
    // Lets the events queued by show() run before the dates and the list are read.
    QTest::qWait(0);
    // The period starts out as the whole exercise year, so the first list holds every invoice date
    // of the fixture.
    EXPECT_EQ(w.edDateD->date(), day(1, 1));
    EXPECT_EQ(w.edDateF->date(), day(12, 31));
    QStringList titles;
    for (int c : GridColumnsInDisplayOrder(w.grdEtat104))
        if (!w.grdEtat104->isColumnHidden(c)) titles << GridColumnTitle(w.grdEtat104, c);
    // Compared character for character, including the trailing spaces of the three amount titles.
    EXPECT_EQ(titles,
              QStringList({"No", "Nom/Raison sociale", "R.C", "Mat. Fiscal", "Art. ImpositionI", "Adresse",
                           "Total H.T ", "Total TVA ", "Total T.T.C "}));
    // the homonyms apart, GAMMA at 0 listed, ZERO (MTHT 0 only) not
    EXPECT_EQ(shown(w),
              (QList<QStringList>{{"1", "ALPHA", "RC-7", "MF-7", "AI-7", "ALGER", "1 400.00", "266.00", "1 666.00"},
                                  {"2", "ALPHA", "RC-9", "", "", "", "200.00", "38.00", "238.00"},
                                  {"3", "GAMMA", "", "", "", "", "0.00", "0.00", "0.00"}}));
    // the first quarter
    w.edDateF->setDate(day(3, 31));
    QTest::mouseClick(w.btnOk, Qt::LeftButton);
    const QList<QStringList> quarter = shown(w);
    // Still three customers: GAMMA's two invoices are dated 1 and 2 March, inside the quarter.
    ASSERT_EQ(quarter.size(), 3);
    // mid(6) skips the number, name, RC, tax fields and address. The invoice of 5 June drops out,
    // leaving 1000 - 100 = 900, plus 171 of VAT, 1071.
    EXPECT_EQ(quarter[0].mid(6), QStringList({"900.00", "171.00", "1 071.00"}));
    EXPECT_EQ(w.stBar->findChild<QLabel*>(QStringLiteral("stPanel2"))->text(), QString::number(year()));

    // the printed statement: the whole year, only the non-zero customers, numbered
    QTemporaryDir dir;
    const QString pdf = dir.filePath("etat104.pdf");
    // Stands in for the choice of a printer: returning true lets the print go ahead, here into a
    // PDF file whose text can be read back.
    w.SetUpPrinter = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    MsgBoxScript boxes;
    QTest::mouseClick(w.btnPrint, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty());
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("ETAT DES CLIENTS (104)"))) << text.toStdString();
    // The window's period still ends on 31 March, yet the total is 1400 + 200 for the full year;
    // the quarter alone would give 900 + 200 = 1100.
    EXPECT_TRUE(text.contains(QStringLiteral("1 600.00")));
    // GAMMA is in the window's list but nets to 0, so the paper leaves it out.
    EXPECT_FALSE(text.contains(QStringLiteral("GAMMA")));
    EXPECT_FALSE(text.contains(QStringLiteral("ZERO")));
}

TEST_F(Etat104Test, ThePrintedStatementAgainstTheDatabase) {
    // Built on the connection alone, with no window and so no period to follow.
    TfrmRptETCLT rpt(&conn());
    const report::ReportPages pages = rpt.Pages();
    EXPECT_EQ(named(pages, "lTitle"), QStringList({"ETAT DES CLIENTS (104)"}));
    EXPECT_EQ(named(pages, "lPeriode"), QStringList({QStringLiteral("Exercice : %1").arg(year())}));
    EXPECT_TRUE(pages.setup.landscape);
    EXPECT_EQ(named(pages, "dbNOM"), QStringList({"ALPHA", "ALPHA"}));
    // Numbers run over the printed lines only, without gaps for the customers left out.
    EXPECT_EQ(named(pages, "dbNO"), QStringList({"1", "2"}));
    EXPECT_EQ(named(pages, "dbRC"), QStringList({"RC-7", "RC-9"}));
    EXPECT_EQ(named(pages, "dbHT"), QStringList({"1 400.00", "200.00"}));
    EXPECT_EQ(named(pages, "dbTVA"), QStringList({"266.00", "38.00"}));
    EXPECT_EQ(named(pages, "dbTTC"), QStringList({"1 666.00", "238.00"}));
    // Grand totals of the two lines: 1400 + 200, then 266 + 38 of VAT, and 1600 + 304 with tax.
    EXPECT_EQ(named(pages, "lblHtG"), QStringList({"1 600.00"}));
    EXPECT_EQ(named(pages, "lblTaxesG"), QStringList({"304.00"}));
    EXPECT_EQ(named(pages, "lblTTCG"), QStringList({"1 904.00"}));
    // the stamp duty is nowhere; the totals are the database's
    EXPECT_EQ(rpt.TotalHT(), Money(scalar("SELECT SUM(MTHT - MTREMISE) FROM FENT")));
    // The SQL sums cover all six invoices, printed or not. They match only because the customers
    // left out add nothing: 171 + 95 + 38 + 0 - 57 + 57 = 304. Fixture rows with leftover VAT
    // would break this comparison.
    EXPECT_EQ(rpt.TotalVAT(), Money(scalar("SELECT SUM(MTTVA) FROM FENT")));
    EXPECT_FALSE(pages.allTexts().contains(QStringLiteral("9.00")));
}

TEST_F(Etat104Test, TheStatementsWorkbookCellByCellAndTheGridExport) {
    QTemporaryDir dir;
    TfrmEtat104 w;
    w.ExportDir = dir.path();
    QStringList opened;
    // Records the file instead of opening it, so the test starts no spreadsheet program and can
    // count the openings.
    w.OpenFile = [&](const QString& f) { opened << f; };
    w.show();
    QTest::qWait(0);
    const QString file = w.ExportStatement();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(opened, QStringList({file}));
    const SheetRead sheet = ReadSheet(file);
    EXPECT_EQ(sheet.at("C1"), QStringLiteral("ETAT DES CLIENTS (104)"));
    EXPECT_EQ(sheet.at("C3"), QStringLiteral("EXERCICE %1").arg(year()));
    EXPECT_EQ(sheet.at("A6"), QStringLiteral("No"));
    EXPECT_EQ(sheet.at("B6"), QStringLiteral("Nom/Raison sociale"));
    EXPECT_EQ(sheet.at("I6"), QStringLiteral("Total T.T.C"));
    EXPECT_EQ(sheet.at("A7"), QString());
    // Customers start on row 9, in the order of the window's list.
    EXPECT_EQ(sheet.at("B9"), QStringLiteral("ALPHA"));
    EXPECT_EQ(sheet.at("C10"), QStringLiteral("RC-9"));
    // Row 11 holds the third and last customer, so the row below must be blank.
    EXPECT_EQ(sheet.at("A12"), QString());
    // the row numbers and the amounts are figures a spreadsheet sums, the
    // amounts shown as the statement prints them
    const auto figure = [&](const char* ref) {
        // A cell stored as text is reported with its reference, and the test goes on; the caller's
        // comparison then judges the converted value.
        const CellStyle& st = sheet.styles.at(QString::fromLatin1(ref));
        EXPECT_TRUE(st.number) << ref;
        return sheet.at(QString::fromLatin1(ref)).toDouble();
    };
    EXPECT_EQ(figure("A9"), 1);
    EXPECT_EQ(figure("A10"), 2);
    // Three numbered rows where the paper has two: the workbook keeps GAMMA at zero, as the
    // window's list does.
    EXPECT_EQ(figure("A11"), 3);
    EXPECT_EQ(figure("G9"), 1400);
    EXPECT_EQ(sheet.styles.at(QStringLiteral("G9")).numFmt, QStringLiteral("#,##0.00"));
    double columns[3] = {0, 0, 0};
    for (int r = 9; r <= 11; ++r)
        for (int c = 0; c < 3; ++c) columns[c] += figure(qPrintable(QStringLiteral("%1%2").arg(QChar('G' + c)).arg(r)));
    // 1400 + 200 + 0 for the three customers; the totals written below the table must come to the
    // same figures.
    EXPECT_EQ(columns[0], 1600);
    EXPECT_EQ(columns[1], 304);
    EXPECT_EQ(columns[2], 1904);
    // its three totals, as its paper prints them, each under its column
    EXPECT_EQ(sheet.at("F13"), QStringLiteral("Total H.Taxes : "));
    // The totals step down one row and right one column each time: G13, H14, I15.
    EXPECT_EQ(figure("G13"), 1600);
    EXPECT_EQ(sheet.at("F14"), QStringLiteral("Total T.V.A : "));
    EXPECT_EQ(figure("H14"), 304);
    EXPECT_EQ(sheet.at("F15"), QStringLiteral("Total  T.T.C : "));
    EXPECT_EQ(figure("I15"), 1904);
    EXPECT_TRUE(sheet.styles.at(QStringLiteral("I15")).bold);

    // the grid's own export: titles on row 1, rows from row 3
    const QString grid = w.SendGridToExcel();
    ASSERT_FALSE(grid.isEmpty());
    // One opening for the statement and one for the grid, each export opening its own file.
    EXPECT_EQ(opened.size(), 2);
    const SheetRead g = ReadSheet(grid);
    EXPECT_EQ(g.at("B1"), QStringLiteral("Nom/Raison sociale"));
    EXPECT_EQ(g.at("B3"), QStringLiteral("ALPHA"));
    EXPECT_EQ(g.at("A3"), QStringLiteral("1")); // the party's id, a number
    EXPECT_TRUE(g.styles.at(QStringLiteral("A3")).number);

    // a folder that cannot be written: the message, no file, nothing opened
    QFile blocker(dir.filePath("blocker"));
    // A plain file with this name makes blocker/sub impossible to create as a folder, whatever
    // rights the user running the test has.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w.ExportDir = dir.filePath("blocker/sub");
    MsgBoxScript boxes;
    EXPECT_TRUE(w.ExportStatement().isEmpty());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("L'état 104 n'a pas pu être exporté")));
    // Still the two earlier files: the failed export did not reach OpenFile.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(Etat104Test, TheCustomerCardAndAPrintWithoutPrinter) {
    TfrmEtat104 w;
    w.show();
    QTest::qWait(0);
    // Row 1 is the second ALPHA, customer 9. Finding the customer by name could bring up number 7
    // instead.
    w.grdEtat104->setCurrentRowIndex(1);
    // Stays at -1 if no dialog opens or if the one that opens is not the customer card.
    int cardOf = -1;
    // Must be in place before the menu is triggered, because the card is modal: the script reads
    // its customer and then closes it as rejected.
    ModalScript modal({[&](QDialog* d) {
        if (auto* card = qobject_cast<TfrmClient*>(d)) cardOf = card->IdClient;
        return int(QDialog::Rejected);
    }});
    w.mnClient->trigger();
    EXPECT_EQ(cardOf, 9);

    // Returning false plays the case of no usable printer; PrintStatement must then say so and
    // return false.
    w.SetUpPrinter = [](QPrinter&) { return false; };
    MsgBoxScript boxes;
    EXPECT_FALSE(w.PrintStatement());
    EXPECT_EQ(boxes.texts(),
              QStringList({"Aucune imprimante par défaut n'est installée : l'état 104 n'a pas été imprimé."}));
}

TEST_F(Etat104Test, ThePrintedTotalsAreTheSumsOfThePrintedLines) {
    // A customer whose only invoice has no amount excluding tax but 5.00 of
    // VAT, and one whose invoices net to 0 excluding tax with VAT left over:
    // neither prints, so neither is in the totals.
    rows::Client(conn(), 13, QStringLiteral("TAXE SEULE"));
    rows::Client(conn(), 14, QStringLiteral("NET NUL"));
    // Customer 13 has 5.00 of VAT on no amount, and customer 14 keeps 19 - 9 = 10 of VAT on a net
    // of 0. Summing every invoice would give 304 + 5 + 10 = 319 of VAT.
    invoice(7, 13, day(4, 1), "0", "0", "5", "0");
    invoice(8, 14, day(4, 2), "100", "0", "19", "0");
    invoice(9, 14, day(4, 3), "-100", "0", "-9", "0");
    TfrmRptETCLT rpt(&conn());
    const report::ReportPages pages = rpt.Pages();
    EXPECT_EQ(named(pages, "dbNOM"), QStringList({"ALPHA", "ALPHA"}));
    Money ht, vat, ttc;
    // The space between thousands is removed before parsing, so 1 400.00 is read as 1400.00.
    // QString(t) makes a copy because remove() changes the string it is called on.
    for (const QString& t : named(pages, "dbHT")) ht += Money::fromString(QString(t).remove(QLatin1Char(' ')));
    for (const QString& t : named(pages, "dbTVA")) vat += Money::fromString(QString(t).remove(QLatin1Char(' ')));
    for (const QString& t : named(pages, "dbTTC")) ttc += Money::fromString(QString(t).remove(QLatin1Char(' ')));
    EXPECT_EQ(named(pages, "lblHtG"), QStringList({FormatCurrency(ht).trimmed()}));
    EXPECT_EQ(named(pages, "lblTaxesG"), QStringList({FormatCurrency(vat).trimmed()}));
    EXPECT_EQ(named(pages, "lblTTCG"), QStringList({FormatCurrency(ttc).trimmed()}));
    // A fixed figure beside the computed one: if lines and total both took in the stray VAT, they
    // would still agree with each other but not with 304.00.
    EXPECT_EQ(named(pages, "lblTaxesG"), QStringList({"304.00"}));
    // The report's own getters must follow the printed lines too, not the sum of all invoices.
    EXPECT_EQ(rpt.TotalVAT(), vat);
    EXPECT_EQ(rpt.TotalHT(), ht);
}
