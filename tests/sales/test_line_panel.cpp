// The invoice editor's inline entry panel, driven by keys as a user types:
// lookup by barcode, reference and unknown code, the price proposals by
// customer, packs and quantity, the merge of a repeated article, Enter with the
// fields hidden, the credit-note sign, and the guards.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "platform/IniFile.h"
#include "core/UStartup.h"
#include "sales/LineEntryPanel.h"
#include "sales/UFact.h"
#include "ui/UDBGrid.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

// Fixture of the tests below. They share invoice 1001 and articles 7, 8 and 9 written by SetUp. A
// test prepares its rows and settings first, then calls open(), drives the panel by keys or by
// setting its fields, and reads the result back from the tables with text() or lines().
class LinePanel : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // With these two settings at 1, a short stock or a passed credit ceiling refuses the line
        // with a message, as ChecksAndGuardsRefuseTheLine expects.
        WC().StockShortageAction = 1;
        WC().CreditLimitAction = 1;
        // The six prices differ from one another, so a price found in the panel tells which column
        // it came from: 100 is P_VENTE, 92 is PV2, 60 is P_HA. COND=12 is the pack size behind the
        // proposed quantity of 12.
        exec(
            QStringLiteral("UPDATE FART SET CODE_B='6130000000017', REF='R-UN', TVA=19, P_VENTE=100, PV1=91, "
                           "PV2=92, PV3=93, PV4=94, P_HA=60, COND=12 WHERE ID_ART=7"));
        // Two articles of one reference, neither with a barcode.
        exec(
            QStringLiteral("INSERT INTO FART (ID_ART, DESIG, REF, QT_ST, TVA, P_VENTE) VALUES (8, 'SANS CODE', "
                           "'REF-X', 50, 9, 10)"));
        exec(
            QStringLiteral("INSERT INTO FART (ID_ART, DESIG, REF, QT_ST, TVA, P_VENTE) VALUES (9, 'AUTRE SANS "
                           "CODE', 'REF-X', 50, 9, 10)"));
        // The number given here comes back in the key 'F000001' under which the FVCR row is looked
        // up later.
        addInvoice(1001, QStringLiteral("000001"), today());
    }
    // Opens the invoice window and hands its ownership to the test; resetting the pointer destroys
    // the window. IdFact and Avoir are set before show(). The wait is needed because the tests
    // check the focus, which a window not yet on screen may not have.
    std::unique_ptr<TFrmFact> open(qint64 id = 1001, int avoir = 1) {
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = id;
        w->Avoir = avoir;
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    static void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w, Qt::Key(k), mods);
    }
    // Types into a panel field and presses Enter.
    static void enter(QLineEdit* e, const QString& text) {
        // Emptying the field first lets an empty text stand for Enter on an empty field. Real key
        // clicks are sent because setText() would not emit textEdited, so code that reacts to
        // typing could stay silent.
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    QString lines() {
        return text(
            QStringLiteral("SELECT LIST(L, '|') FROM (SELECT NUM || ':' || ID_ART || ':' || "
                           "CAST(QTE AS NUMERIC(18,2)) || ':' || P_UNIT || ':' || TVA AS L FROM FDET WHERE "
                           "ID_FACT=1001 ORDER BY NUM)"));
    }
    // A double click on the first line of the grid.
    static void doubleClickFirstLine(TDBGrid* g) {
        // A hidden column has an empty rectangle, whose centre is no place to click, so the first
        // visible column is taken.
        int col = 0;
        while (col < g->model()->columnCount() && g->isColumnHidden(col)) ++col;
        const QPoint at = g->visualRect(g->model()->index(0, col)).center();
        // An item view accepts a double click on the index it last saw pressed, hence the plain
        // click on the same point first.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    }
    // Returns the proposals in list order, repeats included; the first entry is the price the
    // panel proposes.
    QStringList prices(LineEntryPanel* p) {
        QStringList out;
        for (int i = 0; i < p->cmbPrix->count(); ++i) out << p->cmbPrix->itemText(i);
        return out;
    }
};

} // namespace

