// The roll tickets: title shrink, computed length, lines, totals and direct printing.
#include <QFile>
#include <QPageLayout>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "CounterTestUtil.h"
#include "core/USession.h"
#include "platform/Format.h"
#include "printing/URptTicket.h"
#include "support/PdfFiles.h"

using namespace report;

namespace {
// Builds a line as the till hands it over, with its amounts stored as Money inside the QVariant.
// TOTAL is 0 unless given, which is enough where only the number of lines matters.
QVariantMap row(qint64 art, const char* qte, const char* pu, const char* total = "0") {
    return {{"ID_ART", art},
            {"QTE", QVariant::fromValue(Money::fromString(QString::fromLatin1(qte)))},
            {"P_UNIT", QVariant::fromValue(Money::fromString(QString::fromLatin1(pu)))},
            {"TOTAL", QVariant::fromValue(Money::fromString(QString::fromLatin1(total)))}};
}
double heightMm(const ReportPages& pages) { return pages.setup.sizeMm.height(); }
// The first page's size in a PDF file, in mm (its MediaBox).
QSizeF pdfPageMm(const QString& file) {
    // The file is read as Latin-1, which maps each byte to one character, so the binary parts of
    // the PDF do not disturb the search. PDF sizes are in points of 1/72 inch: 226.77 x 25.4 / 72
    // is about 80 mm. A failure returns an invalid size, which no expected size matches.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(f.readAll()));
    if (!m.hasMatch()) return {};
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) * (25.4 / 72.0);
}
} // namespace

