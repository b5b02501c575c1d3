// Every paper of an invoice's print menus, read as its reader reads it: the
// lines lead to the first total, the rows under it (discount, VAT, oil tax,
// stamp duty) to each total printed below; a credit note's papers say
// "Total de l'avoir" and what it gives, never "DOIT" nor an amount to pay
// below zero.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "documents/DocTotals.h"
#include "printing/RptLayout.h"
#include "support/PaperRows.h"
#include "support/PdfFiles.h"
#include "support/TestEnv.h"
#include "PageReading.h"
#include "test_prof_fixture.h"

using namespace report;

namespace {

// The papers of the invoice editor's print menus (the layouts behind them),
// with the tables the menus hand over.
struct MenuLayout {
    const char* name;
    bool voucher; // a till voucher: "A Payer" is the balance after it
    bool withTables;
};
const MenuLayout kInvoiceMenu[] = {
    {"TfrmRptFact", false, true},
    {"TfrmRptFact_TTC", false, false},
    {"TfrmRptFact_Ref", false, false},
    {"TfrmRptFact_CB", false, false},
    {"TfrmRptFact_Quorel", false, false},
    {"TfrmRptFact_TTC_Quorel", false, false},
    {"TfrmRptBL", false, true},
    {"TfrmRptBL_Ref", false, true},
    {"TfrmRptBL_TTC", false, true},
    {"TfrmRptBL_CB", false, true},
    {"TfrmRptBL_Sld", false, true},
    {"TfrmRptBL_Quorel", false, true},
    {"TfrmRptBL_A5", false, false},
    {"TfrmRptFact2A4", true, false},
    {"TfrmRptFact2A4_CB", true, false},
    {"TfrmRptFact2A4_Ref", true, false},
    {"TfrmRptFact2A5", true, false},
    {"TfrmRptFact2A6", true, false},
    {"TfrmRptFact_Consigne", true, false},
    {"TfrmRptTicket", false, false},
    {"TfrmRptTicket_58", false, false},
};

class PaperRowsTest : public ProfDbTest {
protected:
    void SetUp() override {
        ProfDbTest::SetUp();
        WC().PrintOldBalance = true;
    }

    // An invoice written with the totals the editor gives its lines and its
    // discount (a percentage), as a cash sale or a credit note.
    DocTotalsValue write(qint64 id, const std::vector<InvoiceLine>& lines, const char* discount, int avoir = 1,
                         int mp = 2) {
        TotalsInput in;
        in.strategy = LineTableTotals(QStringLiteral("FDET"));
        in.discount = Money::fromString(QString::fromLatin1(discount));
        in.sign = avoir;
        in.paymentMode = mp;
        in.stamp = WC().Stamp();
        for (const InvoiceLine& l : lines)
            in.lines.push_back({Money::fromString(l.qte), Money::fromString(l.pu), Money::fromString(l.remise),
                                Money::fromString(l.tva), Money()});
        const DocTotalsValue t = DocTotals(in);
        InvoiceHeader h;
        h.avoir = avoir;
        h.mp = mp;
        h.remise = QString::fromLatin1(discount);
        h.mtht = t.amountHT.toString(2);
        h.mttva = t.amountTVA.toString(2);
        h.mtremise = t.discount.toString(2);
        h.mttmb = t.stampDuty.toString(2);
        addInvoice(id, h, lines);
        sql(QStringLiteral("UPDATE FENT SET TYPE_REM='T' WHERE ID_FACT=%1").arg(id));
        return t;
    }

    ReportPages print(const MenuLayout& l, qint64 id) {
        QTemporaryDir dir;
        QStringList args{QString::fromLatin1(l.name), QString::number(id), dir.filePath("p.pdf")};
        if (l.withTables) args << QStringLiteral("HeaderTable=FENT") << QStringLiteral("DetailTable=FDET");
        ReportPages pages;
        QString message;
        EXPECT_EQ(RunPdfCommand(args, &message, &pages), 0) << l.name << ": " << message.toStdString();
        conn().Commit();
        return pages;
    }
};

InvoiceLine Line(const char* qte, const char* pu, const char* tva, const char* remise, qint64 art = 9001) {
    InvoiceLine l = Art("Article", qte, pu, art);
    l.tva = QString::fromLatin1(tva);
    l.remise = QString::fromLatin1(remise);
    return l;
}

} // namespace

