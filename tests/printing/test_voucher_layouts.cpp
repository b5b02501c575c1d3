// The till vouchers on real dossier databases, read through their page models.
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>
#include <gtest/gtest.h>
#include "CounterTestUtil.h"
#include "TextFit.h"
#include "printing/A5Rows.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact2A5.h"
#include "printing/URptFact2A6.h"
#include "support/PdfFiles.h"

using namespace report;

namespace {
// Left of an item from the band's edge (the page's left margin taken off).
double bandLeft(const ReportPages& pages, const Page& p, const char* name) {
    const Item* i = p.findNamed(QString::fromLatin1(name));
    // The -1 for an item not on the page doubles as the expected position of a column that is not
    // printed.
    return i ? i->rect.left() - MmToUnits(pages.setup.marginsMm.left()) : -1;
}

// Hands the voucher the header of invoice `id` as the invoice editor does.
void voucherHandOver(TVoucherBase& v, qint64 id) {
    // The id goes in first, as DocumentExists looks for that invoice. Tests that set a discount,
    // an amount paid, a note or a price form of their own do so after this call. ASSERT_TRUE can
    // only leave this helper, so on a missing invoice the test records the failure and runs on.
    v.SetField(QStringLiteral("IdFact"), QString::number(id));
    ASSERT_TRUE(v.DocumentExists());
}

// The name must be that of a voucher class: the cast to TVoucherBase is unchecked, and another
// kind of layout would give a pointer of the wrong type. Ownership passes from the factory's
// pointer to the returned one through release.
std::unique_ptr<TVoucherBase> makeVoucher(const QString& name) {
    auto l = CreateLayout(name);
    return std::unique_ptr<TVoucherBase>(static_cast<TVoucherBase*>(l.release()));
}
} // namespace

TEST_F(CounterDbTest, VoucherPrintsArticleLinesTitleAndCreditSaleBalances) {
    InvoiceHeader h;
    // Mode 2 is a sale on credit, which prints as TERME. The client opens with 1 000.00, so with
    // the 250 of this invoice the amount to pay comes to 1 250.00.
    h.mp = 2;
    h.mtht = "250";
    // The kinds "2" and "5" are a text line and a subtotal; they are neither printed nor numbered,
    // so the fourth stored line prints as number 2.
    addInvoice(1, h,
               {Art(9001, "2", "100", "19", "0", "Huile de table 5L"), InvoiceLine{"2", "Livraison"},
                InvoiceLine{"5", "Sous-total"}, Art(9002, "1", "50", "9")});
    setMoment(1, QDate(2024, 3, 5), QTime(14, 20, 31));
    TfrmRptFact2A4 v;
    voucherHandOver(v, 1);
    v.IdChauf = 3;
    const ReportPages pages = v.Pages();
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    EXPECT_EQ(pages.title, QStringLiteral("Bon de Caisse - A4"));
    EXPECT_EQ(TextOf(p, "lCompany"), QStringLiteral("SARL NARDEX TEST"));
    EXPECT_EQ(TextOf(p, "lClient"), QStringLiteral("500 : SARL CLIENT UN"));
    EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("000123/2024"));
    EXPECT_EQ(TextOf(p, "vDate"), QStringLiteral("05/03/2024 à 14:20:31"));
    EXPECT_EQ(TextOf(p, "vPay"), QStringLiteral("TERME"));
    EXPECT_FALSE(Named(p, "lAvoir"));
    // article lines only, numbered from 1; an empty designation takes the article's name
    EXPECT_EQ(TextsOf(p, "dbNo"), (QStringList{"1", "2"}));
    EXPECT_EQ(TextsOf(p, "dbDesig"), (QStringList{"Huile de table 5L", "Sucre 1kg"}));
    EXPECT_EQ(TextsOf(p, "dbTotal"), (QStringList{"200.00", "50.00"}));
    EXPECT_EQ(TextsOf(p, "dbRem"), (QStringList{"0.00", "0.00"}));
    // the balances of a credit sale: before it, and over the year
    EXPECT_EQ(TextOf(p, "lSolde"), QStringLiteral("Solde au 05/03/2024 : "));
    EXPECT_EQ(TextOf(p, "vSolde"), QStringLiteral("1 000.00"));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("1 250.00"));
    EXPECT_EQ(TextOf(p, "lDriver"), QStringLiteral("Chauffeur : BENALI Karim"));
    EXPECT_FALSE(Named(p, "shpVerse")); // nothing paid
    // a one-page voucher has an empty footer
    EXPECT_FALSE(Named(p, "lFooterRef"));
    EXPECT_FALSE(Named(p, "lPage"));
}

TEST_F(CounterDbTest, VoucherTitleMarksCreditNotesAndNamesPaymentModes) {
    // Modes 3 and 7 both print as a transfer, so 7, which has no word of its own, falls back to
    // VIREMENT. The last case has the same mode as the first and shows that a credit note adds its
    // mark without changing the payment word.
    struct Case {
        int avoir, mp;
        const char* word;
    } cases[] = {{1, 0, "ESPECES"}, {1, 1, "CHEQUE"}, {1, 3, "VIREMENT"}, {1, 7, "VIREMENT"}, {-1, 0, "ESPECES"}};
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mp);
        InvoiceHeader h;
        h.avoir = c.avoir;
        h.mp = c.mp;
        addInvoice(++id, h, ArticleLines(1));
        TfrmRptFact2A5 v;
        voucherHandOver(v, id);
        const Page p = v.Pages().pages[0];
        EXPECT_EQ(TextOf(p, "vPay"), QString::fromLatin1(c.word));
        EXPECT_EQ(Named(p, "lAvoir") != nullptr, c.avoir == -1);
    }
}

