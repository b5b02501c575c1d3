// The purchase order: its totals, its header, and its confirmation into a new
// purchase invoice (header, lines, stock, numbering, refusals, failures).
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include "core/UDM.h"
#include "core/MenuRegistry.h"
#include "purchasing/OrderConfirm.h"
#include "purchasing/RegisterPurchaseOrders.h"
#include "purchasing/UBC.h"
#include "documents/DocOpeners.h"
#include "documents/DocTotals.h"
#include "test_bc_fixture.h"

using namespace bctest;

namespace {

// The fixture for the purchase order window. A test seeds rows in the database, opens a TFrmBC on
// an id, scripts the answers to its message boxes and then reads the tables back. The standard
// order comes to 411.70 before VAT, 38.22 of VAT and 449.92 in all, and the figures expected below
// rest on it, so a change to one of its lines moves the totals, stock and line numbers of several
// tests.
class PurchaseOrder : public OrderTest {
protected:
    // IdFact has to be set before show(): the tests read the totals as soon as this returns. The
    // caller owns the window, which is destroyed at the end of the scope holding the pointer.
    std::unique_ptr<TFrmBC> open(qint64 id = -1) {
        auto w = std::make_unique<TFrmBC>();
        w->IdFact = id;
        w->show();
        return w;
    }
    // An order of supplier 1 dated at the start of the year: an article line,
    // a text line, a sub-total and a second article line.
    void order(qint64 id, const QString& no) {
        // The date is kept apart from today so that a purchase dated today can't have taken its
        // date from the order, except when the test runs on 2 January.
        addOrder(id, no, QDate(today().year(), 1, 2));
        addOrderLine(id, 1, article, "10", "1.2345", "19", "5", "3");
        addPseudoLine(id, 2, QStringLiteral("2"), QStringLiteral("LIVRER LE MATIN"));
        addPseudoLine(id, 3, QStringLiteral("5"), kOrderSubTotalText);
        addOrderLine(id, 4, article2, "4", "100", "9");
    }
    // Confirms the shown order: Yes to the question, No to showing the purchase.
    qint64 confirm(TFrmBC& w) {
        // The script must exist before the click, since the boxes come up inside btnConfirmClick.
        // It ends with this function, so its texts are copied out for the caller.
        MsgBoxScript box({mrYes, mrNo});
        const qint64 id = w.btnConfirmClick();
        lastTexts = box.texts();
        return id;
    }
    // The texts of the last confirm() only: each call overwrites them.
    QStringList lastTexts;
};

// Amounts are built from text so that values such as 1.2345 never pass through a binary
// floating-point number.
Money m(const char* s) { return Money::fromString(QLatin1String(s)); }

} // namespace

// An order counts its lines after their discount, as the purchase it is
// confirmed into counts them: the net unit price cut to the cent, times the
// quantity (a price of four decimals without a discount times the quantity);
// neither the oil tax nor a stamp duty counts.
TEST(OrderTotals, LinesCountAfterTheirDiscountAsThePurchaseCountsThem) {
    // The strategy is taken from the order editor's own configuration, so the cases follow what
    // the window uses instead of a copy of it.
    const TotalsStrategy order = PurchaseOrderConfig().totals;
    // Inputs on the first row, expected amounts on the second. VAT is cut to the cent too, not
    // rounded: 6.10 x 19% = 1.159 gives 1.15. The cut goes towards zero for negative quantities:
    // -21.11 x 9% = -1.8999 gives -1.89.
    struct Case {
        const char *qte, *pu, *tva, *remise, *huile;
        const char *ht, *tvaTotal, *ttc;
    } cases[] = {
        {"10", "1.2345", "19", "0", "0", "12.34", "2.34", "14.68"},
        {"10", "1.2345", "19", "50", "7", "6.10", "1.15", "7.25"}, // net price 0.61; no oil tax
        {"3", "0.0099", "19", "0", "0", "0.02", "0.00", "0.02"},
        {"-2", "10.555", "9", "0", "0", "-21.11", "-1.89", "-23.00"},
        {"3", "7.60", "19", "10.5", "0", "20.40", "3.87", "24.27"}, // net price 6.802 cut to 6.80
    };
    for (const Case& c : cases) {
        TotalsInput in;
        in.strategy = order;
        in.paymentMode = 0; // no stamp duty for an order, whatever the mode
        // TotalsLine takes the discount before the VAT rate, while the case table lists the VAT
        // rate first; mind the swap when adding a case.
        in.lines.push_back(TotalsLine{m(c.qte), m(c.pu), m(c.remise), m(c.tva), m(c.huile)});
        const DocTotalsValue t = DocTotals(in);
        EXPECT_EQ(t.amountHT, m(c.ht)) << c.pu;
        EXPECT_EQ(t.amountTVA, m(c.tvaTotal)) << c.pu;
        EXPECT_EQ(t.totalToPay(), m(c.ttc)) << c.pu;
        // Zero even for the cases with a line discount: it is already inside the net unit price,
        // so it is not reported a second time as an amount.
        EXPECT_EQ(t.discount, Money(0));
    }
}

