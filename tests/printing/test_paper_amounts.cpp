// What the papers of a document print as its amounts: the tax-inclusive
// delivery note and pro-formas, the balance papers, the stamp duty of a cash
// invoice, the tax-inclusive invoice's rows, the till tickets printed on A4
// from the command line, and quantities at their stored precision.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/Printers.h"
#include "support/Rows.h"
#include "printing/URptBL.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact2A5.h"
#include "printing/URptFactProf.h"
#include "printing/URptFact_CS.h"
#include "printing/URptFact_HA.h"
#include "printing/URptFact_Ref.h"
#include "printing/URptTicket.h"
#include "support/TestEnv.h"
#include "test_prof_fixture.h"

using namespace report;

namespace {
QString U8(const char* s) { return QString::fromUtf8(s); }
Money paperAmount(const Page& p, const char* name) {
    return Money::fromString(TextOf(p, name).remove(QLatin1Char(' ')));
}
Money paperSum(const ReportPages& pages, const char* name) {
    Money m;
    for (const QString& t : AllNamed(pages, name)) m += Money::fromString(QString(t).remove(QLatin1Char(' ')));
    return m;
}
template <class T>
ReportPages printPaper(qint64 id, const char* header, const char* lines) {
    T frm;
    frm.Unattended = true;
    frm.IdFact = id;
    frm.HeaderTable = QString::fromLatin1(header);
    frm.DetailTable = QString::fromLatin1(lines);
    return frm.Pages();
}
} // namespace

class PaperAmountsTest : public ProfDbTest {
protected:
    // A cash invoice at two rates with its stamp duty: 1 000.00 at 19 % and
    // 1 000.00 at 9 %, VAT 280.00, stamp 22.80: 2 302.80 to pay.
    void cashInvoice(qint64 id) {
        InvoiceHeader h;
        h.mp = 0;
        h.mtht = "2000";
        h.mttva = "280";
        h.mttmb = "22.80";
        addInvoice(id, h, {Art("Huile", "10", "100"), Art("Sucre", "20", "50", 9002)});
        sql(QStringLiteral("UPDATE FDET SET TVA=9 WHERE ID_FACT=%1 AND ID_ART=9002").arg(id));
    }
};

