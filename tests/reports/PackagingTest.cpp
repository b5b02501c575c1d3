// The packaging situations on StockFixture.h: the column slots, capacity and
// orientation on both papers; the per-party situation by representative with
// zero sums left out, each cell the balance service's figure; the cumulative
// receivables; the situation per packaging type with credit notes; the
// detailed situation's merged days, opening, running balance and totals; the
// one-party statement and note listing; and two connections filling their
// own work tables at once.
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "StockFixture.h"
#include "core/UDM.h"
#include "money/Figures.h"
#include "printing/RptLayout.h"
#include "report/Outputs.h"
#include "reports/UInventDet.h"
#include "reports/URptCumul_Cr_Emb.h"
#include "reports/URptEtat_Emballage.h"
#include "reports/URptSit_Cons_G.h"
#include "reports/URptSit_Consigne.h"
#include "reports/URptSit_Consigne_D.h"
#include "support/XlsxSheet.h"
#include "ui/UMsgBox.h"

using namespace stockfix;

namespace {

// Walks the pages in order and returns the first item with that name, or null when no page has
// one, so a caller must assert the pointer before using it. The loop takes each page by reference,
// since a pointer into a copied page would be dead on return.
const report::Item* firstItem(const report::ReportPages& pages, const char* name) {
    for (const report::Page& p : pages.pages)
        if (const report::Item* i = p.findNamed(QLatin1String(name))) return i;
    return nullptr;
}

// The figures expected below rest on the fixture's data: ALPHA (10) opens with 5 crates, is
// invoiced 12 crates and 25 bottles and returns 3 crates; BETA (11) has an opening of 10 bottles.
// A change to those movements in the fixture shifts the balances in nearly all these tests.
class PackagingTest : public StockTest {
protected:
    // Sets the option both in memory and in T_PARAMS, so that code reading either place counts in
    // the same mode. The UPDATE has no WHERE clause and reaches each row of the table. The mode
    // holds until the next call, also after a loop over both modes has ended.
    void usePack(bool on) {
        WC().UsePack = on;
        exec(QStringLiteral("UPDATE T_PARAMS SET USE_PACK = %1").arg(on ? 1 : 0));
    }
};

} // namespace

TEST_F(PackagingTest, ColumnsKeepTheirCapacityOrientationAndGeometryOnBothPapers) {
    // The widths are integer divisions that only then become doubles: 517 / 9 is 57, not 57.44,
    // and 611 / 18 is 33. The exact comparison below holds only while the layout truncates in the
    // same way. With no type at all one column is kept and takes the whole 517 units. The turn to
    // landscape depends on the report: per party 11 columns still stand in portrait and 12 do not,
    // while the cumulative one is already turned at 9.
    struct Case {
        PackagingReport kind;
        int types, paper;
        int kept;
        bool landscape;
        double width, firstLeft;
    } cases[] = {
        {PackagingReport::PerParty, 20, 0, 18, true, 846 / 18, 199},
        {PackagingReport::PerParty, 20, 1, 17, true, 799 / 17, 199},
        {PackagingReport::PerParty, 9, 0, 9, false, 517 / 9, 199},
        {PackagingReport::PerParty, 11, 255, 11, false, 517 / 11, 199},
        {PackagingReport::PerParty, 12, 0, 12, true, 846 / 12, 199},
        {PackagingReport::PerParty, 0, 0, 1, false, 517, 199},
        {PackagingReport::Cumulative, 9, 0, 9, true, 611 / 9, 376},
        {PackagingReport::Cumulative, 6, 1, 6, false, 282 / 6, 376},
        {PackagingReport::Cumulative, 20, 1, 16, true, 564 / 16, 376},
        // the paper choice off: the A4 limit
        {PackagingReport::Cumulative, 20, 255, 18, true, 611 / 18, 376},
    };
    for (const Case& c : cases) {
        const PackagingColumns cols = LayoutPackagingColumns(c.kind, c.types, c.paper);
        EXPECT_EQ(cols.kept, c.kept) << c.types << " " << c.paper;
        EXPECT_EQ(cols.landscape, c.landscape) << c.types << " " << c.paper;
        EXPECT_EQ(cols.width, c.width) << c.types << " " << c.paper;
        // Slots count from 0, so slot 2 of the first case starts at 2 * 47 + 199 = 293. This
        // checks the formula alone, which is why it also runs for the case that keeps a single
        // column.
        EXPECT_EQ(cols.labelLeft(2), 2 * c.width + c.firstLeft);
        // the last column ends on the page
        const report::PageSetup page = PackagingPage(cols, c.paper);
        EXPECT_EQ(page.landscape, c.landscape);
        // The right edge is the last slot's left plus its width less 2 units: in the first case 17
        // * 47 + 199 = 998, and 998 + 47 - 2 = 1043. The index kept - 1 stays valid because at
        // least one column is kept.
        EXPECT_LE(cols.labelLeft(cols.kept - 1) + cols.width - 2, page.printableWidth());
    }
    EXPECT_EQ(LayoutPackagingColumns(PackagingReport::PerParty, 20, 0).capacityMessage(),
              QStringLiteral("Nardex a détecté 20 emballages !\nSeuls les 18 premiers seront traités."));
    // Exactly 18 types fill the page without loss, so the message must stay empty; it is due only
    // from the 19th on.
    EXPECT_EQ(LayoutPackagingColumns(PackagingReport::PerParty, 18, 0).capacityMessage(), QString());

    // 20 types: the message, then 18 columns in landscape
    for (int i = 3; i <= 20; ++i)
        rows::Insert(conn(), QStringLiteral("FEMB"),
                     {{QStringLiteral("ID_EMB"), i},
                      {QStringLiteral("NO_ORD"), i},
                      {QStringLiteral("DIMINUTIF"), QStringLiteral("E%1").arg(i)},
                      {QStringLiteral("LIBELLE"), QStringLiteral("EMB %1").arg(i)}});
    QStringList messages;
    // Answers the message box in code so that the headless run does not wait for a click, and
    // keeps its text. The lambda holds a reference to the local list, so it must not outlive this
    // test.
    SetMsgBoxResponder([&](const MsgBoxCall& call) {
        messages << call.text;
        return mrOk;
    });
    TfrmRptSit_Consigne_G rpt;
    rpt.DateF = QDate(2024, 12, 31);
    rpt.ReportPaper = 0;
    const auto p = RunListingHeadless(rpt);
    // Taken off before the first ASSERT, which leaves the test at once on failure and would
    // otherwise keep a responder that writes to a destroyed list.
    SetMsgBoxResponder(nullptr);
    ASSERT_TRUE(p.has_value());
    // Comparing with a list of one text also proves that the message comes up once, not once per
    // page or per pass.
    EXPECT_EQ(messages, QStringList({"Nardex a détecté 20 emballages !\nSeuls les 18 premiers seront traités."}));
    EXPECT_TRUE(rpt.Columns().landscape);
    EXPECT_EQ(shownFirst(*p, "lblEMB18"), QStringLiteral("E18"));
    EXPECT_EQ(shownFirst(*p, "lblEMB19"), QStringLiteral("<absent>"));
}

