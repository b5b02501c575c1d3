// Every paper and ticket of a sales document adds up to its header totals, as
// DocTotals gives them, whatever prices its lines hold: a counter sale
// (tax-inclusive lines, two rates), a plain invoice, and an invoice typed for
// the counter customer in the invoice editor (pre-tax, on credit).
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include "CounterTestUtil.h"
#include "documents/DocTotals.h"
#include "platform/Format.h"
#include "printing/URptFact.h"
#include "printing/URptBL.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact_Ref.h"
#include "printing/URptTicket.h"
#include "support/PdfFiles.h"
#include "support/TestEnv.h"

using namespace report;

namespace {

struct PaperCase {
    const char* what;
    qint64 id;
    qint64 client;
    int prixTtc;
    int mp;
    std::vector<InvoiceLine> lines;
};

Money sumOf(const QStringList& texts) {
    Money s;
    for (const QString& t : texts) s += Money::fromString(QString(t).remove(QLatin1Char(' ')));
    return s;
}
Money amountOf(const QString& text) { return Money::fromString(QString(text).remove(QLatin1Char(' '))); }
// What pre-tax lines printed with their VAT lack of the document's amount (0 when the row is not printed).
Money roundingOf(const Page& p) { return Named(p, "vArrondi") ? amountOf(TextOf(p, "vArrondi")) : Money(); }

class SalesLinePapersTest : public CounterDbTest {
protected:
    void SetUp() override {
        CounterDbTest::SetUp();
        exec("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (600, 'VENTE AU COMPTOIR')");
        conn().Commit();
    }

    // The document with its header totals as DocTotals gives them.
    DocTotalsValue write(const PaperCase& c) {
        InvoiceHeader h;
        h.client = c.client;
        h.mp = c.mp;
        addInvoice(c.id, h, c.lines);
        TotalsInput in;
        in.strategy =
            LineTableTotals(QStringLiteral("FDET"), c.prixTtc == 1 ? LinePrices::TaxInclusive : LinePrices::PreTax);
        in.paymentMode = c.mp;
        in.stamp = WC().Stamp();
        for (const InvoiceLine& l : c.lines)
            in.lines.push_back({Money::fromString(l.qte), Money::fromString(l.pu), Money::fromString(l.remise),
                                Money::fromString(l.tva), Money()});
        const DocTotalsValue t = DocTotals(in);
        fb::Query q(conn(),
                    QStringLiteral("UPDATE FENT SET PRIX_TTC=:P, MTHT=:HT, MTTVA=:TVA, MTREMISE=:REM, "
                                   "MTTMB=:TMB, MT_TH=0 WHERE ID_FACT=:ID"));
        q.ParamByName("P").AsInteger(c.prixTtc);
        q.ParamByName("HT").AsDecimal(t.amountHT);
        q.ParamByName("TVA").AsDecimal(t.amountTVA);
        q.ParamByName("REM").AsDecimal(t.discount);
        q.ParamByName("TMB").AsDecimal(t.stampDuty);
        q.ParamByName("ID").AsInteger(c.id);
        q.ExecSQL();
        conn().Commit();
        return t;
    }
};

const std::vector<PaperCase>& cases() {
    static const std::vector<PaperCase> c = {
        // 11.60 at 19 % and 3 x 5.45 at 9 %, tax-inclusive: 27.95, of which 1.85 + 1.35 VAT
        {"counter sale", 10, 600, 1, 0, {Art(9001, "1", "11.60", "19"), Art(9002, "3", "5.45", "9")}},
        // 2 x 100 at 10 % off and 1.5 x 40, pre-tax: 240.00 + 34.20 + 5.40 VAT
        {"plain invoice", 11, 500, 0, 0, {Art(9001, "2", "100", "19", "10"), Art(9002, "1.5", "40", "9")}},
        // typed for the counter customer in the invoice editor: pre-tax, on credit
        {"invoice of the counter customer",
         12,
         600,
         0,
         2,
         {Art(9001, "1", "1303.64", "19"), Art(9002, "2", "25.50", "9")}},
    };
    return c;
}

} // namespace