TEST_F(CounterDbTest, TicketTitleShrinksWithWhatItDoesNotPrint) {
    struct Case {
        bool header;
        const char *line1, *line2;
        double band, captionTop, line2Top; // line2Top -1: not printed
    } cases[] = {
        {false, "", "", 61, 19, -1},
        {true, "", "Livraison gratuite", 164, 122, 72},
        {true, "Ouvert 7j/7", "", 152, 110, -1},
        {true, "Ouvert 7j/7", "Livraison gratuite", 195, 153, 103},
        {true, "", "", 121, 79, -1},
        {false, "Ouvert 7j/7", "Livraison gratuite", 135, 93, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 '%2' '%3'").arg(c.header).arg(c.line1, c.line2).toStdString());
        // The three settings are read from the shared working context when the ticket is
        // generated, so they are set before Pages() is called in each round.
        WC().PrintSlipHeader = c.header;
        WC().CompanyLine1 = QString::fromUtf8(c.line1);
        WC().CompanyLine2 = QString::fromUtf8(c.line2);
        TfrmRptTicket t;
        const ReportPages pages = t.Pages();
        const Page& p = pages.pages[0];
        // TitleShrink() is the height taken off the full title of 195, so the case without header
        // or lines must shrink by 134.
        EXPECT_NEAR(195 - t.TitleShrink(), c.band, 0.01);
        EXPECT_NEAR(Named(p, "cNo")->rect.top(), c.captionTop, 0.01);
        EXPECT_NEAR(Named(p, "vDate")->rect.top(), c.captionTop + 16, 0.01);
        EXPECT_NEAR(Named(p, "ruleSummary")->rect.top(), c.band, 1.5); // the summary follows the title
        EXPECT_EQ(Named(p, "lCompany") != nullptr, c.header);
        EXPECT_EQ(Named(p, "lPhone") != nullptr, c.header);
        // -1 marks a line that must not be on the page at all. Looking for its position would be
        // wrong there, because Named returns null.
        if (c.line2Top < 0) {
            EXPECT_FALSE(Named(p, "lLine2"));
        } else {
            EXPECT_NEAR(Named(p, "lLine2")->rect.top(), c.line2Top, 0.01);
        }
    }
}

TEST_F(CounterDbTest, TicketLengthIsComputedWithAMinimum) {
    // Length is lines x 22 + title + 196 units, turned into mm, plus 20 mm, and 120 mm at least.
    // Three lines under the short title give 66 + 61 + 196 = 323 units, about 85.5 mm, so 105.5
    // with the margin, and the minimum applies. With the full title it is 457 units, about 140.9
    // mm in all.
    struct Case {
        bool fullTitle;
        int lines;
        double mm;
    } cases[] = {
        {false, 0, 120}, // a title of 61 and the summary: under the minimum
        {false, 3, 120},
        {true, 3, UnitsToMm(3 * 22 + 195 + 196) + 20},
        {true, 40, UnitsToMm(40 * 22 + 195 + 196) + 20}, // 40 x 5.82 mm, the bands and 20 mm
    };
    for (const Case& c : cases) {
        WC().PrintSlipHeader = c.fullTitle;
        WC().CompanyLine1 = c.fullTitle ? QStringLiteral("Ouvert 7j/7") : QString();
        WC().CompanyLine2 = c.fullTitle ? QStringLiteral("Livraison gratuite") : QString();
        VariantRows rows;
        for (int i = 0; i < c.lines; ++i) rows.rows.push_back(row(9001, "1", "10"));
        TfrmRptTicket t;
        // The ticket gets a pointer to the rows, so they must live until the last Pages() call.
        // Here they are declared before the ticket and go after it.
        t.Lines = &rows;
        const ReportPages pages = t.Pages();
        EXPECT_NEAR(heightMm(pages), c.mm, 0.01) << c.lines;
        EXPECT_NEAR(pages.setup.sizeMm.width(), 80, 0.001);
        EXPECT_EQ(pages.count(), 1);
        // generating again (a print after the preview) gives the same length
        EXPECT_NEAR(heightMm(t.Pages()), c.mm, 0.01);
    }
    // Back to the short title before the PDF is made: the command works on the same context, and
    // three lines under a full title would give 140.9 mm instead of the 120 expected below.
    WC().PrintSlipHeader = false;
    WC().CompanyLine1.clear();
    WC().CompanyLine2.clear();
    // the PDF's page has that size
    addInvoice(1, InvoiceHeader(), ArticleLines(3));
    QTemporaryDir dir;
    const QString file = dir.filePath("ticket.pdf");
    // the PDF's page
    QString msg;
    ASSERT_EQ(RunPdfCommand({"TfrmRptTicket", "1", file}, &msg), 0) << msg.toStdString();
    EXPECT_EQ(PdfPageCount(file), 1);
    // Measured in the written file and not on the page model, with 0.2 mm allowed for the rounding
    // of the PDF's points.
    EXPECT_NEAR(pdfPageMm(file).width(), 80, 0.2);
    EXPECT_NEAR(pdfPageMm(file).height(), 120, 0.2);
    TfrmRptTicket t;
    // The same invoice through the page model: the ticket reads its lines from the database here,
    // as no rows are handed over.
    t.SetField(QStringLiteral("IdFact"), QStringLiteral("1"));
    ASSERT_TRUE(t.DocumentExists());
    EXPECT_NEAR(heightMm(t.Pages()), 120, 0.01);
}

TEST_F(CounterDbTest, TicketLinesTotalsAndCustomer) {
    WC().CurrentUserName = QStringLiteral(" CAISSE1 ");
    VariantRows rows;
    rows.rows = {row(9001, "2", "150", "290"), row(9002, "1.5", "20", "30"), row(4242, "1", "5", "5")};
    struct Case {
        int fromPrice;
        qint64 client;
        QStringList amounts;
        const char *brut, *toPay, *customer;
    } cases[] = {
        {0, -1, {"290.00", "30.00", "5.00"}, "325.00", "315.00", nullptr}, // the rows' own TOTAL
        {1, 500, {"300.00", "30.00", "5.00"}, "335.00", "325.00", "SARL CLIENT UN"},
        {1, 777, {"300.00", "30.00", "5.00"}, "335.00", "325.00", "????"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromPrice);
        TfrmRptTicket t;
        t.Lines = &rows;
        t.AmountFromPrice = c.fromPrice;
        t.IdClient = c.client;
        t.NoFact = QStringLiteral("000045");
        t.TillId = QStringLiteral("0");
        t.MtRem = Money(10);
        const Page p = t.Pages().pages[0];
        EXPECT_EQ(TextsOf(p, "dbTotal"), c.amounts);
        EXPECT_EQ(TextsOf(p, "dbQte"), (QStringList{"2", "1.5", "1"}));
        EXPECT_EQ(TextsOf(p, "dbDesig"), (QStringList{"Huile de table 5L", "Sucre 1kg", "????"}));
        EXPECT_EQ(TextOf(p, "lLines"), QStringLiteral("3 Lig."));
        EXPECT_EQ(TextOf(p, "vBrut"), QString::fromLatin1(c.brut));
        EXPECT_EQ(TextOf(p, "vRemise"), QStringLiteral("-10.00")); // as it comes off the lines
        EXPECT_EQ(TextOf(p, "vAPayer"), QString::fromLatin1(c.toPay));
        EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("000045"));
        // The user's name is set above with a blank on either side and is printed trimmed.
        EXPECT_EQ(TextOf(p, "vUser"), QStringLiteral("CAISSE1"));
        if (c.customer) {
            EXPECT_EQ(TextOf(p, "lClient"), QString::fromUtf8(c.customer));
        } else {
            // Without a customer the name and its rule both go, so no empty frame is left on the
            // ticket.
            EXPECT_FALSE(Named(p, "lClient"));
            EXPECT_FALSE(Named(p, "ruleClient1"));
        }
    }
    // no rows handed over: no lines, and no window is looked up
    TfrmRptTicket empty;
    const Page p = empty.Pages().pages[0];
    EXPECT_FALSE(Named(p, "dbQte"));
    EXPECT_EQ(TextOf(p, "lLines"), QStringLiteral("0 Lig."));
}