TEST_F(CounterDbTest, ColumnsMoveWithQuantityPositionAndPackColumn) {
    addInvoice(1, InvoiceHeader(), {Art(9001, "30", "10")});
    // Positions are left edges measured from the band's edge. On TfrmRptFact2A4 position 0 puts
    // packs and quantity before the designation (108, 177, 252), and position 1 puts them after it
    // (365 and 435, with the designation at 108). Without the pack column the designation takes up
    // the room: 253 wide becomes 317 in position 0 and 323 in position 1. TfrmRptFact2A4_Ref keeps
    // the quantity at 452 and the designation at 136 in both positions.
    struct Case {
        const char* layout;
        int qtyPos;
        bool packs;
        double colis, qte, desig, desigW; // -1: not printed
    } cases[] = {
        {"TfrmRptFact2A4", 0, true, 108, 177, 252, 253},     {"TfrmRptFact2A4", 0, false, -1, 108, 188, 317},
        {"TfrmRptFact2A4", 1, true, 365, 435, 108, 253},     {"TfrmRptFact2A4", 1, false, -1, 435, 108, 323},
        {"TfrmRptFact2A5", 0, true, 40, 101, 162, 217},      {"TfrmRptFact2A5", 0, false, -1, 40, 101, 270},
        {"TfrmRptFact2A5", 1, false, -1, 317, 36, 273},      {"TfrmRptFact2A6", 0, false, -1, 29, 84, 220},
        {"TfrmRptFact2A6", 1, false, -1, 251, 30, 220},      {"TfrmRptFact2A4_CB", 0, true, 64, 135, 204, 290},
        {"TfrmRptFact2A4_CB", 0, false, -1, 64, 132, 360},   {"TfrmRptFact2A4_Ref", 0, true, 387, 452, 136, 245},
        {"TfrmRptFact2A4_Ref", 1, false, -1, 452, 136, 310},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 pos %2 packs %3").arg(c.layout).arg(c.qtyPos).arg(c.packs).toStdString());
        WC().QtyColumnPos = c.qtyPos;
        WC().UsePack = c.packs;
        auto v = makeVoucher(QString::fromLatin1(c.layout));
        voucherHandOver(*v, 1);
        // twice: a second generation (print from the preview) lays out the same page
        for (int run = 0; run < 2; ++run) {
            const ReportPages pages = v->Pages();
            const Page& p = pages.pages[0];
            EXPECT_NEAR(bandLeft(pages, p, "dbColis"), c.colis, 0.01);
            EXPECT_NEAR(bandLeft(pages, p, "dbQte"), c.qte, 0.01);
            EXPECT_NEAR(bandLeft(pages, p, "dbDesig"), c.desig, 0.01);
            EXPECT_NEAR(WidthOf(p, "dbDesig"), c.desigW, 0.01);
            if (c.packs) {
                EXPECT_EQ(TextOf(p, "dbColis"), QStringLiteral("2.5x12"));
            }
        }
    }
}

TEST_F(CounterDbTest, ModelRulesFollowTheirSettings) {
    addInvoice(1, InvoiceHeader(), ArticleLines(1));
    // The numbers in shown and hidden are the endings of the rule names, as in dRule104. Switching
    // line numbers off takes rules 32 and 57 away, and switching packs off takes 363. Rule 104
    // belongs to the code column, which is there with the quantity in position 1 and gone in
    // position 0. Rules in neither list are not checked, such as 433 in the last case.
    struct Case {
        bool vert, numbers, packs;
        int qtyPos;
        std::vector<int> shown, hidden; // detail rules
        bool code;
    } cases[] = {
        {true, true, true, 1, {1, 32, 57, 104, 363, 433, 730}, {}, true},
        {true, false, false, 1, {1, 104, 433}, {32, 57, 363}, true},
        {false, true, true, 1, {104}, {1, 32, 57, 363, 433}, true}, // the code rule follows the code column alone
        {true, true, false, 0, {1, 32, 57}, {104, 363}, false},
    };
    for (const Case& c : cases) {
        WC().PrintVertLines = c.vert;
        WC().PrintLineNumbers = c.numbers;
        WC().UsePack = c.packs;
        WC().QtyColumnPos = c.qtyPos;
        TfrmRptFact2A4 v;
        voucherHandOver(v, 1);
        const Page p = v.Pages().pages[0];
        for (int x : c.shown) EXPECT_TRUE(p.findNamed(QStringLiteral("dRule%1").arg(x))) << x;
        for (int x : c.hidden) EXPECT_FALSE(p.findNamed(QStringLiteral("dRule%1").arg(x))) << x;
        EXPECT_EQ(Named(p, "dbCode") != nullptr, c.code);
        EXPECT_EQ(Named(p, "dbNo") != nullptr, c.numbers);
    }
    // the small voucher keeps its rules whatever the setting says
    WC().PrintVertLines = false;
    TfrmRptFact2A6 small;
    voucherHandOver(small, 1);
    EXPECT_TRUE(small.Pages().pages[0].findNamed(QStringLiteral("dRule250")));
}

