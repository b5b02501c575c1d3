// Adding lines to the sales invoice by barcode and through the quick article
// entry, driven from the line bar and the pop-up: what the editor hands the
// dialogs, each line landing with the header's totals, the payment row and
// the stock in one writing step, the credit ceiling counting the invoice
// once, and the common guard from every entry point. Also the line bar's
// figures that follow the current line (stock, margin) and the brand column.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include "core/UDM.h"
#include "core/USession.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "sales/UAddArt_Quick.h"
#include "sales/UFact.h"
#include "sales/UQte_Code_B.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

// The tests open an invoice window on a prepared invoice and use its buttons and pop-up actions.
// These open the barcode or quick entry dialog, whose scripted step runs inside the click, enters
// lines and closes the dialog. The results are then read from three places that must agree: the
// database rows, the window's labels and its line count. Invoice 1001 starts at 1230.00 plus
// 233.70 tax, and the figures expected later build on that.
const QString kBarcode = QStringLiteral("6130000000011");

class CodeBFrame : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // There is no WHERE, so every article present at this point gets the barcode, the 19 %
        // rate and the price of 100. Articles inserted later by a test don't.
        exec(QStringLiteral("UPDATE FART SET CODE_B='%1', TVA=19, P_VENTE=100").arg(kBarcode));
        // Three lines at 19 %: 1000, 200 and 30 (1230.00 + 233.70 = 1463.70).
        addInvoice(1001, QStringLiteral("000001"), today());
        addLine(QStringLiteral("FDET"), 1001, 1, "1", "1000");
        addLine(QStringLiteral("FDET"), 1001, 2, "1", "200");
        addLine(QStringLiteral("FDET"), 1001, 3, "1", "30");
    }
    // The lines were inserted directly by SQL, so the header has no matching totals until
    // AfterLinesChanged() writes them. A failure there is reported, but the window is still
    // returned.
    std::unique_ptr<TFrmFact> open(qint64 id = 1001, int avoir = 1) {
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = id;
        w->Avoir = avoir;
        w->show();
        EXPECT_TRUE(w->AfterLinesChanged()); // the header's totals as the lines give them
        return w;
    }
    // "price x qty" of the lines in NUM order.
    QString lines(qint64 id = 1001) {
        // Both values are cast to INTEGER, so this text suits only lines with whole prices and
        // quantities. The inner query sorts by NUM before LIST joins the rows.
        return text(QStringLiteral("SELECT LIST(R, ',') FROM (SELECT CAST(P_UNIT AS INTEGER) || 'x' || "
                                   "CAST(QTE AS INTEGER) AS R FROM FDET WHERE ID_FACT=%1 ORDER BY NUM)")
                        .arg(id));
    }
    QString header(qint64 id = 1001) {
        // Joining with a NULL gives NULL in SQL, so the expected text can only appear when both
        // totals have been written.
        return text(QStringLiteral("SELECT MTHT || '|' || MTTVA FROM FENT WHERE ID_FACT=%1").arg(id));
    }
    // The payment row's key is F followed by the invoice number, here 000001.
    QString payment() { return text(QStringLiteral("SELECT MONTANT || '' FROM FVCR WHERE ID='F000001'")); }
    Money stock() { return Money::fromString(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=7"))); }
    // Gives a null pointer for an unknown name, and the callers use the result unchecked, so the
    // names must match the window's actions exactly.
    static QAction* action(QWidget* w, const char* name) { return w->findChild<QAction*>(QLatin1String(name)); }

    // One scan in the barcode window: the code looked up, quantity and price typed, OK.
    static bool scan(TfrmQte_Code_B* d, const QString& qty, const QString& price) {
        // Setting the text presses no key, so the lookup has to be called explicitly.
        d->edCode->setText(kBarcode);
        if (!d->LookUp()) return false;
        // Quantity and price come after the lookup, because the lookup fills in the proposed
        // values and would replace what was typed.
        d->edQte->setText(qty);
        d->cmbPrix->setEditText(price);
        return d->OkAction();
    }
    // One line in the quick entry: the article chosen, quantity and price typed, OK.
    static bool quick(TfrmAddArt_Quick* d, const QString& qty, const QString& price) {
        // The row is searched by article id, so the order of the list doesn't matter; a missing
        // article counts as a refused entry.
        const int row = d->articles->findRow(QStringLiteral("ID_ART"), 7);
        if (row < 0) return false;
        // The row must be current before the fields are filled, since the entry applies to the
        // selected article.
        d->grid->setCurrentRowIndex(row);
        d->edQte->setText(qty);
        d->edPrix->setText(price);
        return d->OkAction();
    }
};

} // namespace