TEST_F(LinePanel, CodesFoundByBarcodeOrReferenceAndUnknownOnes) {
    auto w = open();
    LineEntryPanel* p = w->pnlSaisie;
    key(w->Grid, Qt::Key_F2);
    ASSERT_TRUE(p->IsOpen);
    EXPECT_EQ(p->edCode, QApplication::focusWidget());
    {
        // An empty code flashes; an unknown one is said.
        MsgBoxScript box;
        enter(p->edCode, QString());
        EXPECT_TRUE(p->flashing());
        enter(p->edCode, QStringLiteral("NOPE"));
        // Two codes were entered but one text is expected, which also proves that the empty code
        // raised no message box.
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce code/référence est introuvable !")});
        // -1 means that the panel holds no article.
        EXPECT_EQ(p->articleId(), -1);
    }
    // By barcode: one pack of 12 proposed, the article's VAT.
    enter(p->edCode, QStringLiteral("6130000000017"));
    EXPECT_EQ(p->articleId(), 7);
    EXPECT_EQ(p->edDesig->text(), QStringLiteral("ARTICLE UN"));
    // The 12 comes from COND, not from a default of 1.
    EXPECT_EQ(p->edQte->text(), QStringLiteral("12"));
    EXPECT_EQ(p->edTva->text(), QStringLiteral("19"));
    // By reference: the first article of that reference takes the typed code as
    // its barcode, the other one of the same reference keeps none.
    enter(p->edCode, QStringLiteral("REF-X"));
    // Articles 8 and 9 both carry REF-X and neither has a barcode, so the lookup can't go by
    // CODE_B here and has to settle on one of the two.
    EXPECT_EQ(p->articleId(), 8);
    EXPECT_EQ(p->edCode->text(), QStringLiteral("REF-X"));
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(CODE_B) FROM FART WHERE ID_ART=8")), QStringLiteral("REF-X"));
    // COALESCE turns a null barcode into a word, so an article left untouched can be told from one
    // given an empty code.
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(CODE_B, 'none') FROM FART WHERE ID_ART=9")), QStringLiteral("none"));
}

TEST_F(LinePanel, ClearingThePanelLeavesTheHeadersPaymentDelay) {
    WC().UsePaymentDelay = true;
    // Written before open(), so that the window loads the delay of 30 with the invoice.
    exec(QStringLiteral("UPDATE FENT SET MP=2, DELAI_PMT=30 WHERE ID_FACT=1001"));
    auto w = open();
    EXPECT_EQ(w->edDelai_Pmt->text(), QStringLiteral("30"));
    key(w->Grid, Qt::Key_F2);
    enter(w->pnlSaisie->edCode, QStringLiteral("6130000000017"));
    // The scan before this put article 7 in the panel, so the -1 checked next shows that the panel
    // really was cleared, and the delay is compared after that clearing.
    key(w->Grid, Qt::Key_F2, Qt::ShiftModifier); // an empty invoice: a new line again
    EXPECT_EQ(w->pnlSaisie->articleId(), -1);
    EXPECT_EQ(w->edDelai_Pmt->text(), QStringLiteral("30"));
}

TEST_F(LinePanel, TheBarcodeOfAReferenceHitNeedsTheArticleWriteRight) {
    // Without this right the lookup still finds article 8, but the typed reference must not be
    // stored as its barcode.
    denyWrite(QStringLiteral("mnListArt"));
    auto w = open();
    key(w->Grid, Qt::Key_F2);
    enter(w->pnlSaisie->edCode, QStringLiteral("REF-X"));
    EXPECT_EQ(w->pnlSaisie->articleId(), 8);
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(CODE_B, 'none') FROM FART WHERE ID_ART=8")), QStringLiteral("none"));
}