TEST_F(CounterDbTest, UnitPriceAndAmountWithAndWithoutTaxInclusivePrices) {
    // One line of 2 x 100.00 at 19 % with 10 % off. The tax-inclusive amount is 2 x 119.00 =
    // 238.00, without the line's discount, while the pre-tax amount takes it off: 200.00 less 10 %
    // is 180.00.
    addInvoice(1, InvoiceHeader(), {Art(9001, "2", "100", "19", "10")});
    struct Case {
        const char* layout;
        bool ttc;
        const char *pu, *amount, *caption;
    } cases[] = {
        {"TfrmRptFact2A4", true, "119.00", "238.00", "Px Unit. TTC"},
        {"TfrmRptFact2A4", false, "100.00", "180.00", "Px Unit. H.T"},
        {"TfrmRptFact2A5", true, "119.00", "238.00", "Px Unit. TTC"},
        // no tax-inclusive prices on the small paper, nor a discount column: the
        // price after the line's 10 %, so that 2 x 90.00 is the 180.00 beside it
        {"TfrmRptFact2A6", true, "90.00", "180.00", "Px Unit. H.T"},
        {"TfrmRptFact2A4_CB", false, "119.00", "238.00", "Px Unit. TTC"}, // always tax-inclusive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        auto v = makeVoucher(QString::fromLatin1(c.layout));
        voucherHandOver(*v, 1);
        v->PricesTTC = c.ttc;
        const Page p = v->Pages().pages[0];
        EXPECT_EQ(TextOf(p, "dbPU"), QString::fromLatin1(c.pu));
        EXPECT_EQ(TextOf(p, "dbTotal"), QString::fromLatin1(c.amount));
        EXPECT_EQ(TextOf(p, "cPU"), QString::fromLatin1(c.caption));
    }
}

TEST_F(CounterDbTest, PackCellAndQuantityForms) {
    // An article whose pack size is NULL, as against 9002, whose size is 0. It is committed so
    // that a reader in another transaction can see it.
    exec("INSERT INTO FART (ID_ART, DESIG, COND) VALUES (9020, 'Vrac', NULL)");
    conn().Commit();
    WC().UsePack = true;
    addInvoice(1, InvoiceHeader(),
               {Art(9001, "30"), Art(9001, "6"), Art(9002, "3"), Art(9020, "5"), Art(9001, "2.75")});
    TfrmRptFact2A4 v;
    voucherHandOver(v, 1);
    Page p = v.Pages().pages[0];
    // packs of 12; COND 0 counts as packs of 1; no number: "--"
    EXPECT_EQ(TextsOf(p, "dbColis"), (QStringList{"2.5x12", "--", "3x1", "--", "--"}));
    EXPECT_EQ(TextsOf(p, "dbQte").last(), QStringLiteral("2.75"));
    // The same voucher prints again, so the setting is read on each print. The fraction is cut off
    // and not rounded: 2.75 becomes 2, where rounding would give 3.
    WC().PrintIntegerQty = true;
    p = v.Pages().pages[0];
    EXPECT_EQ(TextsOf(p, "dbQte").last(), QStringLiteral("2"));
}