TEST_F(CodeBFrame, BarcodeLinesFromTheBarAndThePopUpLandWithTotalsPaymentRowAndStock) {
    auto w = open();
    // The three prepared lines of one unit each are already deducted.
    EXPECT_EQ(stock(), Money(97));
    ASSERT_TRUE(w->btnAddLine_CB->isEnabled());
    EXPECT_EQ(w->btnAddLine_CB->toolTip(), QStringLiteral("insérer une nouvelle ligne facture par code barre "));
    QString headerInsideTheDialog;
    ModalScript modal({[&](QDialog* dlg) {
        // A dialog of another type is reported and closed at once, so the click returns and the
        // test can go on without using a null pointer.
        auto* d = qobject_cast<TfrmQte_Code_B*>(dlg);
        EXPECT_NE(d, nullptr);
        if (!d) return int(QDialog::Rejected);
        // What the invoice hands over.
        EXPECT_EQ(d->Mode, QStringLiteral("I"));
        EXPECT_EQ(d->DocKind, QStringLiteral("V"));
        EXPECT_EQ(d->DetailTable, QStringLiteral("FDET"));
        EXPECT_EQ(d->IdFact, 1001);
        EXPECT_EQ(d->IdParty, 1);
        EXPECT_TRUE(d->PartyName.contains(QStringLiteral("CLIENT UN")));
        EXPECT_EQ(d->Avoir, 1);
        EXPECT_EQ(d->DocTotal, Money::fromString(QStringLiteral("1463.70")));
        EXPECT_EQ(d->LineCount, 3);
        // No article is chosen yet, and -1 marks both the id and the sale price as not set.
        EXPECT_EQ(d->IdArt, -1);
        EXPECT_EQ(d->PVente, Money(-1));
        EXPECT_TRUE(scan(d, QStringLiteral("2"), QStringLiteral("100")));
        // The line came with the header's totals, before the window closed.
        headerInsideTheDialog = header();
        EXPECT_TRUE(scan(d, QStringLiteral("1"), QStringLiteral("100"))); // the same price: added to the line
        // The dialog is rejected although two lines were written: each line is stored by its own
        // OK, so the way the window closes must not undo it.
        return int(QDialog::Rejected);
    }});
    {
        MsgBoxScript box;
        w->btnAddLine_CB->click();
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('/')).toStdString();
    }
    // After the first scan of 2 x 100 the net is 1230 + 200 = 1430, and 19 % of that is 271.70.
    EXPECT_EQ(headerInsideTheDialog, QStringLiteral("1430.00|271.70"));
    EXPECT_EQ(lines(), QStringLiteral("1000x1,200x1,30x1,100x3"));
    // The second scan adds one more unit: 1530 net and 290.70 tax, which makes the 1820.70 of the
    // payment row.
    EXPECT_EQ(header(), QStringLiteral("1530.00|290.70"));
    EXPECT_EQ(payment(), QStringLiteral("1820.70"));
    EXPECT_EQ(stock(), Money(94));
    // Two scans added one line, because the second was merged into the first.
    EXPECT_EQ(w->LineCount, 4);
    // One line count in the window: the invoice's own panel.
    EXPECT_EQ(w->StatusPanels[4]->text(), QStringLiteral("4 Art."));
    EXPECT_TRUE(w->StatusPanels[3]->text().isEmpty()) << w->StatusPanels[3]->text().toStdString();
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 820.70"));

    // The pop-up's entry: another price makes a second line.
    modal.push([&](QDialog* dlg) {
        auto* d = qobject_cast<TfrmQte_Code_B*>(dlg);
        EXPECT_NE(d, nullptr);
        if (!d) return int(QDialog::Rejected);
        // The dialog is opened anew and must receive the count left by the first round, not the
        // one from when the invoice was opened.
        EXPECT_EQ(d->LineCount, 4);
        EXPECT_TRUE(scan(d, QStringLiteral("1"), QStringLiteral("50")));
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(action(w.get(), "mnAddLine_CB")->isEnabled());
    EXPECT_EQ(action(w.get(), "mnAddLine_CB")->text(), QStringLiteral("Ajouter un article par code barre"));
    action(w.get(), "mnAddLine_CB")->trigger();
    EXPECT_EQ(lines(), QStringLiteral("1000x1,200x1,30x1,100x3,50x1"));
    // 1530 + 50 = 1580 with 300.20 tax, so 1880.20 to pay.
    EXPECT_EQ(header(), QStringLiteral("1580.00|300.20"));
    EXPECT_EQ(payment(), QStringLiteral("1880.20"));
    EXPECT_EQ(stock(), Money(93));
    // One line count in the window: the invoice's own panel.
    EXPECT_EQ(w->StatusPanels[4]->text(), QStringLiteral("5 Art."));
    EXPECT_TRUE(w->StatusPanels[3]->text().isEmpty()) << w->StatusPanels[3]->text().toStdString();
}

TEST_F(CodeBFrame, OnACreditNoteBothEntriesStoreNegativeQuantitiesAndLowerTheTotals) {
    addInvoice(1002, QStringLiteral("000002"), today(), 1, 0, -1);
    // The prepared line has the form of a stored credit note line: a negative QTE with AVOIR at 1.
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(1002, 1, 7, -1, 1000, 19, 0, 1, '1')"));
    // With this setting the plain add button opens the quick entry, so one test covers both
    // dialogs.
    WC().QuickArticleEntry = true;
    auto w = open(1002, -1);
    EXPECT_EQ(stock(), Money(98)); // 97 sold, 1 back
    // The steps are used in the order the dialogs open, so the barcode button has to be clicked
    // first.
    ModalScript modal({[](QDialog* dlg) {
                           auto* d = qobject_cast<TfrmQte_Code_B*>(dlg);
                           EXPECT_NE(d, nullptr);
                           if (!d) return int(QDialog::Rejected);
                           EXPECT_EQ(d->Avoir, -1);
                           // The quantity is typed as a positive number and the dialog turns it
                           // into -2.
                           EXPECT_TRUE(scan(d, QStringLiteral("2"), QStringLiteral("100")));
                           return int(QDialog::Rejected);
                       },
                       [](QDialog* dlg) {
                           auto* d = qobject_cast<TfrmAddArt_Quick*>(dlg);
                           EXPECT_NE(d, nullptr);
                           if (!d) return int(QDialog::Rejected);
                           EXPECT_EQ(d->Avoir, -1);
                           EXPECT_TRUE(d->IsCreditNote);
                           EXPECT_TRUE(quick(d, QStringLiteral("3"), QStringLiteral("10")));
                           return int(QDialog::Rejected);
                       }});
    MsgBoxScript box({}, mrYes);
    w->btnAddLine_CB->click();
    w->btnAddLine->click();
    EXPECT_EQ(modal.shown, (QStringList{QStringLiteral("frmQte_Code_B"), QStringLiteral("frmAddArt_Quick")}));
    EXPECT_EQ(lines(1002), QStringLiteral("1000x-1,100x-2,10x-3"));
    // -1000 - 200 - 30 = -1230, and the tax follows at -233.70.
    EXPECT_EQ(header(1002), QStringLiteral("-1230.00|-233.70"));
    // The returns add to the stock: 98 + 2 + 3 = 103.
    EXPECT_EQ(stock(), Money(103));
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("-1 463.70"));
}

