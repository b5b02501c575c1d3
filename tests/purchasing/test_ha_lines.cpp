// The purchase's lines and what follows them: the totals figures, the supplier
// payment row per mode, stock per article and depot through the line
// commands, the serial-number guards, the pseudo-lines, the sort that
// renumbers, last prices, and injected database failures that leave the
// stored rows and stock as they were.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include "platform/Format.h"
#include "sales/UAddArt.h"
#include "sales/ULastPrice.h"
#include "sales/UQte.h"
#include "ui/UListFrame.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "test_ha_fixture.h"

using namespace hatest;

namespace {
// Reads the window's figures and the stored lines as short texts and can make a table refuse a
// kind of statement. The tests write rows through the helpers of HaTest, open the window on them,
// work its buttons and dialogs, and then compare both the screen and the database.
class HaLines : public HaTest {
protected:
    QString labels(TFrmHA& w) {
        return QStringList{w.lblHTBrut->text(), w.lblRem->text(),    w.lblHT->text(),       w.lblTVA->text(),
                           w.lblTTC->text(),    w.lblTimbre->text(), w.lblTotAPayer->text()}
            .join(QLatin1Char('|'));
    }
    // Shorter than the reader of the import tests: NUM:ID_ART:QTE:AVOIR:CTL. An article line of a
    // purchase reads "1:8:12.00:1:1", a blank line "2:-1:0.00:0:", and lines are parted by commas.
    QString lines(qint64 id) {
        return text(QStringLiteral("SELECT LIST(NUM || ':' || ID_ART || ':' || CAST(QTE AS NUMERIC(15,2)) || ':' || "
                                   "AVOIR || ':' || COALESCE(TRIM(CTL), ''), ',') FROM (SELECT * FROM FDET_H WHERE "
                                   "ID_FACT=%1 ORDER BY NUM)")
                        .arg(id));
    }
    // Makes every statement of `table` on `event` fail, as a broken disk or a lost server would.
    void breakTable(const QString& table, const QString& event) {
        // Leaves two objects behind, E_PANNE and T_PANNE. The caller drops both before calling
        // again, the trigger first because it uses the exception.
        exec(QStringLiteral("CREATE EXCEPTION E_PANNE 'panne simulée'"));
        exec(QStringLiteral("CREATE TRIGGER T_PANNE FOR %1 ACTIVE BEFORE %2 POSITION 99 AS BEGIN EXCEPTION "
                            "E_PANNE; END")
                 .arg(table, event));
    }
};
} // namespace

TEST_F(HaLines, TotalsFollowTheDocumentedFigures) {
    struct Case {
        const char* name;
        std::function<void()> lines;
        const char* discount;
        // Index of the payment mode in cmbMP: 0 cash, 1 cheque, 2 term, 3 transfer.
        int mp;
        QString expected; // HT brut|Remise|HT|TVA|TTC|Timbre|A payer
    };
    // Traces: 3 x 0.3333 = 0.9999 is cut to 0.99. A 10 % header discount leaves 900 at 19 % and
    // 450 at 9 %, so VAT is 171.00 + 40.50 = 211.50. Oil tax of 2 on 10 units adds 20.00 to the
    // total but not to HT or TVA.
    const std::vector<Case> cases = {
        {"cut, never rounded", [this] { addPurchaseLine(11, 1, article, "3", "0.3333", "0"); }, "0", 2,
         "0.99|0.00|0.99|0.00|0.99|0.00|0.99"},
        {"line discount", [this] { addPurchaseLine(11, 1, article, "2", "100", "19", "15"); }, "0", 2,
         "200.00|30.00|170.00|32.30|202.30|0.00|202.30"},
        {"header discount per rate",
         [this] {
             addPurchaseLine(11, 1, article, "10", "100", "19");
             addPurchaseLine(11, 2, article, "5", "100", "9");
         },
         "10", 2, "1 500.00|150.00|1 350.00|211.50|1 561.50|0.00|1 561.50"},
        {"oil tax once in the total", [this] { addPurchaseLine(11, 1, article, "10", "5", "0", "0", 1, "2"); }, "0", 2,
         "50.00|0.00|50.00|0.00|70.00|0.00|70.00"},
        {"stamp duty in cash only", [this] { addPurchaseLine(11, 1, article, "10", "100", "0"); }, "0", 0,
         "1 000.00|0.00|1 000.00|0.00|1 000.00|10.00|1 010.00"},
    };
    // In force for all cases, so the 0.00 of stamp duty in the term cases comes from the mode, not
    // from a missing formula. In cash, 1 000.00 x 1/100 gives 10.00.
    WC().StampFormula = QStringLiteral("TTC*1/100");
    WC().StampDecimals = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM FDET_H"));
        exec(QStringLiteral("DELETE FROM FENT_H"));
        addPurchase(11, QStringLiteral("00001"), today(), 1, c.mp, 1, QStringLiteral("MANAGER"), "0", c.discount);
        // The lines are stored after their header and before the window opens, as the labels are
        // read from the window without any edit.
        c.lines();
        auto w = open(11);
        EXPECT_EQ(labels(*w), c.expected);
    }
}