TEST_F(CounterDbTest, NumberFormsOnTheTitle) {
    addInvoice(1, InvoiceHeader(), ArticleLines(1));
    exec("UPDATE FENT SET NOFACT1 = '0007' WHERE ID_FACT = 1");
    conn().Commit();
    // Format 1 takes the number from NOFACT1, 0007 here, in place of 000123. TfrmRptFact2A4 adds
    // the year to it and the A5 and A6 papers print it bare, while in format 0 the A5 shows the
    // year too. With slip numbers off the title is just Bon de Caisse, with no number and no
    // caption.
    struct Case {
        const char* layout;
        bool slipNumber;
        int format;
        const char* text;
        bool caption;
    } cases[] = {
        {"TfrmRptFact2A4", true, 0, "000123/2024", true},
        {"TfrmRptFact2A4", true, 1, "0007/2024", true},
        {"TfrmRptFact2A5", true, 1, "0007", true},
        {"TfrmRptFact2A6", true, 1, "0007", true},
        {"TfrmRptFact2A5", true, 0, "000123/2024", true},
        {"TfrmRptFact2A4", false, 0, "Bon de Caisse", false},
        {"TfrmRptFact2A6", false, 1, "Bon de Caisse", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // Both settings go in before the hand-over, because that is when the voucher gets the
        // number the format calls for.
        WC().PrintSlipNumber = c.slipNumber;
        WC().DocNumberFormat = c.format;
        auto v = makeVoucher(QString::fromLatin1(c.layout));
        voucherHandOver(*v, 1); // NOFACT1 under the daily numbering, as the editor hands it over
        const ReportPages pages = v->Pages();
        const Page& p = pages.pages[0];
        EXPECT_EQ(TextOf(p, "vNo"), QString::fromLatin1(c.text));
        EXPECT_EQ(Named(p, "lNoCap") != nullptr, c.caption);
        if (!c.caption) {
            EXPECT_NEAR(bandLeft(pages, p, "vNo"), 6, 0.01);
        }
    }
}

TEST_F(CounterDbTest, SummaryWithAndWithoutDiscountNoteAndBalances) {
    InvoiceHeader h;
    h.mtht = "1000";
    h.mttva = "190";
    addInvoice(1, h, {Art(9001, "10", "100", "19")});
    // A discount and a note both raise the band from 55 to 95 units, but only the discount moves
    // the amount to pay, from 33 to 71, as it adds rows above the total. Balances need the setting
    // and the voucher's own flag together; the last two cases switch off one of them each. payTop
    // is read only when the balances print.
    struct Case {
        const char *remise, *nb;
        bool oldBalance, printBalances;
        double height;
        const char* netCaption;
        double payTop;
    } cases[] = {
        {"0", "", true, true, 55, "Total : ", 33},
        {"100", "", true, true, 95, "Total Net : ", 71},
        {"0", "Livrer avant midi", true, true, 95, "Total : ", 33},
        {"0", "", false, true, 55, "Total : ", 33},
        {"0", "", true, false, 55, "Total : ", 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remise);
        WC().PrintOldBalance = c.oldBalance;
        TfrmRptFact2A4 v;
        voucherHandOver(v, 1);
        // at tax-inclusive prices the lines reach the gross (pre-tax lines: below)
        v.PricesTTC = true;
        v.MtRemise = Money::fromString(QString::fromLatin1(c.remise));
        v.NB = QString::fromUtf8(c.nb);
        v.PrintBalances = c.printBalances;
        const Page p = v.Pages().pages[0];
        const Item* top = Named(p, "ruleSummary");
        ASSERT_TRUE(top);
        EXPECT_EQ(TextOf(p, "lNet"), QString::fromLatin1(c.netCaption));
        const bool discount = QString::fromLatin1(c.remise) != QLatin1String("0");
        EXPECT_EQ(Named(p, "lBrut") != nullptr, discount);
        EXPECT_EQ(Named(p, "vRemise") != nullptr, discount);
        if (discount) {
            EXPECT_EQ(TextOf(p, "vBrut"), QStringLiteral("1 190.00"));
            EXPECT_EQ(TextOf(p, "vRemise"), QStringLiteral("-100.00"));
            EXPECT_EQ(TextOf(p, "vNet"), QStringLiteral("1 090.00"));
        } else {
            EXPECT_EQ(TextOf(p, "vNet"), QStringLiteral("1 190.00"));
        }
        const bool balances = c.oldBalance && c.printBalances;
        EXPECT_EQ(Named(p, "vSolde") != nullptr, balances);
        EXPECT_EQ(Named(p, "vAPayer") != nullptr, balances);
        EXPECT_TRUE(Named(p, "shpTotals")); // the totals box prints in all cases
        if (balances) {
            EXPECT_NEAR(Named(p, "lAPayer")->rect.top() - top->rect.top(), c.payTop, 0.01);
        }
        EXPECT_EQ(Named(p, "lNB") != nullptr, *c.nb != 0);
        // the band's height: what follows it on the page stands that much lower
        const double bandBottom = top->rect.top() + c.height;
        // Nothing from the summary rule down may begin below the end of the band. Only the tops
        // are compared, so this sets an upper bound and does not measure the band exactly.
        for (const Item& i : p.items)
            if (i.rect.top() >= top->rect.top()) {
                EXPECT_LE(i.rect.top(), bandBottom) << i.name.toStdString();
            }
    }
}

TEST_F(CounterDbTest, PreTaxLinesReachTheTotalThroughTheVatRow) {
    // 10 x 100.00 at 19 %, 100.00 off the document: the lines print 1 000.00
    InvoiceHeader h;
    h.mtht = "1000";
    h.mttva = "190";
    addInvoice(1, h, {Art(9001, "10", "100", "19")});
    // Without a discount the rows read 1 000.00 + 190.00 = 1 190.00; with one, 1 000.00 - 100.00 +
    // 190.00 = 1 090.00. The gross and tax rows print both times, and the caption is Total Net
    // both times.
    for (const char* remise : {"0", "100"}) {
        SCOPED_TRACE(remise);
        TfrmRptFact2A4 v;
        voucherHandOver(v, 1);
        v.MtRemise = Money::fromString(QString::fromLatin1(remise));
        const ReportPages pages = v.Pages();
        const Page& p = pages.pages.back();
        EXPECT_EQ(AllNamed(pages, "dbTotal"), QStringList{QStringLiteral("1 000.00")});
        EXPECT_EQ(TextOf(p, "vBrut"), QStringLiteral("1 000.00"));
        EXPECT_EQ(TextOf(p, "vTVA"), QStringLiteral("190.00"));
        // The spaces that group the thousands are taken out before the text is read back as an
        // amount, so that the check adds up what is printed and not what the voucher holds.
        const Money brut = Money::fromString(TextOf(p, "vBrut").remove(QLatin1Char(' ')));
        const Money vat = Money::fromString(TextOf(p, "vTVA").remove(QLatin1Char(' ')));
        // The discount row prints a negative amount, so it is added and not subtracted. A missing
        // row counts as zero.
        const Money off =
            Named(p, "vRemise") ? Money::fromString(TextOf(p, "vRemise").remove(QLatin1Char(' '))) : Money();
        EXPECT_EQ(brut + off + vat, Money::fromString(TextOf(p, "vNet").remove(QLatin1Char(' '))));
        EXPECT_EQ(TextOf(p, "lNet"), QStringLiteral("Total Net : "));
        // each row under the one before, the amount to pay under the last, all in the band
        const Item* top = Named(p, "ruleSummary");
        ASSERT_TRUE(top);
        double y = top->rect.top();
        // The names go from top to bottom, and each row found must start below the last one found.
        // Rows that do not print are passed over, as lRemise is without a discount.
        for (const char* n : {"lBrut", "lRemise", "lTVA", "lNet", "lAPayer"}) {
            const Item* row = Named(p, n);
            if (!row) continue;
            EXPECT_GT(row->rect.top(), y) << n;
            y = row->rect.top();
        }
    }
}

TEST_F(CounterDbTest, PaidBoxOnlyWithAnAmountPaid) {
    WC().PrintOldBalance = false; // the balances print the document's own payment row (below)
    addInvoice(1, InvoiceHeader(), ArticleLines(1));
    for (const char* layout : {"TfrmRptFact2A4", "TfrmRptFact2A5", "TfrmRptFact2A6", "TfrmRptFact2A4_CB"}) {
        SCOPED_TRACE(layout);
        auto v = makeVoucher(QString::fromLatin1(layout));
        voucherHandOver(*v, 1);
        // A first print with nothing paid, then a second by the same voucher once an amount is
        // set: on the first three layouts the box has to appear although the earlier print left it
        // out.
        EXPECT_FALSE(Named(v->Pages().pages[0], "shpVerse"));
        v->MtVerse = Money::fromString(QStringLiteral("120.5"));
        const Page p = v->Pages().pages[0];
        // the barcode voucher prints the balances always: what it shows paid is
        // the invoice's own payment row, which the balance after takes off
        const bool balances = QLatin1String(layout) == QLatin1String("TfrmRptFact2A4_CB");
        EXPECT_EQ(bool(Named(p, "shpVerse")), !balances);
        if (!balances) {
            EXPECT_EQ(TextOf(p, "vVerse"), QStringLiteral("120.50"));
        }
    }
    // A payment row for the invoice, whose ID is F and the invoice number, 000123. The barcode
    // voucher shows this stored amount; MtVerse alone did not make its paid box appear above.
    exec(
        "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, ID) VALUES (1, 500, '2024-03-15', "
        "'10:30:01', 120.5, 'F000123')");
    conn().Commit();
    TfrmRptFact2A4_CB cb;
    voucherHandOver(cb, 1);
    EXPECT_EQ(TextOf(cb.Pages().pages[0], "vVerse"), QStringLiteral("120.50"));
}

TEST_F(CounterDbTest, FooterOnEveryPageButTheLast) {
    WC().ExerciseYear = 2024;
    // Sixty lines are enough for a second page, which makes the first one the only page with a
    // footer. The footer writes the year with two digits, 000123/24, where the title has four.
    addInvoice(1, InvoiceHeader(), ArticleLines(60));
    TfrmRptFact2A4 v;
    voucherHandOver(v, 1);
    const ReportPages pages = v.Pages();
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(TextOf(pages.pages[0], "lFooterRef"), QStringLiteral("Bon No : 000123/24  du 15/03/2024"));
    EXPECT_EQ(TextOf(pages.pages[0], "lPage"), QStringLiteral("Page : 1"));
    EXPECT_FALSE(Named(pages.pages[1], "lFooterRef"));
    EXPECT_FALSE(Named(pages.pages[1], "lPage"));
    // the line numbers run on across the pages
    EXPECT_EQ(TextsOf(pages.pages[1], "dbNo").last(), QStringLiteral("60"));
}

TEST_F(CounterDbTest, A5RowHeightByLineCount) {
    // The height does not simply fall as lines are added: it drops from 20 to 19 at 27 lines,
    // jumps to 23 at 28 and then shrinks again, to 21 at 31 lines and 20 at 33. The cases stand on
    // both sides of that jump.
    struct Case {
        int lines;
        double height;
    } cases[] = {{26, 20}, {27, 19}, {28, 23}, {31, 21}, {33, 20}};
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        addInvoice(++id, InvoiceHeader(), ArticleLines(c.lines));
        for (const char* layout : {"TfrmRptFact2A5", "TfrmRptFact2A5_Ref"}) {
            auto v = makeVoucher(QString::fromLatin1(layout));
            voucherHandOver(*v, id);
            const Page p = v->Pages().pages[0];
            // Each row draws its own dRule1, so the distance between the first two is the height
            // of a row. At least two are needed to measure it.
            const auto rules = p.allNamed(QStringLiteral("dRule1"));
            ASSERT_GE(rules.size(), 2u);
            EXPECT_NEAR(rules[1]->rect.top() - rules[0]->rect.top(), c.height, 0.01) << layout;
        }
    }
}

