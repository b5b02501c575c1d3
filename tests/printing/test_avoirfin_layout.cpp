// The financial credit note: each side reads its own tables and party, the
// carry-forward across pages, the totals placement (discount rows also for a
// negative discount) and the command line.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "printing/URptFact_Avoir_F.h"
#include "support/PdfFiles.h"
#include "test_prof_fixture.h"

using namespace report;

namespace {
// Builds a new form for each call, sets the side and the id before asking for the pages, and
// returns them by value, so they remain usable after the form is destroyed.
ReportPages printCredit(const char* side, qint64 id) {
    TfrmRptFact_Avoir_F frm;
    frm.Side = QString::fromLatin1(side);
    frm.IdFact = id;
    return frm.Pages();
}
} // namespace

// Customer credit 1 and supplier credit 1 share an id on purpose: only the side decides which
// tables are read. Supplier credit 2 belongs to party 601, which prints no registration line.
TEST_F(ProfDbTest, CreditNoteSidesReadTheirOwnTablesAndParty) {
    ProfTotals c;
    c.mtht = "-100";
    c.mttva = "-19";
    c.mp = 3;
    c.bnq = "CPA";
    c.chq = "123";
    addCustomerCredit(1, c, {Art("Retour client", "-1", "100")});
    ProfTotals f;
    f.mtht = "-300";
    f.mttva = "-57";
    f.mp = 2;
    addSupplierCredit(1, 600, f, {Art("Retour fournisseur", "-3", "100", 9002)});
    addSupplierCredit(2, 601, f, {Art("Retour fournisseur", "-3", "100", 9002)});
    // One expected page per row. The customer's -100 and -19 print as 119.00, with the sign
    // turned, while the supplier's -300 and -57 keep theirs and print as -357.00. The payment
    // reference appears only for the customer's note, the one given a bank and a cheque number.
    struct Case {
        const char *side, *code, *name, *payment, *amount, *desig;
        bool refShown, registration;
        qint64 id;
    } cases[] = {
        // a customer's note holds negative amounts: it gives what they come to
        {"C", "CODE : 500", "SARL CLIENT UN", "Virement", "119.00", "Huile de table 5L", true, true, 1},
        {"X", "CODE : 500", "SARL CLIENT UN", "Virement", "119.00", "Huile de table 5L", true, true, 1},
        {"F", "CODE : 600", "FOURNISSEUR DEUX", "Terme", "-357.00", "Sucre 1kg", false, true, 1},
        {"F", "CODE : 601", "ARTISAN TROIS", "Terme", "-357.00", "Sucre 1kg", false, false, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.side) + " " + k.name);
        const ReportPages pages = printCredit(k.side, k.id);
        const Page& p = pages.pages[0];
        EXPECT_EQ(TextOf(p, "lTitre"), QStringLiteral("A V O I R    F I N A N C I E R"));
        EXPECT_EQ(TextOf(p, "lCode"), QString::fromLatin1(k.code));
        EXPECT_EQ(TextOf(p, "lNom"), QString::fromLatin1(k.name));
        EXPECT_EQ(TextOf(p, "vReglement"), QString::fromLatin1(k.payment));
        EXPECT_EQ(Named(p, "lRefPaiement") != nullptr, k.refShown);
        if (k.refShown) {
            EXPECT_EQ(TextOf(p, "lRefPaiement"), QString::fromUtf8("CPA  -  N° : 123"));
        }
        EXPECT_EQ(Named(p, "vMF") != nullptr, k.registration);
        // The id is padded with zeros to five digits: 1 becomes 00001/24.
        EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("%1/24").arg(k.id, 5, 10, QLatin1Char('0')));
        EXPECT_EQ(AllNamed(pages, "dbDesig"), QStringList{QString::fromLatin1(k.desig)}); // the catalogue designation
        // The totals are read from the last page, the party and the title from the first.
        EXPECT_EQ(TextOf(pages.pages.back(), "vAPayer"), QString::fromLatin1(k.amount));
        EXPECT_EQ(TextOf(pages.pages.back(), "lAPayer"), QStringLiteral("Total de l'avoir :"));
        EXPECT_EQ(TextOf(pages.pages.back(), "lArretee"), QString::fromUtf8("Arrêté le présent Avoir à la somme de :"));
    }
    // a party that is gone
    exec("DELETE FROM FFR WHERE ID_FOUR=600");
    conn().Commit();
    const Page gone = printCredit("F", 1).pages[0];
    EXPECT_EQ(TextOf(gone, "lCode"), QStringLiteral("CODE : "));
    EXPECT_EQ(TextOf(gone, "lNom"), QStringLiteral("???"));
    EXPECT_FALSE(Named(gone, "vRC"));
}