TEST_F(LinePanel, PricesProposedFromTheCustomersOwnPriceOrCategory) {
    struct Case {
        const char* name;
        int category;
        const char* special; // PV_CLT price, nullptr: none
        QStringList expected;
        bool green;
    };
    // Expected lists are the proposed price followed by PV1 to PV4. In the first case the
    // customer's own 88 wins over the 92 of category 2. Category 0 gives P_VENTE, 100. Category 2
    // puts 92 in front although it comes again as PV2. Category 5 gives P_HA, 60. Category 6 gives
    // the earlier purchase prices in place of a single one.
    const Case cases[] = {
        {"own price first", 2, "88", {"88.00", "91.00", "92.00", "93.00", "94.00"}, true},
        {"own price 0 is no price", 0, "0", {"100.00", "91.00", "92.00", "93.00", "94.00"}, false},
        {"category 2", 2, nullptr, {"92.00", "91.00", "92.00", "93.00", "94.00"}, false},
        {"category 5: purchase price", 5, nullptr, {"60.00", "91.00", "92.00", "93.00", "94.00"}, false},
        {"category 6: purchases, latest first",
         6,
         nullptr,
         {"70.00", "65.00", "91.00", "92.00", "93.00", "94.00"},
         false},
    };
    // Purchase history for category 6: document 1 of January at 65 and document 2 of February at
    // 70, so the latest first order is 70, 65.
    exec(QStringLiteral(
        "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR) VALUES (1, '1', '2020-01-01', 1, 0, 1)"));
    exec(QStringLiteral(
        "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR) VALUES (2, '2', '2020-02-01', 1, 0, 1)"));
    exec(QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR) VALUES (1, 1, 7, 1, 65, 1)"));
    exec(QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR) VALUES (2, 1, 7, 1, 70, 1)"));
    // A second purchase at 65: the expected list holds 65 once, so equal purchase prices must be
    // merged.
    exec(QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR) VALUES (1, 2, 7, 1, 65, 1)"));
    for (const Case& c : cases) {
        // Removes the own price of the case before; otherwise the 88 would still be there when the
        // categories are tested.
        exec(QStringLiteral("DELETE FROM PV_CLT"));
        exec(QStringLiteral("UPDATE FCL SET ID_CAT=%1 WHERE ID_CLIENT=1").arg(c.category));
        if (c.special)
            exec(QStringLiteral("INSERT INTO PV_CLT (ID_CLIENT, ID_ART, P_VENTE) VALUES (1, 7, %1)")
                     .arg(QLatin1String(c.special)));
        auto w = open();
        key(w->Grid, Qt::Key_F2);
        enter(w->pnlSaisie->edCode, QStringLiteral("6130000000017"));
        EXPECT_EQ(prices(w->pnlSaisie), c.expected) << c.name;
        // The label that stands in for the price field must follow the first proposal.
        EXPECT_EQ(w->pnlSaisie->dbPrix->text(), c.expected.first()) << c.name;
        // Compared with the flag in both directions, so a green background on an ordinary price
        // fails as well as a missing one on the customer's own price.
        EXPECT_EQ(w->pnlSaisie->cmbPrix->palette().color(QPalette::Base) == QColor(0xCD, 0xFD, 0xAA), c.green)
            << c.name;
    }
}