TEST_F(HaLines, PaymentRowPerModeAfterEachHeaderChange) {
    addPurchase(11, QStringLiteral("00012"), today());
    addPurchaseLine(11, 1, article, "10", "100", "19"); // 1 190.00 to pay
    // One window serves all cases, so each save must replace or remove the row that the case
    // before left.
    auto w = open(11);
    const QString day = FormatDate(today());
    struct Case {
        const char* name;
        int mp;
        const char *bank, *ref, *verse;
        // Amount, text and cheque flag as payment() gives them; empty when no row may exist.
        QString row;
    };
    // A term purchase pays the amount typed, 1000.00, and the other modes the whole 1190.00. The
    // last text is 40 characters long: "Chq " 4, the bank 20, " N° " 4, which leaves 12 of the 20
    // digits. The flag is 1 for cheques alone.
    const std::vector<Case> cases = {
        {"term without amount paid: no row", 2, "", "", "0", ""},
        {"term with an amount paid", 2, "", "", "1000", "1000.00|Vers. Espèces|0"},
        {"cash: the total to pay", 0, "", "", "0", "1190.00|Pmt Achat N° 00012 du " + day + "|0"},
        {"cheque", 1, "BNA", "123", "0", "1190.00|Chq BNA N° 123|1"},
        {"transfer", 3, "CPA", "77", "0", "1190.00|Vir. CPA N° 77|0"},
        {"a long bank and number are cut to the column", 1, "BANQUE EXTERIEURE DA", "12345678901234567890", "0",
         "1190.00|Chq BANQUE EXTERIEURE DA N° 123456789012|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets all four fields in every case, so that no bank, number or amount is carried over
        // from the case before.
        editAndSave(*w, [&](TFrmHA& e) {
            e.cmbMP->setCurrentIndex(c.mp);
            e.edBnq->setText(QString::fromUtf8(c.bank));
            e.edChq->setText(QString::fromUtf8(c.ref));
            e.edMt_Verse->setText(QString::fromUtf8(c.verse));
        });
        EXPECT_EQ(w->EditState, QStringLiteral("B"));
        EXPECT_EQ(payment(QStringLiteral("00012")), c.row);
        // Less or equal because the first case has no row; a second row would mean that a save
        // added instead of replacing.
        EXPECT_LE(count(QStringLiteral("FVFR")), 1);
        // The row stands right after the purchase's own moment (10:00),
        // whenever it is written.
        if (!c.row.isEmpty()) {
            // The query gives the stored time itself when it differs, so a failure shows the wrong
            // value.
            EXPECT_EQ(text(QStringLiteral("SELECT IIF(TIME_VFR = TIME '10:00:01', 'right after', "
                                          "CAST(TIME_VFR AS VARCHAR(13))) FROM FVFR")),
                      QStringLiteral("right after"));
        }
    }
    // Renumbered: the row follows the number.
    editAndSave(*w, [](TFrmHA& e) { e.edNoFact->setText(QStringLiteral("13")); });
    // The number typed as 13 is stored as 00013. Nothing may stay under the old number, or the
    // supplier would be credited twice.
    EXPECT_EQ(payment(QStringLiteral("00012")), QString());
    EXPECT_EQ(payment(QStringLiteral("00013")), QStringLiteral("1190.00|Chq BANQUE EXTERIEURE DA N° 123456789012|1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_FOUR FROM FVFR")), 1);
    // Deleted: the row, the lines and their stock go with it.
    EXPECT_EQ(stock(article), QStringLiteral("110.00"));
    // Deleting a document asks twice, and both questions need a yes.
    MsgBoxScript box({mrYes, mrYes});
    w->btnDelFact->click();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette facture ?"),
                           QStringLiteral("Confirmer la suppression définitive de cette facture ?")}));
    EXPECT_FALSE(w->hasDocument());
    EXPECT_EQ(count(QStringLiteral("FVFR")), 0);
    EXPECT_EQ(count(QStringLiteral("FDET_H")), 0);
    // The ten units received are taken out again: 110 back to 100, and depot 1 back to 60.
    EXPECT_EQ(stock(article), QStringLiteral("100.00"));
    EXPECT_EQ(depotStock(1, article), QStringLiteral("60.00"));
}