TEST_F(PaperAmountsTest, TaxInclusivePapersPrintTheDocumentsOwnAmounts) {
    WC().DefaultTVA = 19;
    cashInvoice(1);
    // a counter sale keeps its tax-inclusive prices: 2 x 119.00 is 200.00 + 38.00
    InvoiceHeader counter;
    counter.mtht = "200";
    counter.mttva = "38";
    addInvoice(2, counter, {Art("Huile", "2", "119")});
    sql(QStringLiteral("UPDATE FENT SET PRIX_TTC=1 WHERE ID_FACT=2"));
    addNote(3, {Art("Huile", "2", "150")}, "300", "57");
    ProfTotals prof;
    prof.mtht = "1000";
    prof.mtremise = "100";
    prof.mttva = "171";
    addProforma(4, prof, {Art("Huile", "10", "100")});
    struct Case {
        const char* what;
        ReportPages pages;
        const char *ht, *vat, *stamp, *total;
    } cases[] = {
        {"cash invoice", printPaper<TfrmRptBL_TTC>(1, "FENT", "FDET"), "2 000.00", "280.00", "22.80", "2 302.80"},
        {"counter sale", printPaper<TfrmRptBL_TTC>(2, "FENT", "FDET"), "200.00", "38.00", "<absent>", "238.00"},
        {"delivery note", printPaper<TfrmRptBL_TTC>(3, "FENT_L", "FDET_L"), "300.00", "57.00", "<absent>", "357.00"},
        // the line's 1 000.00, its 100.00 discount on a row of its own, then 900.00 net
        {"pro-forma", printPaper<TfrmRptFactProf_TTC>(4, "FENT_P", "FDET_P"), "1 000.00", "171.00", "<absent>",
         "1 071.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Page& p = c.pages.pages.back();
        EXPECT_EQ(TextOf(p, "vHT"), U8(c.ht));
        EXPECT_EQ(TextOf(p, "vTVA"), U8(c.vat));
        EXPECT_EQ(TextOf(p, "vTimbre"), U8(c.stamp));
        EXPECT_EQ(TextOf(p, "vAPayer"), U8(c.total));
    }
    EXPECT_EQ(TextOf(cases[3].pages.pages.back(), "vRemise"), U8("-100.00"));
    EXPECT_EQ(TextOf(cases[3].pages.pages.back(), "vNet"), U8("900.00"));
    // the counter sale's lines print as they are held, under tax-inclusive captions
    EXPECT_EQ(TextOf(cases[1].pages.pages[0], "cTotal"), U8("Total T.T.C "));
    EXPECT_EQ(TextOf(cases[1].pages.pages[0], "dbTotal"), U8("238.00"));

    // the fixed-letterhead pro-forma prints tax-inclusive lines under its
    // tax-inclusive captions, and its rows add up to them
    const ReportPages q = printPaper<TfrmRptProf_TTC_Quorel>(4, "FENT_P", "FDET_P");
    const Page& last = q.pages.back();
    EXPECT_EQ(AllNamed(q, "dbTotal"), QStringList{U8("1 190.00")});
    EXPECT_EQ(TextOf(last, "vHT"), U8("1 190.00"));
    EXPECT_EQ(TextOf(last, "vRemise"), U8("-119.00"));
    EXPECT_EQ(TextOf(last, "vNet"), U8("1 071.00"));
    EXPECT_EQ(TextOf(last, "vAPayer"), U8("1 071.00"));
}

TEST_F(PaperAmountsTest, BalancePapersPrintTheBalanceAfterTheDocumentNotToday) {
    WC().PrintOldBalance = true;
    sql(QStringLiteral("UPDATE FCL SET OLDSOLDE=500 WHERE ID_CLIENT=500"));
    // on credit, with a discount: 250.00 - 25.00 + 42.75 = 267.75, 100.00 paid on account
    InvoiceHeader h;
    h.mp = 2;
    h.mtht = "250";
    h.mtremise = "25";
    h.mttva = "42.75";
    addInvoice(1, h, {Art("Huile", "1", "250")});
    sql(QStringLiteral("UPDATE FENT SET MT_VERSE=100 WHERE ID_FACT=1"));
    sql(
        QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, ID) VALUES (1, 500, "
                       "'2024-03-15', '10:30:01', 100, 'F000123')"));
    // later in the year: another invoice and a payment, which no paper of the first may show
    InvoiceHeader later;
    later.mp = 2;
    later.mtht = "40";
    addInvoice(2, later, {Art("Sucre", "2", "20", 9002)});
    sql(QStringLiteral("UPDATE FENT SET DFACT='2024-04-02' WHERE ID_FACT=2"));
    sql(
        QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, ID) VALUES (2, 500, "
                       "'2024-04-03', '09:00:00', 30, 'V1')"));

    const Page note = printPaper<TfrmRptBL_Sld>(1, "FENT", "FDET").pages.back();
    EXPECT_EQ(TextOf(note, "vAncien"), U8("500.00"));
    EXPECT_EQ(TextOf(note, "vTTC"), U8("267.75"));
    EXPECT_EQ(TextOf(note, "vVerse"), U8("100.00"));
    EXPECT_EQ(TextOf(note, "vAPayer"), U8("667.75"));
    EXPECT_EQ(paperAmount(note, "vAncien") + paperAmount(note, "vTTC") - paperAmount(note, "vVerse"),
              paperAmount(note, "vAPayer"));
    // every row of the summary stands clear of the others and of the total's box
    const Item* box = Named(note, "shpTotal");
    ASSERT_TRUE(box);
    for (const char* n : {"vHT", "vRemise", "vTVA", "vTTC", "vVerse"}) {
        const Item* row = Named(note, n);
        ASSERT_TRUE(row) << n;
        EXPECT_LE(row->rect.bottom(), box->rect.top()) << n;
    }

    // the till vouchers: the balance before, the document, what was paid and the balance after
    struct Voucher {
        const char* what;
        std::function<Page()> run;
    } vouchers[] = {{"A4 voucher",
                     [] {
                         TfrmRptFact2A4 v;
                         v.IdFact = 1;
                         v.DocumentExists();
                         return v.Pages().pages.back();
                     }},
                    {"barcode voucher", [] {
                         TfrmRptFact2A4_CB v;
                         v.IdFact = 1;
                         v.DocumentExists();
                         return v.Pages().pages.back();
                     }}};
    for (const Voucher& v : vouchers) {
        SCOPED_TRACE(v.what);
        const Page p = v.run();
        EXPECT_EQ(TextOf(p, "vSolde"), U8("500.00"));
        EXPECT_EQ(TextOf(p, "vVerse"), U8("100.00"));
        EXPECT_EQ(TextOf(p, "vAPayer"), U8("667.75"));
    }
}