TEST_F(SalesLinePapersTest, EveryPaperAddsUpToTheHeaderTotals) {
    for (const PaperCase& c : cases()) {
        SCOPED_TRACE(c.what);
        const DocTotalsValue t = write(c);
        const bool ttc = c.prixTtc == 1;

        // The A4 invoice: the lines add up to the net amount the summary prints
        // (tax-inclusive for a counter sale), the VAT table to its VAT.
        TfrmRptFact inv;
        inv.IdFact = c.id;
        const ReportPages pages = inv.Pages();
        const Page& last = pages.pages.back();
        const Money lines = sumOf(TextsOf(pages.pages[0], "dbTotal"));
        EXPECT_EQ(lines, ttc ? t.ttc() : t.netHT()) << lines.toString(2).toStdString();
        // "Total H.T" is what the lines print (after their own discounts)
        EXPECT_EQ(amountOf(TextOf(last, "vHT")), ttc ? t.amountHT : t.netHT());
        EXPECT_EQ(amountOf(TextOf(last, "vTVA")), t.amountTVA);
        EXPECT_EQ(amountOf(TextOf(last, "vAPayer")), t.totalToPay());
        Money vatBase, vat;
        for (int r = 1; r <= 5; ++r) {
            const QString base = TextOf(last, QStringLiteral("vVat%1_0").arg(r).toLatin1().constData());
            if (base.isEmpty()) continue;
            vatBase += amountOf(base);
            vat += amountOf(TextOf(last, QStringLiteral("vVat%1_2").arg(r).toLatin1().constData()));
        }
        EXPECT_EQ(vat, t.amountTVA);
        EXPECT_EQ(vatBase, t.netHT());
        EXPECT_EQ(TextOf(pages.pages[0], "cTotal").trimmed(),
                  ttc ? QStringLiteral("Total T.T.C") : QStringLiteral("Total H.T"));

        // The 80 mm ticket of the command line: each line its tax-inclusive
        // amount, no discount, the header's total to pay.
        QTemporaryDir dir;
        QString msg;
        const QString f80 = dir.filePath("t80.pdf");
        ASSERT_EQ(RunPdfCommand({"TfrmRptTicket", QString::number(c.id), f80}, &msg), 0) << msg.toStdString();
        TfrmRptTicket t80;
        ASSERT_TRUE(t80.SetField(QStringLiteral("IdFact"), QString::number(c.id)));
        ASSERT_TRUE(t80.DocumentExists());
        const Page p80 = t80.Pages().pages[0];
        EXPECT_EQ(TextOf(p80, "vRemise"), QStringLiteral("0.00"));
        EXPECT_EQ(amountOf(TextOf(p80, "vBrut")) + roundingOf(p80), t.ttc());
        EXPECT_EQ(amountOf(TextOf(p80, "vAPayer")), t.totalToPay());
        if (ttc) {
            EXPECT_EQ(TextsOf(p80, "dbTotal"), (QStringList{"11.60", "16.35"}));
        }
        const QString pdf = PdfText(f80);
        EXPECT_TRUE(pdf.contains(FormatCurrency(t.totalToPay()).trimmed())) << pdf.toStdString();

        // The 58 mm ticket: the lines and what to pay.
        TfrmRptTicket_58 t58;
        t58.IdFact = c.id;
        const Page p58 = t58.Pages().pages[0];
        EXPECT_EQ(sumOf(TextsOf(p58, "dbTotal")) + roundingOf(p58), t.ttc());
        EXPECT_EQ(TextOf(p58, "lAPayer"), QStringLiteral("A payer :  ") + FormatCurrency(t.totalToPay()).trimmed());

        // The A4 voucher with tax-inclusive prices: its lines add up to the
        // gross tax-inclusive total (no discount in these documents but the
        // plain invoice's line discount, which comes off at its foot).
        TfrmRptFact2A4 v;
        ASSERT_TRUE(v.SetField(QStringLiteral("IdFact"), QString::number(c.id)));
        ASSERT_TRUE(v.SetField(QStringLiteral("PricesTTC"), QStringLiteral("1")));
        ASSERT_TRUE(v.DocumentExists());
        const Page voucher = v.Pages().pages[0];
        const Money voucherLines = sumOf(TextsOf(voucher, "dbTotal"));
        if (ttc || c.id == 12) {
            EXPECT_EQ(voucherLines + roundingOf(voucher), t.ttc());
        }
    }
}

TEST_F(SalesLinePapersTest, TicketUnitPricesFollowTheLabelRule) {
    // A label prints P_VENTE x (1 + TVA / 100) rounded to the cent: 1095.50 at
    // 19 % is 1303.645, printed 1303.65 on the label and on the ticket alike.
    write({"price", 20, 500, 0, 0, {Art(9001, "1", "1095.50", "19")}});
    VariantRows rows;
    ReadTicketLines(20, rows);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].value("P_UNIT").value<Money>(), Money::fromString("1303.65"));
    // rounded, never cut, from the exact product
    struct Case {
        const char *price, *rate, *ttc;
    } cases[] = {
        {"328.57", "19", "391.00"}, // 390.9983
        {"1095.50", "19", "1303.65"}, // 1303.645
        {"100", "19", "119.00"},      {"10.01", "9", "10.91"}, // 10.9109
        {"0.05", "7", "0.05"}, // 0.0535
        {"12.345", "9.5", "13.52"}, // 13.517775
        {"-328.57", "19", "-391.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaxInclusiveUnitPrice(Money::fromString(c.price), Money::fromString(c.rate)),
                  Money::fromString(c.ttc))
            << c.price << " " << c.rate;
}

