// The purchase vouchers and the goods receipt note, read through their page models.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "printing/URptBR.h"
#include "printing/URptFact2_HA.h"
#include "printing/URptFact_HA.h"
#include "support/PdfFiles.h"
#include "test_purchase_layouts_fixture.h"

using namespace report;

using PurchaseLayoutTest = PurchaseDbTest;

namespace {
// The purchase editor's hand-over: the id, the rest from the header row.
void purchaseHandOver(TPurchaseVoucher& v, qint64 id) {
    // The id goes in first because DocumentExists() looks up the document that IdFact names. A
    // test that wants to override header values has to set those fields before calling this
    // helper.
    v.SetField(QStringLiteral("IdFact"), QString::number(id));
    // On failure ASSERT_TRUE returns from this helper only, so the calling test carries on after a
    // missing document.
    ASSERT_TRUE(v.DocumentExists());
}
} // namespace

// Runs both voucher sizes over one document mixing all the line kinds. The header's 250 matches
// its article lines, 2 x 100 + 1 x 50. The figures to watch are the old balance of 500, which is
// the supplier's OLDSOLDE, and the 750 after adding this purchase.
TEST_F(PurchaseLayoutTest, VoucherPrintsSupplierCatalogueDesignationsAndSupplierBalances) {
    PurchaseHeader h;
    h.mtht = "250";
    addPurchase(1, h,
                {ArtLine(9001, "2", "Huile renommée sur la ligne"), PurchaseTextLine("Arrivage"), SubTotalLine(),
                 ArtLine(9002, "1", "", "50")});
    // a sale to the customer must not count: the balances are the supplier's
    InvoiceHeader sale;
    sale.mtht = "900";
    // The sale takes the same id as the purchase, 1, and an amount of 900 that could not go
    // unnoticed if it were mixed into the 500 or the 750.
    addInvoice(1, sale, ArticleLines(1));
    for (const char* layout : {"TfrmRptFact2A4_HA", "TfrmRptFact2A5_HA"}) {
        SCOPED_TRACE(layout);
        auto l = CreateLayout(QString::fromLatin1(layout));
        // CreateLayout works from a class name and returns a general layout, so the cast is needed
        // to reach the voucher's own calls. The object still belongs to l, and v must not be used
        // after l is gone.
        auto* v = dynamic_cast<TPurchaseVoucher*>(l.get());
        ASSERT_TRUE(v);
        purchaseHandOver(*v, 1);
        const ReportPages pages = v->Pages();
        ASSERT_EQ(pages.count(), 1);
        const Page& p = pages.pages[0];
        // the supplier, then two line breaks and the address the editor leaves empty
        EXPECT_EQ(TextOf(p, "lClient"), QStringLiteral("40 : SARL FOURNISSEUR NORD\n\n"));
        EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("H00001/2024"));
        EXPECT_FALSE(Named(p, "lAvoir"));
        // Two designations for four lines: the text and sub-total lines produce no dbDesig item
        // here. The first line was stored with its own wording, yet the catalogue name is what
        // must print.
        EXPECT_EQ(TextsOf(p, "dbDesig"), (QStringList{"Huile de table 5L", "Sucre 1kg"}));
        EXPECT_EQ(TextsOf(p, "dbTotal"), (QStringList{"200.00", "50.00"}));
        EXPECT_EQ(TextOf(p, "vSolde"), QStringLiteral("500.00"));
        EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("750.00"));
        EXPECT_FALSE(Named(p, "lDriver"));
        EXPECT_FALSE(Named(p, "lCheck"));
    }
}