TEST_F(CounterDbTest, TicketIsDatedWithTheSessionsNow) {
    // Both offsets move the session two days back from the computer's clock. The ticket must carry
    // the session's date, and the second check makes sure that it is not simply today's.
    WC().WorkstationDayOffset = -2;
    WC().SessionDayOffset = -2;
    TfrmRptTicket t;
    const QString text = TextOf(t.Pages().pages[0], "vDate");
    EXPECT_TRUE(text.startsWith(FormatDate(SessionNow().date()))) << text.toStdString();
    EXPECT_FALSE(text.startsWith(FormatDate(QDate::currentDate())));
}

TEST_F(CounterDbTest, Ticket58ChangeChequeColumnAndLineCount) {
    // Two lines of 5 x 100 at 19 % make 1 190.00. The header says 1000 + 190 - 340 = 850.00 to
    // pay. Invoice 2 has a line of 50 and a header without totals, so the sum of the lines and the
    // total to pay differ there too.
    InvoiceHeader h;
    h.mtht = "1000";
    h.mttva = "190";
    h.mtremise = "340";
    addInvoice(1, h, {Art(9001, "5", "100", "19"), Art(9002, "5", "100", "19")}); // 1 190.00 with VAT
    addInvoice(2, InvoiceHeader(), {Art(4242, "2", "25", "0")});
    // The change is cheque plus cash less the total to pay: 1000 - 850 = 150, then 500 + 400 - 850
    // = 50. The cheque column appears only in the case with a cheque amount, and the count takes
    // the singular for one line.
    struct Case {
        qint64 id;
        const char *chq, *esp, *caption;
        const char *toPay, *change, *count;
        bool chequeColumn;
    } cases[] = {
        {1, "0", "1000", "", "850.00", "150.00", "2 Lignes", false},
        {1, "500", "400", "Chèque", "850.00", "50.00", "2 Lignes", true},
        {2, "0", "50", "", "0.00", "50.00", "1 Ligne", false}, // a header without totals pays nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TfrmRptTicket_58 t;
        t.IdFact = c.id;
        t.NoFact = QStringLiteral("000123");
        t.MtChq = Money::fromString(QString::fromLatin1(c.chq));
        t.MtEsp = Money::fromString(QString::fromLatin1(c.esp));
        t.ChequeCaption = QString::fromUtf8(c.caption);
        const ReportPages pages = t.Pages();
        const Page& p = pages.pages[0];
        EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("000123"));
        EXPECT_EQ(TextOf(p, "lAPayer"), QStringLiteral("A payer :  ") + QString::fromLatin1(c.toPay));
        EXPECT_EQ(TextOf(p, "vRendu"), QString::fromLatin1(c.change));
        EXPECT_EQ(TextOf(p, "lCount"), QString::fromLatin1(c.count));
        EXPECT_EQ(Named(p, "vChq") != nullptr, c.chequeColumn);
        EXPECT_NEAR(pages.setup.sizeMm.width(), 57.94, 0.001);
        const int n = c.id == 1 ? 2 : 1;
        // the lines' total and the document's discount on two rows above the total to pay
        EXPECT_EQ(TextOf(p, "vBrut"), c.id == 1 ? QStringLiteral("1 190.00") : QStringLiteral("50.00"));
        // The discount row closes the gap between the lines and the total to pay. For invoice 2
        // that is 50.00 - 0.00, so it prints -50.00.
        EXPECT_EQ(TextOf(p, "vRemise"), c.id == 1 ? QStringLiteral("-340.00") : QStringLiteral("-50.00"));
        // Each line takes 38 units on this roll. One line gives 38 + 195 + 24 + 132 + 32 = 421
        // units, about 111.4 mm, and 113.4 with the 2 mm added. That is under the 120 mm of the
        // wide ticket, so a minimum taken over from there would show.
        EXPECT_NEAR(heightMm(pages), UnitsToMm(n * 38 + 195 + 24 + 132 + 2 * 16) + 2, 0.01); // no minimum
    }
    // the lines print what the customer pays: tax-inclusive prices
    TfrmRptTicket_58 t;
    t.IdFact = 1;
    const Page p = t.Pages().pages[0];
    // The stored price is 100 before tax: 100 x 1.19 = 119.00, and five of them make 595.00.
    EXPECT_EQ(TextsOf(p, "dbPU"), (QStringList{"119.00", "119.00"}));
    EXPECT_EQ(TextsOf(p, "dbTotal"), (QStringList{"595.00", "595.00"}));
    TfrmRptTicket_58 unknown;
    unknown.IdFact = 2;
    EXPECT_EQ(TextsOf(unknown.Pages().pages[0], "dbDesig"), (QStringList{"????"}));
}