TEST_F(PaperAmountsTest, CashInvoicePapersCountTheStampDuty) {
    cashInvoice(1);
    // the delivery note of the invoice: the stamp as its own row, in the total to pay
    for (const ReportPages& pages :
         {printPaper<TfrmRptBL>(1, "FENT", "FDET"), printPaper<TfrmRptBL_Ref>(1, "FENT", "FDET")}) {
        const Page& p = pages.pages.back();
        EXPECT_EQ(TextOf(p, "vTimbre"), U8("22.80"));
        EXPECT_EQ(TextOf(p, "vAPayer"), U8("2 302.80"));
        EXPECT_EQ(paperAmount(p, "vHT") + paperAmount(p, "vTVA") + paperAmount(p, "vTimbre"),
                  paperAmount(p, "vAPayer"));
    }
    // the barcode voucher: its lines (1 190.00 + 1 090.00), the stamp, the document's total
    TfrmRptFact2A4_CB v;
    v.IdFact = 1;
    v.DocumentExists();
    const ReportPages pages = v.Pages();
    const Page& p = pages.pages.back();
    EXPECT_EQ(paperSum(pages, "dbTotal"), Money::fromString(QStringLiteral("2280")));
    EXPECT_EQ(TextOf(p, "vTimbre"), U8("22.80"));
    EXPECT_EQ(TextOf(p, "vNet"), U8("2 302.80"));

    // the customer-specific delivery note's one total is the amount to pay
    EXPECT_EQ(TextOf(printPaper<TfrmRptBL_Brunavel>(1, "FENT", "FDET").pages.back(), "vAPayer"), U8("2 302.80"));

    // the A4 and A5 vouchers: the lines' pre-tax amounts, the VAT and the stamp
    // on rows of their own, the total
    struct Voucher {
        const char* what;
        std::function<ReportPages()> run;
    } vouchers[] = {{"A4 voucher",
                     [] {
                         TfrmRptFact2A4 v;
                         v.IdFact = 1;
                         v.DocumentExists();
                         return v.Pages();
                     }},
                    {"A5 voucher", [] {
                         TfrmRptFact2A5 v;
                         v.IdFact = 1;
                         v.DocumentExists();
                         return v.Pages();
                     }}};
    for (const Voucher& vc : vouchers) {
        SCOPED_TRACE(vc.what);
        const ReportPages vp = vc.run();
        const Page& last = vp.pages.back();
        EXPECT_EQ(paperSum(vp, "dbTotal"), paperAmount(last, "vBrut"));
        EXPECT_EQ(TextOf(last, "vBrut"), U8("2 000.00"));
        EXPECT_EQ(TextOf(last, "vTVA"), U8("280.00"));
        EXPECT_EQ(TextOf(last, "vTimbre"), U8("22.80"));
        EXPECT_EQ(TextOf(last, "vNet"), U8("2 302.80"));
        EXPECT_EQ(paperAmount(last, "vBrut") + paperAmount(last, "vTVA") + paperAmount(last, "vTimbre"),
                  paperAmount(last, "vNet"));
        // each row below the one before it, inside the totals' box
        const Item* box = Named(last, "shpTotals");
        ASSERT_TRUE(box);
        double top = box->rect.top();
        for (const char* n : {"lBrut", "lTVA", "lTimbre", "lNet"}) {
            const Item* row = Named(last, n);
            ASSERT_TRUE(row) << n;
            EXPECT_GT(row->rect.top(), top) << n;
            EXPECT_LT(row->rect.bottom(), box->rect.bottom()) << n;
            top = row->rect.bottom() - 1;
        }
    }
}