// Covers both states of PrintOldBalance on both paper sizes. A null caption in the table marks a
// case where the old balance must be absent. The year-end figure is 500 + 100 = 600 in all four
// cases, so hiding the old balance must not take it out of the sum.
TEST_F(PurchaseLayoutTest, VoucherBalancesFollowTheOldBalanceSetting) {
    PurchaseHeader h;
    h.mtht = "100";
    addPurchase(1, h, {ArtLine(9001, "1")});
    struct Case {
        const char* layout;
        bool oldBalance;
        const char* caption;
    } cases[] = {{"TfrmRptFact2A4_HA", true, "Ancien Solde : "},
                 {"TfrmRptFact2A4_HA", false, nullptr},
                 {"TfrmRptFact2A5_HA", true, "Solde au 15/03/2024"},
                 {"TfrmRptFact2A5_HA", false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.oldBalance ? " on" : " off"));
        // The setting is changed before the layout is created, and each case builds a new layout,
        // so no case can print with what an earlier one left in its object.
        WC().PrintOldBalance = c.oldBalance;
        auto l = CreateLayout(QString::fromLatin1(c.layout));
        auto* v = dynamic_cast<TPurchaseVoucher*>(l.get());
        purchaseHandOver(*v, 1);
        // The page is copied by value, so it stays valid once the result of Pages() has gone.
        const Page p = v->Pages().pages[0];
        if (c.caption) {
            EXPECT_EQ(TextOf(p, "lSolde"), QString::fromUtf8(c.caption));
            EXPECT_EQ(TextOf(p, "vSolde"), QStringLiteral("500.00"));
        } else {
            EXPECT_FALSE(Named(p, "vSolde"));
        }
        // the year-end balance prints whatever the setting
        EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("600.00"));
    }
}

// A credit note is stored with avoir -1 and a negative amount, and this is what makes lAvoir
// appear. The same print checks the paper: with SlipPaper at 3 the page setup must report Letter.
TEST_F(PurchaseLayoutTest, CreditNoteVoucherIsMarkedAndLetterPaperFollowsTheSetting) {
    PurchaseHeader h;
    h.avoir = -1;
    h.mtht = "-100";
    addPurchase(1, h, {ArtLine(9001, "1")});
    WC().SlipPaper = 3;
    TfrmRptFact2A4_HA v;
    purchaseHandOver(v, 1);
    const ReportPages pages = v.Pages();
    EXPECT_TRUE(Named(pages.pages[0], "lAvoir"));
    EXPECT_EQ(pages.setup.paper, PageSetup::Letter().paper);
}

// Fields set by hand before the document is loaded must survive the loading. The supplier's name
// and address come from SetField, while the code 40 was never handed over and still comes from the
// header row. SetField answers false for a field the voucher does not have.
TEST_F(PurchaseLayoutTest, HandedOverFieldsWinOverTheHeaderRow) {
    PurchaseHeader h;
    h.mtht = "100";
    addPurchase(1, h, {ArtLine(9001, "1")});
    TfrmRptFact2A4_HA v;
    EXPECT_TRUE(v.SetField(QStringLiteral("SupplierName"), QStringLiteral("Fournisseur du jour")));
    EXPECT_TRUE(v.SetField(QStringLiteral("SupplierAddress"), QStringLiteral("Zone industrielle")));
    EXPECT_FALSE(v.SetField(QStringLiteral("IdChauf"), QStringLiteral("3"))); // purchases have no driver
    purchaseHandOver(v, 1);
    // The two line breaks between name and address are part of the text even when the address is
    // empty, so here the address simply follows them.
    EXPECT_EQ(TextOf(v.Pages().pages[0], "lClient"), QStringLiteral("40 : Fournisseur du jour\n\nZone industrielle"));
}