// 10 x 120.00 at 10 % off and 4 x 125.00 at 9 %, 5 % off the invoice: the
// lines print 1 080.00 and 500.00 after their discount, "Total H.T" is
// their 1 580.00 and the discount row the invoice's own -79.00 (not the
// gross 1 700.00 with -199.00 for both discounts together).
TEST_F(PaperRowsTest, EveryMenuPaperLeadsFromItsRowsToItsTotals) {
    MsgBoxScript yes({}, mrYes);
    const std::vector<InvoiceLine> lines{Line("10", "120", "19", "10"), Line("4", "125", "9", "0", 9002)};
    const DocTotalsValue t = write(1, lines, "5");
    ASSERT_EQ(t.amountHT, Money::fromString("1700"));
    ASSERT_EQ(t.discount, Money::fromString("199"));
    for (const MenuLayout& l : kInvoiceMenu) {
        SCOPED_TRACE(l.name);
        const ReportPages pages = print(l, 1);
        const std::vector<paperrows::Step> steps = paperrows::RowSteps(pages, l.voucher);
        EXPECT_FALSE(steps.empty());
        for (const paperrows::Step& s : steps)
            EXPECT_EQ(s.expected, s.printed) << s.caption.toStdString() << " from " << s.from.toStdString();
    }
    // the A4 invoice's figures
    const ReportPages inv = print(kInvoiceMenu[0], 1);
    const Page& last = inv.pages.back();
    EXPECT_EQ(TextOf(last, "vHT").trimmed(), QStringLiteral("1 580.00"));
    EXPECT_EQ(TextOf(last, "vRemise").trimmed(), QStringLiteral("-79.00"));
    EXPECT_EQ(TextOf(last, "vNet").trimmed(), QStringLiteral("1 501.00"));
}

// An invoice left without a line for a customer who gave 7 crates back before:
// the packaging voucher closes its empty article section with "Total Produit"
// and prints the crates below it, never above it as if they were lines.
TEST_F(PaperRowsTest, ThePackagingVoucherOfAnInvoiceWithoutLinesPrintsNoCratesAboveItsTotal) {
    MsgBoxScript yes({}, mrYes);
    sql(
        QStringLiteral("INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, DFACT, HFACT, NOFACT, USERID) VALUES (1, 500, "
                       "'2024-03-01', '09:00:00', '00001', 'MANAGER')"));
    sql(QStringLiteral("INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (1, 1, 7)"));
    write(3, {}, "0");
    for (const char* layout : {"TfrmRptFact_Consigne", "TfrmRptFact_Consigne_A5"}) {
        SCOPED_TRACE(layout);
        const ReportPages pages = print({layout, true, false}, 3);
        bool crates = false;
        for (const Page& p : pages.pages)
            for (const Item& i : p.items)
                if (i.name == QLatin1String("dbTotal") && i.text.trimmed() == QLatin1String("-7")) crates = true;
        EXPECT_TRUE(crates);
        for (const paperrows::Step& s : paperrows::RowSteps(pages, true))
            EXPECT_EQ(s.expected, s.printed) << s.caption.toStdString() << " from " << s.from.toStdString();
    }
}

// A credit note of the same lines: every paper says what it gives.
TEST_F(PaperRowsTest, ACreditNotesPapersSayWhatItGives) {
    MsgBoxScript yes({}, mrYes);
    const std::vector<InvoiceLine> lines{Line("-10", "120", "19", "10"), Line("-4", "125", "9", "0", 9002)};
    const DocTotalsValue t = write(2, lines, "5", -1, 0);
    const Money gives = Money() - t.totalToPay();
    ASSERT_GT(gives, Money());
    for (const MenuLayout& l : kInvoiceMenu) {
        SCOPED_TRACE(l.name);
        const ReportPages pages = print(l, 2);
        const paperrows::CreditWords w = paperrows::CreditWordsOf(pages);
        EXPECT_EQ(w.doit, 0);
        EXPECT_FALSE(w.toPayFound && w.toPay < Money()) << w.toPay.toString().toStdString();
        if (!l.voucher || w.givenFound) {
            EXPECT_TRUE(w.givenFound);
            EXPECT_EQ(w.given, gives);
        }
        for (const paperrows::Step& s : paperrows::RowSteps(pages, l.voucher))
            EXPECT_EQ(s.expected, s.printed) << s.caption.toStdString() << " from " << s.from.toStdString();
        // in a credit note's words: its total in words after the credit
        // note's sentence, never an invoice's "Total Produit" or payment
        for (const Page& p : pages.pages)
            for (const Item& i : p.items)
                if (i.kind == ItemKind::Text) {
                    EXPECT_FALSE(i.text.contains(QStringLiteral("présente facture"))) << i.text.toStdString();
                    if (i.name == QLatin1String("lArretee")) {
                        EXPECT_EQ(i.text, QStringLiteral("Arrêté le présent Avoir à la somme de :"));
                    }
                }
        for (const paperrows::Row& r : paperrows::AmountRows(pages)) {
            EXPECT_NE(r.caption, QStringLiteral("total produit")) << r.amount.toString().toStdString();
            if (r.caption == QLatin1String("versement") || r.caption == QLatin1String("rembourse")) {
                EXPECT_GE(r.amount, Money()) << r.caption.toStdString();
            }
        }
    }
}

