// The documents' export to a spreadsheet, read back from the workbook's XML:
// where the footer and the totals fall for short and long documents in both
// layouts, the supplier block moving the title row, column widths and blanks
// of the grid copy, the fixed layout's cut line total, the totals skipping zero
// rows, the bank line; and the export from the editors (the shown grid from its
// first line, the party's address and wilaya, the amount in words stating the
// total to pay with its oil tax, the commands enabled).
#include <QAction>
#include <QHeaderView>
#include <QTemporaryDir>
#include "platform/Format.h"
#include "salesdocs/DocExport.h"
#include "salesdocs/UBC_Client.h"
#include "salesdocs/UFactProf.h"
#include "salesdocs/UFact_Avoir_F.h"
#include "support/XlsxSheet.h"
#include "test_prof_fixture.h"
#include "ui/UDBGrid.h"

using namespace proftest;

namespace {

// Builds the reference that r.at and r.styles are looked up by, so cell('B', 17) gives "B17". The
// column is a single character, so the helper can't name a column past Z.
QString cell(char col, int row) { return QLatin1Char(col) + QString::number(row); }

// Builds one document that feeds both layouts: gridLines fills the rows copied from a grid,
// fixedLines fills the typed lines of the fixed layout. A test passes zero for the layout it
// doesn't use. The blanks around " N° " and " ligne 1 " are deliberate, since the grid copy is
// expected to drop them.
DocExportSheet Sample(int gridLines, int fixedLines = 0) {
    DocExportSheet s;
    s.statut = QStringLiteral("SARL NARDEX");
    s.activity = QStringLiteral("Alimentation générale");
    s.address = QStringLiteral("12 rue des Oliviers");
    s.city = QStringLiteral("Blida");
    s.number = QStringLiteral("00042");
    s.date = QStringLiteral("05/03/2026");
    s.partyName = QStringLiteral("CLIENT UN");
    s.paymentMode = QStringLiteral("Chèque");
    s.columns = {{QStringLiteral(" N° "), 40}, {QStringLiteral("Désignation"), 100}, {QStringLiteral("Total"), 81}};
    for (int i = 1; i <= gridLines; ++i)
        s.rows << QStringList{QString::number(i), QStringLiteral(" ligne %1 ").arg(i), QStringLiteral("10.00")};
    // The price of 1.005 has three decimals so that 3 x 1.005 = 3.015 falls between two cents,
    // which makes a cut total differ from a rounded one. The rate of 19 and the discount of 5
    // differ so that swapped columns would show.
    for (int i = 1; i <= fixedLines; ++i)
        s.fixedLines << DocExportFixedLine{QStringLiteral("ARTICLE %1").arg(i),
                                           QStringLiteral("KG"),
                                           Money(3),
                                           Money::fromString(QStringLiteral("1.005")),
                                           Money(19),
                                           Money(5)};
    // The totals are set by hand and don't follow from the lines, so the expected cells stay the
    // same whatever number of lines a test asks for. The amount to pay is held twice, as Money for
    // the words and as formatted text for its cell.
    s.amountHT = Money(1000);
    s.amountTVA = Money(190);
    s.totalToPay = Money(1190);
    s.totalToPayText = QStringLiteral("1 190,00");
    return s;
}

// Covers the export without any editor or database: a test fills a DocExportSheet, writes it and
// checks the cells read back. The temporary folder goes away with the fixture, which GoogleTest
// creates anew for each test.
class DocExportFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Looks up the layout by table name, writes the workbook and reads it straight back. The file
    // is named after the table, so a second write for the same table within one test goes to the
    // same path; the returned SheetRead is what keeps the earlier result.
    SheetRead write(const QString& table, const DocExportSheet& s) {
        const DocExportMember* m = DocExportOf(table);
        EXPECT_NE(m, nullptr) << table.toStdString();
        const QString file = dir.filePath(table + QStringLiteral(".xlsx"));
        QString error;
        EXPECT_TRUE(WriteDocExport(*m, s, file, &error)) << error.toStdString();
        return ReadSheet(file);
    }
};