TEST_F(PaperAmountsTest, TaxInclusiveLinesAddUpToTheDocumentWithoutADiscountRow) {
    // two lines of 10.05 at 19 %: 11.9595 with its VAT, printed 11.96 (rounded
    // to the cent), the document's VAT on the whole base of 20.10 is 3.81: 23.91
    // to pay
    InvoiceHeader h;
    h.mp = 2;
    h.mtht = "20.10";
    h.mttva = "3.81";
    addInvoice(1, h, {Art("Huile", "1", "10.05"), Art("Sucre", "1", "10.05", 9002)});
    sql(QStringLiteral("UPDATE FDET SET TVA=19 WHERE ID_FACT=1"));
    TfrmRptFact_TTC frm;
    frm.IdFact = 1;
    const ReportPages pages = frm.Pages();
    const Page& p = pages.pages.back();
    // each line is its quantity times its tax-inclusive price; the cent the
    // rate's VAT takes off stands on a row of its own
    EXPECT_EQ(AllNamed(pages, "dbTotal"), (QStringList{U8("11.96"), U8("11.96")}));
    EXPECT_EQ(TextOf(p, "vArrondi"), U8("-0.01"));
    EXPECT_EQ(paperSum(pages, "dbTotal") + paperAmount(p, "vArrondi"), paperAmount(p, "vAPayer"));
    EXPECT_EQ(TextOf(p, "vAPayer"), U8("23.91"));
    // no discount row on a document without a discount
    EXPECT_EQ(TextOf(p, "vRemise"), U8("<absent>"));

    // the roll ticket of the same invoice: its lines, the cent and no discount reach the total
    TfrmRptTicket t;
    t.SetField(QStringLiteral("IdFact"), QStringLiteral("1"));
    ASSERT_TRUE(t.DocumentExists());
    const ReportPages roll = t.Pages();
    EXPECT_EQ(TextOf(roll.pages.back(), "vAPayer"), U8("23.91"));
    EXPECT_EQ(TextOf(roll.pages.back(), "vArrondi"), U8("-0.01"));
    EXPECT_EQ(TextOf(roll.pages.back(), "vRemise"), U8("0.00"));
    EXPECT_EQ(paperSum(roll, "dbTotal") + paperAmount(roll.pages.back(), "vArrondi"),
              paperAmount(roll.pages.back(), "vAPayer"));
}

TEST_F(PaperAmountsTest, TaxInclusiveInvoiceRowsAddUpToItsLines) {
    // 10 x 100.00 less 10 % on the line (900.00), then 10 % off the document:
    // 1 000.00 - 190.00 + 153.90 = 963.90
    InvoiceHeader h;
    h.mtht = "1000";
    h.mtremise = "190";
    h.remise = "10";
    h.mttva = "153.90";
    std::vector<InvoiceLine> lines{Art("Huile", "10", "100")};
    lines[0].remise = "10";
    addInvoice(1, h, lines);
    sql(QStringLiteral("UPDATE FENT SET TYPE_REM='T' WHERE ID_FACT=1"));
    TfrmRptFact_TTC frm;
    frm.IdFact = 1;
    const ReportPages pages = frm.Pages();
    const Page& p = pages.pages.back();
    EXPECT_EQ(AllNamed(pages, "dbTotal"), QStringList{U8("1 071.00")});
    EXPECT_EQ(TextOf(p, "vHT"), U8("1 071.00"));
    EXPECT_EQ(TextOf(p, "vRemise"), U8("-107.10"));
    EXPECT_EQ(TextOf(p, "vAPayer"), U8("963.90"));
    EXPECT_EQ(paperAmount(p, "vHT") + paperAmount(p, "vRemise"), paperAmount(p, "vAPayer"));
}

