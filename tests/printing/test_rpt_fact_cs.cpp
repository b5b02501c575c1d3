// The A4 prints of a till ticket: the invoice's number, payment text, total
// and amount in words; the delivery note without payment nor totals.
#include <gtest/gtest.h>
#include "InvoiceTestUtil.h"
#include "platform/Format.h"
#include "printing/URptFact_CS.h"

using namespace report;

namespace {

// The database supplies the customer and company details, whereas the ticket's lines and payments
// are handed over in memory.
class TicketA4 : public InvoiceDbTest {};

// Each entry is a name, a quantity and a unit price. The lines come to 301.11 + 150.00 + 447.00 =
// 898.11, deliberately not relied on as the amount to pay: the tests expect that to follow the
// payments.
std::vector<TicketPrintLine> ThreeLines() {
    return {{QStringLiteral("Huile de table 5L"), Money(2), Money::fromString(QStringLiteral("150.555"))},
            {QStringLiteral("Sucre 1kg"), Money::fromString(QStringLiteral("1.5")), Money(100)},
            {QStringLiteral("Café"), Money(3), Money(149)}};
}

// A template so that the invoice and the delivery note receive exactly the same ticket. The layout
// keeps only a pointer to rows, which the caller owns and must keep alive while the pages are
// built.
template <class Layout>
ReportPages printTicket(Layout& r, TicketLineRows& rows, const char* esp, const char* chq, const char* rem = "0") {
    r.IdFact = 57;
    r.DateText = QStringLiteral("15/03/2024");
    r.IdClient = 500;
    r.MtEsp = Money::fromString(QString::fromLatin1(esp));
    r.MtChq = Money::fromString(QString::fromLatin1(chq));
    r.MtRem = Money::fromString(QString::fromLatin1(rem));
    // Given even when nothing was paid by cheque; the payment text has to leave it out by looking
    // at the amount.
    r.ChequeNo = QStringLiteral("BDL 0042");
    r.Lines = &rows;
    return r.Pages();
}

TEST_F(TicketA4, InvoicePrintsNumberCustomerLinesAndTotal) {
    TicketLineRows rows(ThreeLines());
    TfrmRptFact_CS r;
    ReportPages pages = printTicket(r, rows, "600", "400");
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    EXPECT_EQ(pages.title, QStringLiteral("Facture de vente"));
    // The ticket's id without padding, followed by the year that DateText carries.
    EXPECT_EQ(TextOf(p, "lNo"), QStringLiteral("FACTURE N° : 57/2024"));
    EXPECT_EQ(TextOf(p, "lDate"), QStringLiteral("DATE : 15/03/2024"));
    EXPECT_EQ(TextOf(p, "lReglement"), QStringLiteral("REGLEMENT : ESPECES + CHEQUE N° : BDL 0042"));
    EXPECT_EQ(TextOf(p, "lNom"), QStringLiteral("SARL CLIENT UN"));
    EXPECT_EQ(TextOf(p, "lAdrClient"), QStringLiteral("5 avenue de l'ALN"));
    EXPECT_EQ(TextOf(p, "lStatut"), QStringLiteral("SARL NARDEX TEST"));
    auto no = p.allNamed(QStringLiteral("dbNo"));
    // An ASSERT, because no[2] below would read past the end if a line were lacking.
    ASSERT_EQ(no.size(), 3u);
    EXPECT_EQ(no[2]->text, QStringLiteral("3"));
    auto qte = p.allNamed(QStringLiteral("dbQte"));
    EXPECT_EQ(qte[1]->text, QStringLiteral("1.50"));
    auto total = p.allNamed(QStringLiteral("dbTotal"));
    EXPECT_EQ(total[0]->text, QStringLiteral("301.11")); // 2 x 150.555 cut to two decimals
    EXPECT_EQ(total[2]->text, QStringLiteral("447.00"));
    // 600 in cash + 400 by cheque, not the 898.11 of the lines.
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("1 000.00"));
    EXPECT_EQ(TextOf(p, "lLettres"), AmountInWords(Money(1000)));
    // With a discount of 0 the item is absent altogether, rather than printed as 0.00.
    EXPECT_FALSE(Named(p, "vRemise"));
    EXPECT_TRUE(Named(p, "ruleTop"));
}