TEST_F(CodeBFrame, QuickEntryReplacesThePickerWhenAskedAndEachLineLandsWithTotalsAndPaymentRow) {
    WC().QuickArticleEntry = true;
    auto w = open();
    // DocRunningTotal is shared between windows. The stale 5 makes it visible whether the invoice
    // sets its own total before opening the entry.
    DocRunningTotal = Money(5); // whatever another window left
    Money runningAtOpen;
    ModalScript modal({[&](QDialog* dlg) {
        auto* d = qobject_cast<TfrmAddArt_Quick*>(dlg);
        EXPECT_NE(d, nullptr);
        if (!d) return int(QDialog::Rejected);
        // Copied while the dialog is open, because the value that matters is the one the entry
        // starts from.
        runningAtOpen = DocRunningTotal;
        EXPECT_EQ(d->DocKind, QStringLiteral("V"));
        EXPECT_EQ(d->DetailTable, QStringLiteral("FDET"));
        EXPECT_EQ(d->IdFact, 1001);
        EXPECT_EQ(d->IdParty, 1);
        EXPECT_TRUE(d->CheckStock);
        EXPECT_EQ(d->RunningTotal, Money::fromString(QStringLiteral("1463.70")));
        // The entry receives the invoice's own label object, not a copy of its text.
        EXPECT_EQ(d->TotalLabel, w->lblTotAPayer);
        EXPECT_TRUE(quick(d, QStringLiteral("2"), QStringLiteral("100")));
        EXPECT_EQ(header(), QStringLiteral("1430.00|271.70")); // with its line, in its step
        return int(QDialog::Rejected);
    }});
    MsgBoxScript box({}, mrYes); // the article is on the invoice already: add it again
    action(w.get(), "mnAddLine")->trigger();
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmAddArt_Quick")});
    EXPECT_EQ(runningAtOpen, Money::fromString(QStringLiteral("1463.70")));
    EXPECT_EQ(lines(), QStringLiteral("1000x1,200x1,30x1,100x2"));
    // 1230 + 200 = 1430 net and 271.70 tax give the 1701.70 checked in the payment row and on the
    // label.
    EXPECT_EQ(header(), QStringLiteral("1430.00|271.70"));
    EXPECT_EQ(payment(), QStringLiteral("1701.70"));
    EXPECT_EQ(stock(), Money(95));
    EXPECT_EQ(w->LineCount, 4);
    // One line count in the window: the invoice's own panel.
    EXPECT_EQ(w->StatusPanels[4]->text(), QStringLiteral("4 Art."));
    EXPECT_TRUE(w->StatusPanels[3]->text().isEmpty()) << w->StatusPanels[3]->text().toStdString();
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 701.70"));

    // Without the setting the picker opens.
    WC().QuickArticleEntry = false;
    // The list of shown dialogs is emptied so that the next check sees only the one opened by the
    // following click.
    modal.shown.clear();
    w->btnAddLine->click();
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmAddArt")});
}