TEST_F(CounterDbTest, ReferenceAndDesignationCellsShrinkToEightPoints) {
    // Three references for three outcomes: one that fits at 10 points, one that fits after
    // shrinking and one still too wide at the lower limit of 8. The fourth line reuses the first
    // article with a long designation.
    exec("UPDATE FART SET REF = 'REF-1' WHERE ID_ART = 9001");
    exec("UPDATE FART SET REF = 'REF-0042-B' WHERE ID_ART = 9002");
    exec(
        "INSERT INTO FART (ID_ART, DESIG, REF) VALUES (9030, 'X', "
        "'UNE REFERENCE BEAUCOUP TROP LONGUE POUR SA CASE')");
    conn().Commit();
    addInvoice(1, InvoiceHeader(),
               {Art(9001, "1"), Art(9002, "1"), Art(9030, "1"),
                Art(9001, "1", "1", "0", "0", "Huile de tournesol raffinée en bouteille PET de cinq litres")});
    for (const char* layout : {"TfrmRptFact2A4_Ref", "TfrmRptFact2A5_Ref"}) {
        SCOPED_TRACE(layout);
        auto v = makeVoucher(QString::fromLatin1(layout));
        voucherHandOver(*v, 1);
        const Page p = v->Pages().pages[0];
        const auto refs = p.allNamed(QStringLiteral("dbCode"));
        ASSERT_EQ(refs.size(), 4u);
        EXPECT_EQ(refs[0]->text, QStringLiteral("REF-1"));
        EXPECT_EQ(refs[0]->font.pointSizeF(), 10);
        EXPECT_LT(refs[1]->font.pointSizeF(), 10); // one point at a time until it fits
        EXPECT_GE(refs[1]->font.pointSizeF(), 8);
        EXPECT_LE(ReportTextWidth(refs[1]->font, refs[1]->text), refs[1]->rect.width() + 0.01);
        EXPECT_EQ(refs[2]->font.pointSizeF(), 8); // never below 8, even when still too wide
    }
    TfrmRptFact2A5 a5;
    voucherHandOver(a5, 1);
    const auto desig = a5.Pages().pages[0].allNamed(QStringLiteral("dbDesig"));
    EXPECT_EQ(desig[0]->font.pointSizeF(), 10);
    EXPECT_EQ(desig[3]->font.pointSizeF(), 8);
}