TEST_F(HaLines, ACreditNoteHasNegativeTotalsPaymentRowAndTakesStockOut) {
    addPurchase(11, QStringLiteral("00003"), today(), 1, 0, -1);
    // A credit note's quantity is stored negative, so the stock goes down: 100 - 4 = 96, and 60 -
    // 4 = 56 in depot 1.
    addPurchaseLine(11, 1, article, "-4", "50", "0");
    auto w = open(11, -1);
    EXPECT_EQ(stock(article), QStringLiteral("96.00"));
    EXPECT_EQ(depotStock(1, article), QStringLiteral("56.00"));
    EXPECT_FALSE(w->edMt_Verse->isEnabled());
    // A save without any change, needed because the helpers store the purchase without a payment
    // row; saving writes it.
    editAndSave(*w, [](TFrmHA&) {});
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("-200.00"));
    EXPECT_EQ(payment(QStringLiteral("00003")),
              QStringLiteral("-200.00|Pmt Achat N° 00003 du ") + FormatDate(today()) + QStringLiteral("|0"));
}

// A saved line corrected through the line dialog keeps its price as the line
// column keeps it: only what the user changed changes.
TEST_F(HaLines, ALineCorrectedThroughTheDialogKeepsThePricesDecimals) {
    struct Case {
        const char* name;
        // Three and four decimals, more than the two of an amount, so a price rounded on its way
        // through the dialog would differ.
        const char* price;
        std::function<void(TfrmQte*)> change;
    } cases[] = {
        {"quantity changed", "60.125", [](TfrmQte* q) { q->edQte->setText(QStringLiteral("12")); }},
        {"depot changed", "33.3333",
         [this](TfrmQte* q) { q->cmbDepot->setCurrentIndex(q->cmbDepot->findData(depots[2])); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM FVFR"));
        exec(QStringLiteral("DELETE FROM FDET_H"));
        exec(QStringLiteral("DELETE FROM FENT_H"));
        addPurchase(11, QStringLiteral("00001"), today(), 1, 0);
        addPurchaseLine(11, 1, article, "10", c.price, "0");
        auto w = open(11);
        // No listed answers, with yes as the fallback for whatever the dialog may ask; this test
        // does not check the questions.
        MsgBoxScript box({}, mrYes);
        QString shown;
        ModalScript modal({[&](QDialog* d) {
            auto* q = qobject_cast<TfrmQte*>(d);
            if (!q) return int(QDialog::Rejected);
            q->show();
            // Read before the change is made, so it is the price as the dialog loaded it from the
            // line.
            shown = q->cmbPrix->currentText();
            c.change(q);
            // OkAction() tells whether the entry was accepted, and its answer closes the dialog,
            // so a refused entry leaves the line unchanged and fails the checks.
            return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }});
        w->Grid->setCurrentRowIndex(0);
        w->btnModifLine->click();
        // Compared as amounts, so the way the combo box formats the figure does not matter.
        EXPECT_EQ(Money::fromString(shown), Money::fromString(QString::fromLatin1(c.price))) << shown.toStdString();
        // The column keeps four decimals, so the expected text is padded with zeros up to the
        // point's position plus 5: "60.125" has its point at 2, giving width 7 and "60.1250".
        EXPECT_EQ(text(QStringLiteral("SELECT CAST(P_UNIT AS VARCHAR(20)) FROM FDET_H")),
                  QString::fromLatin1(c.price).leftJustified(QString::fromLatin1(c.price).indexOf('.') + 5,
                                                             QLatin1Char('0')));
    }
}

TEST_F(HaLines, AddingChangingAndDeletingLinesMovesArticleAndDepotStock) {
    addPurchase(11, QStringLiteral("00001"), today(), 1, 0);
    auto w = open(11);
    MsgBoxScript box({mrYes, mrYes, mrYes});
    // Added through the picker: the default depot, the perishable article's expiry date.
    ModalScript modal({[this](QDialog* d) {
                           // Steps are played in the order the dialogs open: the article picker,
                           // then the quantity dialog for the chosen article. Closing the picker
                           // with Rejected afterwards does not take the line back.
                           auto* p = qobject_cast<TfrmAddArt*>(d);
                           if (!p) return int(QDialog::Rejected);
                           EXPECT_EQ(p->DocKind, QStringLiteral("H"));
                           EXPECT_EQ(p->Avoir, 1);
                           EXPECT_EQ(p->IdParty, 1);
                           p->Prepare();
                           // Passing the article's id makes it the current row, so that
                           // ChooseCurrent() takes article 8.
                           p->List->refresh(QVariant(perishable));
                           p->ChooseCurrent();
                           return int(QDialog::Rejected);
                       },
                       [](QDialog* d) {
                           auto* q = qobject_cast<TfrmQte*>(d);
                           if (!q) return int(QDialog::Rejected);
                           q->show();
                           q->edQte->setText(QStringLiteral("12"));
                           q->cmbPrix->setEditText(QStringLiteral("20"));
                           // Without VAT the amount to pay equals quantity times price, here 12 x
                           // 20 = 240.00.
                           q->edTva->setText(QStringLiteral("0"));
                           q->edDlc->setText(QStringLiteral("31/12/2031"));
                           return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
                       }});
    w->btnAddLine->click();
    EXPECT_EQ(lines(11), QStringLiteral("1:8:12.00:1:1"));
    EXPECT_EQ(stock(perishable), QStringLiteral("12.00"));
    EXPECT_EQ(depotStock(1, perishable), QStringLiteral("12.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT DLC FROM FDET_H")), QStringLiteral("31/12/2031"));
    // Totals and payment row followed the line.
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '' FROM FENT_H")), QStringLiteral("240.00"));
    EXPECT_EQ(payment(QStringLiteral("00001")).section(QLatin1Char('|'), 0, 0), QStringLiteral("240.00"));

    // Changed: another quantity in the other depot.
    ModalScript change({[this](QDialog* d) {
        auto* q = qobject_cast<TfrmQte*>(d);
        if (!q) return int(QDialog::Rejected);
        // The dialog must open with the depot and expiry date stored by the first step; otherwise
        // a change of quantity could lose them.
        EXPECT_EQ(q->IdDepot, depots[1]);
        EXPECT_EQ(q->Dlc, QDate(2031, 12, 31));
        EXPECT_TRUE(q->IsPerissable);
        q->show();
        q->edQte->setText(QStringLiteral("5"));
        q->cmbDepot->setCurrentIndex(q->cmbDepot->findData(depots[2]));
        return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }});
    w->Grid->setCurrentRowIndex(0);
    w->btnModifLine->click();
    // The old 12 leave depot 1 and the new 5 enter depot 2, so a change of depot has to undo the
    // old line before counting the new one.
    EXPECT_EQ(stock(perishable), QStringLiteral("5.00"));
    EXPECT_EQ(depotStock(1, perishable), QStringLiteral("0.00"));
    EXPECT_EQ(depotStock(2, perishable), QStringLiteral("5.00"));
    EXPECT_EQ(payment(QStringLiteral("00001")).section(QLatin1Char('|'), 0, 0), QStringLiteral("100.00"));

    // Deleting line 2 of 4 closes the gap and takes its quantity out.
    addPurchaseLine(11, 2, article, "3", "10", "0");
    addPurchaseLine(11, 3, article, "4", "10", "0");
    addPurchaseLine(11, 4, perishable, "1", "10", "0", "0", 2);
    w->btnCancelClick();
    EXPECT_EQ(stock(article), QStringLiteral("107.00"));
    w->Grid->setCurrentRowIndex(1);
    box.calls.clear();
    w->btnDelLine->click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?")});
    EXPECT_EQ(lines(11), QStringLiteral("1:8:5.00:1:1,2:7:4.00:1:1,3:8:1.00:1:1"));
    // 107 less the 3 of the deleted line, all of them from depot 1.
    EXPECT_EQ(stock(article), QStringLiteral("104.00"));
    EXPECT_EQ(depotStock(1, article), QStringLiteral("64.00"));
    // What is left: 5 x 20 + 4 x 10 + 1 x 10 = 150.00.
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '' FROM FENT_H")), QStringLiteral("150.00"));
    EXPECT_EQ(w->LineCount, 3);
}

TEST_F(HaLines, SerialNumbersGuardTheDocumentAndOnlyThisPurchasesSerialsGuardItsLine) {
    addPurchase(11, QStringLiteral("00001"), today());
    addPurchaseLine(11, 1, article, "1", "10");
    addPurchaseLine(11, 2, perishable, "1", "10");
    // The second argument is the kind of document the serial belongs to: 0 for the purchases, 1
    // for the sale and 2 for the stock adjustment used below.
    addSerial(11, 0, article, QStringLiteral("S-1"));
    addSerial(11, 0, perishable, QStringLiteral("P-1"));
    // Another purchase's serial of the same article was sold.
    addPurchase(12, QStringLiteral("00002"), today());
    addSerial(12, 0, article, QStringLiteral("S-9"));
    addSerial(500, 1, article, QStringLiteral("S-9"));
    auto w = open(11);
    {
        MsgBoxScript box({mrYes});
        w->Grid->setCurrentRowIndex(0);
        w->btnDelLine->click();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?")});
        EXPECT_EQ(lines(11), QStringLiteral("1:8:1.00:1:1"));
        // The line's own serials went with it; the others stay.
        EXPECT_EQ(text(QStringLiteral("SELECT LIST(NO_SERIE, ',') FROM (SELECT NO_SERIE FROM T_NO_SERIE ORDER BY "
                                      "NO_SERIE)")),
                  QStringLiteral("P-1,S-9,S-9"));
    }
    // One of this purchase's serials used in a stock adjustment: line and document stay.
    addSerial(600, 2, perishable, QStringLiteral("P-1"));
    {
        // Two yes answers are at hand, yet neither deletion may reach its question: the guard
        // speaks first, and the texts show its two messages and nothing else.
        MsgBoxScript box({mrYes, mrYes});
        w->Grid->setCurrentRowIndex(0);
        w->btnDelLine->click();
        w->btnDelFact->click();
        EXPECT_EQ(box.texts(),
                  (QStringList{QStringLiteral("Des n° de série de cet article ont été vendus !\rIl faudra supprimés "
                                              "ces n° avant de supprimer cet article."),
                               QStringLiteral("Des n° de série de cet achat ont été vendus !\rIl faudra supprimés ces "
                                              "n° avant de supprimer cette facture.")}));
        EXPECT_EQ(lines(11), QStringLiteral("1:8:1.00:1:1"));
        EXPECT_TRUE(w->hasDocument());
    }
    // With the adjustment's serial gone, P-1 is free again and the same button now deletes the
    // purchase.
    exec(QStringLiteral("DELETE FROM T_NO_SERIE WHERE ID_FACT=600"));
    MsgBoxScript box({mrYes, mrYes});
    w->btnDelFact->click();
    EXPECT_FALSE(w->hasDocument());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE WHERE ID_FACT=11")), 0);
    // The two left are S-9 of purchase 12 and S-9 of the sale; serials of other documents are not
    // touched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE")), 2);
}

TEST_F(HaLines, ExtrasInsertPseudoLinesOfTheirOwnValuesOnASavedDocumentOnly) {
    addPurchase(11, QStringLiteral("00001"), today(), 1, 0);
    auto w = open(11);
    // Without lines: at line 1.
    w->mnInsS_Tot->trigger();
    // Article -1, no quantity, AVOIR 0, and CTL 5, the mark of a subtotal line; a blank line has
    // an empty CTL.
    EXPECT_EQ(lines(11), QStringLiteral("1:-1:0.00:0:5"));
    // Trimming the end alone removes the column's padding and keeps the leading blanks, so the
    // length is 14 + 7 = 21.
    EXPECT_EQ(text(QStringLiteral("SELECT CHAR_LENGTH(TRIM(TRAILING FROM DESIG)) || '|' || TRIM(DESIG) FROM FDET_H")),
              QStringLiteral("21|S/TOTAL")); // 14 blanks before the word
    addPurchaseLine(11, 2, article, "2", "100", "0");
    w->btnCancelClick();
    // Taken after the article line was read in, so that the comparison below is with a real
    // amount.
    const QString totals = w->lblTotAPayer->text();
    // Row 1 is the article's line. The blank line takes its number 2 and pushes it to 3, and the
    // cursor stays on the new line.
    w->Grid->setCurrentRowIndex(1);
    w->mnInsBlankLine->trigger();
    EXPECT_EQ(lines(11), QStringLiteral("1:-1:0.00:0:5,2:-1:0.00:0:,3:7:2.00:1:1"));
    EXPECT_EQ(w->CurrentLineNum(), 2);
    EXPECT_EQ(w->lblTotAPayer->text(), totals);
    // Renumbering updates the article's line as well, and that must not count its two units a
    // second time.
    EXPECT_EQ(stock(article), QStringLiteral("102.00"));
    // A document being typed has no place for them.
    w->btnNewClick();
    w->mnInsBlankLine->trigger();
    EXPECT_EQ(count(QStringLiteral("FDET_H")), 3);
}

TEST_F(HaLines, ClickingAColumnTitleRenumbersTheStoredLines) {
    addPurchase(11, QStringLiteral("00001"), today());
    // Prices 30, 10, 20 are in neither order, so both the ascending and the descending sort have
    // to move lines.
    addPurchaseLine(11, 1, article, "1", "30", "0");
    addPurchaseLine(11, 2, perishable, "1", "10", "0");
    addPurchaseLine(11, 3, article, "1", "20", "0");
    auto w = open(11);
    // Sends the header's signal in place of a mouse click. The ASSERT leaves this lambda and not
    // the test, which then fails on the price order.
    auto click = [&] {
        const int column = w->Grid->columnOfField(QStringLiteral("LIB_PU"));
        ASSERT_GE(column, 0);
        Q_EMIT w->Grid->horizontalHeader()->sectionClicked(column);
    };
    // Reads the prices by stored number, not as the grid shows them: sorting the display alone
    // would leave 30, 10, 20.
    auto prices = [&] {
        return text(
            QStringLiteral("SELECT LIST(CAST(P_UNIT AS NUMERIC(15,2)), ',') FROM (SELECT P_UNIT FROM FDET_H "
                           "ORDER BY NUM)"));
    };
    click();
    EXPECT_EQ(prices(), QStringLiteral("10.00,20.00,30.00"));
    click();
    EXPECT_EQ(prices(), QStringLiteral("30.00,20.00,10.00")); // the second click: descending
    // A fresh window reads the lines by number, so it starts with the order left by the last
    // click.
    auto again = open(11);
    EXPECT_EQ(again->Grid->queryModel()->fieldValue(0, QStringLiteral("P_UNIT")).value<Money>(), Money(30));
}

TEST_F(HaLines, ALastPriceOfTheSupplierRewritesTotalsAndPaymentRow) {
    addPurchase(11, QStringLiteral("00001"), today(), 1, 0);
    addPurchaseLine(11, 1, article, "2", "100", "0");
    auto w = open(11);
    // Writes the totals and payment row for 200.00 first, so the figures below show a rewrite and
    // not a first write.
    editAndSave(*w, [](TFrmHA&) {});
    ModalScript modal({[](QDialog* d) {
        auto* l = qobject_cast<TfrmLastPrice*>(d);
        if (!l) return int(QDialog::Rejected);
        EXPECT_EQ(l->Side, QStringLiteral("F"));
        EXPECT_EQ(l->IdParty, 1);
        // The dialog hands the chosen price back in this field together with Accepted; 2 x 80
        // makes the 160.00 expected below.
        l->Price = Money::fromString(QStringLiteral("80"));
        return int(QDialog::Accepted);
    }});
    w->Grid->setCurrentRowIndex(0);
    w->mnLastPrice->trigger();
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '' FROM FENT_H")), QStringLiteral("160.00"));
    EXPECT_EQ(payment(QStringLiteral("00001")).section(QLatin1Char('|'), 0, 0), QStringLiteral("160.00"));
}

TEST_F(HaLines, AFailureInjectedInASaveALineDeleteOrAPaymentRowLeavesTheStoredRows) {
    addPurchase(11, QStringLiteral("00001"), today(), 1, 0);
    addPurchaseLine(11, 1, article, "2", "100", "0");
    addPurchaseLine(11, 2, article, "3", "100", "0");
    {
        auto w = open(11);
        // Gives the purchase a payment row of 200 + 300 = 500.00 before anything is broken.
        editAndSave(*w, [](TFrmHA&) {});
    }
    const QString before = payment(QStringLiteral("00001"));
    // Makes sure the row exists: with an empty text, the comparison after each failure would hold
    // for a missing row as well.
    EXPECT_EQ(before.section(QLatin1Char('|'), 0, 0), QStringLiteral("500.00"));
    struct Case {
        const char* name;
        const char *table, *event;
        std::function<void(TFrmHA&)> act;
    };
    // The first two fail on the statement the user asked for. In the third the line's delete
    // itself succeeds and the payment row that follows fails, so the line, its number and its
    // stock must all come back.
    const std::vector<Case> cases = {
        {"header save", "FENT_H", "UPDATE",
         [this](TFrmHA& w) {
             w.btnEditClick();
             w.edNoFact->setText(QStringLiteral("00009"));
             w.cmbMP->setCurrentIndex(1);
             MsgBoxScript box({mrYes, mrYes});
             w.btnSave->click();
             EXPECT_GE(box.calls.size(), 2u); // the question, then the engine's message
         }},
        {"line delete", "FDET_H", "DELETE",
         [](TFrmHA& w) {
             MsgBoxScript box({mrYes});
             w.Grid->setCurrentRowIndex(0);
             w.btnDelLine->click();
         }},
        {"payment row", "FVFR", "INSERT",
         [](TFrmHA& w) {
             MsgBoxScript box({mrYes});
             w.Grid->setCurrentRowIndex(0);
             w.btnDelLine->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up before the window opens, and dropped at the end of the pass so that the next case
        // can use the same names.
        breakTable(QLatin1String(c.table), QLatin1String(c.event));
        auto w = open(11);
        c.act(*w);
        // Number and mode were changed on screen to 00009 and cheque; neither may be stored.
        EXPECT_EQ(text(QStringLiteral("SELECT NOFACT || '|' || MP FROM FENT_H")), QStringLiteral("00001|0"));
        EXPECT_EQ(lines(11), QStringLiteral("1:7:2.00:1:1,2:7:3.00:1:1"));
        // 100 plus the 2 and 3 of the stored lines, so a line delete that was undone must have put
        // its stock back too.
        EXPECT_EQ(stock(article), QStringLiteral("105.00"));
        EXPECT_EQ(depotStock(1, article), QStringLiteral("65.00"));
        EXPECT_EQ(payment(QStringLiteral("00001")), before);
        exec(QStringLiteral("DROP TRIGGER T_PANNE"));
        exec(QStringLiteral("DROP EXCEPTION E_PANNE"));
    }
}

TEST_F(HaLines, TheDefaultGridAndTheStockFigureOfTheCurrentLine) {
    addPurchase(11, QStringLiteral("00001"), today());
    addPurchaseLine(11, 1, article, "2", "100");
    addPurchaseLine(11, 2, perishable, "3", "10");
    exec(QStringLiteral("UPDATE FART SET STK_AL=102 WHERE ID_ART=%1").arg(article)); // its stock is at the alert
    auto w = open(11);
    // Fixes both the set and the order of the columns shown by default.
    EXPECT_EQ(
        w->Grid->visibleFieldNames(),
        (QStringList{"NUM", "LIB_ID_ART", "LIB_DESIG", "LIB_QTE", "LIB_PU", "LIB_TVA", "LIB_REMISE", "LIB_TOTAL"}));
    EXPECT_EQ(w->Grid->columnTitle(w->Grid->columnOfField(QStringLiteral("LIB_ID_ART"))), QStringLiteral("Code"));
    w->Grid->setCurrentRowIndex(0);
    // 100 + 2 received equals the alert level of 102, so red begins at the level itself and not
    // below it.
    EXPECT_EQ(w->lblStocks->text(), QStringLiteral("102.00"));
    EXPECT_TRUE(w->lblStocks->styleSheet().contains(QStringLiteral("red")));
    w->Grid->setCurrentRowIndex(1);
    EXPECT_EQ(w->lblStocks->text(), QStringLiteral("3.00"));
    EXPECT_TRUE(w->lblStocks->styleSheet().contains(QStringLiteral("black")));
    // The sale value: each line at the article's sale price with its VAT.
    EXPECT_EQ(w->lblVente->text(), QStringLiteral("535.50")); // 2 x 178.50 + 3 x 59.50
}

// A discounted line shows the amount the purchase counts for it (its net
// price cut to the cent, times the quantity): the lines add up to the net HT.
TEST_F(HaLines, ADiscountedLineShowsTheAmountTheTotalsCount) {
    addPurchase(11, QStringLiteral("00001"), today());
    addPurchaseLine(11, 1, article, "7", "20.33", "9", "3.5");
    auto w = open(11);
    // The column is looked up by field name, so its place in the model does not matter. If it were
    // missing, `line` would stay empty and the check would fail.
    UQueryModel* m = w->Grid->queryModel();
    QString line;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->fieldName(c) == QLatin1String("LIB_TOTAL")) line = m->displayText(0, c);
    EXPECT_EQ(line, QStringLiteral("137.27")); // 7 x 19.61, not 7 x 20.33 x 0.965 = 137.32
    // The same figure in the totals: 20.33 less 3.5 % is 19.61845, cut to 19.61, and 7 x 19.61 =
    // 137.27.
    EXPECT_EQ(w->lblHT->text(), QStringLiteral("137.27"));
}

// The milliseconds are dropped before the second is added. The last second of the day stays as it
// is, since QTime would wrap round to 00:00:00 and the row would sort before its own purchase.
TEST(HaPaymentRowTime, OneSecondLaterWithinTheDay) {
    const struct {
        QTime now, row;
    } cases[] = {{QTime(10, 0, 0), QTime(10, 0, 1)},
                 {QTime(12, 30, 15, 800), QTime(12, 30, 16)},
                 {QTime(23, 59, 58), QTime(23, 59, 59)},
                 {QTime(23, 59, 59, 500), QTime(23, 59, 59)}};
    for (const auto& c : cases) EXPECT_EQ(PaymentRowTime(c.now), c.row) << c.now.toString().toStdString();
}

TEST_F(HaLines, AfterTheBarcodeEntryTotalsAndPaymentRowAreRewrittenEvenWithoutANewLine) {
    addPurchase(11, QStringLiteral("00001"), today(), 1, 0);
    addPurchaseLine(11, 1, article, "2", "100", "0");
    auto w = open(11);
    EXPECT_EQ(payment(QStringLiteral("00001")), QString()); // stored without the editor
    // Closes the barcode entry at once, so no line is added and whatever gets written comes from
    // the command's closing steps.
    ModalScript modal({[](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmQte_Code_B"));
        return int(QDialog::Rejected);
    }});
    w->btnAddLine_CB->click();
    EXPECT_EQ(modal.shown.size(), 1u);
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '' FROM FENT_H")), QStringLiteral("200.00"));
    EXPECT_EQ(payment(QStringLiteral("00001")).section(QLatin1Char('|'), 0, 0), QStringLiteral("200.00"));
}

// A quantity received keeps the article's precision in every figure it
// reaches: the stock, the depot's stock and the article's entries (QTE_IN),
// and the entries go back exactly when the line goes.
TEST_F(HaLines, AQuantityReceivedKeepsItsPrecisionInTheArticlesEntries) {
    // Read as text and turned into Money, so the comparison is exact; the COALESCE makes an
    // article without entries count as 0.
    auto entries = [&] {
        return Money::fromString(
            text(QStringLiteral("SELECT COALESCE(QTE_IN, 0) FROM FART WHERE ID_ART=%1").arg(article)));
    };
    // The checks use the difference from this figure and so do not depend on the entries the
    // article starts with.
    const Money before = entries();
    addPurchase(11, QStringLiteral("00001"), today());
    addPurchaseLine(11, 1, article, "20.125", "10", "0");
    EXPECT_EQ(entries() - before, Money::fromString(QStringLiteral("20.125")));
    // Plain SQL without a window: the database itself keeps the entries in step. Going from 20.125
    // to 3.125 must leave exactly 3.125, and a figure rounded to two decimals on the way would
    // show here.
    exec(QStringLiteral("UPDATE FDET_H SET QTE = 3.125 WHERE ID_FACT=11"));
    EXPECT_EQ(entries() - before, Money::fromString(QStringLiteral("3.125")));
    exec(QStringLiteral("DELETE FROM FDET_H WHERE ID_FACT=11"));
    EXPECT_EQ(entries(), before);
}