TEST_F(CounterDbTest, DirectPrintingUsesTheConfiguredPrinterAndRollSize) {
    VariantRows rows;
    rows.rows = {row(9001, "1", "10", "10")};
    // Records what reaches the printing step. copies starts at 0, so a refused print can be told
    // from one that went through.
    struct Printed {
        QString name;
        QSizeF sizeMm;
        int copies = 0;
    };
    // Prints one line with the check for known printers and the printing itself both replaced, so
    // the result does not depend on the printers of the machine and no paper is used. out is
    // captured by reference and filled while PrintDirect runs, so it has to outlive that call.
    auto run = [&](const QString& configured, bool known, Printed& out) {
        WC().DefaultPrinterName = configured;
        TfrmRptTicket t;
        t.Lines = &rows;
        t.PrinterKnown = [known](const QString&) { return known; };
        t.PrintSink = [&out](QPrinter& printer, const QString& name, const ReportPages&, int copies) {
            out.name = name; // the QPrinter drops a name the test machine does not have
            out.sizeMm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
            out.copies = copies;
            return true;
        };
        return t.PrintDirect(2);
    };
    {
        Printed out;
        MsgBoxScript script;
        EXPECT_TRUE(run(QStringLiteral("TM-T20"), true, out));
        EXPECT_EQ(out.name, QStringLiteral("TM-T20"));
        EXPECT_NEAR(out.sizeMm.width(), 80, 0.1);
        // A single line stays under the minimum, so the page size set on the printer is the 120 mm
        // of the computed length.
        EXPECT_NEAR(out.sizeMm.height(), 120, 0.1);
        EXPECT_EQ(out.copies, 2);
        EXPECT_TRUE(script.calls.empty());
    }
    {
        Printed out;
        // The message script is set up before the print, because PrintDirect reports the unknown
        // printer through a message box while it runs.
        MsgBoxScript script;
        EXPECT_FALSE(run(QStringLiteral("Caisse-Absente"), false, out));
        EXPECT_EQ(out.copies, 0); // nothing printed
        ASSERT_EQ(script.calls.size(), 1u);
        EXPECT_EQ(script.calls[0].text,
                  QStringLiteral("L'imprimante « Caisse-Absente » est inconnue du système d'impression : le ticket "
                                 "n'a pas été imprimé."));
    }
    {
        Printed out; // no configured printer: the system's default, never refused
        MsgBoxScript script;
        // The replaced check answers "unknown" here as well, yet the print goes through: an empty
        // name is not held against the list of printers.
        EXPECT_TRUE(run(QString(), false, out));
        EXPECT_EQ(out.copies, 2);
        EXPECT_TRUE(script.calls.empty());
    }
}

