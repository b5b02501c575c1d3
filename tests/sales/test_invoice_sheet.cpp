// The invoice as an .xlsx sheet, read back from the workbook's XML: the cell
// map of a short and of long invoices (where the totals start), the customer
// block present or not, the optional totals rows, formats, borders and widths,
// a failure leaving no file, and the export from the invoice editor (the daily
// number, a hidden column, the totals of the shown invoice in words).
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include <sys/stat.h>
#include "platform/Format.h"
#include "sales/InvoiceSheet.h"
#include "sales/UFact.h"
#include "support/PdfFiles.h"
#include "support/XlsxSheet.h"
#include "test_doc_fixture.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

using namespace salestest;

namespace {

// A sheet of n lines over three columns, with or without the customer block.
InvoiceSheet Sample(int lines, bool client) {
    InvoiceSheet s;
    s.statut = QStringLiteral("SARL NARDEX");
    s.activity = QStringLiteral("Commerce de gros");
    s.address = QStringLiteral("12 rue des Oliviers");
    s.city = QStringLiteral("Blida");
    s.phone = QStringLiteral("025 11 22 33");
    s.fax = QStringLiteral("025 11 22 34");
    s.rc = QStringLiteral("RC 09/00-123");
    s.rib = QStringLiteral("RIB 0001");
    s.mf = QStringLiteral("MF 42");
    s.ai = QStringLiteral("AI 7");
    s.number = QStringLiteral("000012");
    s.date = QStringLiteral("05/03/2026");
    s.paymentMode = QStringLiteral("Chèque");
    s.clientName = QStringLiteral("CLIENT UN");
    s.hasClient = client;
    s.clientWilaya = QStringLiteral("ALGER");
    s.clientMF = QStringLiteral("111");
    s.clientAI = QStringLiteral("222");
    s.clientRC = QStringLiteral("333");
    s.columns = {{QStringLiteral(" N° "), 40}, {QStringLiteral("Désignation"), 250}, {QStringLiteral("Total H.T"), 95}};
    for (int i = 1; i <= lines; ++i)
        s.rows << QStringList{QString::number(i), QStringLiteral("  Article %1 ").arg(i), QStringLiteral("100.00")};
    s.amountHT = Money::fromString(QStringLiteral("300.00"));
    s.amountTVA = Money::fromString(QStringLiteral("57.00"));
    s.totalToPay = Money::fromString(QStringLiteral("357.00"));
    s.totalToPayText = QStringLiteral("357.00");
    return s;
}

class InvoiceSheetFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("facture.xlsx"));
    SheetRead write(const InvoiceSheet& s) {
        QString error;
        EXPECT_TRUE(WriteInvoiceSheet(s, file, &error)) << error.toStdString();
        return ReadSheet(file);
    }
};

} // namespace

TEST_F(InvoiceSheetFile, ShortInvoiceWithCustomerFillsTheCellMap) {
    InvoiceSheet s = Sample(3, true);
    s.bank = QStringLiteral("BNA");
    s.reference = QStringLiteral("4455");
    const SheetRead r = write(s);
    const std::map<QString, QString> expected = {
        {"A1", "SARL NARDEX"},
        {"A2", "Commerce de gros"},
        {"A4", "Adresse : 12 rue des Oliviers, Blida"},
        {"A5", "Tél. : 025 11 22 33"},
        {"E5", "RC 09/00-123"},
        {"A6", "Fax  : 025 11 22 34"},
        {"E6", "RIB 0001"},
        {"E7", "MF 42"},
        {"E8", "AI 7"},
        {"B11", "FACTURE N°  : 000012"},
        {"E11", "Client"},
        {"B12", "DATE  : 05/03/2026"},
        {"E12", "CLIENT UN"},
        {"B13", "REGLEMENT  : Chèque"},
        {"B14", "Réf.: BNA N° : 4455"},
        {"E14", "ALGER"},
        {"E15", "M.F : 111"},
        {"E16", "A.I : 222"},
        {"G16", "R.C : 333"},
        {"A18", "N°"},
        {"B18", "Désignation"},
        {"C18", "Total H.T"},
        {"A19", "1"},
        {"B19", "Article 1"},
        {"C19", "100"},
        {"B21", "Article 3"},
        {"B40", "Arrêtée la présente facture à la somme de : "},
        {"B41", AmountInWords(Money::fromString(QStringLiteral("357.00")))},
        {"G42", "TOTAL H.T : "},
        {"I42", "300"},
        {"G43", "T.V.A : "},
        {"I43", "57"},
        {"G44", "TOTAL A PAYER : "},
        {"I44", "357"},
    };
    for (const auto& [ref, value] : expected) EXPECT_EQ(r.at(ref), value) << ref.toStdString();
    // Nothing else carries a value.
    int valued = 0;
    for (const auto& [ref, value] : r.cells) valued += value.isEmpty() ? 0 : 1;
    EXPECT_EQ(valued, int(expected.size()) + 5); // A20, B20, C20, A21 and C21 are not listed
}