// Rows of the column titles, the last line and the footer; where the totals start.
TEST_F(DocExportFile, FooterAndTotalsRowsForShortAndLongDocuments) {
    // Titles stand on row 16 and lines start on 17, so n lines end on row 16 + n. The footer stays
    // on row 40 as long as the lines leave room, then moves down with them. The grid copy needs
    // one spare row: 22 lines end on 38 and keep the footer on 40, while 23 end on 39 and push it
    // to 42. The fixed layout still fits 23 lines and moves with the 24th. A zero in lastLineRow
    // or firstTotal means there is none to check.
    struct Case {
        const char* table;
        int gridLines, fixedLines;
        int lastLineRow, footer, firstTotal;
    } cases[] = {
        {"FENT_L", 0, 0, 0, 40, 41}, // no lines: the totals right below the rule
        {"FENT_L", 22, 0, 38, 40, 41},  {"FENT_L", 23, 0, 39, 42, 43},
        {"FENT_P", 0, 0, 0, 40, 42}, // after the amount in words
        {"FENT_P", 23, 0, 39, 42, 44},  {"FENT_AF", 0, 23, 39, 40, 42}, // the fixed layout stops on its last line
        {"FENT_AF", 0, 24, 40, 42, 44}, {"FENT_DP", 0, 24, 40, 42, 0}, // no totals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2/%3").arg(QLatin1String(c.table)).arg(c.gridLines).arg(c.fixedLines).toStdString());
        const QString table = QLatin1String(c.table);
        const DocExportSheet s = Sample(c.gridLines, c.fixedLines);
        const SheetRead r = write(table, s);
        // The computed footer row is checked here and the border actually drawn on that row
        // further down, so the calculation and the writer can't drift apart unnoticed.
        EXPECT_EQ(DocExportFooterRow(*DocExportOf(table), s), c.footer);
        EXPECT_EQ(r.styles.at(cell('A', 16)).top, QStringLiteral("thick"));
        EXPECT_EQ(r.styles.at(cell('I', 16)).bottom, QStringLiteral("thick"));
        if (c.lastLineRow) {
            EXPECT_FALSE(r.at(cell('B', c.lastLineRow)).isEmpty());
            // Checks that nothing follows the last line. FENT_AF with 23 lines is left out: its
            // last line is on row 39 and the next row, 40, is already the footer, where column B
            // holds the start of the amount in words.
            if (c.lastLineRow + 1 < c.footer) {
                EXPECT_TRUE(r.at(cell('B', c.lastLineRow + 1)).isEmpty());
            }
            EXPECT_FALSE(r.at(cell('B', 17)).isEmpty());
        }
        for (char col : {'A', 'E', 'I'}) EXPECT_EQ(r.styles.at(cell(col, c.footer)).top, QStringLiteral("thick"));
        // The bold, right-aligned cell six rows below the footer is expected in every case,
        // including FENT_DP, which writes no totals.
        EXPECT_TRUE(r.styles.at(cell('I', c.footer + 6)).bold);
        EXPECT_EQ(r.styles.at(cell('I', c.footer + 6)).align, QStringLiteral("right"));
        if (c.firstTotal) {
            EXPECT_EQ(r.at(cell('G', c.firstTotal)), QStringLiteral("TOTAL H.T : "));
            EXPECT_EQ(r.at(cell('I', c.firstTotal)), QStringLiteral("1000"));
            // An empty label cell just above proves that firstTotal really is the first total and
            // not a later one.
            EXPECT_TRUE(r.at(cell('G', c.firstTotal - 1)).isEmpty());
        } else {
            for (int row = c.footer; row <= c.footer + 6; ++row) EXPECT_TRUE(r.at(cell('G', row)).isEmpty());
        }
    }
}

// FENT_C_CLT is a layout that leaves out parts of the sheet it is given: Sample fills in a payment
// mode and an amount to pay, yet neither B13 nor B40 may show them.
TEST_F(DocExportFile, LetterheadTitleAndPartyCells) {
    DocExportSheet s = Sample(1);
    s.hasParty = true;
    s.partyAddress = QStringLiteral("12 RUE DU PORT");
    s.partyWilaya = QStringLiteral("ALGER");
    const SheetRead r = write(QStringLiteral("FENT_C_CLT"), s);
    EXPECT_EQ(r.at("A1"), QStringLiteral("SARL NARDEX"));
    EXPECT_EQ(r.styles.at("A1").size, 14);
    EXPECT_EQ(r.styles.at("A2").size, 10);
    EXPECT_EQ(r.styles.at("A3").size, 10);
    EXPECT_EQ(r.styles.at("A4").align, QStringLiteral("left"));
    EXPECT_EQ(r.at("A4"), QStringLiteral("Adresse : 12 rue des Oliviers, Blida"));
    EXPECT_EQ(r.at("B11"), QStringLiteral("BON DE COMMANDE N°  : 00042"));
    EXPECT_TRUE(r.styles.at("B11").bold);
    EXPECT_EQ(r.styles.at("B11").size, 14);
    EXPECT_EQ(r.at("E11"), QStringLiteral("Client"));
    EXPECT_EQ(r.at("B12"), QStringLiteral("DATE  : 05/03/2026"));
    EXPECT_EQ(r.at("E12"), QStringLiteral("CLIENT UN"));
    EXPECT_EQ(r.at("E14"), QStringLiteral("12 RUE DU PORT, ALGER"));
    EXPECT_TRUE(r.at("B13").isEmpty()); // the order has no payment lines
    EXPECT_TRUE(r.at("B40").isEmpty()); // nor an amount in words
}