TEST_F(CounterDbTest, TicketsRenderFromTheCommandLine) {
    InvoiceHeader h;
    h.mtht = "200";
    h.mttva = "38";
    addInvoice(1, h, {Art(9001, "2", "100", "19")});
    QTemporaryDir dir;
    QString msg;
    const QString f80 = dir.filePath("t80.pdf"), f58 = dir.filePath("t58.pdf");
    ASSERT_EQ(RunPdfCommand({"TfrmRptTicket", "1", f80}, &msg), 0) << msg.toStdString();
    const QString t80 = PdfText(f80);
    EXPECT_TRUE(t80.contains(QStringLiteral("000123"))) << t80.toStdString();
    EXPECT_TRUE(t80.contains(QStringLiteral("238.00")));
    // The narrow ticket gets its number and the cash received as fields after the file name. 300
    // received for 200 + 38 = 238 leaves the 62.00 looked for below.
    ASSERT_EQ(RunPdfCommand({"TfrmRptTicket_58", "1", f58, "NoFact=000123", "MtEsp=300"}, &msg), 0)
        << msg.toStdString();
    const QString t58 = PdfText(f58);
    EXPECT_TRUE(t58.contains(QStringLiteral("62.00"))) << t58.toStdString(); // the change
    // Invoice 99 does not exist: the command returns 1 and names the layout and the number. msg is
    // reused, so its text is that of the last call.
    EXPECT_EQ(RunPdfCommand({"TfrmRptTicket", "99", dir.filePath("x.pdf")}, &msg), 1);
    EXPECT_EQ(msg, QStringLiteral("Document introuvable : TfrmRptTicket n° 99"));
}

TEST_F(CounterDbTest, TicketsPrintStampDutyQuantitiesAndClearCaptions) {
    // 100 + 1.5 x 40 at 19 % and a stamp duty of 3.57: 193.97 to pay.
    InvoiceHeader h;
    h.mtht = "160";
    h.mttva = "30.4";
    h.mttmb = "3.57";
    addInvoice(1, h, {Art(9001, "1", "100", "19"), Art(9002, "1.5", "40", "19")});
    // The 80 mm ticket of the command line and of the counter's tender dialog
    // (its own rows, the total to pay handed over).
    TfrmRptTicket doc;
    // The first ticket reads its lines and totals from invoice 1, as the command line does. The
    // second gets the same lines as rows and the total to pay from outside.
    ASSERT_TRUE(doc.SetField(QStringLiteral("IdFact"), QStringLiteral("1")));
    ASSERT_TRUE(doc.DocumentExists());
    VariantRows rows;
    ReadTicketLines(1, rows);
    TfrmRptTicket counter;
    counter.IdFact = 1;
    counter.Lines = &rows;
    counter.SetTotalToPay(Money::fromString(QStringLiteral("193.97")));
    // Both ways must give the same ticket. The stamp duty is what the total holds beyond the
    // lines: 160 + 30.40 = 190.40, and 193.97 - 190.40 = 3.57. It must not turn up as a discount,
    // so that row stays at 0.00.
    for (TfrmRptTicket* t : {&doc, &counter}) {
        const ReportPages pages = t->Pages();
        const Page& p = pages.pages[0];
        EXPECT_EQ(TextOf(p, "vRemise"), QStringLiteral("0.00"));
        EXPECT_EQ(TextOf(p, "lTimbre"), QStringLiteral("Timbre : "));
        EXPECT_EQ(TextOf(p, "vTimbre"), QStringLiteral("3.57"));
        EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("193.97"));
        EXPECT_GE(Named(p, "vAPayer")->rect.top(), Named(p, "vTimbre")->rect.bottom());
        // the roll is longer by the stamp row
        const double mm = UnitsToMm(2 * 22 + 195 - t->TitleShrink() + 196 + 20) + 20;
        // The first 20 in the sum is the stamp row in units, the last one the margin in mm. Under
        // the short title two lines give 44 + 61 + 196 + 20 = 321 units, about 104.9 mm with the
        // margin, so the minimum has to be applied here as well.
        EXPECT_NEAR(heightMm(pages), std::max(120.0, mm), 0.01);
    }
    // Without a stamp duty there is no stamp row.
    TfrmRptTicket plain;
    EXPECT_FALSE(Named(plain.Pages().pages[0], "vTimbre"));

    // The 58 mm ticket prints quantities as they are, without trailing zeros.
    TfrmRptTicket_58 t58;
    t58.IdFact = 1;
    EXPECT_EQ(TextsOf(t58.Pages().pages[0], "dbQte"), (QStringList{"1", "1.5"}));

    // The captions of the 80 mm ticket never touch the next one.
    const Page p = doc.Pages().pages[0];
    // The order is the order on the paper from left to right, since each caption is compared with
    // the one that follows. cDate comes last and serves as the right-hand neighbour of cUser.
    const char* caps[] = {"cNo", "cTill", "cUser", "cDate"};
    for (size_t i = 0; i + 1 < std::size(caps); ++i) {
        const Item* c = Named(p, caps[i]);
        const Item* next = Named(p, caps[i + 1]);
        ASSERT_TRUE(c && next);
        // Measured with the text's real width in its font and not with its box, plus 3 units of
        // clear space. The next check keeps the text inside its own box too.
        EXPECT_LE(c->rect.left() + ReportTextWidth(c->font, c->text) + 3, next->rect.left()) << caps[i];
        EXPECT_LE(ReportTextWidth(c->font, c->text), c->rect.width()) << caps[i];
    }
}