TEST_F(CodeBFrame, ALineWhoseTotalsCannotBeWrittenIsNotWrittenByEitherEntry) {
    // The header refuses the totals one more line would give.
    auto w = open();
    // The constraint is added after open() has stored 1230, which it still allows. One more line
    // of 100 would give 1330 and make the header update fail after a valid entry. NULL is let
    // through for headers without totals.
    exec(QStringLiteral("ALTER TABLE FENT ADD CONSTRAINT CHK_TEST_HT CHECK (MTHT IS NULL OR MTHT <= 1230)"));
    WC().QuickArticleEntry = true;
    // Ties a button to the step that answers its dialog, so both entries go through the same
    // checks.
    struct Entry {
        const char* name;
        QPushButton* button;
        ModalScript::Step step;
    };
    const Entry entries[] = {
        {"barcode", w->btnAddLine_CB,
         [](QDialog* dlg) {
             auto* d = qobject_cast<TfrmQte_Code_B*>(dlg);
             EXPECT_NE(d, nullptr);
             if (d) {
                 // The failure has to reach the caller: OkAction() returns false instead of
                 // reporting the line as added.
                 EXPECT_FALSE(scan(d, QStringLiteral("1"), QStringLiteral("100")));
             }
             return int(QDialog::Rejected);
         }},
        {"quick", w->btnAddLine,
         [](QDialog* dlg) {
             auto* d = qobject_cast<TfrmAddArt_Quick*>(dlg);
             EXPECT_NE(d, nullptr);
             if (d) {
                 EXPECT_FALSE(quick(d, QStringLiteral("1"), QStringLiteral("100")));
             }
             return int(QDialog::Rejected);
         }},
    };
    // Both entries run on the same window and invoice, so the second also shows that the first
    // failure left nothing behind.
    for (const Entry& e : entries) {
        ModalScript modal({e.step});
        MsgBoxScript box({}, mrYes);
        e.button->click();
        EXPECT_FALSE(box.texts().isEmpty()) << e.name; // the engine's message
        // The line, the header, the payment row and the stock must be undone together. A line left
        // without its totals would show here as a fourth entry.
        EXPECT_EQ(lines(), QStringLiteral("1000x1,200x1,30x1")) << e.name;
        EXPECT_EQ(header(), QStringLiteral("1230.00|233.70")) << e.name;
        EXPECT_EQ(payment(), QStringLiteral("1463.70")) << e.name;
        EXPECT_EQ(stock(), Money(97)) << e.name;
        // The window's own figures must stay as they were too, not only the database.
        EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 463.70")) << e.name;
        EXPECT_EQ(w->LineCount, 3) << e.name;
    }
}

