// The counter sale as an .xlsx sheet, read back from the workbook's XML: the
// cell map with its texts, fonts, borders and widths, where the totals start
// for short and long sales, and the export of the sale the window shows (a
// hidden grid column neither titled nor exported).
#include <QHeaderView>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include "sales/CounterSheet.h"
#include "support/PdfFiles.h"
#include "support/XlsxSheet.h"
#include "test_counter_fixture.h"
#include "ui/UQueryModel.h"

using namespace countertest;

namespace {

CounterSheet sample(int lines) {
    CounterSheet s;
    s.statut = QStringLiteral("SARL NARDEX");
    s.activity = QStringLiteral("Alimentation générale");
    s.address = QStringLiteral("12 rue des Oliviers");
    s.city = QStringLiteral("Blida");
    s.phone = QStringLiteral("025 11 22 33");
    s.fax = QStringLiteral("025 11 22 34");
    s.rc = QStringLiteral("RC 1");
    s.rib = QStringLiteral("RIB 2");
    s.mf = QStringLiteral("MF 3");
    s.ai = QStringLiteral("AI 4");
    s.number = QStringLiteral("000012");
    s.date = QStringLiteral("05/03/2026");
    s.columns = {{QStringLiteral("N°"), 40}, {QStringLiteral("Désignation"), 250}, {QStringLiteral("Total"), 95}};
    for (int i = 1; i <= lines; ++i)
        s.rows << QStringList{QString::number(i), QStringLiteral(" Article %1 ").arg(i), QStringLiteral("1.17")};
    s.amountHT = M("9.84");
    s.amountTVA = M("1.86");
    s.totalToPay = M("11.70");
    s.totalToPayText = QStringLiteral("11.70");
    return s;
}

class CounterSheetTest : public CounterTest {
public:
    QTemporaryDir dir;
    SheetRead write(const CounterSheet& s) {
        const QString file = dir.filePath(QStringLiteral("vente.xlsx"));
        QString error;
        EXPECT_TRUE(WriteCounterSheet(s, file, &error)) << error.toStdString();
        return ReadSheet(file);
    }
};

} // namespace

TEST_F(CounterSheetTest, ShortSaleFillsTheCellMap) {
    const SheetRead r = write(sample(5));
    const std::map<QString, QString> expected = {
        {"A1", "SARL NARDEX"},
        {"A2", "Alimentation générale"},
        {"A4", "Adresse : 12 rue des Oliviers, Blida"},
        {"A5", "Tél. : 025 11 22 33"},
        {"E5", "RC 1"},
        {"A6", "Fax  : 025 11 22 34"},
        {"E6", "RIB 2"},
        {"E7", "MF 3"},
        {"E8", "AI 4"},
        {"B11", "FACTURE N°  : 000012"},
        {"E11", "Client"},
        {"B12", "DATE  : 05/03/2026"},
        {"E12", "VENTE AU COMPTOIR"},
        {"B13", "REGLEMENT  : ESEPCES"},
        {"A15", "N°"},
        {"B15", "Désignation"},
        {"C15", "Total"},
        {"A16", "1"},
        {"B16", "Article 1"},
        {"C20", "1.17"},
        {"B40", "Arrêtée la présente facture à la somme de : "},
        {"B41", AmountInWords(M("11.70"))},
        {"G42", "TOTAL H.T : "},
        {"I42", "9.84"},
        {"G43", "T.V.A : "},
        {"I43", "1.86"},
        {"G44", "TOTAL A PAYER : "},
        {"I44", "11.7"}, // the amount to pay as shown, a figure
    };
    for (const auto& [ref, value] : expected) EXPECT_EQ(r.at(ref), value) << ref.toStdString();
    int valued = 0;
    for (const auto& [ref, value] : r.cells)
        if (!value.isEmpty()) ++valued;
    EXPECT_EQ(valued, int(expected.size()) + 12); // the other line cells
    // Formats: letterhead bold and left, A1 14 points, A2 and A3 10; the title row bold 8
    // points inside thick borders, left up to C and right from D; the totals
    // column bold 10 points on the right; the amount in words italic 8.
    EXPECT_TRUE(r.styles.at("A1").bold);
    EXPECT_EQ(r.styles.at("A1").size, 14);
    EXPECT_EQ(r.styles.at("A1").align, QStringLiteral("left"));
    EXPECT_EQ(r.styles.at("A2").size, 10); // A2:A3 at 10 comes after A1:A2 at 14
    EXPECT_EQ(r.styles.at("A4").size, 11);
    EXPECT_TRUE(r.styles.at("B11").bold);
    EXPECT_EQ(r.styles.at("B11").size, 14);
    EXPECT_TRUE(r.styles.at("E11").bold);
    for (const char* ref : {"A15", "C15", "D15", "I15"}) {
        const CellStyle& c = r.styles.at(ref);
        EXPECT_TRUE(c.bold) << ref;
        EXPECT_EQ(c.size, 8) << ref;
        EXPECT_EQ(c.top, QStringLiteral("thick")) << ref;
        EXPECT_EQ(c.bottom, QStringLiteral("thick")) << ref;
    }
    EXPECT_EQ(r.styles.at("C15").align, QStringLiteral("left"));
    EXPECT_EQ(r.styles.at("D15").align, QStringLiteral("right"));
    EXPECT_EQ(r.styles.at("A40").top, QStringLiteral("thick"));
    EXPECT_TRUE(r.styles.at("I44").bold);
    EXPECT_EQ(r.styles.at("I44").align, QStringLiteral("right"));
    EXPECT_TRUE(r.styles.at("B41").italic);
    EXPECT_EQ(r.styles.at("B41").size, 8);
    // the grid's pixels / 8 (the file adds its cell padding)
    EXPECT_EQ(int(r.widths.at(1)), 5);
    EXPECT_EQ(int(r.widths.at(2)), 31);
    EXPECT_EQ(int(r.widths.at(3)), 11);
}