TEST_F(ProfDbTest, CreditNoteTotalsPlacementAndNegativeDiscount) {
    // Positions within the summary, where -1 is expected for lHuiles when mtth is 0 and for
    // lTimbre when mttmb is 0. Rows are 19 apart and the total stands 25 below the stamp row,
    // whose place is kept even when it is not printed: 36 + 19 + 25 = 80 with or without the
    // stamp, and 99 once the lHuiles row is added. The discount rows move everything down by 39.
    struct Case {
        const char *remise, *th, *tmb;
        double tva, huiles, timbre, total;
        bool discountRows;
        // The amount is the opposite of the sum less the discount. In the last case: 1000 - 100 +
        // 190 + 20 + 250 = 1360.
        const char* amount;
    } cases[] = {
        {"0", "0", "0", 36, -1, -1, 80, false, "1 190.00"},
        {"0", "-20", "0", 36, 55, -1, 99, false, "1 210.00"},
        {"0", "0", "-250", 36, -1, 55, 80, false, "1 440.00"},
        // a credit note's discount is negative: its rows show and the stamp, frame and
        // total follow the rows above with the spacing of the case without discount
        {"-100", "0", "-250", 75, -1, 94, 119, true, "1 340.00"},
        {"-100", "-20", "-250", 75, 94, 113, 138, true, "1 360.00"},
    };
    // Each case adds a credit note under its own id, since the earlier ones stay in the database.
    qint64 id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remise) + "/" + c.th + "/" + c.tmb);
        ProfTotals t;
        t.mtht = "-1000";
        t.mttva = "-190";
        t.mtremise = QString::fromLatin1(c.remise);
        t.mtth = QString::fromLatin1(c.th);
        t.mttmb = QString::fromLatin1(c.tmb);
        addCustomerCredit(id, t, {Art("Retour", "-10", "100")});
        const Page p = printCredit("C", id).pages.back();
        EXPECT_EQ(InSummary(p, "lTVA"), c.tva);
        EXPECT_EQ(InSummary(p, "lHuiles"), c.huiles);
        EXPECT_EQ(InSummary(p, "lTimbre"), c.timbre);
        EXPECT_EQ(InSummary(p, "vAPayer"), c.total);
        EXPECT_EQ(Named(p, "lRemise") != nullptr, c.discountRows);
        if (c.discountRows) {
            // The discount prints without its sign while the net keeps it: -1000 less -100 is
            // -900.
            EXPECT_EQ(TextOf(p, "vRemise"), QStringLiteral("100.00"));
            EXPECT_EQ(TextOf(p, "vNet"), QStringLiteral("-900.00"));
        }
        EXPECT_EQ(TextOf(p, "vAPayer"), QString::fromLatin1(c.amount));
        // the frame stands 5 above the total
        const Item* frame = Named(p, "shpTotal");
        ASSERT_TRUE(frame);
        EXPECT_EQ(InSummary(p, "shpTotal"), c.total - 5);
        ++id;
    }
}