TEST_F(CodeBFrame, TheCreditCeilingCountsTheShownInvoiceOnce) {
    // Payment mode 2 is handed to the dialog as MPIndex, and in this test the credit ceiling
    // applies to it.
    exec(QStringLiteral("UPDATE FENT SET MP=2 WHERE ID_FACT=1001"));
    WC().CreditLimitAction = 1;
    Money balance;
    {
        // This first window only serves to write the invoice's totals, so that the balance read
        // next includes its 1463.70. It is closed before the ceiling is set.
        auto w = open();
        balance = PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 1, SessionToday(), QTime(), WC().ExerciseYear);
    }
    // Room for one more line of 119.00 but not two.
    exec(QStringLiteral("UPDATE FCL SET CREDIT_MAX=%1 WHERE ID_CLIENT=1").arg((balance + Money(150)).toString(2)));
    // Opened after the UPDATE, so that the window reads the new ceiling.
    auto w = open();
    ModalScript modal({[&](QDialog* dlg) {
        auto* d = qobject_cast<TfrmQte_Code_B*>(dlg);
        EXPECT_NE(d, nullptr);
        if (!d) return int(QDialog::Rejected);
        EXPECT_EQ(d->MPIndex, 2);
        EXPECT_EQ(d->CreditMax, balance + Money(150));
        // The balance is handed over without this invoice, whose total travels in DocRunningTotal.
        // The two add up to the full balance; leaving the invoice in both would count it twice.
        EXPECT_EQ(d->PartyBalance, balance - Money::fromString(QStringLiteral("1463.70")));
        EXPECT_EQ(DocRunningTotal, Money::fromString(QStringLiteral("1463.70")));
        // One line costs 100 x 1.19 = 119, within the margin of 150. A second would bring it to
        // 238 and is refused. Were the invoice counted twice, the first would already fail.
        EXPECT_TRUE(scan(d, QStringLiteral("1"), QStringLiteral("100")));
        EXPECT_FALSE(scan(d, QStringLiteral("1"), QStringLiteral("100")));
        return int(QDialog::Rejected);
    }});
    MsgBoxScript box;
    w->btnAddLine_CB->click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce client a dépassé le seuil maximum autorisé !")});
    EXPECT_EQ(lines(), QStringLiteral("1000x1,200x1,30x1,100x1"));
}

