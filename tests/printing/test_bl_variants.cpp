// The delivery-note variants: column sets, the tax-inclusive split and its
// dialog, the balances, the fixed letterhead, the customer-specific form with
// carry-forward, and the A5 note built from its fields.
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include "printing/URptBL.h"
#include "printing/URptBL_A5.h"
#include "printing/UTTC.h"
#include "support/TestEnv.h"
#include "test_bl_fixture.h"

using namespace report;

namespace {
// Lists the captions of the columns found on the page and skips absent ones, so one comparison
// checks both which columns are there and what they are called. The order is that of the list
// below, not the position on the paper.
QStringList captions(const Page& p) {
    QStringList out;
    for (const char* n : {"cNo", "cRef", "cCB", "cDesig", "cColis", "cQte", "cUM", "cPU", "cRem", "cTVA", "cTotal"})
        if (const Item* i = p.findNamed(QString::fromLatin1(n))) out << i->text;
    return out;
}
// Works for any note form with the common fields. The totals question is answered beforehand
// through SetField, and the page is returned by value because the form ends with the function.
template <class T>
Page firstPage(qint64 id, const char* h = "FENT_L", const char* d = "FDET_L") {
    T frm;
    frm.SetField(QStringLiteral("PrintTotals"), QStringLiteral("1"));
    frm.IdFact = id;
    frm.HeaderTable = QString::fromLatin1(h);
    frm.DetailTable = QString::fromLatin1(d);
    return frm.Pages().pages[0];
}
} // namespace