TEST_F(LinePanel, TypedLinesAreWrittenWithTotalsAndARepeatedArticleMerges) {
    WC().UsePack = true;
    // A quota row with QTE_C at 0 does not stop the sale; the test uses it to follow QTE_P, which
    // adds up the quantities written.
    exec(QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (1, 7, 0, 0)"));
    auto w = open();
    LineEntryPanel* p = w->pnlSaisie;
    key(w->Grid, Qt::Key_Insert, Qt::ShiftModifier);
    enter(p->edCode, QStringLiteral("6130000000017"));
    // Packs and quantity follow each other (pack of 12).
    QTest::keyClicks(p->edPack, QString());
    // With 12 to a pack, 2 packs make 24 units, and 30 units typed back make 30 / 12 = 2.5 packs.
    // The quantity is then set to 2, which is what the line stores.
    p->edPack->selectAll();
    QTest::keyClicks(p->edPack, QStringLiteral("2"));
    EXPECT_EQ(p->edQte->text(), QStringLiteral("24"));
    p->edQte->selectAll();
    QTest::keyClicks(p->edQte, QStringLiteral("30"));
    EXPECT_EQ(p->edPack->text(), QStringLiteral("2.5"));
    p->edQte->selectAll();
    QTest::keyClicks(p->edQte, QStringLiteral("2"));
    {
        MsgBoxScript box;
        key(p->edQte, Qt::Key_Return); // to the price
        p->cmbPrix->setEditText(QStringLiteral("100.00"));
        // The key goes to the combo box's inner line edit, the widget that takes the typing in an
        // editable combo box.
        key(p->cmbPrix->lineEdit(), Qt::Key_Return); // to the VAT
        key(p->edTva, Qt::Key_Return); // to the discount
        key(p->edRem, Qt::Key_Return); // writes
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join('|').toStdString();
    }
    // The first line of an empty invoice is number 1; the panel waits for the next.
    EXPECT_EQ(lines(), QStringLiteral("1:7:2.00:100.00:19.00"));
    // 2 x 100 = 200 before tax and 19 % of it is 38; the FVCR amount checked next is their sum,
    // 238.
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '|' || MTTVA FROM FENT WHERE ID_FACT=1001")),
              QStringLiteral("200.00|38.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT MONTANT || '' FROM FVCR WHERE ID='F000001'")), QStringLiteral("238.00"));
    EXPECT_TRUE(p->IsOpen);
    EXPECT_EQ(p->articleId(), -1);
    EXPECT_EQ(QApplication::focusWidget(), p->edCode);

    struct Case {
        const char* name;
        const char* price;
        int answer;
        const char* expected;
        const char* discount = "0";
    };
    const Case cases[] = {
        {"refused", "100", mrNo, "1:7:2.00:100.00:19.00"},
        {"same price adds", "100", mrYes, "1:7:5.00:100.00:19.00"},
        {"other price, second line", "95", mrYes, "1:7:5.00:100.00:19.00|2:7:3.00:95.00:19.00"},
        // The first line keeps its terms: the quantity given at a discount
        // goes on a line of its own.
        {"same price, other discount, third line", "100", mrYes,
         "1:7:5.00:100.00:19.00|2:7:3.00:95.00:19.00|3:7:3.00:100.00:19.00", "10"},
    };
    for (const Case& c : cases) {
        // After a new line is written the panel stays open for the next one, so F2 is pressed just
        // when the panel is closed or is changing a line.
        if (!p->IsOpen || p->Mode != 0) key(w->Grid, Qt::Key_F2);
        enter(p->edCode, QStringLiteral("6130000000017"));
        p->edQte->setText(QStringLiteral("3"));
        p->cmbPrix->setEditText(QLatin1String(c.price));
        p->edRem->setText(QLatin1String(c.discount));
        MsgBoxScript box({c.answer});
        p->btnSaveDet->click();
        EXPECT_EQ(box.texts(),
                  QStringList{QStringLiteral("L'article est déjà inséré dans la facture !\rVoulez-vous l'ajouter une "
                                             "seconde fois ?")})
            << c.name;
        EXPECT_EQ(lines(), QLatin1String(c.expected)) << c.name;
    }
    // lines() leaves the discount out, so it is checked here: the 10 must sit on the third line
    // and not have touched the first.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(REMISE, '|') FROM (SELECT REMISE FROM FDET WHERE ID_FACT=1001 "
                                  "ORDER BY NUM)")),
              QStringLiteral("0.00|0.00|10.00"));
    // 2 + 3 + 3 + 3 = 11 units were written, the refused 3 not counted: 100 in stock become 89,
    // and the quota's QTE_P goes from 0 to 11.
    EXPECT_EQ(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=7")), QStringLiteral("89"));
    EXPECT_EQ(text(QStringLiteral("SELECT QTE_P || '' FROM T_QUOTA_CLT")), QStringLiteral("11.00"));
}