TEST_F(CodeBFrame, EveryAddEntryPassesTheCommonGuard) {
    // One reason for refusing: set() prepares it in the database before the window is built, and
    // message is the only text the user may see.
    struct Refusal {
        const char* name;
        std::function<void()> set;
        QString message;
    };
    const Refusal refusals[] = {
        {"no write right", [&] { denyWrite(QStringLiteral("mnFact")); }, kDenied},
        {"saved invoices may not change", [&] { denyDocRight(QStringLiteral("FACT_ONCE_FV")); },
         QStringLiteral("La facture ne peut pas être modifiée !")},
        {"another user's invoice",
         [&] {
             // Clearing T_SECUR between cases doesn't undo this change of owner or the added
             // invoice, so this case has to stay last.
             exec(QStringLiteral("UPDATE FENT SET USERID='AUTRE' WHERE ID_FACT=1001"));
             addInvoice(1005, QStringLiteral("000005"), today());
             denyDocRight(QStringLiteral("FACT_OLD_FV"));
         },
         QStringLiteral("La facture ne peut pas être modifiée !")},
    };
    WC().QuickArticleEntry = true;
    for (const Refusal& r : refusals) {
        // Removes the rights denied by the previous case, so each message has a single cause.
        exec(QStringLiteral("DELETE FROM T_SECUR"));
        r.set();
        // The window is built here without open(), so AfterLinesChanged() isn't called and no
        // totals are written before the guard is tried.
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = 1001;
        w->show();
        // The middle line is selected, so moving up and moving down would both have an effect if
        // the guard let them through.
        w->Grid->setCurrentRowIndex(1);
        struct Entry {
            const char* name;
            std::function<void()> act;
        };
        // The actions capture this round's window by reference and are valid only inside the loop
        // body.
        const Entry entries[] = {
            {"barcode button", [&] { w->btnAddLine_CB->click(); }},
            {"barcode menu", [&] { action(w.get(), "mnAddLine_CB")->trigger(); }},
            {"add button (quick entry)", [&] { w->btnAddLine->click(); }},
            {"add menu (quick entry)", [&] { action(w.get(), "mnAddLine")->trigger(); }},
            {"modify menu", [&] { action(w.get(), "mnModifLine")->trigger(); }},
            {"delete menu", [&] { action(w.get(), "mnDelLine")->trigger(); }},
            {"move up menu", [&] { action(w.get(), "mnDecal_Up")->trigger(); }},
            {"move down menu", [&] { action(w.get(), "mnDecal_Down")->trigger(); }},
        };
        for (const Entry& e : entries) {
            // The spare Yes answers would let a confirmation through. It would then appear as an
            // extra text and fail the comparison with the one expected message.
            MsgBoxScript box({mrYes, mrYes});
            ModalScript modal;
            e.act();
            EXPECT_EQ(box.texts(), QStringList{r.message}) << r.name << " / " << e.name;
            EXPECT_TRUE(modal.shown.isEmpty()) << r.name << " / " << e.name;
            EXPECT_EQ(w->CurrentLineNum(), 2) << r.name << " / " << e.name;
        }
        EXPECT_EQ(lines(), QStringLiteral("1000x1,200x1,30x1")) << r.name;
    }
}