TEST_F(CounterDbTest, BarcodeVoucherTotalsItsOwnLines) {
    exec("UPDATE FART SET CODE_B = '6130000000017' WHERE ID_ART = 9001");
    conn().Commit();
    InvoiceHeader h;
    h.mtht = "999"; // the header's amounts are not this voucher's total
    // The lines come to 2 x 119.00 = 238.00 and 3 x 10.90 = 32.70, together 270.70; the 50 % off
    // the second line is left out.
    addInvoice(1, h, {Art(9001, "2", "100", "19"), Art(9002, "3", "10", "9", "50")});
    WC().PrintOldBalance = false;
    TfrmRptFact2A4_CB v;
    voucherHandOver(v, 1);
    // This voucher does not take PrintBalances as a field, so SetField answers false and the flag
    // cannot be handed to it by name.
    EXPECT_FALSE(v.SetField(QStringLiteral("PrintBalances"), QStringLiteral("1")));
    const ReportPages pages = v.Pages();
    const Page& p = pages.pages[0];
    EXPECT_EQ(pages.setup.paper, Paper::A4);
    EXPECT_EQ(TextsOf(p, "dbCode").first(), QStringLiteral("6130000000017"));
    // 2 x 119.00 + 3 x 10.90 (tax-inclusive, line discount not applied), then
    // the document's own total under the row that leads to it
    EXPECT_EQ(TextOf(p, "vBrut"), QStringLiteral("270.70"));
    // The difference between the invoice's 999.00 and the lines' 270.70 prints without a sign, as
    // 728.30. The invoice's total on top of the opening 1 000.00 then makes the 1 999.00 to pay.
    EXPECT_EQ(TextOf(p, "vRemise"), QStringLiteral("728.30"));
    EXPECT_EQ(TextOf(p, "vNet"), QStringLiteral("999.00"));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("1 999.00")); // printed even without the old balance
    EXPECT_FALSE(Named(p, "vSolde"));
}

TEST_F(CounterDbTest, PaperFollowsTheSlipSetting) {
    addInvoice(1, InvoiceHeader(), ArticleLines(1));
    // Slip paper 3 gives Letter, but only on TfrmRptFact2A4 and TfrmRptFact2A4_Ref: the barcode
    // voucher stays on A4 and the A5 form on A5 with the same setting, and the small voucher has a
    // paper of its own.
    struct Case {
        const char* layout;
        int slipPaper;
        Paper paper;
    } cases[] = {{"TfrmRptFact2A4", 0, Paper::A4},
                 {"TfrmRptFact2A4", 3, Paper::Letter},
                 {"TfrmRptFact2A4_Ref", 3, Paper::Letter},
                 {"TfrmRptFact2A4_CB", 3, Paper::A4},
                 {"TfrmRptFact2A5", 3, Paper::A5},
                 {"TfrmRptFact2A6", 0, Paper::Voucher122x210},
                 // The default setting (A5) and the other papers the A4 forms cannot take: A4, never Letter.
                 {"TfrmRptFact2A4", 1, Paper::A4},
                 {"TfrmRptFact2A4_Ref", 1, Paper::A4},
                 {"TfrmRptFact2A4_Ref", 2, Paper::A4},
                 {"TfrmRptFact2A4", 4, Paper::A4}};
    for (const Case& c : cases) {
        WC().SlipPaper = c.slipPaper;
        auto v = makeVoucher(QString::fromLatin1(c.layout));
        voucherHandOver(*v, 1);
        EXPECT_EQ(v->Pages().setup.paper, c.paper) << c.layout;
    }
}

TEST_F(CounterDbTest, EveryVoucherRendersFromTheCommandLine) {
    InvoiceHeader h;
    h.mtht = "300";
    addInvoice(1, h, {Art(9001, "3", "100", "19", "0", "Huile de table 5L")});
    QTemporaryDir dir;
    // The arguments are layout, id and output file, then fields as name=value. ClientName takes
    // the place of the stored client's name, while the code 500 stays in front of it.
    for (const char* layout : {"TfrmRptFact2A4", "TfrmRptFact2A5", "TfrmRptFact2A6", "TfrmRptFact2A4_CB",
                               "TfrmRptFact2A4_Ref", "TfrmRptFact2A5_Ref"}) {
        SCOPED_TRACE(layout);
        const QString file = dir.filePath(QString::fromLatin1(layout) + ".pdf");
        QString msg;
        ASSERT_EQ(RunPdfCommand({QString::fromLatin1(layout), "1", file, "ClientName=Comptoir"}, &msg), 0)
            << msg.toStdString();
        const QString text = PdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("500 : Comptoir"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("000123/2024")));
        EXPECT_EQ(RunPdfCommand({QString::fromLatin1(layout), "77", dir.filePath("none.pdf")}, &msg), 1);
        EXPECT_EQ(msg, QStringLiteral("Document introuvable : %1 n° 77").arg(QString::fromLatin1(layout)));
        EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
    }
    QString msg;
    // A field is only accepted by layouts that have it: TfrmRptFact2A4 prints a driver from
    // IdChauf, but the small voucher refuses the name and the whole command fails.
    EXPECT_EQ(RunPdfCommand({"TfrmRptFact2A6", "1", dir.filePath("x.pdf"), "IdChauf=3"}, &msg), 1);
    EXPECT_EQ(msg, QStringLiteral("Champ inconnu pour TfrmRptFact2A6 : IdChauf"));
}