TEST_F(PapersDbTest, EachVariantPrintsItsOwnColumnSet) {
    // 300 + 57 gives the 357.00 expected of the fixed letterhead form below. The four pages are
    // generated while the table of cases is being filled, so the note has to be stored before it.
    addNote(1, {Art("Huile", "2", "150")}, "300", "57");
    struct Case {
        Page page;
        QStringList caps;
        const char* cell;
        QString value;
    } cases[] = {
        {firstPage<TfrmRptBL_Ref>(1),
         {"No", "Référence", "Désignation", "Quantité", "U.M", "Px Unit. H.T", "Total H.T "},
         "dbRef",
         "REF-HUILE"},
        {firstPage<TfrmRptBL_CB>(1),
         {"No", "Code à barre", "Désignation", "Quantité", "U.M", "Px Unit. H.T", "Total H.T "},
         "dbCB",
         "6130000000011"},
        {firstPage<TfrmRptBL_Quorel>(1),
         {"No", "Désignation", "Quantité", "U.M", "Px Unit. H.T", "Total H.T "},
         "dbDesig",
         "Huile de table 5L"}, // the article's own designation, not the line's
        {firstPage<TfrmRptBL_Brunavel>(1),
         {"No", "Référence", "Désignation", "Quantité", "Px Unit. H.T", "Total H.T "},
         "dbRef",
         "REF-HUILE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captions(c.page), c.caps);
        EXPECT_EQ(TextOf(c.page, c.cell), c.value);
    }
    // the fixed letterhead stands in place of the company identity; no page bands, no row rules
    const Page& quorel = cases[2].page;
    // These checks take the page by its position in the table, index 2; a case inserted before it
    // would make them look at another form.
    EXPECT_TRUE(Has(quorel, "fxName"));
    EXPECT_FALSE(Has(quorel, "lStatut"));
    EXPECT_FALSE(Has(quorel, "dRule0"));
    EXPECT_TRUE(Has(quorel, "hRule350"));
    EXPECT_EQ(TextOf(quorel, "vNom"), QStringLiteral("SARL CLIENT UN"));
    EXPECT_EQ(TextOf(quorel, "vCode"), QStringLiteral("500"));
    EXPECT_EQ(TextOf(quorel, "vAPayer"), QStringLiteral("357.00"));
}

TEST_F(PapersDbTest, TaxInclusiveDialogFiguresAndCopyButton) {
    TfrmTTC dlg;
    // The total is never set by the test: it follows the fields as they change, 840.33 + 159.67 =
    // 1000.00.
    TfrmTTC::setValue(dlg.edTotHt, Money::fromString(QStringLiteral("840.33")));
    TfrmTTC::setValue(dlg.edTotTva, Money::fromString(QStringLiteral("159.67")));
    // The 4 asks for four decimals, which the copy button then carries over unchanged: 840.3361 +
    // 159.6639 is again exactly 1000.
    TfrmTTC::setValue(dlg.edTotHT_Arr, Money::fromString(QStringLiteral("840.3361")), 4);
    TfrmTTC::setValue(dlg.edTotTva_Arr, Money::fromString(QStringLiteral("159.6639")), 4);
    EXPECT_EQ(dlg.edTotTTC->text(), QStringLiteral("1000.00"));
    dlg.BitBtn1->click();
    EXPECT_EQ(dlg.edTotHt->text(), QStringLiteral("840.3361"));
    EXPECT_EQ(dlg.edTotTva->text(), QStringLiteral("159.6639"));
    EXPECT_EQ(dlg.edTotTTC->text(), QStringLiteral("1000.00"));
    // Changing the text is enough to update the total, 1000 + 5, without leaving the field or
    // pressing a button.
    dlg.edTotTmb->setText(QStringLiteral("5"));
    EXPECT_EQ(dlg.edTotTTC->text(), QStringLiteral("1005.00"));
}

TEST_F(PapersDbTest, TaxInclusiveNoteAsksOnceAndAddsTheOilTaxAfterOkAsAfterCancel) {
    // At 9 % the VAT on 1000 would be 90, so the 190 expected below can only come from the note
    // itself.
    WC().DefaultTVA = 9; // the note's own VAT, whatever the default rate
    addNote(1, {Art("Huile", "10", "100")}, "1000", "190", "20");
    struct Case {
        bool ok;
        const char* typedVat; // typed into the window before OK
        const char *ht, *vat, *total;
    } cases[] = {{false, nullptr, "1 000.00", "190.00", "1 210.00"},
                 {true, nullptr, "1 000.00", "190.00", "1 210.00"},
                 // four decimals typed print to the cent and still add up to the total
                 {true, "190.1049", "1 000.00", "190.10", "1 210.10"}};
    for (const Case& c : cases) {
        MsgBoxScript msg({mrYes});
        // Runs when the form opens its window, and stands in for the user: it checks the figures
        // offered, types a VAT amount if the case has one, then clicks OK or cancel. The cast
        // relies on that window being a TfrmTTC; the name check after the generations confirms it.
        ModalScript modal({[&](QDialog* d) {
            auto* ttc = static_cast<TfrmTTC*>(d);
            EXPECT_FALSE(ttc->edTotTmb->isEnabled());
            EXPECT_EQ(ttc->edTotHt->text(), QStringLiteral("1000.00"));
            EXPECT_EQ(ttc->edTotTva->text(), QStringLiteral("190.00"));
            // 190.1049 is printed as 190.10, and the total becomes 1000.00 + 190.10 + 20.00 =
            // 1210.10. Cancelling keeps the note's own 190, so the total stays 1210.00.
            if (c.typedVat) ttc->edTotTva->setText(QString::fromLatin1(c.typedVat));
            (c.ok ? ttc->btnOk : ttc->BitBtn2)->click();
            return d->result();
        }});
        TfrmRptBL_TTC frm;
        frm.IdFact = 1;
        const ReportPages first = frm.Pages();
        const ReportPages again = frm.Pages();
        // One window and one question for two generations: the form has to keep the figures as
        // well as the answer, or a print after the preview could differ from it.
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmTTC")});
        EXPECT_EQ(msg.calls.size(), 1u);
        EXPECT_EQ(first.allTexts(), again.allTexts());
        const Page& p = first.pages.back();
        EXPECT_EQ(TextOf(p, "vHT"), QString::fromUtf8(c.ht));
        EXPECT_EQ(TextOf(p, "vTVA"), QString::fromUtf8(c.vat));
        EXPECT_EQ(TextOf(p, "vHuiles"), QStringLiteral("20.00"));
        EXPECT_EQ(TextOf(p, "vAPayer"), QString::fromUtf8(c.total));
        // Takes out the spaces between thousands before parsing, 1 210.00 becoming 1210.00. The
        // sum is checked on the printed figures, so a rounding difference of one cent would fail.
        auto amount = [&](const char* n) { return Money::fromString(TextOf(p, n).remove(QLatin1Char(' '))); };
        EXPECT_EQ(amount("vHT") + amount("vTVA") + amount("vHuiles"), amount("vAPayer"));
    }
}

TEST_F(PapersDbTest, BalanceNoteShowsTheBalancesAroundItsInvoice) {
    sql(QStringLiteral("UPDATE FCL SET OLDSOLDE=500 WHERE ID_CLIENT=500"));
    InvoiceHeader h;
    h.mtht = "250";
    h.mttva = "50";
    h.mp = 2;
    addInvoice(1, h, {Art("Huile", "1", "250")});
    sql(QStringLiteral("UPDATE FENT SET MT_VERSE=100 WHERE ID_FACT=1"));
    // The same payment of 100 is recorded in the invoice and in this row, and must be counted
    // once: 500 + 300 - 100 = 700, not 600.
    sql(
        QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, ID) VALUES (1, 500, "
                       "'2024-03-15', '10:30:01', 100, 'F000123')"));
    TfrmRptBL_Sld frm;
    frm.IdFact = 1;
    frm.HeaderTable = QStringLiteral("FENT");
    frm.DetailTable = QStringLiteral("FDET");
    Page p = frm.Pages().pages.back();
    EXPECT_EQ(TextOf(p, "vAncien"), QStringLiteral("500.00"));
    EXPECT_EQ(TextOf(p, "vTTC"), QStringLiteral("300.00"));
    EXPECT_EQ(TextOf(p, "vVerse"), QStringLiteral("100.00"));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("700.00"));
    // a later invoice of the customer leaves a reprint as it was
    InvoiceHeader later = h;
    // If the later invoice were counted in, the 700 would turn into 740.
    later.mtht = "40";
    later.mttva = "0";
    addInvoice(2, later, {Art("Sucre", "2", "20", 9002)});
    p = frm.Pages().pages.back();
    EXPECT_EQ(TextOf(p, "vAncien"), QStringLiteral("500.00"));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("700.00"));
}