TEST_F(PurchaseOrder, TheWindowShowsTheOrdersTotalsAndASixthRateIsReported) {
    order(501, QStringLiteral("00001"));
    {
        auto w = open(501);
        // 10 x 1.17 (1.2345 less 5 %) + 400.00; VAT 11.70 x 19% = 2.22 and
        // 400 x 9% = 36.00: what the purchase it is confirmed into asks.
        EXPECT_EQ(w->lblHT->text(), QStringLiteral("411.70"));
        EXPECT_EQ(w->lblTVA->text(), QStringLiteral("38.22"));
        EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("449.92"));
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lFour"))->text(), QStringLiteral("FOURNISSEUR UN"));
    }
    addOrder(502, QStringLiteral("00002"), today());
    const char* rates[] = {"1", "2", "3", "4", "5"};
    // Five article lines of 10.00 use up five different rates, 1 to 5 %.
    for (int i = 0; i < 5; ++i) addOrderLine(502, i + 1, article, "1", "10", rates[i]);
    addPseudoLine(502, 6, QStringLiteral("2"), QStringLiteral("TEXTE")); // its rate 0 is the sixth
    // In place before the window opens, because the message comes up while the order is being
    // loaded.
    MsgBoxScript box;
    auto w = open(502);
    EXPECT_TRUE(box.texts().contains(kVatOverflowMessage));
    // The five rates still count in full: 0.10 + 0.20 + 0.30 + 0.40 + 0.50. The sixth rate is 0
    // here and would add nothing.
    EXPECT_EQ(w->lblTVA->text(), QStringLiteral("1.50"));
}

TEST_F(PurchaseOrder, ANewOrderIsSavedPaddedWithItsDriverAndRegistration) {
    exec(QStringLiteral("INSERT INTO FCHAUF (ID_CHAUF, NOM) VALUES (4, 'SAID')")); // its id may come from a generator
    addOrder(501, QStringLiteral("00012"), today());
    auto w = open(501);
    // Must be in place before btnNewClick, which opens the picker itself.
    ModalScript modal; // the supplier picker opens at once, cancelled
    w->btnNewClick();
    EXPECT_EQ(modal.shown.size(), 1u);
    // The number proposed follows the highest one present, 00012.
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("00013"));
    w->edCdClient->setText(QStringLiteral("2"));
    w->cmbChauf->setCurrentIndex(w->cmbChauf->findText(QStringLiteral("SAID")));
    // Read back instead of assuming 4, as the row may have been given another id on insert.
    const qint64 driver = scalar(QStringLiteral("SELECT ID_CHAUF FROM FCHAUF"));
    typeInto(w.get(), QStringLiteral("edMat"), QStringLiteral("12345-116-16"));
    {
        // "12" is typed without its zeros and still clashes with the stored 00012, so the number
        // is padded before it is compared. The refusal comes before the save question: the script
        // holds only the one text.
        typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("12"));
        MsgBoxScript box;
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce N° de B.C est déjà attribué !")});
    }
    typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("14"));
    MsgBoxScript box({mrYes});
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer le B.C ?")});
    // The number typed is kept, padded.
    EXPECT_EQ(rows(QStringLiteral("SELECT NOFACT, ID_FOUR, ID_CHAUF, MATRICULE, MTHT FROM FENT_C WHERE ID_FACT=%1")
                       .arg(w->IdFact)),
              QStringList{QStringLiteral("00014|2|%1|12345-116-16|0").arg(driver)});
    // Once saved, the order can be confirmed without being reopened.
    EXPECT_TRUE(w->btnConfirm->isEnabled());
}

