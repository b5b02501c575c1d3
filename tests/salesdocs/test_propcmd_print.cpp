// The printed order proposal: the number with the dossier's suffix or the
// year, the customer's name fitted to its area with and without M.F, A.I and
// R.C, the line columns by line kind, the footer only on pages before the
// last, and the PDF through the command line's entry.
#include <QFile>
#include <QTemporaryDir>
#include "core/Settings.h"
#include "printing/URptPropCmd_CB.h"
#include "report/ReportUnits.h"
#include "support/PdfFiles.h"
#include "test_propcmd_fixture.h"

using namespace propcmdtest;
using namespace report;

namespace {

// Fixes the settings the expected texts depend on and looks up printed items by name on the laid
// out pages, so most checks need no rendered file.
class PropCmdPrint : public PropCmdTest {
protected:
    void SetUp() override {
        PropCmdTest::SetUp();
        WC().CompanyStatut = QStringLiteral("SARL NARDEX");
        WC().CompanyMF = QStringLiteral("MF 0099");
        WC().PrintVertLines = true;
        // The line test expects quantities with two decimals, such as 3.00 and 2.50.
        WC().PrintIntegerQty = false;
    }
    static QStringList texts(const Page& p, const char* name) {
        QStringList r;
        for (const Item* i : p.allNamed(QLatin1String(name))) r << i->text;
        return r;
    }
    // A missing item and an item without text both give an empty string, so tests that care about
    // the difference call findNamed themselves.
    static QString textOf(const Page& p, const char* name) {
        const Item* i = p.findNamed(QLatin1String(name));
        return i ? i->text : QString();
    }
    // Two digits even early in a century: 2026 gives 26, and 2005 gives 5, padded to 05.
    QString yy() const { return QString::number(WC().ExerciseYear % 100).rightJustified(2, QLatin1Char('0')); }
    QString date() const { return today().toString(QStringLiteral("dd/MM/yyyy")); }
};

} // namespace