TEST_F(ProfDbTest, CreditNoteCarriesForwardAcrossPagesWithFixedFrameDepth) {
    std::vector<InvoiceLine> lines = ArticleLines(90);
    // Placed after the third article, so the sub-total is the fourth entry of dbTotal, index 3
    // below, and covers the three lines before it.
    lines.insert(lines.begin() + 3, SubTotal("Sous-total"));
    addSupplierCredit(1, 600, ProfTotals(), lines);
    const ReportPages pages = printCredit("F", 1);
    // At least three pages, so that some middle page carries a sum both in and out.
    ASSERT_GE(pages.pages.size(), 3u);
    EXPECT_EQ(TextOf(pages.pages[0], "lRef"), QStringLiteral("Avoir Fin. no : 00001/24  du 15/03/2024"));
    EXPECT_FALSE(Named(pages.pages[0], "exReport"));
    for (size_t i = 0; i + 1 < pages.pages.size(); ++i) {
        const QString out = TextOf(pages.pages[i], "exReporter");
        // Checked before the comparison: if both items were missing, TextOf would give the same
        // "<absent>" twice and the pages would seem to agree.
        EXPECT_NE(out, QStringLiteral("<absent>")) << i;
        EXPECT_EQ(TextOf(pages.pages[i + 1], "exReport"), out) << i;
    }
    EXPECT_FALSE(Named(pages.pages.back(), "exReporter"));
    // the sub-total reads the supplier side's line table
    EXPECT_EQ(AllNamed(pages, "dbTotal")[3], QStringLiteral("300.00"));
    // line numbers run across pages
    const QStringList nos = AllNamed(pages, "dbNo");
    // 91 lines were added but only 90 numbers print: the sub-total line takes none.
    EXPECT_EQ(nos.size(), 90);
    EXPECT_EQ(nos.last(), QStringLiteral("90"));
    // the column rules hang from every row down to the page footer, never into it
    const std::vector<const Item*> rules = pages.pages[0].allNamed(QStringLiteral("dRule0"));
    ASSERT_GE(rules.size(), 2u);
    const Item* footer = pages.pages[0].findNamed(QStringLiteral("ruleTop"));
    ASSERT_TRUE(footer);
    // The first row's rule must reach the footer exactly; the rules of the other rows may end
    // higher but not lower.
    EXPECT_DOUBLE_EQ(rules[0]->rect.bottom(), footer->rect.top());
    for (const Item* r : rules) EXPECT_LE(r->rect.bottom(), footer->rect.top());
}

// The command line takes the form's name, the id, the output file and the side. Finding the
// party's name in the PDF proves that the side was passed on to the form.
TEST_F(ProfDbTest, CreditNoteWritesItsPdfForEachSide) {
    addCustomerCredit(1, ProfTotals(), {Art("Retour client", "1", "100")});
    addSupplierCredit(2, 600, ProfTotals(), {Art("Retour fournisseur", "1", "100")});
    QTemporaryDir dir;
    MsgBoxScript msg;
    struct Case {
        const char *id, *side, *expected;
    } cases[] = {{"1", "Side=C", "SARL CLIENT UN"}, {"2", "Side=F", "FOURNISSEUR DEUX"}};
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("a%1.pdf").arg(QString::fromLatin1(c.id)));
        QString message;
        EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptFact_Avoir_F"), QString::fromLatin1(c.id), file,
                                 QString::fromLatin1(c.side)},
                                &message),
                  0)
            << message.toStdString();
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_TRUE(PdfText(file).contains(QString::fromLatin1(c.expected)));
    }
    // The command hands its errors back through message and its return value, so no box may appear
    // that would wait for a user.
    EXPECT_TRUE(msg.calls.empty());
    // id 2 exists only on the supplier side
    const QString missing = dir.filePath(QStringLiteral("missing.pdf"));
    QString message;
    // Asked on the customer side, id 2 is not found: the command returns 1, names the form and the
    // id in its message, and creates no file.
    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptFact_Avoir_F"), QStringLiteral("2"), missing, "Side=C"}, &message),
              1);
    EXPECT_EQ(message, QString::fromUtf8("Document introuvable : TfrmRptFact_Avoir_F n° 2"));
    EXPECT_FALSE(QFile::exists(missing));
}