TEST_F(DocExportFile, SupplierBlockMovesTheTitleRow) {
    // The party's texts are filled in on both passes, so hasParty alone decides. With it, the tax
    // identifiers take rows 15 and 16 and the titles move from row 16 to 18; without it, those
    // cells must stay empty even though the data is there.
    for (bool party : {true, false}) {
        SCOPED_TRACE(party);
        DocExportSheet s = Sample(2);
        s.hasParty = party;
        s.partyAddress = QStringLiteral("ZONE INDUSTRIELLE");
        s.partyMF = QStringLiteral("0011");
        s.partyAI = QStringLiteral("0022");
        s.partyRC = QStringLiteral("0033");
        const SheetRead r = write(QStringLiteral("FENT_H"), s);
        const int h = party ? 18 : 16;
        EXPECT_EQ(r.at(cell('B', h)), QStringLiteral("Désignation"));
        EXPECT_EQ(r.styles.at(cell('A', h)).top, QStringLiteral("thick"));
        // The lines have to move together with their titles, so the first one is expected right
        // below, on row 19 or 17.
        EXPECT_EQ(r.at(cell('B', h + 1)), QStringLiteral("ligne 1"));
        EXPECT_EQ(r.at("E11"), QStringLiteral("Four."));
        EXPECT_EQ(r.at("E15"), party ? QStringLiteral("M.F : 0011") : QString());
        EXPECT_EQ(r.at("E16"), party ? QStringLiteral("A.I : 0022") : QString());
        EXPECT_EQ(r.at("G16"), party ? QStringLiteral("R.C : 0033") : QString());
    }
}

TEST_F(DocExportFile, GridCopyWidthsAndBlanks) {
    // Titles and texts without a blank before them, amounts as figures, for every kind.
    for (const char* table : {"FENT_P", "FENT_L"}) {
        SCOPED_TRACE(table);
        const SheetRead r = write(QLatin1String(table), Sample(1));
        EXPECT_EQ(r.at("B16"), QStringLiteral("Désignation"));
        EXPECT_EQ(r.at("B17"), QStringLiteral("ligne 1"));
        // The grid's text "10.00" must arrive as the figure 10, with its two decimals coming from
        // the number format. Stored as text, it could not be summed in the spreadsheet.
        EXPECT_EQ(r.at("C17"), QStringLiteral("10"));
        EXPECT_TRUE(r.styles.at("C17").number);
        EXPECT_EQ(r.styles.at("C17").numFmt, QStringLiteral("#,##0.00"));
        // The expected widths agree with pixels divided by 8: 40 gives 5, 100 gives 12.5 and 81
        // gives 10.125. The int() drops the fraction before comparing.
        EXPECT_EQ(int(r.widths.at(1)), 5);
        EXPECT_EQ(int(r.widths.at(2)), 12); // 100 pixels
        EXPECT_EQ(int(r.widths.at(3)), 10); // 81 pixels
        EXPECT_EQ(r.styles.at("C16").align, QStringLiteral("left"));
        // Sample has three columns, A to C, so D16 lies past the last copied title. It keeps the
        // title row's own style, right-aligned in size 8, while the copied title in C16 is
        // left-aligned.
        EXPECT_EQ(r.styles.at("D16").align, QStringLiteral("right"));
        EXPECT_EQ(r.styles.at("D16").size, 8);
    }
}