// A credit note paid back in cash: the packaging voucher gives its total and
// the money paid back, both as the customer reads them.
TEST_F(PaperRowsTest, APackagingVoucherOfACreditNoteSaysWhatItGivesAndPaidBack) {
    MsgBoxScript yes({}, mrYes);
    const DocTotalsValue t = write(2, {Line("-2", "100", "19", "0")}, "0", -1, 0);
    ASSERT_EQ(t.totalToPay(), Money::fromString("-238"));
    sql(
        QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, ID, CHQ) SELECT 1, "
                       "ID_CLIENT, DFACT, HFACT, -238, 'F' || NOFACT, 0 FROM FENT WHERE ID_FACT=2"));
    sql(QStringLiteral("UPDATE FENT SET MT_VERSE=-238 WHERE ID_FACT=2"));
    for (const char* layout : {"TfrmRptFact_Consigne", "TfrmRptFact_Consigne_A5"}) {
        SCOPED_TRACE(layout);
        const ReportPages pages = print({layout, true, false}, 2);
        const Page& p = pages.pages.back();
        EXPECT_EQ(TextOf(p, "lProduit"), QStringLiteral("Total de l'avoir : "));
        EXPECT_EQ(TextOf(p, "vProduit"), QStringLiteral("238.00"));
        EXPECT_EQ(TextOf(p, "lVersement"), QStringLiteral("Remboursé : "));
        EXPECT_EQ(TextOf(p, "vVersement"), QStringLiteral("238.00"));
    }
}

// 12.345 at 95.50 pre-tax and 9 %: 104.095, 104.10 with its VAT rounded to the
// cent, a line of 1 285.11 on every paper that prints it tax-inclusive
// (quantity x price, to the cent), not the 1 285.04 of its pre-tax amount with
// the document's VAT. The seven cents the document's VAT takes off stand on a
// row of their own and the amount to pay stays the document's.
TEST_F(PaperRowsTest, ATaxInclusiveLineIsItsQuantityTimesItsTaxInclusivePrice) {
    MsgBoxScript yes({}, mrYes);
    const DocTotalsValue t = write(3, {Line("12.345", "95.50", "9", "0")}, "0");
    ASSERT_EQ(t.totalToPay(), Money::fromString("1285.04"));
    // the barcode voucher prints tax-inclusive prices always, the A4 voucher
    // when the menu asks for them
    const struct {
        MenuLayout l;
        QStringList more;
    } ttcPapers[] = {{{"TfrmRptFact_TTC", false, false}, {}},
                     {{"TfrmRptFact_TTC_Quorel", false, false}, {}},
                     {{"TfrmRptBL_A5", false, false}, {}},
                     {{"TfrmRptFact2A4_CB", true, false}, {}},
                     {{"TfrmRptFact2A4", true, false}, {QStringLiteral("PricesTTC=1")}},
                     {{"TfrmRptTicket_58", false, false}, {}},
                     {{"TfrmRptTicket", false, false}, {}}};
    for (const auto& [l, more] : ttcPapers) {
        SCOPED_TRACE(l.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("p.pdf");
        ReportPages pages;
        QString message;
        ASSERT_EQ(
            RunPdfCommand(QStringList{QString::fromLatin1(l.name), QStringLiteral("3"), file} + more, &message, &pages),
            0)
            << message.toStdString();
        QStringList lines = AllNamed(pages, "dbTotal");
        for (QString& line : lines) line = line.trimmed();
        EXPECT_EQ(lines, QStringList{QStringLiteral("1 285.11")});
        const QString pdf = PdfText(file).simplified();
        EXPECT_TRUE(pdf.contains(QStringLiteral("1 285.11"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Arrondi T.V.A"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("1 285.04"))) << pdf.toStdString();
        const std::vector<paperrows::Step> steps = paperrows::RowSteps(pages, l.voucher);
        EXPECT_FALSE(steps.empty());
        for (const paperrows::Step& s : steps)
            EXPECT_EQ(s.expected, s.printed) << s.caption.toStdString() << " from " << s.from.toStdString();
        bool rounding = false;
        for (const paperrows::Row& r : paperrows::AmountRows(pages))
            if (r.caption == QLatin1String("arrondi t.v.a")) {
                rounding = true;
                EXPECT_EQ(r.amount, Money::fromString("-0.07"));
            }
        EXPECT_TRUE(rounding);
    }
}