// A counter sale (tax-inclusive lines: 2 x 119.00 at 19 %, 200.00 + 38.00) on
// every other layout of the invoice: its lines print as they are held, under
// tax-inclusive captions, above the header's own totals.
TEST_F(SalesLinePapersTest, ACounterSaleOnEveryLayoutPrintsItsLinesAsTheyAreHeld) {
    const DocTotalsValue t = write({"counter sale", 30, 600, 1, 2, {Art(9001, "2", "119.00", "19")}});
    ASSERT_EQ(t.amountHT, Money(200));
    ASSERT_EQ(t.amountTVA, Money(38));
    struct Layout {
        const char* name;
        std::function<std::unique_ptr<TDocNoteLayout>()> make;
    } layouts[] = {
        {"Ref", [] { return std::make_unique<TfrmRptFact_Ref>(); }},
        {"CB", [] { return std::make_unique<TfrmRptFact_CB>(); }},
        {"Quorel", [] { return std::make_unique<TfrmRptFact_Quorel>(); }},
        {"Brunavel", [] { return std::make_unique<TfrmRptFact_Brunavel>(); }},
        {"BL from the invoice",
         [] {
             auto bl = std::make_unique<TfrmRptBL>();
             bl->HeaderTable = QStringLiteral("FENT");
             bl->DetailTable = QStringLiteral("FDET");
             return std::unique_ptr<TDocNoteLayout>(std::move(bl));
         }},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        MsgBoxScript boxes({}, mrYes); // the Quorel paper asks whether to print the date
        auto layout = l.make();
        layout->IdFact = 30;
        const ReportPages pages = layout->Pages();
        const Page& first = pages.pages[0];
        const Page& last = pages.pages.back();
        EXPECT_TRUE(TextOf(first, "cPU").contains(QStringLiteral("T.T.C"))) << TextOf(first, "cPU").toStdString();
        EXPECT_TRUE(TextOf(first, "cTotal").contains(QStringLiteral("T.T.C"))) << TextOf(first, "cTotal").toStdString();
        EXPECT_EQ(TextsOf(first, "dbPU"), QStringList({"119.00"}));
        EXPECT_EQ(TextsOf(first, "dbTotal"), QStringList({"238.00"}));
        if (Named(last, "vHT") && Named(last, "vTVA")) {
            EXPECT_EQ(TextOf(last, "vHT"), QStringLiteral("200.00"));
            EXPECT_EQ(TextOf(last, "vTVA"), QStringLiteral("38.00"));
        }
        EXPECT_EQ(amountOf(TextOf(last, "vAPayer")), t.totalToPay());
        // the VAT recap of the Quorel paper: the pre-tax base and its VAT
        if (Named(last, "vVat1_0")) {
            EXPECT_EQ(TextOf(last, "vVat1_0"), QStringLiteral("200.00"));
            EXPECT_EQ(TextOf(last, "vVat1_2"), QStringLiteral("38.00"));
        }
    }
}

// The 58 mm ticket of the command line prints what the program prints: the
// invoice's number, and what was handed over only for a sale paid in cash.
TEST_F(SalesLinePapersTest, TheFiftyEightMillimetreTicketOfTheCommandLineIsTheProgramsOwn) {
    struct Case {
        const char* what;
        qint64 id;
        int mp;
    } cases[] = {{"paid in cash", 40, 0}, {"on credit", 41, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DocTotalsValue t = write({c.what, c.id, 500, 0, c.mp, {Art(9001, "3", "100.00", "19")}});
        // as the invoice editor prints it
        TfrmRptTicket_58 program;
        program.IdFact = c.id;
        program.NoFact = QString::number(c.id).rightJustified(6, QLatin1Char('0'));
        program.Tendered = c.mp == 0;
        program.MtEsp = t.totalToPay();
        const Page expected = program.Pages().pages[0];
        // as `nardex --pdf TfrmRptTicket_58 <id>` prints it
        QTemporaryDir dir;
        QString msg;
        ReportPages written;
        ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmRptTicket_58"), QString::number(c.id), dir.filePath("t58.pdf")},
                                &msg, &written),
                  0)
            << msg.toStdString();
        ASSERT_FALSE(written.pages.empty());
        const Page& printed = written.pages[0];
        EXPECT_EQ(TextOf(printed, "vNo"), QString::number(c.id).rightJustified(6, QLatin1Char('0')));
        for (const char* n : {"vNo", "lAPayer", "lEspCap", "vEsp", "lRenduCap", "vRendu"})
            EXPECT_EQ(TextOf(printed, n), TextOf(expected, n)) << n;
        if (c.mp == 0) {
            EXPECT_EQ(amountOf(TextOf(printed, "vEsp")), t.totalToPay());
            EXPECT_EQ(TextOf(printed, "vRendu"), QStringLiteral("0.00"));
        } else {
            EXPECT_EQ(TextOf(printed, "vRendu"), QStringLiteral("<absent>"));
        }
    }
}