// Builds 38 article lines plus one text line and one sub-total, 40 in all, enough to fill two
// pages. On the receipt note each stored line takes a number, whatever its kind, so dbNo must read
// 1 to 40 without a gap or a restart at the page break.
TEST_F(PurchaseLayoutTest, ReceiptNoteNumbersEveryLineAcrossPages) {
    std::vector<DocLine> lines = ArtLines(38);
    // Inserting at begin() + 5 makes this the sixth line, which is why desig[5] is the entry
    // checked further down.
    lines.insert(lines.begin() + 5, PurchaseTextLine("Palette 2"));
    lines.push_back(SubTotalLine());
    PurchaseHeader h;
    h.nb = "Livré par camion";
    addPurchase(4, h, lines);
    TfrmRptBR frm;
    // The receipt note takes its id straight in the member, without the SetField hand-over that
    // the vouchers use.
    frm.IdFact = 4;
    ASSERT_TRUE(frm.DocumentExists());
    const ReportPages pages = frm.Pages();
    EXPECT_EQ(pages.title, QStringLiteral("Bon de Réception"));
    ASSERT_EQ(pages.count(), 2);
    QStringList expected;
    for (int i = 1; i <= 40; ++i) expected << QString::number(i);
    EXPECT_EQ(NamedTexts(pages, "dbNo"), expected);
    const QStringList desig = NamedTexts(pages, "dbDesig");
    EXPECT_EQ(desig[0], QStringLiteral("Huile de table 5L"));
    EXPECT_EQ(desig[5], QStringLiteral("????")); // a text line has no article
    for (const Page& p : pages.pages) {
        EXPECT_EQ(TextOf(p, "lFour"), QStringLiteral("40 - SARL FOURNISSEUR NORD"));
        EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("H00004/24"));
        EXPECT_EQ(TextOf(p, "lNB"), QStringLiteral("Livré par camion"));
        EXPECT_EQ(TextOf(p, "lVersion"), QStringLiteral("Nardex 1.0.0.1"));
    }
    // quantities in the papers' one text: two decimals at least
    EXPECT_EQ(NamedTexts(pages, "dbQte")[0], QStringLiteral("2.00"));
    // a print from the preview numbers from 1 again
    EXPECT_EQ(NamedTexts(frm.Pages(), "dbNo"), expected);
}

TEST_F(PurchaseLayoutTest, ReceiptNoteOfAnUnknownSupplier) {
    PurchaseHeader h;
    h.four = 99;
    addPurchase(1, h, {ArtLine(9001, "1")});
    TfrmRptBR frm;
    frm.IdFact = 1;
    EXPECT_EQ(TextOf(frm.Pages().pages[0], "lFour"), QStringLiteral("99 - ????"));
}

// Goes through the same command for three layouts. An existing document must return 0 and leave a
// PDF whose text holds the supplier's name, and an unknown id must return 1 and leave no file
// behind.
TEST_F(PurchaseLayoutTest, EveryLayoutRendersToPdfFromTheCommandLine) {
    PurchaseHeader h;
    h.mtht = "200";
    addPurchase(1, h, {ArtLine(9001, "2")});
    QTemporaryDir dir;
    for (const char* layout : {"TfrmRptBR", "TfrmRptFact2A4_HA", "TfrmRptFact2A5_HA"}) {
        SCOPED_TRACE(layout);
        const QString file = dir.filePath(QString::fromLatin1(layout) + ".pdf");
        QString msg;
        ASSERT_EQ(RunPdfCommand({QString::fromLatin1(layout), "1", file}, &msg), 0) << msg.toStdString();
        EXPECT_TRUE(PdfText(file).contains(QStringLiteral("SARL FOURNISSEUR NORD")));
        const QString none = dir.filePath(QStringLiteral("none.pdf"));
        // No purchase 77 is ever added, so this is the path of a missing document. The file check
        // that follows makes sure the command gives up before it creates any output.
        EXPECT_EQ(RunPdfCommand({QString::fromLatin1(layout), "77", none}, &msg), 1);
        EXPECT_FALSE(QFile::exists(none));
    }
}

// ---- the purchase invoice ----

namespace {
// Gives an item's top edge, or -1 when the page has no such item. A missing item therefore ends in
// a failed comparison and not in a null dereference.
double top(const Page& p, const char* name) {
    const Item* i = Named(p, name);
    return i ? i->rect.top() : -1;
}
} // namespace