TEST_F(PurchaseOrder, ConfirmationWritesAPurchaseOfTodayWithEveryLineAndRaisesStock) {
    order(501, QStringLiteral("00001"));
    // An earlier purchase numbered 00041, of another supplier, makes the next number 00042:
    // purchases are numbered in their own sequence, whoever the supplier is.
    exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR) VALUES (90, '00041', '%1', 2, "
                        "0, 1)")
             .arg(d(today())));
    const Money stock1 = stockOf(article), stock2 = stockOf(article2);
    // A snapshot of the order's lines, compared after the confirmation to show that it only reads
    // them.
    const QStringList orderBefore = rows(QStringLiteral("SELECT * FROM FDET_C ORDER BY NUM"));
    auto w = open(501);
    const qint64 id = confirm(*w);
    ASSERT_GT(id, 0);
    EXPECT_EQ(lastTexts,
              (QStringList{QStringLiteral("Confirmer le Bon de Commande ?"),
                           QStringLiteral("Voulez-vous afficher la nouvelle facture ?")}));
    // The purchase splits the amount differently from the order. It counts the first line before
    // its discount, 10 x 1.2345 cut to 12.34, plus 400.00 = 412.34, and states the discount apart:
    // 12.34 - 11.70 = 0.64. The VAT is still worked out on the discounted line, hence the same
    // 38.22.
    EXPECT_EQ(rows(QStringLiteral("SELECT NOFACT, DFACT, ID_FOUR, ID_CHAUF, MP, AVOIR, REMISE, MTHT, MTTVA, MTREMISE, "
                                  "MTTMB, MT_TH, NOFACTFOUR, DFACTFOUR, NB, BNQ, CHQ, USERID FROM FENT_H WHERE "
                                  "ID_FACT=%1")
                       .arg(id)),
              // the order line's 5 % discount kept, the purchase counting it as its editor does
              QStringList{QStringLiteral("00042|%1|1|-1|2|1|0|412.34|38.22|0.64|0|0||null|NOTE|||MANAGER")
                              .arg(today().toString(QStringLiteral("dd/MM/yyyy")))});
    // The purchase asks what the order asked: 412.34 - 0.64 + 38.22.
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("449.92"));
    // Text and sub-total lines are copied as well, with article -1, quantity 0 and their CTL of 2
    // or 5. AVOIR is 1 on each line of the purchase, the text and sub-total lines included. With
    // no default depot set by the test, ID_DEPOT is -1.
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, CTL, DLC, ID_DEPOT, "
                                  "TX_HUILE FROM FDET_H WHERE ID_FACT=%1 ORDER BY NUM")
                       .arg(id)),
              (QStringList{QStringLiteral("1|7|10||1.2345|19|5|1|1|null|-1|0"),
                           QStringLiteral("2|-1|0|LIVRER LE MATIN|0|0|0|1|2|null|-1|0"),
                           QStringLiteral("3|-1|0|S/TOTAL|0|0|0|1|5|null|-1|0"),
                           QStringLiteral("4|8|4||100|9|0|1|1|null|-1|0")}));
    // Stock rises by the quantities ordered, 10 and 4; the text and sub-total lines move nothing.
    EXPECT_EQ(stockOf(article), stock1 + Money(10));
    EXPECT_EQ(stockOf(article2), stock2 + Money(4));
    // The order stays as it was; "Terme" with nothing paid writes no payment row.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM FDET_C ORDER BY NUM")), orderBefore);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_C")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FVFR")), 0);
}

TEST_F(PurchaseOrder, ConfirmingTwiceGivesTwoPurchasesAndAnEmptyOrderAnEmptyPurchase) {
    order(501, QStringLiteral("00001"));
    addOrder(502, QStringLiteral("00002"), today());
    auto w = open(501);
    // Nothing marks an order as already confirmed, so a second confirmation of the same window
    // writes a second full purchase.
    const qint64 a = confirm(*w), b = confirm(*w);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(rows(QStringLiteral("SELECT NOFACT FROM FENT_H ORDER BY NOFACT")),
              (QStringList{QStringLiteral("00001"), QStringLiteral("00002")}));
    // Both confirmations count in stock: 2 x 10 on top of the 100 at the start.
    EXPECT_EQ(stockOf(article), Money(100 + 20));
    auto e = open(502);
    const qint64 c = confirm(*e);
    // An order without lines still takes the next number and writes a header with zero totals.
    EXPECT_EQ(rows(QStringLiteral("SELECT NOFACT, MTHT, MTTVA FROM FENT_H WHERE ID_FACT=%1").arg(c)),
              QStringList{QStringLiteral("00003|0|0")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H WHERE ID_FACT=%1").arg(c)), 0);
}

TEST_F(PurchaseOrder, LinesTakeTheDefaultDepotAndItsStockRowsFollow) {
    order(501, QStringLiteral("00001"));
    exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (3, 'DEPOT TROIS')"));
    // The default depot set below is 3, so the row must carry that id even if the insert gave it
    // another one.
    exec(QStringLiteral("UPDATE FDEPOT SET ID_DEPOT=3 WHERE LIBELLE='DEPOT TROIS'")); // its id from a generator
    exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (3, %1, 6)").arg(article));
    salestest::SetDefaultDepot(conn(), 3);
    auto w = open(501);
    const qint64 id = confirm(*w);
    // A single distinct value over the whole purchase: the text and sub-total lines get the depot
    // too.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT ID_DEPOT FROM FDET_H WHERE ID_FACT=%1").arg(id)),
              QStringList{QStringLiteral("3")});
    // The existing row grows; the missing one is created and takes the quantity.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_ART, QT_ST FROM QTE_IN_DEPOT WHERE ID_DEPOT=3 ORDER BY ID_ART")),
              (QStringList{QStringLiteral("7|16"), QStringLiteral("8|4")}));
}