// A ticket printed again from its sale carries the sale's day and time, on
// both rolls, never the moment of the printing.
TEST_F(CounterDbTest, ATicketPrintedAgainCarriesTheSalesMoment) {
    addInvoice(1, InvoiceHeader(), {Art(9001, "2", "100", "19")});
    // Twenty days back, so the sale's date cannot be mistaken for the day of the test.
    const QDate day = QDate::currentDate().addDays(-20);
    const QTime time(9, 41, 5);
    // The sale is moved back in the database before either ticket reads it. Setting the moment
    // after ReadDocument() would leave the first ticket with the old one.
    SessionFixture::exec(
        QStringLiteral("UPDATE FENT SET DFACT='%1', HFACT='09:41:05' WHERE ID_FACT=1").arg(day.toString(Qt::ISODate)));
    const QString expected = FormatDate(day) + QLatin1Char(' ') + FormatTime(time);
    TfrmRptTicket t80;
    t80.IdFact = 1;
    ASSERT_TRUE(t80.ReadDocument());
    EXPECT_EQ(TextOf(t80.Pages().pages[0], "vDate"), expected);
    TfrmRptTicket_58 t58;
    // The narrow ticket gets just the sale's number here and finds the date while its pages are
    // generated, without the separate ReadDocument() call made for the wide one.
    t58.IdFact = 1;
    EXPECT_EQ(TextOf(t58.Pages().pages[0], "vDate"), expected);
}

// The 80 mm ticket keeps a blank between the largest quantity and the
// designation: "99999.99" never runs into "LAIT UHT 1L".
TEST_F(CounterDbTest, TheLargestQuantityStaysClearOfTheDesignation) {
    addInvoice(1, InvoiceHeader(), {Art(9001, "99999.99", "1", "19")});
    TfrmRptTicket t;
    t.IdFact = 1;
    ASSERT_TRUE(t.ReadDocument());
    const Page p = t.Pages().pages[0];
    const Item* qte = Named(p, "dbQte");
    const Item* desig = Named(p, "dbDesig");
    ASSERT_TRUE(qte && desig);
    EXPECT_EQ(qte->text, QStringLiteral("99999.99"));
    // The quantity is centred in its box, so its right edge is the box's centre plus half the
    // text's width. The box's own edge would not show how near the digits come to the designation.
    const double textRight = qte->rect.center().x() + ReportTextWidth(qte->font, qte->text) / 2;
    // The text may pass its box by half a unit at most, and the next check asks for 3 units of
    // blank before the designation.
    EXPECT_LE(textRight, qte->rect.right() + 0.5);
    EXPECT_GE(desig->rect.left() - textRight, 3.0) << textRight << " " << desig->rect.left();
}