// Where the totals start: row 40 until the lines reach it, else two rows under
// the last line; discount and stamp rows only when not 0.
TEST_F(CounterSheetTest, LongSalesPushTheTotalsDown) {
    struct Case {
        int lines, t;
    } cases[] = {{5, 40}, {23, 40}, {24, 42}, {25, 43}, {30, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(CounterSheetTotalsRow(c.lines), c.t);
        CounterSheet s = sample(c.lines);
        s.discount = c.lines == 30 ? M("0.50") : Money();
        s.stampDuty = c.lines == 30 ? M("0.12") : Money();
        const SheetRead r = write(s);
        EXPECT_EQ(r.at(QStringLiteral("B%1").arg(15 + c.lines)), QStringLiteral("Article %1").arg(c.lines));
        EXPECT_EQ(r.at(QStringLiteral("B%1").arg(c.t)), QStringLiteral("Arrêtée la présente facture à la somme de : "));
        EXPECT_EQ(r.at(QStringLiteral("G%1").arg(c.t + 2)), QStringLiteral("TOTAL H.T : "));
        const QStringList after = c.lines == 30
            ? QStringList{QStringLiteral("REMISE : "), QStringLiteral("H.T NET : "), QStringLiteral("T.V.A : "),
                          QStringLiteral("TIMBRE : "), QStringLiteral("TOTAL A PAYER : ")}
            : QStringList{QStringLiteral("T.V.A : "), QStringLiteral("TOTAL A PAYER : ")};
        for (int i = 0; i < after.size(); ++i) EXPECT_EQ(r.at(QStringLiteral("G%1").arg(c.t + 3 + i)), after[i]);
    }
}

// The sheet of the shown sale: its number, today, its lines as the grid shows
// them (a hidden column left out) and its totals.
TEST_F(CounterSheetTest, ExportOfTheShownSale) {
    WC().CompanyStatut = QStringLiteral("SARL NARDEX");
    open();
    MsgBoxScript box;
    scan(QStringLiteral("111"));
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    w->grdFact_V_Cpt->setColumnHidden(w->qDet->fieldIndex(QStringLiteral("P_UNIT")), true);
    const QString file = w->ExportSheet(dir.path(), false);
    ASSERT_FALSE(file.isEmpty());
    const SheetRead r = ReadSheet(file);
    EXPECT_EQ(r.at(QStringLiteral("A1")), QStringLiteral("SARL NARDEX"));
    EXPECT_EQ(r.at(QStringLiteral("B11")), QStringLiteral("FACTURE N°  : 000001"));
    EXPECT_EQ(r.at(QStringLiteral("B12")), QStringLiteral("DATE  : ") + FormatDate(QDate::currentDate()));
    const QStringList titles{r.at(QStringLiteral("A15")), r.at(QStringLiteral("B15")), r.at(QStringLiteral("C15")),
                             r.at(QStringLiteral("D15")), r.at(QStringLiteral("E15"))};
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("N°"), QStringLiteral("Désignation"), QStringLiteral("Quantité"),
                           QStringLiteral("Total"), QString()}));
    EXPECT_EQ(r.at(QStringLiteral("B16")), QStringLiteral("PILE AA"));
    EXPECT_EQ(r.at(QStringLiteral("D17")), QStringLiteral("10.75"));
    EXPECT_EQ(r.at(QStringLiteral("G42")), QStringLiteral("TOTAL H.T : "));
    EXPECT_EQ(r.at(QStringLiteral("I42")), w->Totals.amountHT.toString());
    EXPECT_EQ(r.at(QStringLiteral("G44")), QStringLiteral("TOTAL A PAYER : "));
    EXPECT_EQ(r.at(QStringLiteral("I44")), QStringLiteral("13.09"));
    EXPECT_EQ(r.at(QStringLiteral("B41")), AmountInWords(M("13.09")));
}