// Checks the invoice of a supplier with registration numbers, then one without. The amount to pay
// is 250 + 47.50 = 297.50, and 47.50 is 19% of 250, the base and rate shown in the first row of
// the tax table. The address joins the street with the town found through ID_WIL.
TEST_F(PurchaseLayoutTest, InvoicePrintsTheSupplierBlockAndCatalogueDesignations) {
    PurchaseHeader withRegs;
    withRegs.mtht = "250";
    withRegs.mttva = "47.50";
    addPurchase(1, withRegs, {ArtLine(9001, "2", "Huile renommée sur la ligne"), ArtLine(9002, "1", "", "50")});
    // The copy keeps the amounts of the first header although document 2 has a single line of 100.
    // Only its supplier block is checked, so the totals need not agree.
    PurchaseHeader noRegs = withRegs;
    noRegs.four = 41;
    addPurchase(2, noRegs, {ArtLine(9001, "1")});
    TfrmRptFact_HA frm;
    frm.IdFact = 1;
    ASSERT_TRUE(frm.DocumentExists());
    ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 1);
    Page p = pages.pages[0];
    EXPECT_EQ(pages.title, QStringLiteral("Facture d'Achat")); // the preview's caption names a purchase
    EXPECT_EQ(TextOf(p, "lTitre"), QStringLiteral("A C H A T"));
    EXPECT_EQ(TextOf(p, "lNo"), QStringLiteral("N°"));
    // The invoice shortens the year to two digits, where the voucher prints H00001/2024 for the
    // same document.
    EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("H00001/24"));
    EXPECT_EQ(TextOf(p, "lCode"), QStringLiteral("CODE : 40"));
    EXPECT_EQ(TextOf(p, "lNom"), QStringLiteral("SARL FOURNISSEUR NORD"));
    EXPECT_EQ(TextOf(p, "lAdrClient"), QStringLiteral("3 rue du Port BLIDA"));
    EXPECT_EQ(TextOf(p, "vRC"), QStringLiteral("09/00-7654321B12"));
    EXPECT_EQ(TextOf(p, "vMF"), QStringLiteral("000911112222333"));
    EXPECT_EQ(TextOf(p, "vAI"), QStringLiteral("09111222333"));
    EXPECT_EQ(TextsOf(p, "dbDesig"), (QStringList{"Huile de table 5L", "Sucre 1kg"}));
    // addLines stores a discount of 0 on priced lines, and the invoice shows that as a dash.
    EXPECT_EQ(TextsOf(p, "dbRem"), (QStringList{"-", "-"}));
    EXPECT_EQ(TextsOf(p, "dbTotal"), (QStringList{"200.00", "50.00"}));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("297.50"));
    EXPECT_EQ(TextOf(p, "vVat1_0"), QStringLiteral("250.00"));
    EXPECT_EQ(TextOf(p, "vVat1_1"), QStringLiteral("19.00"));
    // a supplier without registration numbers prints neither captions nor values
    TfrmRptFact_HA other;
    other.IdFact = 2;
    p = other.Pages().pages[0];
    EXPECT_EQ(TextOf(p, "lNom"), QStringLiteral("ETS SANS REGISTRE"));
    for (const char* n : {"capRC", "vRC", "capMF", "vMF", "capAI", "vAI"}) EXPECT_FALSE(Named(p, n)) << n;
}

// A purchase price keeps the decimals it holds on the papers that print it, so
// that 2.7 x 60.125 is the 162.33 beside it; a price of whole cents keeps two.
TEST_F(PurchaseLayoutTest, PurchasePricesPrintTheDecimalsTheyHold) {
    // The header amounts are made to fit the expected lines: 162.33 + 37.50 = 199.83, and 19% of
    // that is 37.9677, entered as 37.97.
    PurchaseHeader h;
    h.mtht = "199.83";
    h.mttva = "37.97";
    addPurchase(3, h, {ArtLine(9001, "2.7", "", "60.125"), ArtLine(9002, "3", "", "12.5")});
    TfrmRptFact_HA frm;
    frm.IdFact = 3;
    const Page p = frm.Pages().pages[0];
    // 60.125 needs its third decimal and keeps it, while 12.5 is filled up to 12.50. The invoice
    // and the A4 voucher must agree on both.
    EXPECT_EQ(TextsOf(p, "dbPU"), (QStringList{"60.125", "12.50"}));
    EXPECT_EQ(TextsOf(p, "dbTotal"), (QStringList{"162.33", "37.50"}));
    TfrmRptFact2A4_HA voucher;
    voucher.SetField(QStringLiteral("IdFact"), QStringLiteral("3"));
    ASSERT_TRUE(voucher.DocumentExists());
    const Page v = voucher.Pages().pages[0];
    EXPECT_EQ(TextsOf(v, "dbPU"), (QStringList{"60.125", "12.50"}));
    EXPECT_EQ(TextsOf(v, "dbTotal"), (QStringList{"162.33", "37.50"}));
}