TEST_F(DocExportFile, FixedLayoutColumnsAndCutLineTotal) {
    const SheetRead r = write(QStringLiteral("FENT_AF_FR"), Sample(0, 2));
    // Widths in column order, A to I. The sheet's are numbered from 1, hence c + 1 below.
    const double widths[] = {3, 5, 25, 10, 8, 10, 6, 8, 12};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(int(r.widths.at(c + 1)), int(widths[c])) << c;
    EXPECT_EQ(r.at("E11"), QStringLiteral("Fournis."));
    EXPECT_EQ(r.at("A16"), QStringLiteral("No"));
    EXPECT_EQ(r.at("I16"), QStringLiteral("Total H.T"));
    EXPECT_EQ(r.at("A18"), QStringLiteral("2"));
    EXPECT_EQ(r.at("B18"), QStringLiteral("ARTICLE 2"));
    EXPECT_EQ(r.at("D18"), QStringLiteral("3"));
    EXPECT_EQ(r.at("E18"), QStringLiteral("KG"));
    // The unit price keeps its third decimal; the cut to cents applies to the line total.
    EXPECT_EQ(r.at("F18"), QStringLiteral("1.005"));
    EXPECT_EQ(r.at("G18"), QStringLiteral("19"));
    EXPECT_EQ(r.at("H18"), QStringLiteral("5"));
    // Rounding 3.015 to the nearest cent could give 3.02, and taking 5 percent off would give
    // 2.86, so 3.01 rules out both.
    EXPECT_EQ(r.at("I18"), QStringLiteral("3.01")); // 3.015 cut, the discount not applied

    // The pro-forma request: columns A, B, D and E only, every width still set.
    const SheetRead q = write(QStringLiteral("FENT_DP"), Sample(0, 1));
    EXPECT_EQ(q.at("D16"), QStringLiteral("Quantité"));
    // Both the title row and the first line are checked, so neither a title without figures nor
    // figures without a title can slip in.
    for (const char* ref : {"F16", "I16", "F17", "I17"}) EXPECT_TRUE(q.at(QLatin1String(ref)).isEmpty()) << ref;
    EXPECT_EQ(int(q.widths.at(9)), 12);
}

// The labels are collected in row order, which checks the choice of rows and their sequence at
// once. The amounts needn't add up, because Sample's amount to pay stays 1190 whatever discount or
// stamp duty is set. A discount brings two rows, the discount itself and the net after it.
TEST_F(DocExportFile, TotalsSkipZeroRows) {
    struct Case {
        const char* table;
        int discount, stamp;
        QStringList labels;
    } cases[] = {
        {"FENT_P", 0, 0, {"TOTAL H.T : ", "T.V.A : ", "TOTAL A PAYER : "}},
        {"FENT_P", 50, 0, {"TOTAL H.T : ", "REMISE : ", "H.T NET : ", "T.V.A : ", "TOTAL A PAYER : "}},
        {"FENT_P", 0, 12, {"TOTAL H.T : ", "T.V.A : ", "TIMBRE : ", "TOTAL A PAYER : "}},
        {"FENT_C", 50, 12, {"TOTAL H.T : ", "T.V.A : ", "TOTAL A PAYER : "}}, // the purchase order's three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.table)).arg(c.discount).arg(c.stamp).toStdString());
        DocExportSheet s = Sample(1);
        s.discount = Money(c.discount);
        s.stampDuty = Money(c.stamp);
        const SheetRead r = write(QLatin1String(c.table), s);
        // FENT_P writes its amount in words on rows 40 and 41, which puts its first total on 42.
        // FENT_C starts right below the footer, on 41.
        const int first = QLatin1String(c.table) == QLatin1String("FENT_P") ? 42 : 41;
        QStringList labels;
        // Six rows are enough for the longest list expected here, which has five labels. Empty
        // rows are passed over, so a gap wouldn't show in this list.
        for (int row = first; row < first + 6; ++row)
            if (!r.at(cell('G', row)).isEmpty()) labels << r.at(cell('G', row));
        EXPECT_EQ(labels, c.labels);
        // This is what catches a gap: with n labels the last must stand on row first + n - 1. For
        // FENT_P without discount or stamp that is 42 + 3 - 1 = 44.
        EXPECT_EQ(r.at(cell('G', first + int(c.labels.size()) - 1)), QStringLiteral("TOTAL A PAYER : "));
        EXPECT_EQ(r.at(cell('I', first + int(c.labels.size()) - 1)), QStringLiteral("1 190,00"));
    }
}