// The quantity proposed after a scan, or held by a line opened for a change,
// is selected when its field takes the focus: the digits typed replace it.
TEST_F(LinePanel, DigitsTypedReplaceTheQuantityProposed) {
    struct Case {
        const char* name;
        bool packs; // "Pack" shown: the focus goes to the packs
        const char* line; // the line opened for a change (article:quantity); nullptr: a scan
        const char* code; // scanned
        const char* typed;
        const char* stored; // the line once written, "article:quantity"
    };
    // Typed digits added to a value that was not selected would show at once: 12 typed into a
    // quantity of 4 would read 412 or 124. In packs the stored quantity is the typed number times
    // 12, so 2 gives 24 and 3 gives 36.
    const Case cases[] = {
        {"after a scan", false, nullptr, "REF-X", "12", "8:12.00"},
        {"after a scan, in packs of 12", true, nullptr, "6130000000017", "2", "7:24.00"},
        {"a line opened for a change", false, "8:4", nullptr, "12", "8:12.00"},
        {"a line opened for a change, in packs of 12", true, "7:24", nullptr, "3", "7:36.00"},
    };
    for (const Case& c : cases) {
        // The cases insert line number 1 of the same invoice, and the final query lists the whole
        // invoice, so lines of the case before must go.
        exec(QStringLiteral("DELETE FROM FDET"));
        WC().UsePack = c.packs;
        if (c.line) {
            const QStringList l = QString::fromLatin1(c.line).split(QLatin1Char(':'));
            exec(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) "
                                "VALUES (1001, 1, %1, '', %2, 10, 9, 0, 1, '1')")
                     .arg(l[0], l[1]));
        }
        auto w = open();
        LineEntryPanel* p = w->pnlSaisie;
        if (c.line) {
            // Shift+F2 changes the current line, so a row has to be current first.
            w->Grid->setCurrentRowIndex(0);
            key(w->Grid, Qt::Key_F2, Qt::ShiftModifier);
            ASSERT_EQ(p->Mode, 1) << c.name;
        } else {
            key(w->Grid, Qt::Key_F2);
            // enter() is avoided for the code because it sets the focus itself, while this test is
            // about where the panel moves the focus on its own.
            QTest::keyClicks(p->edCode, QLatin1String(c.code));
            key(p->edCode, Qt::Key_Return);
        }
        QLineEdit* field = c.packs ? p->edPack : p->edQte;
        ASSERT_EQ(QApplication::focusWidget(), field) << c.name;
        // Typed with no selectAll() before it: the selection must come from the panel, or the test
        // would prove nothing.
        QTest::keyClicks(field, QLatin1String(c.typed));
        EXPECT_EQ(field->text(), QLatin1String(c.typed)) << c.name;
        // Questions raised by the save are answered with yes; their texts are not checked, just
        // printed if the stored line is wrong.
        MsgBoxScript box({}, mrYes);
        p->btnSaveDet->click();
        EXPECT_EQ(text(QStringLiteral("SELECT LIST(ID_ART || ':' || CAST(QTE AS NUMERIC(18,2)), '|') FROM FDET "
                                      "WHERE ID_FACT=1001")),
                  QLatin1String(c.stored))
            << c.name << " " << box.texts().join('|').toStdString();
    }
}

TEST_F(LinePanel, EnterInTheQuantityWritesWhenTheOtherFieldsAreHidden) {
    auto w = open();
    LineEntryPanel* p = w->pnlSaisie;
    key(w->Grid, Qt::Key_F2);
    // A double click hides each field; its label shows the value instead.
    QTest::mouseDClick(p->cmbPrix->lineEdit(), Qt::LeftButton);
    QTest::mouseDClick(p->edTva, Qt::LeftButton);
    QTest::mouseDClick(p->edRem, Qt::LeftButton);
    EXPECT_TRUE(p->cmbPrix->isHidden());
    EXPECT_FALSE(p->dbTva->isHidden());
    enter(p->edCode, QStringLiteral("6130000000017"));
    MsgBoxScript box;
    // With price, VAT and discount hidden, Enter has no next field to go to and writes the line at
    // once, with 100 and 19 from the article.
    enter(p->edQte, QStringLiteral("4"));
    EXPECT_EQ(lines(), QStringLiteral("1:7:4.00:100.00:19.00"));
    // Escape closes the panel; the window stays.
    key(p->edCode, Qt::Key_Escape);
    EXPECT_FALSE(p->IsOpen);
    EXPECT_TRUE(w->isVisible());
    // The hidden fields are remembered in the dossier's settings when the window goes.
    w.reset();
    // Read after the window is destroyed, since that is when the settings are saved. The default
    // given is true, so a false proves that the key was written.
    const IniFile ini(DossierIniFile());
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("ADD_ART"), QStringLiteral("PRIX"), true));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("ADD_ART"), QStringLiteral("TVA"), true));
    auto again = open();
    EXPECT_TRUE(again->pnlSaisie->edRem->isHidden());
}