TEST_F(PurchaseOrder, ConfirmationIsRefusedOutsideTheYearWithoutARightOrWithoutAnAnswer) {
    order(501, QStringLiteral("00001"));
    // The cases run in this order and the loop undoes nothing a prepare step changed: the last one
    // runs with the exercise year still moved back. It expects the denial alone, without the
    // question, so the right is checked before anything is asked, while the year is checked after
    // the Yes.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::deque<int> answers;
        QStringList texts;
    } cases[] = {
        {"declined", [] {}, {mrNo}, {QStringLiteral("Confirmer le Bon de Commande ?")}},
        {"other year",
         [] { WC().ExerciseYear = QDate::currentDate().year() - 1; },
         {mrYes},
         {QStringLiteral("Confirmer le Bon de Commande ?"),
          QStringLiteral("La date facture ne correspond pas à l'exercice en cours !")}},
        {"purchase right", [this] { denyWrite(QStringLiteral("mnHa")); }, {mrYes}, {kDenied}},
    };
    for (Case& c : cases) {
        c.prepare();
        auto w = open(501);
        MsgBoxScript box(c.answers);
        // Goes through the real button, not the method, so the button's own wiring is covered as
        // well.
        clickButton(w.get(), QStringLiteral("btnConfirm"));
        EXPECT_EQ(box.texts(), c.texts) << c.what;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_H")), 0) << c.what;
    }
    EXPECT_EQ(stockOf(article), Money(100));
}

TEST_F(PurchaseOrder, WithoutTheOrdersRightNothingIsConfirmed) {
    order(501, QStringLiteral("00001"));
    denyWrite(QStringLiteral("mnBC"));
    auto w = open(501);
    // The answers would let a confirmation go through if the question were asked, so the missing
    // purchase is due to the right alone.
    MsgBoxScript box({mrYes, mrNo});
    clickButton(w.get(), QStringLiteral("btnConfirm"));
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_H")), 0);
}

TEST_F(PurchaseOrder, AFailingLineLeavesNeitherHeaderNorLinesNorStock) {
    order(501, QStringLiteral("00001"));
    exec(QStringLiteral("CREATE EXCEPTION E_BC_TEST 'panne de ligne'"));
    exec(
        QStringLiteral("CREATE TRIGGER FDET_H_BC_TEST FOR FDET_H ACTIVE BEFORE INSERT POSITION 9 AS BEGIN "
                       "IF (new.NUM = 4) THEN EXCEPTION E_BC_TEST; END"));
    auto w = open(501);
    MsgBoxScript box({mrYes, mrNo});
    clickButton(w.get(), QStringLiteral("btnConfirm"));
    // The question, then the error. The second answer of the script closes the error box here; the
    // offer to show the purchase is never made.
    ASSERT_EQ(box.texts().size(), 2);
    EXPECT_TRUE(box.texts().last().contains(QStringLiteral("panne de ligne")));
    // The id stays at -1, so a failed confirmation leaves no purchase for a caller to open.
    EXPECT_EQ(w->ConfirmedId, -1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_H")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H")), 0);
    EXPECT_EQ(stockOf(article), Money(100));
}

TEST_F(PurchaseOrder, YesOpensTheNewPurchaseThroughItsOpener) {
    order(501, QStringLiteral("00001"));
    qint64 opened = -1;
    // Stands in for the purchase editor and records the id it is given. It returns false, and
    // btnConfirmClick must still return the new id.
    RegisterDocOpener(QStringLiteral("FENT_H"), [&](QWidget*, qint64 id) {
        opened = id;
        return false;
    });
    auto w = open(501);
    MsgBoxScript box({mrYes, mrYes});
    const qint64 id = w->btnConfirmClick();
    EXPECT_GT(id, 0);
    EXPECT_EQ(opened, id);
}