TEST_F(PaperAmountsTest, TillTicketsOnA4FromTheCommandLine) {
    // The till's tickets leave the default depot of a dossier with several.
    sql(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF = (SELECT MIN(ID_DEPOT) FROM FDEPOT)"));
    rows::Ticket(
        conn(), 7, QDate(2024, 3, 15),
        {{"ID_CLIENT", "500"}, {"HFACT", QTime(10, 30)}, {"MT_ESP", "238"}, {"MT_CHQ", "0"}, {"MT_REM", "10"}});
    sql(QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA) VALUES (7, 1, 9001, 2, 119, 19)"));
    QTemporaryDir dir;
    MsgBoxScript msg;
    for (const char* layout : {"TfrmRptFact_CS", "TfrmRptBL_CS"}) {
        SCOPED_TRACE(layout);
        QString message;
        const QString missing = dir.filePath(QStringLiteral("missing.pdf"));
        EXPECT_EQ(RunPdfCommand({QString::fromLatin1(layout), QStringLiteral("999"), missing}, &message), 1);
        EXPECT_EQ(message, QStringLiteral("Document introuvable : %1 n° 999").arg(QLatin1String(layout)));
        EXPECT_FALSE(QFile::exists(missing));
        ReportPages pages;
        const QString file = dir.filePath(QStringLiteral("t.pdf"));
        ASSERT_EQ(RunPdfCommand({QString::fromLatin1(layout), QStringLiteral("7"), file}, &message, &pages), 0)
            << message.toStdString();
        EXPECT_EQ(AllNamed(pages, "dbTotal"), QStringList{U8("238.00")});
        EXPECT_EQ(AllNamed(pages, "dbDesig"), QStringList{U8("Huile de table 5L")});
        EXPECT_EQ(TextOf(pages.pages[0], "lDate"), U8("DATE : 15/03/2024"));
        EXPECT_EQ(TextOf(pages.pages[0], "lNom"), U8("SARL CLIENT UN"));
    }
    // the invoice: the ticket's gross, its discount and what was paid
    ReportPages pages;
    ASSERT_EQ(RunPdfCommand({U8("TfrmRptFact_CS"), U8("7"), dir.filePath(QStringLiteral("f.pdf"))}, nullptr, &pages),
              0);
    EXPECT_EQ(TextOf(pages.pages.back(), "vBrut"), U8("238.00"));
    EXPECT_EQ(TextOf(pages.pages.back(), "vAPayer"), U8("228.00"));
}

TEST_F(PaperAmountsTest, QuantitiesPrintAtTheirStoredPrecision) {
    addInvoice(1, InvoiceHeader(), {Art("Huile", "3.125", "100"), Art("Sucre", "2", "10", 9002)});
    EXPECT_EQ(AllNamed(printPaper<TfrmRptBL>(1, "FENT", "FDET"), "dbQte"), (QStringList{U8("3.125"), U8("2.00")}));
    fb::Query q(conn(),
                QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, "
                               "MTTVA) VALUES (5, 'H00005', '2024-03-15', '10:30:00', 600, 0, 1, 2012.50, 0)"));
    q.ExecSQL();
    fb::Query d(conn(),
                QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, CTL) VALUES (5, 1, "
                               "9001, 20.125, 100, 0, '1')"));
    d.ExecSQL();
    conn().Commit();
    TfrmRptFact_HA ha;
    ha.IdFact = 5;
    EXPECT_EQ(AllNamed(ha.Pages(), "dbQte"), QStringList{U8("20.125")});
}