TEST_F(LinePanel, ACreditNoteLineShowsPositiveAndStaysNegative) {
    addInvoice(1002, QStringLiteral("000002"), today(), 1, 0, -1);
    // Stored as -4, the sign a credit note's quantities have in FDET; the panel shows 4 and has to
    // put the sign back when it saves.
    addLine(QStringLiteral("FDET"), 1002, 1, "-4", "100");
    auto w = open(1002, -1);
    LineEntryPanel* p = w->pnlSaisie;
    w->Grid->setCurrentRowIndex(0);
    key(w->Grid, Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_EQ(p->Mode, 1);
    EXPECT_EQ(p->edQte->text(), QStringLiteral("4"));
    // A line opened for a change keeps its article, so the code can't be typed.
    EXPECT_FALSE(p->edCode->isEnabled());
    MsgBoxScript box;
    // Saved without a change: the shown 4 must go back as -4, not as 4.
    p->btnSaveDet->click();
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(QTE AS NUMERIC(18,2)) FROM FDET WHERE ID_FACT=1002")),
              QStringLiteral("-4"));
    EXPECT_FALSE(p->IsOpen); // a changed line closes the panel
    // A change of quantity keeps the sign; the header follows.
    w->Grid->setCurrentRowIndex(0);
    // A double click opens the line for a change, as Shift+F2 does.
    doubleClickFirstLine(w->Grid);
    ASSERT_TRUE(p->IsOpen);
    enter(p->edQte, QStringLiteral("6"));
    key(p->cmbPrix->lineEdit(), Qt::Key_Return);
    key(p->edTva, Qt::Key_Return);
    key(p->edRem, Qt::Key_Return);
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(QTE AS NUMERIC(18,2)) FROM FDET WHERE ID_FACT=1002")),
              QStringLiteral("-6"));
    // -6 x 100 = -600: the header total takes the sign of the line.
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT FROM FENT WHERE ID_FACT=1002")), QStringLiteral("-600"));
}

TEST_F(LinePanel, AmountsTypedWithACommaOrBlankThousandsAreStoredAsTyped) {
    for (const auto& [qte, price, storedQte, storedPrice] :
         {std::tuple{"12,5", "9,75", "12.5", "9.75"}, std::tuple{"2", "1 234,50", "2", "1234.5"}}) {
        SCOPED_TRACE(price);
        exec(QStringLiteral("DELETE FROM FDET"));
        // The fixture's cost of 60 lies above the 9.75 of the first pair and would raise that
        // question.
        exec(QStringLiteral("UPDATE FART SET P_HA=1 WHERE ID_ART=7")); // no question on a price below cost
        auto w = open();
        LineEntryPanel* p = w->pnlSaisie;
        key(w->Grid, Qt::Key_F2);
        enter(p->edCode, QStringLiteral("6130000000017"));
        p->edQte->setText(QString::fromUtf8(qte));
        p->cmbPrix->setEditText(QString::fromUtf8(price));
        MsgBoxScript box;
        p->btnSaveDet->click();
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
        // Both sides are brought to four decimals, for example 12.5000|9.7500, so the comparison
        // does not depend on the scale of the columns. The query has no WHERE because the table
        // was emptied and holds this one line.
        EXPECT_EQ(text(QStringLiteral("SELECT CAST(QTE AS DECIMAL(18,4)) || '|' || CAST(P_UNIT AS DECIMAL(18,4)) "
                                      "FROM FDET")),
                  Money::fromString(QString::fromUtf8(storedQte)).toString(4) + QLatin1Char('|') +
                      Money::fromString(QString::fromUtf8(storedPrice)).toString(4));
    }
}