// The bank decides whether the reference line is written: a bank of blanks counts as none, and the
// reference 123 is then dropped too. A real bank name keeps its own blanks, hence the double
// spaces around BNA in the expected text.
TEST_F(DocExportFile, AmountInWordsAndBankLine) {
    struct Case {
        QString bank, reference, b14;
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("123"), QString()},
        {QStringLiteral(" BNA "), QStringLiteral("123"), QStringLiteral("Réf.:  BNA  N° : 123")},
    };
    for (const Case& c : cases) {
        DocExportSheet s = Sample(0);
        s.bank = c.bank;
        s.reference = c.reference;
        const SheetRead r = write(QStringLiteral("FENT_AF"), s);
        EXPECT_EQ(r.at("B13"), QStringLiteral("REGLEMENT  : Chèque"));
        EXPECT_EQ(r.at("B14"), c.b14);
        EXPECT_EQ(r.at("B40"), QStringLiteral("Arrêtée la présente facture à la somme de : "));
        EXPECT_EQ(r.at("B41"), AmountInWords(Money(1190)));
        EXPECT_TRUE(r.styles.at("B41").italic);
        EXPECT_EQ(r.styles.at("B41").size, 8);
    }
}

TEST_F(DocExportFile, AFailureLeavesNoFileAndSaysWhy) {
    // The folder "absent" is never created, so the file can't be opened for writing.
    const QString bad = dir.filePath(QStringLiteral("absent/doc.xlsx"));
    QString error;
    EXPECT_FALSE(WriteDocExport(*DocExportOf(QStringLiteral("FENT_L")), Sample(1), bad, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Le document n'a pas pu être exporté"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(bad));
}

// Covers the export from the real editors, with documents inserted in the test database and then
// opened in a window. The workbooks go to a temporary folder of the fixture.
class DocExportEditor : public ProfTest {
protected:
    QTemporaryDir dir;
};

TEST_F(DocExportEditor, ProformaExportsTheShownGridFromItsFirstLine) {
    // The client holds just the wilaya's id, so its name must be looked up before E14 can read "12
    // RUE DU PORT, ALGER".
    exec(QStringLiteral("INSERT INTO FWIL (ID_WIL, CODE, LIBELLE) VALUES (16, '16', 'ALGER')"));
    exec(QStringLiteral("UPDATE FCL SET ADR='12 RUE DU PORT', ID_WIL=16 WHERE ID_CLIENT=1"));
    addDiscounted(QStringLiteral("FENT_P"), 501, QStringLiteral("00001"), 1, 1, "0", QStringLiteral("BNA"),
                  QStringLiteral("77"));
    addProLine(QStringLiteral("FDET_P"), 501, 1, -1, "0", "0", "0", "0", "2", "0", QStringLiteral("Chantier nord"));
    addProLine(QStringLiteral("FDET_P"), 501, 2, 7, "2", "500", "19", "0", "1", "1.5");
    addProLine(QStringLiteral("FDET_P"), 501, 3, 8, "3", "9.99", "7", "10");
    TFrmFactProf w;
    // The document's id and FromList are set before show(), and the assertion below confirms that
    // the document was loaded.
    w.IdFact = 501;
    w.FromList = true;
    w.show();
    ASSERT_TRUE(w.hasDocument());
    for (const char* name : {"mnPrintExcel", "mnPrintExcel1"}) {
        QAction* a = w.findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    // A hidden column leaves no empty column; the widths follow the grid.
    TDBGrid* g = w.Grid;
    QStringList shown;
    int hidden = -1;
    // Walks the columns in the order they appear on screen, since the user may have moved them;
    // logicalIndex turns a position into the model's column. The first visible column is hidden
    // and left out of the expected titles, so the next one must land in column A. The others get
    // 100 pixels, which column A must show as width 12.
    for (int v = 0; v < g->model()->columnCount(); ++v) {
        const int l = g->horizontalHeader()->logicalIndex(v);
        if (g->isColumnHidden(l)) continue;
        if (hidden < 0) {
            hidden = l;
            g->setColumnHidden(l, true);
            continue;
        }
        shown << g->model()->headerData(l, Qt::Horizontal).toString().trimmed();
        g->setColumnWidth(l, 100);
    }
    // The title checks below read shown[0] and shown[1].
    ASSERT_GE(shown.size(), 2);
    // Puts the grid on its third line. An export starting from the current line would miss
    // "Chantier nord", and one that didn't restore the position would fail the check on
    // currentRowIndex.
    g->setCurrentRowIndex(2);

    const QString file = ExportDocument(w, dir.path(), false);
    ASSERT_FALSE(file.isEmpty());
    const SheetRead r = ReadSheet(file);
    EXPECT_EQ(r.at("B11"), QStringLiteral("PROFORMA N°  : 00001"));
    EXPECT_EQ(r.at("E12"), w.lClient->text());
    EXPECT_EQ(r.at("E14"), QStringLiteral("12 RUE DU PORT, ALGER"));
    EXPECT_EQ(r.at("B13"), QStringLiteral("REGLEMENT  : ") + w.cmbMP->currentText());
    EXPECT_EQ(r.at("B14"), QStringLiteral("Réf.: BNA N° : 77"));
    EXPECT_EQ(r.at("A16"), shown[0]);
    EXPECT_EQ(r.at("B16"), shown[1]);
    EXPECT_EQ(int(r.widths.at(1)), 12);
    QStringList firstRow;
    // The cells of row 17 are joined because the column holding the text depends on the grid's
    // layout. The letters count up from A, so this works for up to 26 shown columns.
    for (char col = 'A'; col < char('A' + shown.size()); ++col) firstRow << r.at(cell(col, 17));
    EXPECT_TRUE(firstRow.join(QLatin1Char('|')).contains(QStringLiteral("Chantier nord")))
        << firstRow.join('|').toStdString();
    EXPECT_EQ(g->currentRowIndex(), 2); // the grid stays where the user left it
    // The words state the total to pay beside them (oil tax and stamp duty included).
    const Money toPay = w.Totals.totalToPay();
    EXPECT_EQ(r.at("B41"), AmountInWords(toPay));
    // the gross, its discount and the net, then VAT and the amount to pay
    EXPECT_EQ(r.at("G43"), QStringLiteral("REMISE : "));
    EXPECT_EQ(r.at("G44"), QStringLiteral("H.T NET : "));
    // Gross less discount must equal the net as written in the sheet. Going through Money compares
    // exact amounts, whatever number of decimals the cells show.
    EXPECT_EQ(Money::fromString(r.at("I42")) - Money::fromString(r.at("I43")), Money::fromString(r.at("I44")));
    EXPECT_EQ(r.at("G46"), QStringLiteral("TOTAL A PAYER : "));
    // The sheet has to agree with the amount the user sees in the window. Both sides are parsed,
    // because the cell holds a plain figure and the label is display text.
    EXPECT_EQ(Money::fromString(r.at("I46")), Money::fromString(w.lblTotAPayer->text()));
    EXPECT_TRUE(r.styles.at("I46").number);
    EXPECT_EQ(r.at("I42"), w.Totals.amountHT.toString());
}

TEST_F(DocExportEditor, CreditNoteWritesTheFixedLayoutFromItsLines) {
    addDiscounted(QStringLiteral("FENT_AF"), 601, QStringLiteral("00001"), 1, 0, "0");
    // The negative quantity must keep its sign: -2 x 100.25 = -200.5. Taking off the line's 10
    // percent would give -180.45.
    addProLine(QStringLiteral("FDET_AF"), 601, 1, 7, "-2", "100.25", "19", "10");
    addProLine(QStringLiteral("FDET_AF"), 601, 2, -1, "0", "0", "0", "0", "2", "0", QStringLiteral("Remarque"));
    TfrmFact_Avoir_F w;
    w.IdFact = 601;
    w.FromList = true;
    w.show();
    ASSERT_TRUE(w.hasDocument());
    const QString file = ExportDocument(w, dir.path(), false);
    ASSERT_FALSE(file.isEmpty());
    const SheetRead r = ReadSheet(file);
    EXPECT_EQ(r.at("B11"), QStringLiteral("AVOIR FINANCIER N°  : 00001"));
    // The party line holds the wilaya alone here, with no comma left in front of it.
    EXPECT_EQ(r.at("E14"), QStringLiteral("ALGER"));
    EXPECT_EQ(r.at("A17"), QStringLiteral("1"));
    EXPECT_EQ(r.at("B17"), QStringLiteral("ARTICLE UN"));
    EXPECT_EQ(r.at("D17"), QStringLiteral("-2"));
    EXPECT_EQ(r.at("I17"), QStringLiteral("-200.5")); // the line discount not applied
    // A free-text line is numbered like an article line.
    EXPECT_EQ(r.at("A18"), QStringLiteral("2"));
    EXPECT_EQ(r.at("B18"), QStringLiteral("Remarque"));
}

// The window is neither shown nor given a document, so the commands must already be enabled once
// it is constructed.
TEST_F(DocExportEditor, OrderExportCommandsAreEnabled) {
    TfrmBC_Client w;
    for (const char* name : {"mnPrintExcel", "mnPrintExcel1"}) {
        QAction* a = w.findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("mnPrintExcel1"))->text(), QStringLiteral("Vers MS Excel"));
}

} // namespace