TEST_F(InvoiceSheetFile, FormatsBordersAndWidths) {
    const SheetRead r = write(Sample(3, true));
    auto st = [&](const char* ref) { return r.styles.at(QLatin1String(ref)); };
    EXPECT_TRUE(st("A1").bold);
    EXPECT_EQ(st("A1").size, 14);
    EXPECT_EQ(st("A1").align, QStringLiteral("left"));
    EXPECT_EQ(st("A2").size, 10);
    EXPECT_TRUE(st("A4").bold);
    EXPECT_FALSE(st("A5").bold);
    EXPECT_TRUE(st("B11").bold);
    EXPECT_EQ(st("B11").size, 14);
    EXPECT_TRUE(st("E11").bold);
    // Title row: thick borders on A..I, left on A..C, right on D..I, font 8.
    for (const char* ref : {"A18", "C18", "D18", "I18"}) {
        SCOPED_TRACE(ref);
        EXPECT_TRUE(st(ref).bold);
        EXPECT_EQ(st(ref).size, 8);
        EXPECT_EQ(st(ref).top, QStringLiteral("thick"));
        EXPECT_EQ(st(ref).bottom, QStringLiteral("thick"));
        EXPECT_EQ(st(ref).left, QStringLiteral("thick"));
        EXPECT_EQ(st(ref).right, QStringLiteral("thick"));
    }
    EXPECT_EQ(st("B18").align, QStringLiteral("left"));
    EXPECT_EQ(st("E18").align, QStringLiteral("right"));
    EXPECT_TRUE(r.styles.find(QStringLiteral("A19")) == r.styles.end() || !st("A19").bold);
    // Totals: a top border on row 40 from A to I; column I bold, 10, right.
    EXPECT_EQ(st("A40").top, QStringLiteral("thick"));
    EXPECT_EQ(st("I40").top, QStringLiteral("thick"));
    EXPECT_TRUE(st("B41").italic);
    EXPECT_TRUE(st("B41").bold);
    EXPECT_EQ(st("B41").size, 8);
    for (const char* ref : {"I42", "I44"}) {
        EXPECT_TRUE(st(ref).bold) << ref;
        EXPECT_EQ(st(ref).size, 10) << ref;
        EXPECT_EQ(st(ref).align, QStringLiteral("right")) << ref;
    }
    // Widths: the grid's pixels divided by 8 (40 -> 5, 250 -> 31, 95 -> 11).
    EXPECT_EQ(int(r.widths.at(1)), 5);
    EXPECT_EQ(int(r.widths.at(2)), 31);
    EXPECT_EQ(int(r.widths.at(3)), 11);
}