TEST_F(LinePanel, ChecksAndGuardsRefuseTheLine) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* qte;
        const char* price;
        QStringList texts;
    };
    const QString shortage = QStringLiteral("ARTICLE UN\r\rLa Quantité en stock est insuffisante !");
    // Exactly one message is expected per case, so the cases also fix which check speaks first:
    // 99999999999 is beyond the stock too, yet the amount is what gets reported. For the price
    // 10,125, AmountDecimals is raised to 3 to show that the limit of 2 comes from the column and
    // not from the setting. The short stock case asks for 101 where 100 are held.
    const Case cases[] = {
        {"negative quantity", [] {}, "-1", "100", {QStringLiteral("La Valeur de la quantité est incorrecte !")}},
        {"price not a number", [] {}, "1", "abc", {QStringLiteral("Le Prix Unitaire est incorrect !")}},
        {"price with two separators", [] {}, "1", "1,5,3", {QStringLiteral("Le Prix Unitaire est incorrect !")}},
        {"price with an exponent", [] {}, "1", "1e15", {QStringLiteral("Le Prix Unitaire est incorrect !")}},
        {"price beyond the decimals its column keeps",
         [] { WC().AmountDecimals = 3; },
         "1",
         "10,125",
         {QStringLiteral("Prix Unitaire : Ce champ accepte au plus 2 décimales !")}},
        {"quantity with a letter",
         [] {},
         "1a",
         "100",
         {QStringLiteral("Quantité : « a » n'est pas accepté : tapez des chiffres, avec une virgule (ou un point) "
                         "avant les décimales !")}},
        {"a weight beyond the decimals of the settings",
         [] {},
         "12.345",
         "100",
         {QStringLiteral("Quantité : Ce champ accepte au plus 2 décimales (« Nbre de décimales » des paramètres) !")}},
        {"minus zero",
         [] {},
         "-0",
         "100",
         {QStringLiteral("Quantité : « -0 » n'est pas un nombre : zéro s'écrit sans signe !")}},
        {"line beyond what the grid computes",
         [] {},
         "99999999999",
         "100",
         {QStringLiteral("Le montant de la ligne (Quantité × Prix Unitaire) ne peut dépasser 99 999 999,99 !")}},
        {"short stock", [] {}, "101", "100", {shortage}},
        {"quota",
         [this] {
             // 4 units are already counted against the 5 planned, so 2 more make 6 and pass the
             // quota.
             exec(QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (1, 7, 5, 4)"));
         },
         "2",
         "100",
         {QStringLiteral("ARTICLE UN\r\rCe client a dépassé la quantité prévue !\rQté prévue : 5")}},
        {"credit ceiling",
         [this] {
             // 10 x 100 passes the ceiling of 500 even before VAT. CREDIT_MAX is not put back
             // after the case, while MP is; a case added below this one starts with that ceiling.
             exec(QStringLiteral("UPDATE FCL SET CREDIT_MAX=500 WHERE ID_CLIENT=1"));
             exec(QStringLiteral("UPDATE FENT SET MP=2 WHERE ID_FACT=1001"));
         },
         "10",
         "100",
         {QStringLiteral("Ce client a dépassé le seuil maximum autorisé !")}},
        {"another user's invoice without the right",
         [this] {
             // Two conditions are needed together: the invoice belongs to another user, and the
             // current user has the access 0 on FACT_OLD_FV.
             exec(QStringLiteral("UPDATE FENT SET USERID='ALI' WHERE ID_FACT=1001"));
             exec(
                 QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, "
                                "OBJECT_TYPE) VALUES (1, 'FACT_OLD_FV', 0, 0, 0, 0)"));
         },
         "1",
         "100",
         {QStringLiteral("La facture ne peut pas être modifiée !")}},
    };
    for (const Case& c : cases) {
        // Runs before open(), so the window starts with the case's rows and settings.
        c.prepare();
        auto w = open();
        LineEntryPanel* p = w->pnlSaisie;
        key(w->Grid, Qt::Key_F2);
        enter(p->edCode, QStringLiteral("6130000000017"));
        // Set without key clicks, so the text reaches the checks made at saving just as it is
        // written in the case.
        p->edQte->setText(QLatin1String(c.qte));
        p->cmbPrix->setEditText(QLatin1String(c.price));
        MsgBoxScript box;
        p->btnSaveDet->click();
        EXPECT_EQ(box.texts(), c.texts) << c.name;
        // The message alone is not enough: nothing may have been written either. An empty table
        // also keeps the next case from meeting the repeated article question.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0) << c.name;
        // The window goes before its rows are put back, and the rows and settings are restored so
        // that the next case fails for its own reason.
        w.reset();
        exec(QStringLiteral("DELETE FROM T_SECUR"));
        exec(QStringLiteral("DELETE FROM T_QUOTA_CLT"));
        exec(QStringLiteral("UPDATE FENT SET USERID='MANAGER', MP=0"));
        WC().AmountDecimals = 2;
    }
    // Without an article the code field flashes; without the write right the
    // keys are refused before the panel opens.
    auto w = open();
    key(w->Grid, Qt::Key_F2);
    MsgBoxScript quiet;
    w->pnlSaisie->btnSaveDet->click();
    EXPECT_TRUE(w->pnlSaisie->flashing());
    EXPECT_TRUE(quiet.texts().isEmpty());
    w.reset();
    denyWrite(QStringLiteral("mnFact"));
    // Added after the right is removed and before the window opens, so that the double click has a
    // line to land on.
    addLine(QStringLiteral("FDET"), 1001, 1, "1", "100");
    auto denied = open();
    MsgBoxScript box;
    key(denied->Grid, Qt::Key_F2);
    doubleClickFirstLine(denied->Grid);
    // One refusal for F2 and one for the double click. The outer parentheses keep the macro from
    // splitting the list at its comma.
    EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied}));
    EXPECT_FALSE(denied->pnlSaisie->IsOpen);
}