TEST_F(PapersDbTest, CustomerSpecificNoteCarriesForwardDiscountedAmounts) {
    // Seventy lines are enough to run on to a second page, without which there would be nothing to
    // carry forward.
    std::vector<InvoiceLine> lines = ArticleLines(70);
    lines[0] = Art("Remisé", "3", "10");
    lines[0].remise = "10";
    // The total given is 27 for the discounted first line plus 6900 for the other 69.
    addNote(1, lines, "6927", "0");
    TfrmRptBL_Brunavel frm;
    frm.IdFact = 1;
    const ReportPages pages = frm.Pages();
    ASSERT_GE(pages.count(), 2);
    // no discount column: the price after the line's 10 %, so 3 x 9.00 = 27.00
    EXPECT_EQ(AllNamed(pages, "dbPU").first(), QStringLiteral("9.00"));
    EXPECT_EQ(AllNamed(pages, "dbTotal").first(), QStringLiteral("27.00"));
    // A page that is followed by another ends with exReporter, and the next one opens with
    // exReport showing the same amount. The first page therefore has no opening amount and the
    // last no closing one.
    EXPECT_TRUE(Has(pages.pages[0], "exReporter"));
    EXPECT_FALSE(Has(pages.pages[0], "exReport"));
    EXPECT_TRUE(Has(pages.pages[1], "exReport"));
    EXPECT_EQ(TextOf(pages.pages[1], "exReport"), TextOf(pages.pages[0], "exReporter"));
    EXPECT_FALSE(Has(pages.pages.back(), "exReporter"));
    EXPECT_EQ(TextOf(pages.pages[0], "lRef"), QStringLiteral("B.L n° : 000001/24  du 15/03/2024"));
    EXPECT_EQ(TextOf(pages.pages.back(), "lAPayer"), QStringLiteral("Montant Total TTC :"));
    EXPECT_EQ(pages.title, QStringLiteral("Bon de Livraison"));
}