TEST_F(CounterDbTest, SmallerPapersSummaries) {
    InvoiceHeader h;
    h.mtht = "1000";
    addInvoice(1, h, {Art(9001, "10", "100", "0")});
    InvoiceHeader credit;
    credit.avoir = -1;
    credit.mtht = "-1000";
    addInvoice(2, credit, {Art(9001, "-10", "100", "0")});
    // With balances on, the amount to pay is the opening 1 000.00 plus the invoice as stored, so a
    // discount of 50 set on the voucher alone leaves it at 2 000.00. With them off it is what this
    // voucher leaves: 1 000.00 - 50.00 - 300.00 = 650.00, and 0.00 once it is paid in full. A
    // discount moves the total down, on the A5 from 9 to 48.
    struct Case {
        const char* layout;
        const char* remise;
        bool balances;
        const char *netCaption, *net;
        double netTop;
        const char* paid;
        // what "A Payer" prints: the balance after the voucher, else what the
        // voucher leaves to pay; empty: not printed (a credit note)
        const char* toPay;
        // Left out in the rows for an ordinary invoice; -1 makes the loop print the credit note,
        // which is stored under id 2.
        int avoir = 1;
    } cases[] = {
        {"TfrmRptFact2A5", "0", true, "Total Net : ", "1 000.00", 9, "0", "2 000.00"}, // opening 1 000 and this invoice
        // the balance after the invoice as it is stored
        {"TfrmRptFact2A5", "50", true, "Total Net : ", "950.00", 48, "0", "2 000.00"},
        {"TfrmRptFact2A5_Ref", "0", false, "Total Net : ", "1 000.00", 9, "0", "1 000.00"},
        {"TfrmRptFact2A5", "50", false, "Total Net : ", "950.00", 48, "300", "650.00"},
        // the lines' 1 000.00 and the discount on rows of their own above the total
        {"TfrmRptFact2A6", "50", true, "Total : ", "950.00", 47, "0", "2 000.00"},
        {"TfrmRptFact2A6", "0", false, "Total : ", "1 000.00", 9, "0", "1 000.00"},
        {"TfrmRptFact2A6", "0", false, "Total : ", "1 000.00", 9, "1000", "0.00"},
        {"TfrmRptFact2A6", "0", false, "Total : ", "1 000.00", 9, "250", "750.00"},
        {"TfrmRptFact2A5", "0", false, "Total de l'avoir : ", "1 000.00", 9, "0", "", -1},
        {"TfrmRptFact2A6", "0", false, "Total de l'avoir : ", "1 000.00", 9, "0", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.layout, c.remise, c.paid).arg(c.balances).toStdString());
        auto v = makeVoucher(QString::fromLatin1(c.layout));
        voucherHandOver(*v, c.avoir == -1 ? 2 : 1);
        v->MtRemise = Money::fromString(QString::fromLatin1(c.remise));
        v->MtVerse = Money::fromString(QString::fromLatin1(c.paid));
        v->PrintBalances = c.balances;
        const Page p = v->Pages().pages[0];
        const Item* top = Named(p, "ruleSummary");
        ASSERT_TRUE(top);
        EXPECT_EQ(TextOf(p, "lNet"), QString::fromLatin1(c.netCaption));
        EXPECT_EQ(TextOf(p, "vNet"), QString::fromLatin1(c.net));
        EXPECT_NEAR(Named(p, "lNet")->rect.top() - top->rect.top(), c.netTop, 0.01);
        const bool toPay = *c.toPay != 0;
        EXPECT_EQ(Named(p, "lAPayer") != nullptr, toPay);
        EXPECT_EQ(Named(p, "vAPayer") != nullptr, toPay);
        if (toPay) {
            EXPECT_EQ(TextOf(p, "vAPayer"), QString::fromLatin1(c.toPay));
        }
        EXPECT_EQ(Named(p, "lSolde") != nullptr, c.balances);
        if (c.balances) {
            EXPECT_EQ(TextOf(p, "lSolde"), QStringLiteral("Solde au 15/03/2024"));
        }
    }
}

TEST_F(CounterDbTest, VoucherCaptionsStayInsideTheirColumns) {
    addInvoice(1, InvoiceHeader(), {Art(9001, "2", "100")});
    WC().UsePack = true;
    WC().PrintPackOnSlip = true;
    for (const char* name : {"TfrmRptFact2A4", "TfrmRptFact2A4_CB", "TfrmRptFact2A4_Ref", "TfrmRptFact2A5"})
        for (bool ttc : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (ttc ? " TTC" : " HT"));
            auto v = makeVoucher(QLatin1String(name));
            voucherHandOver(*v, 1);
            v->PricesTTC = ttc;
            const Page p = v->Pages().pages[0];
            // Only findings that start with c are kept: the column captions have names of that
            // form, such as cPU, while the cells of the lines start with db. The list is joined
            // into the failure message so that each misfit is named.
            QStringList captions;
            // "Qté" and "Rem." must not touch their rules either
            for (const QString& m : TextMisfits(p, 1))
                if (m.startsWith(QLatin1Char('c'))) captions << m;
            EXPECT_TRUE(captions.isEmpty()) << captions.join(QLatin1Char('\n')).toStdString();
        }
}