TEST_F(InvoiceSheetFile, TotalsStartBelowTheLastLine) {
    const struct {
        int lines;
        bool client;
        int lastLine, totals;
    } cases[] = {
        {3, true, 21, 40},  {20, true, 38, 40}, {21, true, 39, 42},
        {30, true, 48, 51}, {3, false, 19, 40}, {23, false, 39, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, customer " << c.client);
        const SheetRead r = write(Sample(c.lines, c.client));
        EXPECT_EQ(r.at(QStringLiteral("B%1").arg(c.lastLine)), QStringLiteral("Article %1").arg(c.lines));
        EXPECT_EQ(r.at(QStringLiteral("A%1").arg(c.lastLine + 1)), QString());
        EXPECT_EQ(r.at(QStringLiteral("B%1").arg(c.totals)),
                  QStringLiteral("Arrêtée la présente facture à la somme de : "));
        EXPECT_EQ(r.at(QStringLiteral("G%1").arg(c.totals + 2)), QStringLiteral("TOTAL H.T : "));
        EXPECT_EQ(r.styles.at(QStringLiteral("A%1").arg(c.totals)).top, QStringLiteral("thick"));
    }
}

TEST_F(InvoiceSheetFile, WithoutCustomerCodeTheBlockStaysEmptyAndTitlesMoveUp) {
    InvoiceSheet s = Sample(2, false);
    s.bank = QStringLiteral("   ");
    const SheetRead r = write(s);
    for (const char* ref : {"B14", "E14", "E15", "E16", "G16", "A19"})
        EXPECT_EQ(r.at(QLatin1String(ref)), QString()) << ref;
    EXPECT_EQ(r.at(QStringLiteral("E12")), QStringLiteral("CLIENT UN"));
    EXPECT_EQ(r.at(QStringLiteral("A16")), QStringLiteral("N°"));
    EXPECT_EQ(r.at(QStringLiteral("B17")), QStringLiteral("Article 1"));
    EXPECT_EQ(r.at(QStringLiteral("B18")), QStringLiteral("Article 2"));
}

TEST_F(InvoiceSheetFile, DiscountAndStampRowsComeOnlyWhenNotZero) {
    InvoiceSheet s = Sample(1, true);
    s.discount = Money::fromString(QStringLiteral("12.50"));
    s.stampDuty = Money::fromString(QStringLiteral("3.58"));
    const SheetRead r = write(s);
    // the gross, its discount and the net as the invoice prints them, each a
    // figure: the gross less the discount is the net
    const QStringList labels = {"TOTAL H.T : ", "REMISE : ", "H.T NET : ", "T.V.A : ", "TIMBRE : ", "TOTAL A PAYER : "};
    for (int i = 0; i < labels.size(); ++i) EXPECT_EQ(r.at(QStringLiteral("G%1").arg(42 + i)), labels[i]);
    for (int row = 42; row <= 47; ++row) {
        const QString ref = QStringLiteral("I%1").arg(row);
        EXPECT_TRUE(r.styles.at(ref).number) << ref.toStdString();
        EXPECT_EQ(r.styles.at(ref).numFmt, QStringLiteral("#,##0.00")) << ref.toStdString();
    }
    EXPECT_EQ(r.at(QStringLiteral("I42")), QStringLiteral("300"));
    EXPECT_EQ(r.at(QStringLiteral("I43")), QStringLiteral("12.5"));
    EXPECT_EQ(r.at(QStringLiteral("I44")), QStringLiteral("287.5"));
    EXPECT_EQ(r.at(QStringLiteral("I46")), QStringLiteral("3.58"));
    EXPECT_EQ(r.at(QStringLiteral("I47")), QStringLiteral("357"));
    // the lines' amounts are figures too
    EXPECT_TRUE(r.styles.at(QStringLiteral("C19")).number);
    EXPECT_EQ(r.at(QStringLiteral("C19")), QStringLiteral("100"));
}

TEST_F(InvoiceSheetFile, AFailureLeavesNoFileAndSaysWhy) {
    const QString bad = dir.filePath(QStringLiteral("absent/facture.xlsx"));
    QString error;
    EXPECT_FALSE(WriteInvoiceSheet(Sample(1, true), bad, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("La facture n'a pas pu être exportée"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(bad));
}

// The sheet holds the dossier's data: its owner's only whatever the umask,
// an existing file readable by others included.
TEST_F(InvoiceSheetFile, IsWrittenForItsOwnerOnlyWhateverTheUmask) {
    const QString file = dir.filePath(QStringLiteral("facture.xlsx"));
    const mode_t old = ::umask(0);
    QString error;
    const bool written = WriteInvoiceSheet(Sample(1, true), file, &error);
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    const unsigned first = st.st_mode & 0777;
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const bool again = WriteInvoiceSheet(Sample(1, true), file, &error);
    ::umask(old);
    ASSERT_TRUE(written && again) << error.toStdString();
    EXPECT_EQ(first, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("facture.xlsx")});
}

// An amount is written as its decimal text, not as the sixteen digits of the
// nearest double (65.10 was "65.09999999999999"); the workbook stays its
// owner's alone and nothing is left beside it.
TEST_F(InvoiceSheetFile, AmountsAreWrittenAsTheirDecimalText) {
    InvoiceSheet s = Sample(1, true);
    s.amountHT = Money::fromString(QStringLiteral("342.60"));
    s.amountTVA = Money::fromString(QStringLiteral("65.10"));
    s.stampDuty = Money::fromString(QStringLiteral("8.70"));
    const mode_t old = ::umask(0);
    const SheetRead r = write(s);
    ::umask(old);
    const QByteArray xml = ZipMember(file, "xl/worksheets/sheet1.xml");
    for (const char* v : {"<v>342.6</v>", "<v>65.1</v>", "<v>8.7</v>"}) EXPECT_TRUE(xml.contains(v)) << v;
    EXPECT_FALSE(xml.contains("99999999")) << xml.toStdString();
    EXPECT_EQ(r.at(QStringLiteral("I43")), QStringLiteral("65.1"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("facture.xlsx")});
}

// ------------------------------------------------------------ from the editor

class InvoiceSheetEditor : public SalesTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TFrmFact> open(qint64 id) {
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = id;
        w->ExportFolder = dir.path();
        w->show();
        return w;
    }
    // Sale 1002, made at the counter: tax-inclusive lines, 2 x 119.00 at 19 %
    // (200.00 + 38.00).
    void addCounterSale() {
        addHeader(QStringLiteral("FENT"), 1002, QStringLiteral("000002"), today(), 1, 2, 1, QStringLiteral("MANAGER"));
        exec(QStringLiteral("UPDATE FENT SET PRIX_TTC=1, MTHT=200, MTTVA=38, MTREMISE=0 WHERE ID_FACT=1002"));
        addLine(QStringLiteral("FDET"), 1002, 1, "2", "119.00", "19");
    }
};

TEST_F(InvoiceSheetEditor, ExportsTheShownInvoiceWithItsDailyNumberAndShownColumns) {
    WC().DocNumberFormat = 1;
    exec(QStringLiteral("INSERT INTO FWIL (ID_WIL, CODE, LIBELLE) VALUES (16, '16', 'ALGER')"));
    exec(QStringLiteral("UPDATE FCL SET ID_WIL=16, MF='M-1', AI='A-1', RC='R-1' WHERE ID_CLIENT=1"));
    addHeader(QStringLiteral("FENT"), 1001, QStringLiteral("000001"), today(), 1, 2, 1, QStringLiteral("MANAGER"),
              QStringLiteral("0101007"));
    addLine(QStringLiteral("FDET"), 1001, 1, "2", "100", "19");
    addLine(QStringLiteral("FDET"), 1001, 2, "1", "50", "9");
    // Oil tax on the second line: the amount in words includes it, as the label does.
    exec(QStringLiteral("UPDATE FDET SET TX_HUILE=10 WHERE ID_FACT=1001 AND NUM=2"));
    auto w = open(1001);
    ASSERT_EQ(w->IdFact, 1001);
    QAction* command = w->PopupMenu1->findChild<QAction*>(QStringLiteral("mnExport"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isEnabled());

    const QString file = w->mnPrintExcelClick(false);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.startsWith(dir.path()));
    SheetRead r = ReadSheet(file);
    EXPECT_EQ(r.at(QStringLiteral("B11")), QStringLiteral("FACTURE N°  : 0101007"));
    EXPECT_EQ(r.at(QStringLiteral("E12")), w->lClient->text()); // the customer caption as shown
    EXPECT_EQ(r.at(QStringLiteral("E14")), QStringLiteral("ALGER"));
    EXPECT_EQ(r.at(QStringLiteral("G16")), QStringLiteral("R.C : R-1"));
    // One title per shown grid column, in the order shown; then the two lines.
    QStringList titles;
    for (int v = 0; v < w->Grid->model()->columnCount(); ++v) {
        const int l = w->Grid->horizontalHeader()->logicalIndex(v);
        if (!w->Grid->isColumnHidden(l)) titles << w->Grid->model()->headerData(l, Qt::Horizontal).toString().trimmed();
    }
    ASSERT_GE(titles.size(), 3);
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(r.at(QString(QChar(char16_t(u'A' + i))) + QStringLiteral("18")), titles[i]);
    EXPECT_EQ(r.at(QStringLiteral("A19")), QStringLiteral("1"));
    EXPECT_EQ(r.at(QStringLiteral("A20")), QStringLiteral("2"));
    EXPECT_EQ(r.at(QStringLiteral("A21")), QString());
    // 200 + 50 HT, VAT 38 + 4.50, oil tax 10: 302.50 to pay.
    EXPECT_EQ(r.at(QStringLiteral("I42")), QStringLiteral("250"));
    EXPECT_EQ(r.at(QStringLiteral("I43")), QStringLiteral("42.5"));
    EXPECT_EQ(Money::fromString(r.at(QStringLiteral("I44"))), Money::fromString(w->lblTotAPayer->text()));
    EXPECT_TRUE(r.styles.at(QStringLiteral("I44")).number);
    EXPECT_EQ(r.at(QStringLiteral("B41")), AmountInWords(Money::fromString(QStringLiteral("302.50"))));

    // Another window's amounts in the editor's working totals are replaced by
    // the shown invoice's.
    w->Totals = DocTotalsValue{};
    // A hidden column leaves the sheet; the others close up.
    const int first = w->Grid->horizontalHeader()->logicalIndex(0);
    w->Grid->setColumnHidden(first, true);
    r = ReadSheet(w->mnPrintExcelClick(false));
    EXPECT_EQ(r.at(QStringLiteral("A18")), titles[1]);
    EXPECT_EQ(r.at(QString(QChar(char16_t(u'A' + titles.size() - 1))) + QStringLiteral("18")), QString());
    EXPECT_EQ(r.at(QStringLiteral("I42")), QStringLiteral("250"));
}

// A counter sale open in the editor (tax-inclusive lines, 2 x 119.00 at
// 19 %): the grid and its sheet show the lines as they are held, under
// tax-inclusive titles, above the sale's own totals (200.00 + 38.00).
TEST_F(InvoiceSheetEditor, ACounterSaleShowsAndExportsItsLinesUnderTaxInclusiveTitles) {
    addCounterSale();
    auto w = open(1002);
    ASSERT_EQ(w->IdFact, 1002);
    UQueryModel* m = w->Grid->queryModel();
    auto title = [&](const char* field) {
        return m->headerData(m->fieldIndex(QLatin1String(field)), Qt::Horizontal).toString().trimmed();
    };
    EXPECT_EQ(title("LIB_PU"), QStringLiteral("Px Unit. T.T.C"));
    EXPECT_EQ(title("LIB_TOTAL"), QStringLiteral("Total T.T.C"));
    const SheetRead r = ReadSheet(w->mnPrintExcelClick(false));
    QStringList row18, row19;
    for (int i = 0; i < 12; ++i) {
        const QString col = QString(QChar(char16_t(u'A' + i)));
        row18 << r.at(col + QStringLiteral("18")).trimmed();
        row19 << r.at(col + QStringLiteral("19")).trimmed();
    }
    EXPECT_TRUE(row18.contains(QStringLiteral("Px Unit. T.T.C"))) << row18.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(row18.contains(QStringLiteral("Total T.T.C"))) << row18.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(row18.join(QLatin1Char('|')).contains(QStringLiteral("H.T")));
    EXPECT_TRUE(row19.contains(QStringLiteral("238.00")) || row19.contains(QStringLiteral("238")))
        << row19.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.at(QStringLiteral("I42")), QStringLiteral("200"));
    EXPECT_EQ(r.at(QStringLiteral("I43")), QStringLiteral("38"));
    EXPECT_EQ(Money::fromString(r.at(QStringLiteral("I44"))), Money::fromString(w->lblTotAPayer->text()));
}