TEST_F(PurchaseOrder, ASubTotalGoesAtTheCurrentLineAndTheStockPanelFollowsTheLine) {
    order(501, QStringLiteral("00001"));
    auto w = open(501);
    w->LocateLine(4);
    // Article 8: stock 5 under its alert level 10, in red.
    EXPECT_EQ(w->lQteStk->text(), QStringLiteral("5.00"));
    EXPECT_TRUE(w->lQteStk->styleSheet().contains(QStringLiteral("red")));
    w->LocateLine(1);
    EXPECT_EQ(w->lQteStk->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(w->lQteStk->styleSheet().contains(QStringLiteral("black")));
    w->LocateLine(2);
    // The new sub-total takes number 2 and the lines from there on move down by one: the text goes
    // from 2 to 3, the old sub-total from 3 to 4, the second article from 4 to 5.
    w->InsertPseudoLine(true);
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, ID_ART, CTL, DESIG, AVOIR FROM FDET_C WHERE ID_FACT=501 ORDER BY NUM")),
              (QStringList{QStringLiteral("1|7|1|null|1"), QStringLiteral("2|-1|5|S/TOTAL|-1"),
                           QStringLiteral("3|-1|2|LIVRER LE MATIN|0"), QStringLiteral("4|-1|5|S/TOTAL|-1"),
                           QStringLiteral("5|8|1|null|1")}));
    // 14 blanks before the word.
    EXPECT_EQ(scalar(QStringLiteral("SELECT POSITION('S/TOTAL' IN DESIG) FROM FDET_C WHERE ID_FACT=501 AND NUM=2")),
              15);
    EXPECT_EQ(w->CurrentLineNum(), 2);
    // The sub-total line adds nothing to the order's stored total: 11.70 + 400.00.
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT FROM FENT_C WHERE ID_FACT=501")), QStringLiteral("411.7"));
}

TEST_F(PurchaseOrder, SupplierFiguresNeedASupplierCode) {
    order(501, QStringLiteral("00001"));
    // A purchase of 1000 plus 190 of VAT with no payment row, so all of it is due. The order of
    // 449.92 is not part of the balance, which is exactly 1 190.00.
    exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, "
                        "MT_TH) VALUES (90, '00001', '%1', 1, 2, 1, 1000, 190, 0, 0, 0)")
             .arg(d(QDate(today().year(), 1, 1))));
    auto w = open(501);
    {
        MsgBoxScript box;
        w->ShowSupplierBalance();
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_TRUE(box.texts()[0].startsWith(QStringLiteral("Le Solde du fournisseur, au ")));
        EXPECT_TRUE(box.texts()[0].endsWith(QStringLiteral(", est de : ****  1 190.00")))
            << box.texts()[0].toStdString();
    }
    // With no supplier code, both the balance and the other supplier figure return without showing
    // a message.
    w->edCdClient->clear();
    MsgBoxScript box;
    w->ShowSupplierBalance();
    w->mnCAFourClick();
    EXPECT_TRUE(box.texts().isEmpty());
}

TEST_F(PurchaseOrder, TheMenuItemsAndTheOpenersOpenTheirEditors) {
    order(501, QStringLiteral("00001"));
    addOrder(601, QStringLiteral("00001"), today(), 1, QStringLiteral("FENT_DP"));
    // The menu items "mnBC" and "mnDProf" are their lists' (RegisterPurchaseListsMenu):
    // the editors register their openers only.
    RegisterPurchaseOrdersMenu();
    // The handlers are used in the order the dialogs open, so they must match the two
    // OpenDocumentOf calls below; the first one casts to TFrmBC and relies on that.
    ModalScript modal({[](QDialog* d) {
                           EXPECT_EQ(static_cast<TFrmBC*>(d)->IdFact, 501);
                           return int(QDialog::Accepted);
                       },
                       [](QDialog* d) {
                           EXPECT_EQ(d->windowTitle(), QStringLiteral("Demande de Proforma"));
                           return int(QDialog::Accepted);
                       }});
    OpenDocumentOf(QStringLiteral("FENT_C"), nullptr, 501);
    OpenDocumentOf(QStringLiteral("FENT_DP"), nullptr, 601);
    // Compares names and order together, which also proves that exactly two dialogs were opened.
    EXPECT_EQ(modal.shown, (QStringList{QStringLiteral("FrmBC"), QStringLiteral("frmDProf")}));
}