TEST_F(TicketA4, InvoicePaymentTextForEachMix) {
    // The four combinations of zero and non-zero amounts. With neither, the caption remains with
    // nothing after it.
    struct Case {
        const char *esp, *chq;
        QString text;
    } cases[] = {
        {"600", "0", QStringLiteral("REGLEMENT : ESPECES")},
        {"600", "400", QStringLiteral("REGLEMENT : ESPECES + CHEQUE N° : BDL 0042")},
        {"0", "400", QStringLiteral("REGLEMENT : CHEQUE N° : BDL 0042")},
        {"0", "0", QStringLiteral("REGLEMENT : ")},
    };
    for (const Case& c : cases) {
        // The std::string in the middle is what makes this a concatenation, as two plain char
        // pointers cannot be added.
        SCOPED_TRACE(c.esp + std::string("/") + c.chq);
        TicketLineRows rows(ThreeLines());
        TfrmRptFact_CS r;
        ReportPages pages = printTicket(r, rows, c.esp, c.chq);
        EXPECT_EQ(TextOf(pages.pages[0], "lReglement"), c.text);
    }
}

TEST_F(TicketA4, InvoiceWithDiscountPrintsTheNetToPay) {
    TicketLineRows rows(ThreeLines());
    TfrmRptFact_CS r;
    // The discount comes off the payments: 600 + 400 - 100 = 900, and the words spell that net
    // amount, not the gross 1000.
    ReportPages pages = printTicket(r, rows, "600", "400", "100");
    const Page& p = pages.pages[0];
    EXPECT_EQ(TextOf(p, "vBrut"), QStringLiteral("1 000.00"));
    EXPECT_EQ(TextOf(p, "vRemise"), QStringLiteral("100.00"));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("900.00"));
    EXPECT_EQ(TextOf(p, "lLettres"), AmountInWords(Money(900)));
}

TEST_F(TicketA4, DeliveryNoteHasNoPaymentNorTotals) {
    TicketLineRows rows(ThreeLines());
    TfrmRptBL_CS r;
    // Payments and a discount are passed on purpose, so the absences checked below come from the
    // layout and not from missing data.
    ReportPages pages = printTicket(r, rows, "600", "400", "100");
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    EXPECT_EQ(TextOf(p, "lTitre"), QStringLiteral("BON DE LIVRAISON"));
    EXPECT_EQ(TextOf(p, "lNo"), QStringLiteral(" N° : 57/2024"));
    EXPECT_EQ(TextOf(p, "lDate"), QStringLiteral("DATE : 15/03/2024"));
    EXPECT_EQ(TextOf(p, "lNom"), QStringLiteral("SARL CLIENT UN"));
    // Only the document's totals are left out; each of the three lines still shows its own amount.
    EXPECT_EQ(p.allNamed(QStringLiteral("dbTotal")).size(), 3u);
    for (const char* absent : {"lReglement", "vAPayer", "lLettres", "lArretee"}) EXPECT_FALSE(Named(p, absent));
}

TEST_F(TicketA4, PrintWithoutCustomerLeavesTheBlockEmpty) {
    // No lines, no customer and no payments set: the print must still give one page with a zero
    // total.
    TicketLineRows rows;
    TfrmRptFact_CS r;
    r.IdClient = 0;
    r.Lines = &rows;
    ReportPages pages = r.Pages();
    ASSERT_EQ(pages.count(), 1);
    const QString name = TextOf(pages.pages[0], "lNom");
    // TextOf answers "<absent>" for an item that is not on the page, so both an empty name and no
    // name item are accepted.
    EXPECT_TRUE(name.isEmpty() || name == QStringLiteral("<absent>")) << name.toStdString();
    EXPECT_EQ(TextOf(pages.pages[0], "vAPayer"), QStringLiteral("0.00"));
}

} // namespace