TEST_F(PackagingTest, ThePerPartySituationGroupsByRepresentativeWithTheBalanceServicesFigures) {
    // GAMMA: +3 crates and -3 bottles, a zero sum
    rows::Client(conn(), 12, QStringLiteral("GAMMA"), {{QStringLiteral("ID_COM"), karim}});
    // The party is dropped on the sum over its types, 3 + (-3) = 0, and not because each type is
    // at zero. GAMMA is therefore missing from the names below although neither of its two
    // balances is zero.
    packOpening("C", 12, crate, 3);
    packOpening("C", 12, bottle, -3);
    for (const bool pack : {false, true}) {
        SCOPED_TRACE(pack);
        usePack(pack);
        TfrmRptSit_Consigne_G rpt;
        rpt.DateF = QDate(2024, 12, 31);
        const auto p = RunListingHeadless(rpt);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(shownFirst(*p, "lTitle"), QStringLiteral("SITUATION DES EMBALLAGES PAR CLIENT.- GLOBALE"));
        EXPECT_EQ(shown(*p, "lGroup"), QStringList({"KARIM", "SAMI"}));
        EXPECT_EQ(shown(*p, "dbNOM"), QStringList({"ALPHA", "BETA"}));
        // each cell is the balance service's figure for the party and type
        Figures f(DM()->NARDEX, 2024);
        // These lists hold the printed texts only, so an index in them is not a row number: BETA
        // has no crates, and the crate column gives one text for two parties.
        const QStringList cs = shown(*p, "dbEMB1"), bt = shown(*p, "dbEMB2");
        const qint64 alphaCs = f.PackagingBalance(PartySide::Customer, 10, QDate(2024, 12, 31), crate);
        const qint64 alphaBt = f.PackagingBalance(PartySide::Customer, 10, QDate(2024, 12, 31), bottle);
        // without packs 12 + 5 - 3 crates and 25 bottles; by pack 2 + 5 - 3 and 2
        EXPECT_EQ(alphaCs, pack ? 4 : 14);
        EXPECT_EQ(alphaBt, pack ? 2 : 25);
        EXPECT_EQ(cs, QStringList({QString::number(alphaCs)})); // an empty cell prints nothing
        // BETA's 10 is an opening and stays 10 in both modes; only the invoiced quantities are
        // divided by the pack.
        EXPECT_EQ(bt, QStringList({QString::number(alphaBt), "10"}));
        // Each representative has a single party left, so the group totals repeat the cells. The
        // grand total is 25 + 10 = 35 without packs and 2 + 10 = 12 with them.
        EXPECT_EQ(shown(*p, "gtotEMB2"), QStringList({QString::number(alphaBt), "10"}));
        EXPECT_EQ(shownFirst(*p, "totEMB2"), QString::number(alphaBt + 10));
        // The text is compared as it stands, with its two inner spaces and the one at its end.
        EXPECT_EQ(shownFirst(*p, "lTotal"), QStringLiteral("Total  Général "));
        // the totals sit centred in the box of the cells above them
        const report::Item* cell = firstItem(*p, "dbEMB2");
        ASSERT_TRUE(cell);
        for (const char* total : {"gtotEMB2", "totEMB2"}) {
            SCOPED_TRACE(total);
            const report::Item* sum = firstItem(*p, total);
            ASSERT_TRUE(sum);
            // The mask keeps the horizontal bits only; a vertical flag set in the same value would
            // otherwise break the equality.
            EXPECT_EQ(sum->align & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            EXPECT_DOUBLE_EQ(sum->rect.left(), cell->rect.left());
            EXPECT_DOUBLE_EQ(sum->rect.width(), cell->rect.width());
        }
        // one page per representative
        EXPECT_EQ(p->count(), 2);
    }
    // one representative: its name under the title
    TfrmRptSit_Consigne_G one;
    one.DateF = QDate(2024, 12, 31);
    one.IdCom = sami;
    one.SalesmanName = QStringLiteral("SAMI");
    const auto s = RunListingHeadless(one);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(shownFirst(*s, "lSubTitle"), QStringLiteral("Commercial : SAMI"));
    EXPECT_EQ(shown(*s, "dbNOM"), QStringList({"BETA"}));
    // suppliers: one group, no representative
    packOpening("F", 20, crate, 4);
    // The pack option is still on from the loop's last pass. The 4 crates are an opening, which is
    // not divided, so the cell shows 4 in either mode.
    TfrmRptSit_Consigne_G four;
    four.Side = QStringLiteral("F");
    four.DateF = QDate(2024, 12, 31);
    const auto fr = RunListingHeadless(four);
    ASSERT_TRUE(fr.has_value());
    EXPECT_EQ(shownFirst(*fr, "lTitle"), QStringLiteral("SITUATION DES EMBALLAGES PAR FOURNIS. - GLOBALE"));
    EXPECT_TRUE(shown(*fr, "lGroup").isEmpty());
    EXPECT_EQ(shown(*fr, "dbEMB1"), QStringList({"4"}));
}

TEST_F(PackagingTest, TheCumulativeReportAddsTheAmountDueAndTheLastDates) {
    rows::Client(conn(), 12, QStringLiteral("GAMMA"), {{QStringLiteral("ID_COM"), karim}});
    // This row is GAMMA's only movement. Its negative amount raises what is due, 0 - (-150) =
    // 150.00, which is enough to list a client without any packaging, and its date is the single
    // one expected in dbLAST_VRS.
    rows::Insert(conn(), QStringLiteral("FVCR"),
                 {{QStringLiteral("ID_VCR"), 1},
                  {QStringLiteral("ID_CLIENT"), 12},
                  {QStringLiteral("DATE_VCR"), QDate(2024, 5, 2)},
                  {QStringLiteral("MONTANT"), QStringLiteral("-150")}});
    TfrmRptCumul_Cr_Emb rpt;
    rpt.DateF = QDate(2024, 12, 31);
    const auto p = RunListingHeadless(rpt);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(shownFirst(*p, "lTitle"), QStringLiteral("CUMUL DES EMBALLAGES PAR CLIENT - GLOBALE"));
    // The rows follow the representative first and the name second: ALPHA and GAMMA are Karim's,
    // BETA is Sami's. Sorted by name alone, BETA would come before GAMMA.
    EXPECT_EQ(shown(*p, "dbNOM"), QStringList({"ALPHA", "GAMMA", "BETA"}));
    EXPECT_EQ(shown(*p, "dbLAST_BL"), QStringList({"12/07/2024", "10/07/2024"}));
    EXPECT_EQ(shown(*p, "dbLAST_VRS"), QStringList({"02/05/2024"}));
    // the amount due is the balance service's at the end of the day
    Figures f(DM()->NARDEX, 2024);
    QStringList due;
    // The ids must stand in the order of the printed rows, ALPHA, GAMMA, BETA, because the two
    // lists are compared entry by entry. The time just before midnight takes in the whole last
    // day.
    for (qint64 c : {10, 12, 11})
        due << listing::MoneyText(
            f.PartyBalanceAt(PartySide::Customer, c, QDate(2024, 12, 31), QTime(23, 59, 59, 990)));
    EXPECT_EQ(shown(*p, "dbRESTE"), due);
    EXPECT_EQ(shown(*p, "dbRESTE").at(1), QStringLiteral("150.00")); // GAMMA: an amount due only
    EXPECT_EQ(shown(*p, "dbEMB1"), QStringList({"14"}));
    EXPECT_EQ(shown(*p, "dbEMB2"), QStringList({"25", "10"}));
    // 9 types: landscape from 7 columns
    for (int i = 3; i <= 9; ++i)
        rows::Insert(conn(), QStringLiteral("FEMB"), {{QStringLiteral("ID_EMB"), i}, {QStringLiteral("NO_ORD"), i}});
    TfrmRptCumul_Cr_Emb nine;
    nine.DateF = QDate(2024, 12, 31);
    ASSERT_TRUE(RunListingHeadless(nine).has_value());
    EXPECT_TRUE(nine.Columns().landscape);
    // The same nine types stay in portrait here, as the per-party report has room for 11 columns
    // before it turns.
    TfrmRptSit_Consigne_G nineG;
    nineG.DateF = QDate(2024, 12, 31);
    ASSERT_TRUE(RunListingHeadless(nineG).has_value());
    EXPECT_FALSE(nineG.Columns().landscape);
}

// The packaging counts of the cumulative report and of the suppliers'
// detailed situation are numbers in their workbooks (an accountant's sum
// adds them), their totals too.
TEST_F(PackagingTest, PackagingCountsAreNumbersInTheWorkbooks) {
    usePack(true);
    packOpening("F", 20, crate, 4);
    purchase(10, "00010", QDate(2024, 5, 2), 2, "12", depotA);
    TfrmRptCumul_Cr_Emb cumulative;
    cumulative.DateF = QDate(2024, 12, 31);
    TfrmRptSit_Consigne_D suppliers;
    suppliers.Side = QStringLiteral("F");
    suppliers.DateF = QDate(2024, 12, 31);
    // In pack mode the cumulative 12 is the bottles' total, ALPHA's 2 plus BETA's 10. The
    // suppliers' 4, 2 and 6 are the opening, the purchase of 12 bottles by 6, and their sum. The
    // common base pointer lets one loop run both reports, which are declared above and outlive the
    // table.
    const struct {
        const char* name;
        TRptListing* listing;
        QStringList counts; // whole counts the paper prints, each a number cell
    } cases[] = {
        {"cumulative", &cumulative, {"12", "10"}},
        {"suppliers' detailed", &suppliers, {"4", "2", "6"}},
    };
    // Matches whole counts and leaves out a lone 0, decimals such as 150.00 and document numbers
    // with leading zeros such as 00010. Any other cell made of digits alone is held to the number
    // style too, whatever its column.
    static const QRegularExpression whole(QStringLiteral("^-?[1-9][0-9]*$"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = RunListingHeadless(*c.listing);
        ASSERT_TRUE(p.has_value());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emballages.xlsx"));
        ASSERT_TRUE(report::WriteXlsx(*p, file));
        const SheetRead sheet = ReadSheet(file);
        QStringList found, asText;
        // Looks at each cell of the sheet, not just the expected counts. A count stored as text is
        // kept with its reference, so a failure reads like C7=12 and points to the cell.
        for (const auto& [ref, text] : sheet.cells) {
            if (!whole.match(text).hasMatch()) continue;
            found << text;
            if (!sheet.styles.at(ref).number) asText << ref + QLatin1Char('=') + text;
        }
        // Without this check a sheet holding no whole number would pass, since the list of counts
        // stored as text would be empty as well.
        for (const QString& count : c.counts)
            EXPECT_TRUE(found.contains(count))
                << count.toStdString() << " in " << found.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(asText.isEmpty()) << asText.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(PackagingTest, TheSituationPerTypeCountsACreditNoteAsTheBalancesDo) {
    // a credit note of 24 bottles
    sale(6, "000006", QDate(2024, 8, 1), 10, 6, "24", "40", depotA, -1);
    // The balances stand in the order of the printed types, crates then bottles. The credit note
    // touches bottles only: 25 + 10 - 24 = 11 without packs, and 2 - 2 + 10 = 10 with them. Left
    // undivided, the note would give 2 - 24 + 10 = -12. The crates keep their 14 and 4.
    struct Case {
        bool pack;
        QStringList balances;
    } cases[] = {// bottles: ALPHA's 25 less the 24 of the credit note, BETA's opening 10
                 {false, {"14", "11"}},
                 // by pack: ALPHA's 2 crates of bottles less the credit note's 2 (not
                 // 24, the note's quantity flipped and left undivided), BETA's 10
                 {true, {"4", "10"}}};
    for (const Case& c : cases) {
        usePack(c.pack);
        TfrmRptSit_Cons_G rpt;
        rpt.DateF = QDate(2024, 12, 31);
        const auto p = RunListingHeadless(rpt);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(shownFirst(*p, "lTitle"), QStringLiteral("SITUATION GLOBALE DES EMBALLAGES - Clients"));
        EXPECT_EQ(shown(*p, "dbLIBELLE"), QStringList({"CAISSE", "BOUTEILLE"}));
        EXPECT_EQ(shown(*p, "dbSOLDE"), c.balances);
        // each line is the sum of the customers' balances
        Figures f(DM()->NARDEX, 2024);
        // Each pair ties a type to its line in the printed list. value() gives an empty text when
        // the list is too short, so a missing line fails the comparison instead of reading out of
        // range. The sum goes over clients 10 and 11 alone, so a new client with packaging in the
        // fixture has to be added here.
        for (const auto& [type, line] : {std::pair{crate, 0}, std::pair{bottle, 1}}) {
            qint64 sum = 0;
            for (qint64 client : {10, 11}) sum += f.PackagingBalance(PartySide::Customer, client, rpt.DateF, type);
            EXPECT_EQ(shown(*p, "dbSOLDE").value(line), QString::number(sum));
        }
    }
    // suppliers: their openings only here
    packOpening("F", 20, crate, 4);
    TfrmRptSit_Cons_G f;
    f.Side = QStringLiteral("F");
    f.DateF = QDate(2024, 12, 31);
    const auto p = RunListingHeadless(f);
    ASSERT_TRUE(p.has_value());
    // A type without any movement prints 0 on its line, unlike the per-party report, whose empty
    // cells print nothing.
    EXPECT_EQ(shown(*p, "dbSOLDE"), QStringList({"4", "0"}));
}

TEST_F(PackagingTest, TheDetailedSituationMergesEachDayAndRunsFromTheOpeningBalance) {
    usePack(true);
    // a second invoice of crates the same day
    sale(7, "000007", QDate(2024, 3, 15), 10, 2, "6", "50", depotA);
    TfrmRptSit_Consigne_D rpt;
    rpt.DateD = QDate(2024, 3, 1);
    rpt.DateF = QDate(2024, 3, 31);
    const auto p = RunListingHeadless(rpt);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(shownFirst(*p, "lTitle"), QStringLiteral("SITUATION DES EMBALLAGES PAR CLIENT - DETAILLEE"));
    EXPECT_EQ(shownFirst(*p, "lPeriode"), QStringLiteral("Période du 01/03/2024 AU 31/03/2024"));
    // a page per party; per pair its heading, its days and its totals
    EXPECT_EQ(p->count(), 2);
    EXPECT_EQ(shown(*p, "lGroup"), QStringList({"ALPHA", "BETA"}));
    EXPECT_EQ(shown(*p, "dbDESIG"),
              QStringList({QStringLiteral("%1 : CAISSE").arg(crate), QStringLiteral("%1 : BOUTEILLE").arg(bottle),
                           QStringLiteral("%1 : BOUTEILLE").arg(bottle)}));
    // The opening is dated the day before the period starts, 29 February as 2024 is a leap year.
    // There are two lines for three pairs because ALPHA's bottles have nothing before March, and a
    // pair without an opening gets no such line.
    EXPECT_EQ(shown(*p, "dbSLD_AU"), QStringList({"Solde au 29/02/2024", "Solde au 29/02/2024"}));
    EXPECT_EQ(shown(*p, "dbOLD_SLD"), QStringList({"5", "10"}));
    // the crates: two invoices and a return note on the 15th in one row
    EXPECT_EQ(shown(*p, "sdNO_FACT"), QStringList({"000004;000007", "000005"}));
    EXPECT_EQ(shown(*p, "sdNO_EMB"), QStringList({"1", "-"}));
    // The crates' 3 come from two invoices, 12 bottles by 6 and 6 by 6, so 2 + 1. The bottles' 2
    // are 25 by 12, whole packs only.
    EXPECT_EQ(shown(*p, "sdQT_P"), QStringList({"3", "2"}));
    EXPECT_EQ(shown(*p, "sdQT_R"), QStringList({"3", "-"}));
    // Each pair runs on its own: the crates go 5 + 3 - 3 = 5, and the bottles start again from 0
    // and reach 2 instead of carrying the 5 over.
    EXPECT_EQ(shown(*p, "sdSOLDE"), QStringList({"5", "2"}));
    // the titles of the days head each pair that has any, right above its first day
    EXPECT_EQ(shown(*p, "lblLineNO_FACT"), QStringList({"No Fact.", "No Fact."}));
    EXPECT_EQ(shown(*p, "lblLineQT_P"), QStringList({"Qté PR", "Qté PR"}));
    // The texts above say how many titles there are, not where they fall. Collecting the three
    // names in the order of the pages' items shows each title between its heading and the first
    // day, and none after the last heading, whose pair has no day.
    QStringList order;
    for (const report::Page& page : p->pages)
        for (const report::Item& i : page.items)
            if (i.name == QLatin1String("dbDESIG") || i.name == QLatin1String("lblLineNO_FACT") ||
                i.name == QLatin1String("sdNO_FACT"))
                order << i.name;
    EXPECT_EQ(
        order,
        QStringList({"dbDESIG", "lblLineNO_FACT", "sdNO_FACT", "dbDESIG", "lblLineNO_FACT", "sdNO_FACT", "dbDESIG"}));
    // totals: given with the opening, returned, final; BETA's bottles had no movement
    EXPECT_EQ(shown(*p, "lTotP"), QStringList({"8", "2", "10"}));
    // The given total includes the opening: 5 + 3 = 8 for the crates, 0 + 2 for ALPHA's bottles,
    // and BETA's opening 10 alone. Taking off what was returned leaves the final balances, 8 - 3 =
    // 5, then 2 and 10.
    EXPECT_EQ(shown(*p, "lTotR"), QStringList({"3", "-", "-"}));
    EXPECT_EQ(shown(*p, "lSld_Emb"), QStringList({"5", "2", "10"}));
    // the final balance is the service's at the end of the period
    Figures f(DM()->NARDEX, 2024);
    EXPECT_EQ(f.PackagingBalance(PartySide::Customer, 10, QDate(2024, 3, 31), crate), 5);
    // printing again from the preview computes nothing again
    const report::ReportPages again = rpt.Pages();
    EXPECT_EQ(again.allTexts(), p->allTexts());
    // Equal texts alone would also come from a second computation over the same data; the counter
    // shows that there was none.
    EXPECT_EQ(rpt.Computations(), 1);

    // The dash stands for no number yet and is replaced, not joined. A number already stored is
    // not added twice, but it is compared whole: 12 is part of the text 123, and both must still
    // be kept, in the order they came.
    struct Join {
        const char *stored, *number, *result;
    } joins[] = {
        {"", "12", "12"}, {"-", "12", "12"}, {"12", "12", "12"}, {"12", "123", "12;123"}, {"123", "12", "123;12"}};
    for (const Join& j : joins)
        EXPECT_EQ(TfrmRptSit_Consigne_D::JoinNumbers(QLatin1String(j.stored), QLatin1String(j.number)),
                  QLatin1String(j.result));
    // Seven characters sixty times make 420, more than the 300 that are kept. The three dots count
    // within the 300, so the cut text never exceeds that length.
    const QString many = QStringLiteral("000001;").repeated(60);
    EXPECT_EQ(TfrmRptSit_Consigne_D::Fitted(many).size(), 300);
    EXPECT_TRUE(TfrmRptSit_Consigne_D::Fitted(many).endsWith(QStringLiteral("...")));
}

// The suppliers' entry hands over the end date only: the situation runs from
// the year's first day, its opening is the year's, and its title names the
// suppliers.
TEST_F(PackagingTest, TheSuppliersDetailedSituationRunsFromTheYearsFirstDay) {
    usePack(true);
    packOpening("F", 20, crate, 4);
    purchase(10, "00010", QDate(2024, 5, 2), 2, "12", depotA); // 12 bottles by 6: 2 crates
    TfrmRptSit_Consigne_D rpt;
    rpt.Side = QStringLiteral("F");
    rpt.DateF = QDate(2024, 12, 31);
    const auto p = RunListingHeadless(rpt);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(shownFirst(*p, "lTitle"), QStringLiteral("SITUATION DES EMBALLAGES PAR FOURNIS. - DETAILLEE"));
    EXPECT_EQ(shownFirst(*p, "lPeriode"), QStringLiteral("Période du 01/01/2024 AU 31/12/2024"));
    EXPECT_EQ(shown(*p, "lGroup"), QStringList({"GROSSISTE"}));
    // DateD is left unset, and the opening's date follows the start the report chose itself: the
    // day before 1 January 2024.
    EXPECT_EQ(shown(*p, "dbSLD_AU"), QStringList({"Solde au 31/12/2023"}));
    EXPECT_EQ(shown(*p, "dbOLD_SLD"), QStringList({"4"}));
    EXPECT_EQ(shown(*p, "sdQT_P"), QStringList({"2"}));
    // The opening 4 plus the purchase's 2 crates, with nothing returned.
    EXPECT_EQ(shown(*p, "lSld_Emb"), QStringList({"6"}));
    Figures f(DM()->NARDEX, 2024);
    EXPECT_EQ(f.PackagingBalance(PartySide::Supplier, 20, QDate(2024, 12, 31), crate), 6);
}

TEST_F(PackagingTest, ABusyDayNeverMakesTheInsertFail) {
    usePack(true); // 6 bottles by 6: a crate each
    // Sixty different six-digit numbers joined by semicolons need 60 * 6 + 59 = 419 characters,
    // which forces the cut at 300. The temporary byte array behind constData() lives until the
    // call to sale() ends, so the pointer is good for the call and no longer.
    for (int i = 0; i < 60; ++i)
        sale(100 + i, QStringLiteral("%1").arg(100000 + i).toLatin1().constData(), QDate(2024, 3, 20), 10, 2, "6", "1",
             depotA);
    TfrmRptSit_Consigne_D rpt;
    rpt.DateD = QDate(2024, 3, 20);
    rpt.DateF = QDate(2024, 3, 20);
    rpt.IdParty = 10;
    const auto p = RunListingHeadless(rpt);
    ASSERT_TRUE(p.has_value());
    const QStringList numbers = shown(*p, "sdNO_FACT");
    // Asserted, not just expected, because first() below needs a list that is not empty. One entry
    // also shows that the sixty invoices were merged into a single row.
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_TRUE(numbers.first().endsWith(QStringLiteral("...")));
    // Only the list of numbers is shortened; the quantity still counts all sixty invoices at one
    // crate each.
    EXPECT_EQ(shown(*p, "sdQT_P"), QStringList({"60"}));
}

TEST_F(PackagingTest, TheOnePartyStatementAndNoteListing) {
    // The five lists run in parallel, one index per printed line, and bottles come before crates
    // because the lines are sorted by designation, not by code. Remaining is opening plus
    // delivered less returned: crates give 5 + 12 - 3 = 14, or 5 + 2 - 3 = 4 by pack. Zeros are
    // printed here, but a type with neither an opening nor a movement by the date has no line, as
    // the February case shows for the bottles.
    struct Case {
        bool pack;
        QDate date;
        QStringList codes, opening, delivered, returned, remaining;
    } cases[] = {
        {false,
         QDate(2024, 12, 31),
         {QString::number(bottle), QString::number(crate)},
         {"0", "5"},
         {"25", "12"},
         {"0", "3"},
         {"25", "14"}},
        // 12 bottles by 6 give 2 packs; 25 by 12 give 2
        {true,
         QDate(2024, 12, 31),
         {QString::number(bottle), QString::number(crate)},
         {"0", "5"},
         {"2", "2"},
         {"0", "3"},
         {"2", "4"}},
        // at the end of February: the opening crates only
        {false, QDate(2024, 2, 29), {QString::number(crate)}, {"5"}, {"0"}, {"0"}, {"5"}},
    };
    for (const Case& c : cases) {
        usePack(c.pack);
        TfrmRptEtat_Emballage rpt;
        rpt.Side = QStringLiteral("C");
        rpt.IdParty = 10;
        rpt.PartyName = QStringLiteral("ALPHA");
        rpt.DateF = c.date;
        const auto p = RunListingHeadless(rpt);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(shownFirst(*p, "lTitle"), QStringLiteral("Etat de la Consigne/Client"));
        EXPECT_EQ(shownFirst(*p, "lSubTitle"), QStringLiteral("10 : ALPHA"));
        EXPECT_EQ(shownFirst(*p, "lPeriode"), QStringLiteral("Au ") + listing::DateText(c.date));
        // by designation: BOUTEILLE, CAISSE
        EXPECT_EQ(shown(*p, "dbID_EMB"), c.codes);
        EXPECT_EQ(shown(*p, "dbQTE_ANT"), c.opening);
        EXPECT_EQ(shown(*p, "dbQTE_LIVR"), c.delivered);
        EXPECT_EQ(shown(*p, "dbQTE_REND"), c.returned);
        EXPECT_EQ(shown(*p, "dbRESTE"), c.remaining);
        // what remains is the balance service's figure
        Figures f(DM()->NARDEX, 2024);
        // This compares the table's own figures with the service, not the printed texts; the
        // expectation on dbRESTE just above is what ties the two together.
        for (int i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(c.remaining[i].toLongLong(),
                      f.PackagingBalance(PartySide::Customer, 10, c.date, c.codes[i].toLongLong()))
                << c.codes[i].toStdString();
    }

    TfrmRptListBonCL notes;
    notes.Side = QStringLiteral("C");
    notes.IdParty = 10;
    notes.PartyName = QStringLiteral("ALPHA");
    notes.DateD = QDate(2024, 1, 1);
    notes.DateF = QDate(2024, 12, 31);
    const auto n = RunListingHeadless(notes);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(shownFirst(*n, "lTitle"), QStringLiteral("Listing des Bons d'Emballage - Rendu"));
    EXPECT_EQ(shownFirst(*n, "lSubTitle"), QStringLiteral("Client : 10 : ALPHA"));
    EXPECT_EQ(shown(*n, "dbID_FACT"), QStringList({"1"}));
    EXPECT_EQ(shown(*n, "sdLIBELLE"), QStringList({"CAISSE"}));
    // The same 3 crates as in the returned column above, but a note's quantity is printed with two
    // decimals where the situations print whole counts.
    EXPECT_EQ(shown(*n, "sdQTE"), QStringList({"3.00"}));
    // a supplier without notes: the heading only
    TfrmRptListBonCL none;
    none.Side = QStringLiteral("F");
    none.IdParty = 20;
    none.PartyName = QStringLiteral("GROSSISTE");
    const auto e = RunListingHeadless(none);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(shownFirst(*e, "lSubTitle"), QStringLiteral("Fournisseur : 20 : GROSSISTE"));
    EXPECT_TRUE(shown(*e, "dbID_FACT").isEmpty());
}

TEST_F(PackagingTest, TwoConnectionsFillTheirOwnWorkTablesAtOnce) {
    // The second data module opens the same database file, so the connection is all that differs.
    // It is declared before the report that takes the address of its database, and is therefore
    // destroyed after it.
    TDM other(nullptr, false);
    other.NARDEX.Open(db->path(), WC().DbUser, WC().DbPassword);
    // the card of the coffee on one, of the water on the other
    BuildStockCard(DM()->NARDEX, StockCardRequest{1, QDate(2024, 1, 1), QDate(2024, 12, 31), -1, QTime(12, 0)});
    // The second card is built before either table is counted. If the connections shared the work
    // table, the counts would not come out as 11 and 2.
    BuildStockCard(other.NARDEX, StockCardRequest{2, QDate(2024, 1, 1), QDate(2024, 12, 31), -1, QTime(12, 0)});
    EXPECT_EQ(sqltest::scalar(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM W_INVENT")), 11);
    EXPECT_EQ(sqltest::scalar(other.NARDEX, QStringLiteral("SELECT COUNT(*) FROM W_INVENT")), 2);
    // the detailed situation of each side on each
    TfrmRptSit_Consigne_D mine(&DM()->NARDEX);
    mine.DateD = QDate(2024, 1, 1);
    mine.DateF = QDate(2024, 12, 31);
    TfrmRptSit_Consigne_D theirs(&other.NARDEX);
    theirs.Side = QStringLiteral("F");
    theirs.DateD = QDate(2024, 1, 1);
    theirs.DateF = QDate(2024, 12, 31);
    packOpening("F", 20, crate, 4);
    // Both situations are computed before either is checked, and the first is printed once more
    // after the second has filled its tables. Rows shared between the connections would bring
    // GROSSISTE into the clients' groups.
    const auto a = RunListingHeadless(mine);
    const auto b = RunListingHeadless(theirs);
    ASSERT_TRUE(a.has_value() && b.has_value());
    EXPECT_EQ(shown(*a, "lGroup"), QStringList({"ALPHA", "BETA"}));
    EXPECT_EQ(shown(*b, "lGroup"), QStringList({"GROSSISTE"}));
    // printed again, each still reads its own rows
    EXPECT_EQ(shown(mine.Pages(), "lGroup"), QStringList({"ALPHA", "BETA"}));
}

TEST_F(PackagingTest, EveryPackagingListingRendersFromTheCommandLine) {
    QTemporaryDir dir;
    // Each run gives the class name, then its settings as Name=value texts with dates as
    // dd/MM/yyyy. What a run leaves out keeps the report's default, so several runs also cover a
    // report started without its dates.
    const std::vector<QStringList> runs{
        {QStringLiteral("TfrmRptSit_Consigne_G"), QStringLiteral("Side=C"), QStringLiteral("DateF=31/12/2024"),
         QStringLiteral("ReportPaper=1")},
        {QStringLiteral("TfrmRptSit_Consigne_G"), QStringLiteral("Side=F"), QStringLiteral("IdCom=-1")},
        {QStringLiteral("TfrmRptCumul_Cr_Emb"), QStringLiteral("IdClient=10"), QStringLiteral("DateF=31/12/2024")},
        {QStringLiteral("TfrmRptSit_Cons_G"), QStringLiteral("Side=F"), QStringLiteral("DateF=31/12/2024")},
        {QStringLiteral("TfrmRptSit_Consigne_D"), QStringLiteral("Side=C"), QStringLiteral("IdParty=10"),
         QStringLiteral("IdEmb=-1"), QStringLiteral("DateD=01/01/2024"), QStringLiteral("DateF=31/12/2024")},
        {QStringLiteral("TfrmRptSit_Consigne_D"), QStringLiteral("Side=F"), QStringLiteral("DateF=31/12/2024")},
        {QStringLiteral("TfrmRptEtat_Emballage"), QStringLiteral("Side=C"), QStringLiteral("IdParty=10"),
         QStringLiteral("PartyName=ALPHA"), QStringLiteral("DateF=31/12/2024")},
        {QStringLiteral("TfrmRptListBonCL"), QStringLiteral("Side=C"), QStringLiteral("IdParty=10")},
        {QStringLiteral("TfrmRptInvent"), QStringLiteral("IdFam=2")},
    };
    int n = 0;
    for (const QStringList& r : runs) {
        QString msg;
        // The counter gives each run its own file, p0.pdf to p8.pdf, so that a file left by an
        // earlier run cannot satisfy the existence check.
        const QString file = dir.filePath(QStringLiteral("p%1.pdf").arg(n++));
        QStringList args{r.first(), QStringLiteral("0"), file};
        args << r.mid(1);
        // Expected rather than asserted, so one failing report does not hide the result of those
        // after it.
        EXPECT_EQ(RunPdfCommand(args, &msg), 0) << r.first().toStdString() << " " << msg.toStdString();
        EXPECT_TRUE(QFileInfo::exists(file)) << r.first().toStdString();
    }
}