TEST_F(PropCmdPrint, TheNumberReadsTheSuffixOrTheYearAndTheFooterAlwaysTheYear) {
    proposal(900, QStringLiteral("00012"), QStringLiteral("Livrer le matin"));
    // Enough lines to run past one page, which the page count check below confirms before the
    // footers are compared.
    for (int i = 1; i <= 70; ++i) line(900, i, "1", article, "2");
    // For the year 2026 an empty suffix gives 00012/26, while AB goes in front and replaces the
    // year: AB-00012.
    const struct {
        const char* suffix;
        QString number;
    } cases[] = {{"", QStringLiteral("00012/") + yy()}, {"AB", QStringLiteral("AB-00012")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        WC().DocNumberSuffix = QLatin1String(c.suffix);
        TfrmRptPropCmd_CB rpt;
        rpt.IdFact = 900;
        const ReportPages pages = rpt.Pages();
        ASSERT_GE(pages.count(), 2);
        EXPECT_EQ(textOf(pages.pages[0], "vNo"), c.number);
        EXPECT_EQ(textOf(pages.pages[0], "vDate"), date());
        EXPECT_EQ(textOf(pages.pages[0], "lTitre"), QStringLiteral("PROPOSITION DE COMMANDE"));
        EXPECT_EQ(textOf(pages.pages[0], "lStatut"), QStringLiteral("SARL NARDEX"));
        EXPECT_EQ(textOf(pages.pages[0], "lMF"), QStringLiteral("MF 0099")); // as stored, no caption
        // Every page but the last carries the footer; the header rule from page 2 on.
        for (int p = 0; p < pages.count(); ++p) {
            SCOPED_TRACE(p);
            const bool last = p == pages.count() - 1;
            // The footer is expected with the year in both cases, even when the title number
            // carries AB. On the last page the item is absent, which textOf returns as an empty
            // string.
            EXPECT_EQ(textOf(pages.pages[p], "lPC"),
                      last ? QString() : QStringLiteral("P.C No : 00012/") + yy() + QStringLiteral("  du ") + date());
            // Looks for the item itself, since an empty text would not prove that it is absent.
            EXPECT_EQ(pages.pages[p].findNamed(QStringLiteral("lPage")) != nullptr, !last);
            EXPECT_EQ(pages.pages[p].findNamed(QStringLiteral("ruleHeader")) != nullptr, p > 0);
        }
        EXPECT_EQ(textOf(pages.pages.back(), "lNB"), QStringLiteral("Livrer le matin"));
    }
}

TEST_F(PropCmdPrint, AOnePageProposalPrintsNoFooter) {
    proposal(900, QStringLiteral("00003"));
    line(900, 1, "1", article, "1");
    TfrmRptPropCmd_CB rpt;
    rpt.IdFact = 900;
    const ReportPages pages = rpt.Pages();
    ASSERT_EQ(pages.count(), 1);
    // The only page is also the last one, so the rule for the last page removes the footer here
    // too.
    EXPECT_FALSE(pages.pages[0].findNamed(QStringLiteral("lPC")));
    EXPECT_FALSE(pages.pages[0].findNamed(QStringLiteral("lPage")));
    EXPECT_FALSE(pages.pages[0].findNamed(QStringLiteral("vNB"))); // no note
}

TEST_F(PropCmdPrint, TheCustomerNameShrinksToItsAreaWhichGrowsWithoutIdentifiers) {
    const QString longName = QStringLiteral(
        "ETABLISSEMENT DE DISTRIBUTION GENERALE DES PRODUITS ALIMENTAIRES ET DES BOISSONS DU CENTRE ET DE LOUEST "
        "ALGERIEN ET DES HAUTS PLATEAUX");
    exec(QStringLiteral("INSERT INTO FWIL (ID_WIL, CODE, LIBELLE) VALUES (9, '09', 'BLIDA')"));
    // The name is put into the SQL text as it is, so it must not contain an apostrophe.
    exec(QStringLiteral("UPDATE FCL SET NOM='%1', ID_WIL=9 WHERE ID_CLIENT=1").arg(longName));
    proposal(900, QStringLiteral("00001"));
    // One identifier is enough to shrink the name's area from 75 to 44, whichever it is: the last
    // case has no M.F. The limit is the height the wrapped text may fill, slightly less than the
    // area.
    const struct {
        const char *mf, *ai, *rc;
        double nameHeight, limit;
        QStringList captions;
    } cases[] = {{"", "", "", 75, 74, {}},
                 {"0001", "", "", 44, 42, {QStringLiteral("lCapMF")}},
                 {"", "77", "16/00-1", 44, 42, {QStringLiteral("lCapAI"), QStringLiteral("lCapRC")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameHeight);
        exec(QStringLiteral("UPDATE FCL SET MF='%1', AI='%2', RC='%3' WHERE ID_CLIENT=1")
                 .arg(QLatin1String(c.mf), QLatin1String(c.ai), QLatin1String(c.rc)));
        // Built anew in each round, after the customer's row was changed.
        TfrmRptPropCmd_CB rpt;
        rpt.IdFact = 900;
        const ReportPages pages = rpt.Pages();
        const Page& p = pages.pages[0];
        EXPECT_EQ(textOf(p, "lCode"), QStringLiteral("CODE : 1"));
        const Item* nom = p.findNamed(QStringLiteral("lNom"));
        const Item* adr = p.findNamed(QStringLiteral("lAdrClient"));
        ASSERT_TRUE(nom && adr);
        EXPECT_EQ(nom->text, longName);
        // The customer's own town followed by the label of the FWIL row inserted above.
        EXPECT_EQ(adr->text, QStringLiteral("ALGER BLIDA"));
        EXPECT_DOUBLE_EQ(nom->rect.height(), c.nameHeight);
        // The address moves up with the smaller name area (from 275 to 245 in the band).
        EXPECT_DOUBLE_EQ(adr->rect.top() - nom->rect.top(), c.nameHeight == 75 ? 75 : 45);
        // The largest size from 12 pt down whose wrapped name fits the area.
        const int pt = nom->font.pointSize();
        // Shows that the name is long enough to be reduced; at 12 the test one point higher would
        // prove nothing.
        EXPECT_LT(pt, 12);
        EXPECT_EQ(pt, ProposalNameFontSize(longName, !c.captions.isEmpty()));
        // A copy, so that a larger size can be tried without changing the printed item.
        QFont f = nom->font;
        EXPECT_LE(ReportTextHeight(f, longName, nom->rect.width()), c.limit);
        // One point more has to overflow; without this check a size smaller than necessary would
        // pass as well.
        f.setPointSize(pt + 1);
        EXPECT_GT(ReportTextHeight(f, longName, nom->rect.width()), c.limit);
        // Goes through all three captions, so one printed for an empty identifier fails as much as
        // a missing one.
        for (const char* cap : {"lCapMF", "lCapAI", "lCapRC"})
            EXPECT_EQ(p.findNamed(QLatin1String(cap)) != nullptr, c.captions.contains(QLatin1String(cap))) << cap;
    }
    // A short name keeps 12 pt; an unknown customer prints "???" and no code.
    EXPECT_EQ(ProposalNameFontSize(QStringLiteral("CLIENT UN"), true), 12);
    // No customer has this id. The update needs no condition because the test stores a single
    // proposal.
    exec(QStringLiteral("UPDATE FENT_PC SET ID_CLIENT=99"));
    TfrmRptPropCmd_CB rpt;
    rpt.IdFact = 900;
    const ReportPages pages = rpt.Pages();
    EXPECT_EQ(textOf(pages.pages[0], "lNom"), QStringLiteral("???"));
    EXPECT_EQ(textOf(pages.pages[0], "lCode"), QStringLiteral("CODE : "));
}

TEST_F(PropCmdPrint, LinesPrintBarcodesAndTheirKindsAndTheLayoutRendersAsPdf) {
    proposal(900, QStringLiteral("00005"));
    line(900, 1, "1", article, "3");
    line(900, 2, "2", -1, "0", "Rayon frais");
    // Has a designation of its own, which is printed in place of ARTICLE DEUX; the first line has
    // none and falls back on the article's name.
    line(900, 3, "1", second, "2.5", "Beurre doux");
    // The leading spaces are stored but not expected in print, where the alignment places the text
    // to the right.
    line(900, 4, "5", -1, "0", "            S/TOTAL");
    line(900, 5, "");
    TfrmRptPropCmd_CB rpt;
    rpt.IdFact = 900;
    const ReportPages pages = rpt.Pages();
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    EXPECT_EQ(texts(p, "dbNo"), (QStringList{"1", "2"})); // article lines only
    EXPECT_EQ(texts(p, "dbCodeB"), (QStringList{"6130000000011", "6130000000028"}));
    EXPECT_EQ(texts(p, "dbDesig"), (QStringList{"ARTICLE UN", "Rayon frais", "Beurre doux", "S/TOTAL"}));
    EXPECT_EQ(texts(p, "dbQte"), (QStringList{"3.00", "2.50"}));
    EXPECT_EQ(texts(p, "dbUM"), (QStringList{"U", "KG"}));
    // Four designations are found, as the blank line prints none: index 1 is the text line and
    // index 3 the sub-total.
    const auto desig = p.allNamed(QStringLiteral("dbDesig"));
    EXPECT_TRUE(desig[1]->font.bold());
    EXPECT_TRUE(desig[3]->font.bold() && desig[3]->font.underline());
    EXPECT_TRUE(desig[3]->align & Qt::AlignRight);
    // Every column rule ends at the same depth.
    const auto rules = p.allNamed(QStringLiteral("dRule155"));
    // One rule for each of the five lines, the blank one included. It has to stop the test on
    // failure because the loop reads the first element.
    ASSERT_EQ(rules.size(), 5u);
    for (const Item* r : rules) EXPECT_NEAR(r->rect.bottom(), rules[0]->rect.bottom(), 1);
    EXPECT_FALSE(p.findNamed(QStringLiteral("dRuleUnder")));

    // Removes the PDF with the directory when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pc.pdf"));
    QString msg;
    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptPropCmd_CB"), QStringLiteral("900"), file}, &msg), 0)
        << msg.toStdString();
    ASSERT_TRUE(QFile::exists(file));
    // A barcode found in the file's text shows that the lines were rendered, not just that a file
    // was created.
    EXPECT_TRUE(PdfText(file).contains(QStringLiteral("6130000000028")));
    // Proposal 901 was never stored, so the command has to return 1.
    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptPropCmd_CB"), QStringLiteral("901"), file}, &msg), 1);
}