// A new invoice made after a counter sale was shown holds pre-tax prices:
// its grid says so from the start, before it is saved; "Annuler" shows the
// sale again under its own titles.
TEST_F(InvoiceSheetEditor, ANewInvoiceAfterACounterSaleShowsPreTaxTitles) {
    addCounterSale();
    auto w = open(1002);
    ASSERT_EQ(w->IdFact, 1002);
    UQueryModel* m = w->Grid->queryModel();
    auto titles = [&] {
        return m->headerData(m->fieldIndex(QStringLiteral("LIB_PU")), Qt::Horizontal).toString().trimmed() +
            QLatin1Char('|') +
            m->headerData(m->fieldIndex(QStringLiteral("LIB_TOTAL")), Qt::Horizontal).toString().trimmed();
    };
    EXPECT_EQ(titles(), QStringLiteral("Px Unit. T.T.C|Total T.T.C"));
    {
        MsgBoxScript box;
        ModalScript modal; // the customer picker, cancelled
        w->btnNewClick();
    }
    ASSERT_EQ(w->EditState, QStringLiteral("I"));
    EXPECT_EQ(titles(), QStringLiteral("Px Unit. H.T|Total H.T"));
    // and counts no line of the sale shown before it
    QStringList counts;
    for (QLabel* p : w->StatusPanels)
        if (p && p->text().endsWith(QLatin1String(" Art."))) counts << p->text();
    EXPECT_EQ(counts, QStringList{QStringLiteral("0 Art.")});
    w->btnCancelClick();
    ASSERT_EQ(w->IdFact, 1002);
    EXPECT_EQ(titles(), QStringLiteral("Px Unit. T.T.C|Total T.T.C"));
}