// Two documents differ in kind and in the supplier's own invoice number. The credit note changes
// the title and the number caption and has a number made of spaces only. The ordinary purchase has
// a real number, so its box must print with the date as day/month/year.
TEST_F(PurchaseLayoutTest, InvoiceOfACreditNoteAndTheSuppliersInvoiceBox) {
    PurchaseHeader credit;
    credit.avoir = -1;
    credit.mtht = "-100";
    addPurchase(1, credit, {ArtLine(9001, "1")});
    // addPurchase does not write these two columns, so they are filled in afterwards, once the row
    // exists.
    exec("UPDATE FENT_H SET NOFACTFOUR = '   ', DFACTFOUR = '2024-03-10' WHERE ID_FACT = 1");
    PurchaseHeader h;
    h.mtht = "100";
    addPurchase(2, h, {ArtLine(9001, "1")});
    exec("UPDATE FENT_H SET NOFACTFOUR = 'FV-2024-77', DFACTFOUR = '2024-03-10' WHERE ID_FACT = 2");
    conn().Commit();
    TfrmRptFact_HA c;
    c.IdFact = 1;
    Page p = c.Pages().pages[0];
    EXPECT_EQ(TextOf(p, "lTitre"), QStringLiteral("AVOIR SUR ACHAT"));
    EXPECT_EQ(TextOf(p, "lNo"), QStringLiteral("Avoir N° :"));
    // a blank number hides the whole box, even with a date
    for (const char* n : {"lFactFour", "vFactFour", "lDateFour", "vDateFour"}) EXPECT_FALSE(Named(p, n)) << n;
    TfrmRptFact_HA i;
    i.IdFact = 2;
    p = i.Pages().pages[0];
    EXPECT_EQ(TextOf(p, "vFactFour"), QStringLiteral("FV-2024-77"));
    EXPECT_EQ(TextOf(p, "vDateFour"), QStringLiteral("10/03/2024"));
}

// Checks that optional rows push the total down and that the amount follows. From 99, the discount
// adds 38 and the oil tax 19, while the stamp moves nothing: 99 + 38 + 19 = 156. For that same
// case the amount is 100 - 10 + 19 + 2 + 5 = 116.
TEST_F(PurchaseLayoutTest, InvoiceSummaryPlacesRowsByDiscountOilTaxAndStamp) {
    struct Case {
        const char *remise, *oil, *tmb;
        double total; // the total row, from the band's top
        const char* toPay;
    } cases[] = {
        {"0", "0", "0", 99, "119.00"},   {"0", "2", "0", 118, "121.00"},   {"10", "0", "5", 137, "114.00"},
        {"10", "2", "5", 156, "116.00"}, {"-10", "0", "0", 137, "129.00"}, // a credit note's negative discount shows as well
    };
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remise) + "/" + c.oil + "/" + c.tmb);
        PurchaseHeader h;
        h.mtht = "100";
        h.mttva = "19";
        h.mtremise = c.remise;
        h.mttmb = c.tmb;
        addPurchase(++id, h, {ArtLine(9001, "1")});
        // The oil rate belongs to the lines, not the header, and addLines leaves it out, so it is
        // set here on the document's single line.
        fb::Query q(conn(), QStringLiteral("UPDATE FDET_H SET TX_HUILE = :T WHERE ID_FACT = :ID"));
        q.ParamByName("T").AsDecimal(Money::fromString(QString::fromLatin1(c.oil)));
        q.ParamByName("ID").AsInteger(id);
        q.ExecSQL();
        conn().Commit();
        TfrmRptFact_HA frm;
        frm.IdFact = id;
        const Page p = frm.Pages().pages[0];
        // Any value other than "0" counts as a discount, so -10 takes this branch too and raises
        // the amount: 100 + 10 + 19 = 129.
        const bool disc = QLatin1String(c.remise) != QLatin1String("0");
        const double htY = disc ? 11 : 16;
        // The band starts wherever the lines end, so its top is worked back from vHT, which sits
        // 11 below it with a discount and 16 without. Measuring from there keeps the expected
        // positions independent of the page.
        const double band = top(p, "vHT") - htY;
        EXPECT_DOUBLE_EQ(top(p, "vAPayer") - band, c.total);
        EXPECT_EQ(TextOf(p, "vAPayer"), QString::fromLatin1(c.toPay));
        EXPECT_EQ(Named(p, "vRemise") != nullptr, disc);
        EXPECT_EQ(Named(p, "vHuiles") != nullptr, QLatin1String(c.oil) != QLatin1String("0"));
        if (QLatin1String(c.tmb) != QLatin1String("0"))
            EXPECT_DOUBLE_EQ(top(p, "vTimbre") - band, c.total - 25);
        else
            EXPECT_FALSE(Named(p, "vTimbre"));
    }
}

