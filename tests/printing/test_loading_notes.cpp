// Loading notes grouped by depot, on A4/Letter and A5, and on an 80 mm roll.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "printing/RptLayout.h"
#include "printing/URptBon_Charge.h"
#include "test_bl_fixture.h"

using namespace report;

namespace {
// The depot headings and the line designations in page order.
QStringList groupsAndLines(const ReportPages& pages) {
    QStringList out;
    for (const Page& p : pages.pages)
        for (const Item* i : p.textsInReadingOrder())
            if (i->name == QLatin1String("vDepot") || i->name == QLatin1String("dbDesig") ||
                i->name == QLatin1String("dbNo"))
                out << i->text;
    return out;
}
} // namespace

TEST_F(PapersDbTest, LoadingNoteGroupsByDepotNameWithNumbersAcrossGroups) {
    WC().UsePack = true;
    addInvoice(
        1, InvoiceHeader{},
        {Art("Huile", "24"), Art("Sucre", "3", "20", 9002), TextLine("Texte seul"), Art("Farine", "2", "30", 9003)});
    setDepot(1, 1, 1); // Zeralda
    setDepot(1, 2, 2); // Annaba
    setDepot(1, 3, -1); // a text line of an import, in no depot
    setDepot(1, 4, 2);
    for (bool a5 : {false, true}) {
        TfrmRptBon_Charge frm(a5);
        frm.IdFact = 1;
        const ReportPages pages = frm.Pages();
        // Annaba before Zeralda, article designations ordered within the group; the text line's
        // depot (no FDEPOT row) loads nothing and prints no heading
        EXPECT_EQ(
            groupsAndLines(pages),
            (QStringList{"2 - Annaba", "1", "Farine 25kg", "2", "Sucre 1kg", "1 - Zeralda", "3", "Huile de table 5L"}))
            << a5;
        EXPECT_EQ(AllNamed(pages, "cDesig").size(), 2);
        EXPECT_EQ(AllNamed(pages, "dbColis"), (QStringList{"2x1", "--", "2x12"}));
        EXPECT_EQ(AllNamed(pages, "dbStock").isEmpty(), a5);
        EXPECT_EQ(TextOf(pages.pages[0], "vNo"), QStringLiteral("000123/2024"));
        EXPECT_EQ(TextOf(pages.pages[0], "lClient"), QStringLiteral("500 : SARL CLIENT UN"));
        // a second generation numbers from 1 again
        EXPECT_EQ(groupsAndLines(frm.Pages()), groupsAndLines(pages));
    }
}

TEST_F(PapersDbTest, LoadingNotePaperAndDailyNumberBySetting) {
    addInvoice(1, InvoiceHeader{}, {Art("Huile")});
    sql(QStringLiteral("UPDATE FENT SET NOFACT1='0000042' WHERE ID_FACT=1"));
    struct Case {
        int setting;
        Paper paper;
    } cases[] = {{0, Paper::A4}, {1, Paper::Letter}, {2, Paper::Letter}};
    for (const Case& c : cases) {
        WC().LoadingNotePaper = c.setting;
        TfrmRptBon_Charge frm;
        frm.IdFact = 1;
        EXPECT_EQ(frm.Pages().setup.paper, c.paper) << c.setting;
    }
    TfrmRptBon_Charge_A5 a5;
    a5.IdFact = 1;
    EXPECT_EQ(a5.Pages().setup.paper, Paper::A5);
    WC().DocNumberFormat = 1;
    TfrmRptBon_Charge daily;
    daily.IdFact = 1;
    EXPECT_EQ(TextOf(daily.Pages().pages[0], "vNo"), QStringLiteral("0000042/2024"));
}

// The command line prints the loading note on the paper the invoice's print
// menu uses for the same setting: A5 through the A5 layout.
TEST_F(PapersDbTest, TheCommandLinePrintsTheLoadingNoteOnTheWindowsPaper) {
    addInvoice(1, InvoiceHeader{}, {Art("Huile")});
    QTemporaryDir dir;
    for (const auto& [setting, paper] : {std::pair{0, Paper::A4}, std::pair{1, Paper::A5}}) {
        SCOPED_TRACE(setting);
        WC().LoadingNotePaper = setting;
        ReportPages written;
        QString message;
        const QString file = dir.filePath(QStringLiteral("bon%1.pdf").arg(setting));
        ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmRptBon_Charge"), QStringLiteral("1"), file}, &message, &written),
                  0)
            << message.toStdString();
        EXPECT_EQ(written.setup.paper, paper);
    }
}

TEST_F(PapersDbTest, TicketLoadingNoteLengthCountsThePrintedLines) {
    WC().CompanyStatut = QStringLiteral("SARL NARDEX TEST");
    TfrmRptBon_Chrg_Tkt frm;
    frm.NoFact = QStringLiteral("000123");
    frm.DateText = QStringLiteral("15/03/2024");
    frm.TimeText = QStringLiteral("10:30");
    frm.ClientName = QStringLiteral("SARL CLIENT UN");
    frm.Rows = std::vector<TfrmRptBon_Chrg_Tkt::Row>{
        {"1", 9001, "12.00"}, {"2", 0, ""}, {"1", 9002, "2.50"}, {"5", 0, ""}, {"1", 9999, "3.005"}};
    const ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(AllNamed(pages, "dbDesig"), (QStringList{"Huile de table 5L", "Sucre 1kg", "????"}));
    EXPECT_EQ(AllNamed(pages, "dbQte"), (QStringList{"12", "2.50", "3.005"}));
    EXPECT_EQ(TextOf(pages.pages[0], "lCount"), QStringLiteral("3 Lignes"));
    EXPECT_EQ(pages.title, QStringLiteral("Bon de chargement"));
    EXPECT_EQ(TextOf(pages.pages[0], "vDate"), QStringLiteral("15/03/2024 - 10:30"));
    // one page as long as its three printed lines, whatever the other rows
    const double expected = RollLengthMm(159 + 3 * 24 + 51 + 30, 5, 10);
    EXPECT_NEAR(frm.PageLengthMm(), expected, 0.01);
    frm.Rows->push_back({"2", 0, "texte"});
    frm.Pages();
    EXPECT_NEAR(frm.PageLengthMm(), expected, 0.01);
}

TEST_F(PapersDbTest, TicketQuantityDropsOnlyAllZeroDecimals) {
    struct Case {
        const char *in, *out;
    } cases[] = {{"12.00", "12"}, {"12.50", "12.50"}, {"12.005", "12.005"},
                 {"3", "3"},      {" 7.0000 ", "7"},  {"0.05", "0.05"}};
    for (const Case& c : cases)
        EXPECT_EQ(TicketQuantity(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Read from the invoice, a quantity prints at the dossier's precision: with
// "Nbre de décimales" at 3, 12.345 prints 12.345, never 12.35.
TEST_F(PapersDbTest, TicketLoadingNoteOfAnInvoicePrintsItsQuantitiesAtTheDossiersPrecision) {
    WC().AmountDecimals = 3;
    addInvoice(1, InvoiceHeader{}, {Art("Huile", "12.345"), Art("Sucre", "2", "20", 9002)});
    TfrmRptBon_Chrg_Tkt frm;
    frm.IdFact = 1;
    const ReportPages pages = frm.Pages();
    EXPECT_EQ(AllNamed(pages, "dbQte"), (QStringList{"12.345", "2"}));
}