TEST_F(CounterDbTest, LinesNumberedWithGapsAmongOtherLinesPrintAsTheSameLinesNumberedInARow) {
    // Before page 1 a voucher counts its article lines only as far as its row
    // height needs, and reads them as the pages are laid out, down their
    // numbers: gaps in the numbers and lines of other kinds among the article
    // lines print as the same article lines numbered in a row.
    exec("UPDATE FART SET RAYON = 'B2' WHERE ID_ART = 9001");
    exec("UPDATE FART SET RAYON = 'A1' WHERE ID_ART = 9002");
    conn().Commit();
    struct Case {
        int lines; // every seventh is a text line, the others alternate two articles
        std::vector<int> deleted; // line numbers deleted afterwards
        bool byLocation;
    } cases[] = {{40, {1, 2}, false},      {38, {1}, false},       {36, {3, 4, 5}, false},
                 {38, {10, 11, 12}, true}, {150, {60, 61}, false}, {3, {1, 2, 3}, false}};
    const char* layouts[] = {"TfrmRptFact2A4", "TfrmRptFact2A4_CB",  "TfrmRptFact2A4_Ref",
                             "TfrmRptFact2A5", "TfrmRptFact2A5_Ref", "TfrmRptFact2A6"};
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        WC().SortSlipByLocation = c.byLocation;
        std::vector<InvoiceLine> lines;
        int articles = 0;
        for (int i = 1; i <= c.lines; ++i) {
            const bool deleted = std::find(c.deleted.begin(), c.deleted.end(), i) != c.deleted.end();
            if (i % 7 == 0) {
                lines.push_back(InvoiceLine{"2", QStringLiteral("Texte %1").arg(i)});
                continue;
            }
            if (!deleted) ++articles;
            // sorted by location, lines of one article print alike: their order among themselves is the engine's
            InvoiceLine l = Art(i % 2 ? 9001 : 9002, c.byLocation ? "2" : QByteArray::number(i).constData());
            // With the line number in the text and as the quantity, a line printed out of place
            // shows up as a difference.
            if (!c.byLocation) l.desig = QStringLiteral("Article %1").arg(i);
            lines.push_back(l);
        }
        addInvoice(++id, InvoiceHeader(), lines);
        for (int num : c.deleted)
            exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=%1 AND NUM=%2").arg(id).arg(num).toUtf8().constData());
        conn().Commit();
        // The six layouts are printed before the lines are renumbered and their pages kept, since
        // the renumbering changes the stored rows for good. The second round matches them by the
        // same index.
        std::vector<ReportPages> printed;
        for (const char* layout : layouts) {
            auto v = makeVoucher(QString::fromLatin1(layout));
            voucherHandOver(*v, id);
            printed.push_back(v->Pages());
        }
        // The same voucher, its lines numbered in a row.
        fb::Query ordered(DM()->NARDEX, QStringLiteral("SELECT NUM FROM FDET WHERE ID_FACT=:ID_FACT ORDER BY NUM"));
        ordered.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
        // Numbers such as 3, 4, 5 become 1, 2, 3 without a change of order. The commit that
        // follows ends a transaction that may still be open, so that the reprint reads the new
        // numbers.
        DM()->RenumberLines(ordered, QStringLiteral("FDET"), id);
        if (DM()->NARDEX.InTransaction()) DM()->NARDEX.Commit();
        for (size_t k = 0; k < std::size(layouts); ++k) {
            SCOPED_TRACE(layouts[k]);
            auto v = makeVoucher(QString::fromLatin1(layouts[k]));
            voucherHandOver(*v, id);
            const ReportPages expected = v->Pages();
            const ReportPages& pages = printed[k];
            ASSERT_EQ(pages.count(), expected.count());
            EXPECT_EQ(pages.allTexts(), expected.allTexts());
            for (int p = 0; p < pages.count(); ++p) {
                const auto& a = pages.pages[size_t(p)].items;
                const auto& b = expected.pages[size_t(p)].items;
                ASSERT_EQ(a.size(), b.size()) << "page " << p + 1;
                for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].rect, b[i].rect) << a[i].name.toStdString();
            }
            int printedLines = 0;
            // The comparison alone would pass if both prints dropped the same line, so the
            // designations are also counted over the pages against the article lines known to be
            // left.
            for (const Page& p : pages.pages) printedLines += int(p.allNamed(QStringLiteral("dbDesig")).size());
            EXPECT_EQ(printedLines, articles);
            // the A5 row height follows the count of article lines
            const auto rules = pages.pages[0].allNamed(QStringLiteral("dRule1"));
            // The test on the start of the name takes in TfrmRptFact2A5_Ref too. A voucher with
            // fewer than two rows has no distance to measure; 28 articles give 23.
            if (QByteArray(layouts[k]).startsWith("TfrmRptFact2A5") && rules.size() >= 2) {
                EXPECT_NEAR(rules[1]->rect.top() - rules[0]->rect.top(), A5RowHeight(articles), 0.01);
            }
        }
    }
}