// Sub-totals restart after each one printed: 200 + 50 gives 250, then the single 30 gives 30 and
// not 280. On the invoice they share the dbTotal name with the line amounts, hence five texts.
// Document 3 then checks numbering and the carried amount over a page break.
TEST_F(PurchaseLayoutTest, InvoiceSubTotalsAndLineNumbersRunAcrossPages) {
    std::vector<DocLine> lines = {ArtLine(9001, "2"), ArtLine(9002, "1", "", "50"), SubTotalLine(),
                                  ArtLine(9001, "3", "", "10"), SubTotalLine()};
    PurchaseHeader h;
    addPurchase(1, h, lines);
    // The 9000 line would show at once in the sub-totals if the lines were not filtered by
    // document.
    addPurchase(2, h, {ArtLine(9001, "9", "", "1000"), ArtLine(9001, "1")}); // another document's lines
    TfrmRptFact_HA frm;
    frm.IdFact = 1;
    Page p = frm.Pages().pages[0];
    EXPECT_EQ(TextsOf(p, "dbTotal"), (QStringList{"200.00", "50.00", "250.00", "30.00", "30.00"}));
    addPurchase(3, h, ArtLines(40));
    TfrmRptFact_HA big;
    big.IdFact = 3;
    const ReportPages pages = big.Pages();
    ASSERT_GE(pages.count(), 2);
    const QStringList no = NamedTexts(pages, "dbNo");
    EXPECT_EQ(no.size(), 40);
    EXPECT_EQ(no.last(), QStringLiteral("40"));
    // the carry-forward printed at the foot of page 1 is the one brought forward on page 2
    EXPECT_EQ(TextOf(pages.pages[0], "exReporter"), TextOf(pages.pages[1], "exReport"));
    EXPECT_TRUE(TextOf(pages.pages[0], "lRef").startsWith(QStringLiteral("Fact. no : H00003/24  du 15/03/2024")));
}

// The invoice goes through the same command as the other papers: 0 and a readable PDF for document
// 1, 1 and no file for the unknown 77.
TEST_F(PurchaseLayoutTest, InvoiceRendersToPdfFromTheCommandLine) {
    PurchaseHeader h;
    h.mtht = "200";
    addPurchase(1, h, {ArtLine(9001, "2")});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ha.pdf"));
    QString msg;
    ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmRptFact_HA"), "1", file}, &msg), 0) << msg.toStdString();
    EXPECT_TRUE(PdfText(file).contains(QStringLiteral("SARL FOURNISSEUR NORD")));
    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptFact_HA"), "77", dir.filePath("none.pdf")}, &msg), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
}

TEST_F(PurchaseLayoutTest, InvoiceWithMoreThanFiveRatesWarnsAndKeepsFiveRows) {
    std::vector<DocLine> lines;
    // Six different rates, one more than the table holds. The 0 rate has to count as a rate of its
    // own, or only five would remain and no warning would come.
    for (const char* rate : {"0", "7", "9", "13", "19", "21"}) {
        DocLine l = ArtLine(9001, "1");
        l.tva = rate;
        lines.push_back(l);
    }
    addPurchase(1, PurchaseHeader(), lines);
    // It has to be in place before Pages() is called, because the warning is raised while the
    // pages are built and its text is then read back from here.
    MsgBoxScript box;
    TfrmRptFact_HA frm;
    frm.IdFact = 1;
    const Page p = frm.Pages().pages[0];
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts()[0].startsWith(QStringLiteral("Le Nombre de taux de TVA dépasse le maximum de 5 !")));
    EXPECT_TRUE(Named(p, "vVat5_1"));
    // The limit applies to the summary table only. The lines themselves still print all six rates.
    EXPECT_EQ(TextsOf(p, "dbTVA").size(), 6);
}