TEST_F(PapersDbTest, A5NoteFromItsFieldsPrintsArticleLinesOnly) {
    InvoiceHeader h;
    h.mtht = "300";
    h.mttva = "57";
    h.mttmb = "3";
    // Of these four lines just the first is an article, so a single row numbered 1 is expected.
    // The total adds all three amounts of the header: 300 + 57 + 3 = 360.
    addInvoice(1, h, {Art("Huile", "2", "150"), TextLine("Texte"), SubTotal("Sous-total"), Blank()});
    for (int answer : {mrYes, mrNo}) {
        MsgBoxScript msg({answer});
        TfrmRptBL_A5 frm;
        frm.IdFact = 1;
        // The values set here win over the stored ones: the customer prints as Client du comptoir
        // although 500 is SARL CLIENT UN in the database.
        frm.NoFact = QStringLiteral("000123");
        frm.DFact = QDate(2024, 3, 15);
        frm.HFact = QTime(9, 5);
        frm.IdClient = 500;
        frm.ClientName = QStringLiteral("Client du comptoir");
        const ReportPages pages = frm.Pages();
        // The pages of this second run are dropped; it is there to show that the question is not
        // asked again.
        frm.Pages();
        EXPECT_EQ(msg.calls.size(), 1u);
        const Page& p = pages.pages[0];
        EXPECT_EQ(TextOf(p, "vBon"), QStringLiteral("000123/2024"));
        EXPECT_EQ(TextOf(p, "vDate"), QStringLiteral("15/03/2024 à 09:05:00"));
        EXPECT_EQ(TextOf(p, "lClient"), QStringLiteral("500 : Client du comptoir"));
        EXPECT_EQ(AllNamed(pages, "dbNo"), QStringList{QStringLiteral("1")});
        EXPECT_FALSE(p.findText(QStringLiteral("Texte")));
        EXPECT_EQ(Has(p, "cPU"), answer == mrYes);
        EXPECT_EQ(Has(p, "dbTotal"), answer == mrYes);
        // 150 x 1.19 = 178.50 for the unit price, and twice that, 357.00, for the line.
        if (answer == mrYes) { // tax-inclusive columns: 150 + 19 %
            EXPECT_EQ(TextOf(p, "dbPU"), QStringLiteral("178.50"));
            EXPECT_EQ(TextOf(p, "dbTotal"), QStringLiteral("357.00"));
        }
        if (answer == mrYes)
            EXPECT_EQ(TextOf(p, "vTotal"), QStringLiteral("360.00"));
        else
            EXPECT_FALSE(Has(p, "vTotal"));
    }
    // the daily numbering prints the number as handed over; omitted fields come from the invoice
    WC().DocNumberFormat = 1;
    // A new form without the number, date and customer fields, so that nothing set in the loop
    // above remains; PrintTotals takes the place of the scripted answer.
    TfrmRptBL_A5 frm;
    frm.PrintTotals = true;
    frm.IdFact = 1;
    const Page p = frm.Pages().pages[0];
    EXPECT_EQ(TextOf(p, "vBon"), QStringLiteral("000123"));
    EXPECT_EQ(TextOf(p, "lClient"), QStringLiteral("500 : SARL CLIENT UN"));
}