TEST_F(CodeBFrame, StockLabelMarginAndBrandFollowTheCurrentLine) {
    exec(QStringLiteral("INSERT INTO FMARK (ID_MARK, LIBELLE) VALUES (0, 'MARQUE X')"));
    // The brand's id is read back instead of being assumed to be the 0 in the INSERT.
    const qint64 mark = scalar(QStringLiteral("SELECT MAX(ID_MARK) FROM FMARK"));
    // This runs before article 8 is inserted, so only the articles already there get the brand,
    // the alert level of 50 and the cost of 400. Article 8 therefore has an empty brand.
    exec(QStringLiteral("UPDATE FART SET ID_MARK=%1, STK_AL=50, P_HA=400").arg(mark));
    exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST, STK_AL, P_HA) VALUES (8, 'ARTICLE DEUX', 20, 30, 5)"));
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(1001, 4, 8, 3, 12.5, 19, 0, 1, '1')"));
    // A text line: CTL is 2 and the article id is -1, so there is no stock, margin or brand to
    // look up.
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(1001, 5, -1, 'TEXTE', 0, 0, 0, 0, 0, '2')"));
    auto w = open();
    auto* lQteStk = w->findChild<QLabel*>(QStringLiteral("lQteStk"));
    auto* lMarge = w->findChild<QLabel*>(QStringLiteral("lMarge"));
    ASSERT_TRUE(lQteStk && lMarge);
    EXPECT_TRUE(w->pnlStock->isVisible());
    EXPECT_FALSE(w->pnlMarge->isVisible());
    // What the line bar must show for one grid row. An empty colour means that the style isn't
    // checked.
    struct Row {
        int row;
        const char* stock;
        const char* colour;
        const char* margin;
        const char* brand;
    };
    // Article 7 at 1000 bought 400 (97 in stock, alert 50); article 8 three at
    // 12.50 bought 5 (17 in stock, alert 30); a text line shows nothing.
    const Row table[] = {
        {0, "97.00", "black", "600.00", "MARQUE X"},
        {3, "17.00", "red", "22.50", ""},
        {4, "", "", "", ""},
        {1, "97.00", "black", "-200.00", "MARQUE X"},
    };
    // The margin is unit price less purchase price, times quantity: (12.50 - 5) x 3 = 22.50 for
    // article 8, and 200 - 400 = -200 for the second line. Row 1 comes last, after the text line,
    // to show that emptied labels fill again.
    for (const Row& r : table) {
        w->Grid->setCurrentRowIndex(r.row);
        EXPECT_EQ(lQteStk->text(), QLatin1String(r.stock)) << r.row;
        if (*r.colour) {
            EXPECT_TRUE(lQteStk->styleSheet().contains(QLatin1String(r.colour))) << r.row;
        }
        EXPECT_EQ(lMarge->text(), QLatin1String(r.margin)) << r.row;
        EXPECT_EQ(w->Grid->fieldValue(QStringLiteral("LIB_MARK")).toString().trimmed(), QLatin1String(r.brand))
            << r.row;
    }
    const int column = w->Grid->columnOfField(QStringLiteral("LIB_MARK"));
    ASSERT_GE(column, 0);
    EXPECT_EQ(w->Grid->columnTitle(column), QStringLiteral("Marque"));
    // A title click on the brand orders by the designation, as any looked-up column.
    EXPECT_EQ(DocumentEditor::LineSortKey(QStringLiteral("LIB_MARK")), QStringLiteral("B.DESIG"));
}

TEST_F(CodeBFrame, ThePopUpsLineEntriesAreEnabledAsTheLineBarIs) {
    addInvoice(1002, QStringLiteral("000002"), today());
    // One invoice and the exact set of pop-up entries it allows, given as a list of names.
    struct Case {
        qint64 id;
        const char* enabled; // entries enabled, in the pop-up's order
    };
    // An invoice without lines allows only the two ways of adding one; modifying, deleting and
    // moving need a current line.
    const Case cases[] = {
        {1001, "mnAddLine mnAddLine_CB mnModifLine mnDelLine mnDecal_Up mnDecal_Down"},
        {1002, "mnAddLine mnAddLine_CB"}, // no lines yet
    };
    for (const Case& c : cases) {
        auto w = open(c.id);
        QStringList enabled;
        for (const char* name : {"mnAddLine", "mnAddLine_CB", "mnModifLine", "mnDelLine", "mnDecal_Up", "mnDecal_Down"})
            if (action(w.get(), name)->isEnabled()) enabled << QLatin1String(name);
        // The names are collected in a fixed order, so a single comparison catches both a missing
        // entry and one enabled by mistake.
        EXPECT_EQ(enabled.join(QLatin1Char(' ')), QLatin1String(c.enabled)) << c.id;
        EXPECT_EQ(w->btnAddLine_CB->isEnabled(), w->btnAddLine->isEnabled()) << c.id;
    }
}
