// The document frame's line commands driven on the sales invoice as a user
// drives them: add and modify through their dialogs (each line one writing step
// with the totals and the payment row), the "Extras ..." inserts, sorting by a
// column title, the numeric pad's + and -, last prices, one VAT rate for all,
// serial numbers on delete, and how the rows are drawn.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include "masterdata/UListNoSerie.h"
#include "platform/Format.h"
#include "documents/LineStore.h"
#include "sales/UFact.h"
#include "sales/UInsertLib.h"
#include "sales/ULastPrice.h"
#include "ui/UDBGrid.h"
#include "ui/UInputQuery.h"
#include "ui/UQueryModel.h"
#include "test_doc_fixture.h"
#include "test_line_dialogs.h"

using namespace salestest;

namespace {

class LineCommands : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // Three lines at 19 %: 1000, 200 and 30.
        addInvoice(1001, QStringLiteral("000001"), today());
        addLine(QStringLiteral("FDET"), 1001, 1, "1", "1000");
        addLine(QStringLiteral("FDET"), 1001, 2, "1", "200");
        addLine(QStringLiteral("FDET"), 1001, 3, "1", "30");
    }
    // The sign must match the header's: 1 for an invoice, -1 for a credit note such as 1003 in the
    // pad key tests.
    std::unique_ptr<TFrmFact> open(qint64 id = 1001, int avoir = 1) { return OpenEditor<TFrmFact>(id, avoir); }
    // The lines in NUM order as "kind:price" ("1:1000", "5:S/TOTAL", "2:texte", "-:" a blank line).
    QString lines(qint64 id = 1001) {
        // The inner ORDER BY feeds LIST its rows in line order. The quantity is not part of the
        // text, so 2 x 100 reads "1:100", and a test that changes a quantity has to query QTE
        // itself. TRIM hides the leading blanks of a sub-total's wording, and the cast drops the
        // decimals of a price.
        return text(QStringLiteral("SELECT LIST(R, ',') FROM (SELECT CASE WHEN CTL='1' THEN '1:' || CAST(P_UNIT AS "
                                   "INTEGER) WHEN CTL='' OR CTL IS NULL THEN '-:' ELSE TRIM(CTL) || ':' || "
                                   "TRIM(DESIG) END AS R FROM FDET WHERE ID_FACT=%1 ORDER BY NUM)")
                        .arg(id));
    }
    bool numbersRunFromOne(qint64 id = 1001) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=%1").arg(id)) ==
            scalar(QStringLiteral("SELECT COALESCE(MAX(NUM), 0) FROM FDET WHERE ID_FACT=%1 AND NUM>0").arg(id));
    }
    // Net total and VAT as stored, with their two decimals. In SQL a NULL in either one makes the
    // whole text NULL, so totals that were never written cannot pass for zero.
    QString header(qint64 id = 1001) {
        return text(QStringLiteral("SELECT MTHT || '|' || MTTVA FROM FENT WHERE ID_FACT=%1").arg(id));
    }
    // The key is "F" followed by the invoice number, so this reads the payment row of invoice
    // 000001 (id 1001) whatever document is open. Appending '' turns the amount into text with its
    // decimals.
    QString payment() { return text(QStringLiteral("SELECT MONTANT || '' FROM FVCR WHERE ID='F000001'")); }
    void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, Qt::Key(k), mods); }
    // The modifier is what tells the pad's + and - from the same signs on the main keyboard.
    void padKey(QWidget* w, int k) { QTest::keyClick(w, Qt::Key(k), Qt::KeypadModifier); }
    QAction* action(QWidget* w, const char* name) { return w->findChild<QAction*>(QLatin1String(name)); }
    // The input box answered with `value` (empty optional: Cancel).
    static ModalScript::Step answer(std::optional<QString> value) {
        return [value](QDialog* d) {
            auto* q = qobject_cast<TfrmInputQuery*>(d);
            EXPECT_NE(q, nullptr);
            if (!q || !value) return int(QDialog::Rejected);
            q->edValue->setText(*value);
            return int(QDialog::Accepted);
        };
    }
};

} // namespace

// ------------------------------------------------------------------ add and modify

TEST_F(LineCommands, AddingThroughThePickerWritesEachLineWithTotalsAndPaymentRowInOneStep) {
    // The added line takes its rate from the article. At 19 % the expected VAT is 1430 x 0.19 =
    // 271.70.
    exec(QStringLiteral("UPDATE FART SET TVA=19"));
    auto w = open();
    // The three lines were put straight into the table, so this first call brings the header and
    // the payment row into step with them before anything is compared.
    ASSERT_TRUE(w->AfterLinesChanged());
    ModalScript modal({pickArticle(7), quantity(QStringLiteral("2"), QStringLiteral("100"))});
    {
        // No answers are queued, so the second argument replies to whatever is asked.
        MsgBoxScript box({}, mrYes); // the article is already on the invoice: add it again
        clickButton(w.get(), QStringLiteral("btnAddLine"));
    }
    // The order counts: the article picker comes first and the quantity dialog second, one script
    // step for each.
    EXPECT_EQ(modal.shown, (QStringList{QStringLiteral("frmAddArt"), QStringLiteral("frmQte")}));
    EXPECT_EQ(lines(), QStringLiteral("1:1000,1:200,1:30,1:100"));
    // 1000 + 200 + 30 + 2 x 100 = 1430. With the VAT of 271.70 the payment row and the label on
    // screen must both come to 1701.70.
    EXPECT_EQ(header(), QStringLiteral("1430.00|271.70"));
    EXPECT_EQ(payment(), QStringLiteral("1701.70"));
    EXPECT_EQ(w->LineCount, 4);
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 701.70"));
}

// Uses a database constraint to make the totals fail after the line has been changed, which shows
// that line, header and payment row belong to one transaction. The second half checks that the
// editor still works after the failure.
TEST_F(LineCommands, ALineWhoseTotalsCannotBeWrittenIsNotWrittenEither) {
    auto w = open();
    ASSERT_TRUE(w->AfterLinesChanged());
    // The header refuses the totals the new line would give: the line goes back with them.
    exec(QStringLiteral("ALTER TABLE FENT ADD CONSTRAINT CHK_TEST_HT CHECK (MTHT IS NULL OR MTHT <> 1400)"));
    w->Grid->setCurrentRowIndex(2);
    ModalScript modal({quantity(QStringLiteral("2"), QStringLiteral("100"))});
    {
        MsgBoxScript box({}, mrOk);
        // 1000 + 200 + 2 x 100 = 1400, the one net total the constraint refuses.
        clickButton(w.get(), QStringLiteral("btnModifLine")); // line 3 (30) becomes 2 x 100
        EXPECT_FALSE(box.calls.empty()); // the engine's message
    }
    // Everything stays at the old state: 1230 net, 233.70 VAT, 1463.70 to pay. The label is
    // compared as well, since a total computed for the refused line must not remain on screen.
    EXPECT_EQ(lines(), QStringLiteral("1:1000,1:200,1:30"));
    EXPECT_EQ(header(), QStringLiteral("1230.00|233.70"));
    EXPECT_EQ(payment(), QStringLiteral("1463.70"));
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 463.70"));

    // Another change passes, with its totals and payment row.
    w->Grid->setCurrentRowIndex(2);
    // The script is still installed, so the next dialog only needs one more step. 3 x 100 brings
    // the net total to 1500, which the constraint lets through.
    modal.push(quantity(QStringLiteral("3"), QStringLiteral("100")));
    {
        MsgBoxScript box({}, mrYes);
        key(w->Grid, Qt::Key_Return); // Enter in the grid modifies the line
    }
    EXPECT_EQ(text(QStringLiteral("SELECT QTE || '|' || P_UNIT FROM FDET WHERE ID_FACT=1001 AND NUM=3")),
              QStringLiteral("3.0000|100.00"));
    EXPECT_EQ(header(), QStringLiteral("1500.00|285.00"));
    EXPECT_EQ(payment(), QStringLiteral("1785.00"));
    // The lines are read again after the change, and the cursor has to come back to the line that
    // was modified.
    EXPECT_EQ(w->CurrentLineNum(), 3);
}

// A saved line changed through its dialog: "Dépôt" opens on the line's own
// depot, and the line's old quantity counts in that depot only. The shop
// bought 50 and the line took 45 of them; the reserve holds 40.
TEST_F(LineCommands, AChangedLineOpensOnItsDepotAndMovesWhereTheStockSettingAllows) {
    const int shop = rows::Depot(conn(), QStringLiteral("MAGASIN"));
    const int reserve = rows::Depot(conn(), QStringLiteral("RESERVE"));
    SetDefaultDepot(conn(), shop);
    WC().MultiDepot = true;
    rows::Supplier(conn(), 1, QStringLiteral("FOURNI"));
    // A purchase of 50 into the shop and 40 into the reserve builds the stock of both depots.
    rows::Header(conn(), QStringLiteral("FENT_H"), 900, QStringLiteral("000001"), today(),
                 {{QStringLiteral("ID_FOUR"), 1}, {QStringLiteral("MP"), 0}});
    rows::Line(conn(), QStringLiteral("FDET_H"), 900, 1, article, 50, 10, {{QStringLiteral("ID_DEPOT"), shop}});
    rows::Line(conn(), QStringLiteral("FDET_H"), 900, 2, article, 40, 10, {{QStringLiteral("ID_DEPOT"), reserve}});
    // The lines from SetUp sell the same article and would count in the stock, so they make way
    // for a single line of 45.
    exec(QStringLiteral("DELETE FROM FDET"));
    rows::Line(conn(), QStringLiteral("FDET"), 1001, 1, article, 45, 100,
               {{QStringLiteral("ID_DEPOT"), shop}, {QStringLiteral("TVA"), 19}});
    const QString shortage = QStringLiteral("7 - ARTICLE UN\r\rLa Quantité en stock est insuffisante dans ce dépôt !");
    const QString asked = shortage + QStringLiteral("\rVoulez-vous, tout de même, facturer ?");
    // One way of changing the line, with what must be asked, stored and left in stock. An empty
    // list of texts is a check too: no message may appear.
    struct Case {
        const char* name;
        int action; // "Si stock insuffisant": 0 nothing, 1 refuse, 2 ask
        bool toReserve;
        const char* qte;
        int answer;
        QStringList texts;
        const char* line; // the line once the dialog is done: "depot:quantity"
        const char* depots; // the shop's and the reserve's stock
    };
    // In the shop the line's own 45 come back before the check, so 5 + 45 = 50 is the limit and 51
    // is refused. In the reserve they do not count: 45 against 40 is short, and when it goes
    // through anyway the stock ends at 40 - 45 = -5 while the shop returns to 50.
    const Case cases[] = {
        {"its quantity only, up to what the shop holds with it", 1, false, "50", mrOk, {}, "S:50", "0|40"},
        {"its quantity only, beyond", 1, false, "51", mrOk, {shortage}, "S:45", "5|40"},
        {"to the reserve, nothing checked", 0, true, "45", mrOk, {}, "R:45", "50|-5"},
        {"to the reserve, refused", 1, true, "45", mrOk, {shortage}, "S:45", "5|40"},
        {"to the reserve, asked and declined", 2, true, "45", mrNo, {asked}, "S:45", "5|40"},
        {"to the reserve, asked and accepted", 2, true, "45", mrYes, {asked}, "R:45", "50|-5"},
        {"to the reserve, within its stock", 1, true, "40", mrOk, {}, "R:40", "50|0"},
    };
    // The IIF in the ORDER BY puts the shop first whatever the two ids are, so "5|40" always reads
    // shop, then reserve. arg() replaces both occurrences of %2 with the shop's id.
    auto depotStock = [&] {
        return text(QStringLiteral("SELECT LIST(Q, '|') FROM (SELECT CAST(QT_ST AS INTEGER) AS Q FROM QTE_IN_DEPOT "
                                   "WHERE ID_ART=%1 AND ID_DEPOT IN (%2, %3) ORDER BY IIF(ID_DEPOT=%2, 0, 1))")
                        .arg(article)
                        .arg(shop)
                        .arg(reserve));
    };
    for (const Case& c : cases) {
        // An earlier case may have moved the line or changed its quantity, so each one starts
        // again from 45 in the shop. The stock is asserted before going on, since the expected
        // figures only hold from 5 and 40.
        exec(QStringLiteral("UPDATE FDET SET ID_DEPOT=%1, QTE=45 WHERE ID_FACT=1001").arg(shop));
        ASSERT_EQ(depotStock(), QStringLiteral("5|40")) << c.name;
        WC().StockShortageAction = c.action;
        auto w = open();
        w->Grid->setCurrentRowIndex(0);
        // -100 means the quantity dialog never opened, -1 that it opened with no depot selected.
        // Neither can be mistaken for the shop's id.
        int opened = -100;
        ModalScript modal({[&](QDialog* d) {
            auto* q = qobject_cast<TfrmQte*>(d);
            if (!q) return int(QDialog::Rejected);
            // The depot is read after the dialog is shown and before the case changes it, so the
            // value is the one the dialog opened with.
            q->show();
            opened = q->cmbDepot->currentIndex() < 0 ? -1 : q->cmbDepot->currentData().toInt();
            if (c.toReserve) q->cmbDepot->setCurrentIndex(q->cmbDepot->findData(reserve));
            typeInto(q, QStringLiteral("edQte"), QLatin1String(c.qte));
            // The dialog's own OK check decides. When it refuses, the step closes the dialog as
            // cancelled, and the line has to keep its old depot and quantity.
            return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }});
        MsgBoxScript box({c.answer});
        clickButton(w.get(), QStringLiteral("btnModifLine"));
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmQte")}) << c.name;
        EXPECT_EQ(opened, shop) << c.name;
        EXPECT_EQ(box.texts(), c.texts) << c.name;
        EXPECT_EQ(text(QStringLiteral("SELECT IIF(ID_DEPOT=%1, 'S', 'R') || ':' || CAST(QTE AS INTEGER) FROM FDET "
                                      "WHERE ID_FACT=1001")
                           .arg(shop)),
                  QLatin1String(c.line))
            << c.name;
        EXPECT_EQ(depotStock(), QLatin1String(c.depots)) << c.name;
    }
}

// ------------------------------------------------------------------ inserts

TEST_F(LineCommands, ExtrasInsertSubTotalBlankAndTextAtTheCurrentLine) {
    auto w = open();
    ASSERT_TRUE(w->AfterLinesChanged());
    w->Grid->setCurrentRowIndex(2);
    key(w->Grid, Qt::Key_T, Qt::ControlModifier); // sub-total above line 3
    EXPECT_EQ(lines(), QStringLiteral("1:1000,1:200,5:S/TOTAL,1:30"));
    // Read raw here because lines() trims: the wording carries 12 leading blanks. The sign of 0,
    // the article -1 and the quantity 0 mark a line that has no article behind it.
    EXPECT_EQ(text(QStringLiteral("SELECT '[' || DESIG || ']' || AVOIR || '|' || ID_ART || '|' || QTE FROM FDET "
                                  "WHERE ID_FACT=1001 AND NUM=3")),
              QStringLiteral("[            S/TOTAL]0|-1|0.0000"));
    EXPECT_EQ(w->CurrentLineNum(), 3);
    // The sub-total shows the lines above it, dashes in the other amount columns.
    UQueryModel* m = w->Grid->queryModel();
    // 1000 + 200 = 1200. The amount exists only in the grid's query; the stored line has a
    // quantity of 0.
    EXPECT_EQ(m->fieldValue(2, QStringLiteral("LIB_TOTAL")).value<Money>(), Money(1200));
    EXPECT_EQ(w->lineCellText(2, QStringLiteral("LIB_QTE")), QStringLiteral("---------------"));
    EXPECT_EQ(w->lineCellText(2, QStringLiteral("LIB_ID_ART")), QStringLiteral("------"));

    w->Grid->setCurrentRowIndex(0);
    action(w.get(), "mnInsBlankLine")->trigger();
    EXPECT_EQ(lines(), QStringLiteral("-:,1:1000,1:200,5:S/TOTAL,1:30"));
    // A blank line differs from the sub-total in that its kind is empty and its sign is 1.
    EXPECT_EQ(text(QStringLiteral("SELECT '[' || DESIG || '][' || CTL || ']' || AVOIR FROM FDET WHERE "
                                  "ID_FACT=1001 AND NUM=1")),
              QStringLiteral("[][]1"));

    // A second sub-total counts only the lines since the first.
    w->Grid->setCurrentRowIndex(4);
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(1001, 6, 7, 2, 5, 19, 0, 1, '1')"));
    // The row was written behind the editor's back, so the grid has to read the lines again before
    // row 5 exists.
    w->ReloadLines();
    w->Grid->setCurrentRowIndex(5);
    key(w->Grid, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(w->Grid->queryModel()->fieldValue(5, QStringLiteral("LIB_TOTAL")).value<Money>(), Money(30));

    {
        ModalScript modal({[](QDialog* d) {
            auto* t = qobject_cast<TfrmInsertLib*>(d);
            EXPECT_NE(t, nullptr);
            if (!t) return int(QDialog::Rejected);
            EXPECT_EQ(t->Num, 2);
            t->mmLib->setPlainText(QStringLiteral("livraison"));
            // Apply() writes the text. The step then returns Rejected, which shows that the line
            // is kept however the dialog is closed.
            t->Apply();
            return int(QDialog::Rejected);
        }});
        w->Grid->setCurrentRowIndex(1);
        key(w->Grid, Qt::Key_L, Qt::ControlModifier);
    }
    EXPECT_EQ(lines(), QStringLiteral("-:,2:livraison,1:1000,1:200,5:S/TOTAL,1:30,5:S/TOTAL,1:5"));
    EXPECT_TRUE(numbersRunFromOne());
    // Nothing of this moved an amount.
    EXPECT_EQ(header(), QStringLiteral("1240.00|235.60"));
    // Four article lines, two sub-totals, a blank line and a text.
    EXPECT_EQ(w->LineCount, 8);
}

TEST_F(LineCommands, ExtrasOnADocumentWithoutLinesInsertAtLineOneAndNeedASavedDocumentAndTheRight) {
    addInvoice(1002, QStringLiteral("000002"), today());
    {
        auto w = open(1002);
        ASSERT_EQ(w->LineCount, 0);
        action(w.get(), "mnInsS_Tot")->trigger();
        EXPECT_EQ(lines(1002), QStringLiteral("5:S/TOTAL"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT NUM FROM FDET WHERE ID_FACT=1002")), 1);
        // A new document, not saved yet: nothing.
        clickButton(w.get(), QStringLiteral("btnNew"));
        // "I" is the state of a document being entered, which has no stored header that lines
        // could belong to.
        ASSERT_EQ(w->EditState, QStringLiteral("I"));
        MsgBoxScript box;
        key(w->Grid, Qt::Key_B, Qt::ControlModifier);
        EXPECT_TRUE(box.texts().isEmpty());
        // The one row is the sub-total inserted in 1002 above, so Ctrl+B has added nothing under
        // any document id.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT<>1001")), 1);
    }
}

// ------------------------------------------------------------------ the guard everywhere

TEST_F(LineCommands, EveryNewLineCommandPassesTheCommonGuard) {
    struct Refusal {
        const char* name;
        QString message;
    };
    const Refusal refusals[] = {
        {"no write right", kDenied},
        {"saved invoices may not change", QStringLiteral("La facture ne peut pas être modifiée !")},
    };
    // This sets up the first refusal. The second round removes it again before denying the other
    // right; otherwise the missing write right would answer first and hide the message being
    // tested.
    denyWrite(QStringLiteral("mnFact"));
    for (const Refusal& r : refusals) {
        if (r.message != kDenied) {
            exec(QStringLiteral("DELETE FROM T_SECUR"));
            denyDocRight(QStringLiteral("FACT_ONCE_FV"));
        }
        auto w = open();
        w->Grid->setCurrentRowIndex(1);
        struct Entry {
            const char* name;
            std::function<void()> act;
        };
        const Entry entries[] = {
            {"Ctrl+B", [&] { key(w->Grid, Qt::Key_B, Qt::ControlModifier); }},
            {"sub-total menu", [&] { action(w.get(), "mnInsS_Tot")->trigger(); }},
            {"Ctrl+L", [&] { key(w->Grid, Qt::Key_L, Qt::ControlModifier); }},
            {"pad +", [&] { padKey(w->Grid, Qt::Key_Plus); }},
            {"pad -", [&] { padKey(w.get(), Qt::Key_Minus); }},
            {"last prices", [&] { action(w.get(), "mnLastPrice")->trigger(); }},
            {"VAT rate", [&] { action(w.get(), "mnApplyTva")->trigger(); }},
        };
        for (const Entry& e : entries) {
            // Two Yes answers are on hand so that a command which slipped past the guard could go
            // on, and its questions would show up in the list of texts. The empty ModalScript
            // records a dialog in the same way.
            MsgBoxScript box({mrYes, mrYes});
            ModalScript modal;
            e.act();
            EXPECT_EQ(box.texts(), QStringList{r.message}) << r.name << " / " << e.name;
            EXPECT_TRUE(modal.shown.isEmpty()) << r.name << " / " << e.name;
        }
        EXPECT_EQ(lines(), QStringLiteral("1:1000,1:200,1:30")) << r.name;
        // lines() shows neither quantity nor rate, which the pad keys and the VAT command would
        // change, so they are counted separately.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE QTE<>1 OR TVA<>19")), 0) << r.name;
    }
}

// ------------------------------------------------------------------ sorting

TEST_F(LineCommands, TwoClicksOnATitleSortDescendingAndRenumberWithTheRightOnly) {
    // Quantities 2, 5, 3 on the lines at 1000, 200, 30.
    exec(QStringLiteral("UPDATE FDET SET QTE=CASE NUM WHEN 1 THEN 2 WHEN 2 THEN 5 ELSE 3 END"));
    // The round without the right comes first. It leaves the stored order alone, so the second
    // round starts from the same 2, 5, 3.
    for (const bool right : {false, true}) {
        if (!right)
            denyWrite(QStringLiteral("mnFact"));
        else
            exec(QStringLiteral("DELETE FROM T_SECUR"));
        auto w = open();
        const int col = w->Grid->columnOfField(QStringLiteral("LIB_QTE"));
        ASSERT_GE(col, 0);
        // The quantities in the order of the grid's rows, as opposed to lines(), which gives the
        // stored order. Without the right the two must differ after a sort.
        auto shown = [&] {
            QStringList q;
            for (int r = 0; r < w->Grid->queryModel()->rowCount(); ++r)
                q << QString::number(
                    w->Grid->queryModel()->fieldValue(r, QStringLiteral("QTE")).value<Money>().toString(0).toInt());
            return q.join(QLatin1Char(','));
        };
        MsgBoxScript box;
        // Emitting the header's signal stands for the user's click on the title.
        w->Grid->horizontalHeader()->sectionClicked(col);
        // The line number closes the sort key, so lines with equal quantities keep their order
        // among themselves.
        EXPECT_EQ(w->LineOrder(), QStringLiteral("A.QTE, A.NUM"));
        EXPECT_EQ(shown(), QStringLiteral("2,3,5"));
        // Ascending 2, 3, 5 puts the line at 30 ahead of the one at 200. Only with the right is
        // that order written to the table.
        EXPECT_EQ(lines(), right ? QStringLiteral("1:1000,1:30,1:200") : QStringLiteral("1:1000,1:200,1:30"));
        w->Grid->horizontalHeader()->sectionClicked(col);
        EXPECT_EQ(w->LineOrder(), QStringLiteral("A.QTE DESCENDING, A.NUM"));
        EXPECT_EQ(shown(), QStringLiteral("5,3,2"));
        EXPECT_TRUE(box.texts().isEmpty());
        // With the right the stored order follows; without it nothing is renumbered.
        EXPECT_EQ(lines(), right ? QStringLiteral("1:200,1:30,1:1000") : QStringLiteral("1:1000,1:200,1:30"));
        EXPECT_TRUE(numbersRunFromOne());
        if (right) {
            // Renumbering moves no amount: 2 x 1000 + 5 x 200 + 3 x 30 = 3090, and 19 % of it is
            // 587.10.
            EXPECT_EQ(header(), QStringLiteral("3090.00|587.10"));
        }
        // A third click sorts ascending again.
        w->Grid->horizontalHeader()->sectionClicked(col);
        EXPECT_EQ(w->LineOrder(), QStringLiteral("A.QTE, A.NUM"));
    }
}

// The sort expression is looked up from the field name, never built out of it. Case does not
// matter ("lib_pu"), and a name outside the map falls back to the article's wording, so the last
// entry's text does not reach the SQL.
TEST_F(LineCommands, SortKeysComeFromAFixedMapOfTheGridsFields) {
    const struct {
        const char* field;
        const char* key;
    } cases[] = {
        {"LIB_QTE", "A.QTE"},
        {"lib_pu", "A.P_UNIT"},
        {"LIB_TOTAL", "A.P_UNIT * A.QTE"},
        {"LIB_DESIG", "B.DESIG"},
        {"LIB_ID_ART", "A.ID_ART"},
        {"PACK", "B.COND"},
        {"REF", "B.REF"},
        {"NUM", "A.NUM"},
        {"LIB_MARK", "B.DESIG"},
        {"QTE; DROP TABLE FDET", "B.DESIG"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentEditor::LineSortKey(QLatin1String(c.field)), QLatin1String(c.key)) << c.field;
}

// ------------------------------------------------------------------ + and -

TEST_F(LineCommands, PadKeysStepTheQuantityAsTypedOnInvoicesAndCreditNotes) {
    // The quota row starts at 3 in QTE_P. It has to follow each step of the pad keys on the credit
    // note below.
    exec(
        QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (1, %1, 10, 3)").arg(article));
    addInvoice(1003, QStringLiteral("000003"), today(), 1, 0, -1);
    exec(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                        "(1003, 1, %1, -4, 10, 19, 0, 1, '1')")
             .arg(article));
    {
        auto w = open(1003, -1);
        // A credit note stores its quantities negative, and the key works on the figure as the
        // user typed it: 4 becomes 5, stored as -5. The totals follow with 5 x 10 = 50 and 9.50,
        // both negative, and QTE_P drops from 3 to 2.
        padKey(w->Grid, Qt::Key_Plus);
        EXPECT_EQ(text(QStringLiteral("SELECT QTE || '' FROM FDET WHERE ID_FACT=1003")), QStringLiteral("-5.0000"));
        EXPECT_EQ(header(1003), QStringLiteral("-50.00|-9.50"));
        EXPECT_EQ(text(QStringLiteral("SELECT QTE_P || '' FROM T_QUOTA_CLT")), QStringLiteral("2.00"));
        // Five presses from 5 make only four steps: 4, 3, 2, 1, then nothing. QTE_P rises by the
        // same four, from 2 to 6, so the press that is stopped must not touch it.
        for (int i = 0; i < 5; ++i) padKey(w->Grid, Qt::Key_Minus); // stops at 1
        EXPECT_EQ(text(QStringLiteral("SELECT QTE || '' FROM FDET WHERE ID_FACT=1003")), QStringLiteral("-1.0000"));
        EXPECT_EQ(text(QStringLiteral("SELECT QTE_P || '' FROM T_QUOTA_CLT")), QStringLiteral("6.00"));
        EXPECT_EQ(w->CurrentLineNum(), 1);
    }
    // On an invoice, with packs, a step beyond the stock asks first (the
    // customer's quota, which would refuse a step of 12, is left aside).
    exec(QStringLiteral("DELETE FROM T_QUOTA_CLT"));
    WC().UsePack = true;
    WC().StockShortageAction = 2;
    // With packs in use one press adds a whole pack of 12, and a stock of 5 cannot cover that.
    exec(QStringLiteral("UPDATE FART SET COND=12, QT_ST=5 WHERE ID_ART=%1").arg(article));
    auto w = open();
    w->Grid->setCurrentRowIndex(1);
    {
        MsgBoxScript box({mrNo});
        padKey(w->Grid, Qt::Key_Plus);
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_TRUE(box.texts()[0].endsWith(
            QStringLiteral("La Quantité en stock est insuffisante !\rVoulez-vous, tout de même, facturer ?")));
    }
    EXPECT_EQ(text(QStringLiteral("SELECT QTE || '' FROM FDET WHERE ID_FACT=1001 AND NUM=2")),
              QStringLiteral("1.0000"));
    {
        MsgBoxScript box({mrYes});
        padKey(w->Grid, Qt::Key_Plus);
    }
    // 1 + 12 = 13. The net total becomes 1000 + 13 x 200 + 30 = 3630, the VAT 689.70 and the
    // amount to pay 4319.70.
    EXPECT_EQ(text(QStringLiteral("SELECT QTE || '' FROM FDET WHERE ID_FACT=1001 AND NUM=2")),
              QStringLiteral("13.0000"));
    EXPECT_EQ(header(), QStringLiteral("3630.00|689.70"));
    EXPECT_EQ(payment(), QStringLiteral("4319.70"));
}

// ------------------------------------------------------------------ last prices, VAT rate

TEST_F(LineCommands, ALastPriceRewritesTheLineAndTheHeaderTotals) {
    auto w = open();
    w->Grid->setCurrentRowIndex(2);
    // Two steps for two openings: the first hands back a price of 55 in place of 30, the second
    // closes the window without one.
    ModalScript modal({[](QDialog* d) {
                           auto* l = qobject_cast<TfrmLastPrice*>(d);
                           EXPECT_NE(l, nullptr);
                           if (!l) return int(QDialog::Rejected);
                           EXPECT_EQ(l->IdParty, 1);
                           EXPECT_EQ(l->IdArt, 7);
                           l->Price = Money(55);
                           return int(QDialog::Accepted);
                       },
                       [](QDialog*) { return int(QDialog::Rejected); }});
    action(w.get(), "mnLastPrice")->trigger();
    EXPECT_EQ(lines(), QStringLiteral("1:1000,1:200,1:55"));
    // 1000 + 200 + 55 = 1255, plus 238.45 VAT, gives 1493.45 in the payment row.
    EXPECT_EQ(header(), QStringLiteral("1255.00|238.45"));
    EXPECT_EQ(payment(), QStringLiteral("1493.45"));
    EXPECT_EQ(w->CurrentLineNum(), 3);
    // Closed without a price: nothing.
    action(w.get(), "mnLastPrice")->trigger();
    EXPECT_EQ(lines(), QStringLiteral("1:1000,1:200,1:55"));
}

TEST_F(LineCommands, OneVatRateForAllLinesAndBadRatesRefused) {
    auto w = open();
    ASSERT_TRUE(w->AfterLinesChanged());
    // Rates that must change nothing. Cancelling is silent, while a text, a negative rate and one
    // above 100 each bring the same message.
    const struct {
        const char* name;
        std::optional<QString> typed;
        QStringList messages;
    } refused[] = {
        {"cancelled", std::nullopt, {}},
        {"not a number", QStringLiteral("dix"), {QStringLiteral("Le taux de TVA est incorrect !")}},
        {"negative", QStringLiteral("-7"), {QStringLiteral("Le taux de TVA est incorrect !")}},
        {"above 100", QStringLiteral("170"), {QStringLiteral("Le taux de TVA est incorrect !")}},
    };
    for (const auto& c : refused) {
        ModalScript modal({answer(c.typed)});
        MsgBoxScript box;
        action(w.get(), "mnApplyTva")->trigger();
        EXPECT_EQ(box.texts(), c.messages) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE TVA<>19")), 0) << c.name;
    }
    // A sub-total is inserted first, so that the command also meets a line that is not an article.
    w->Grid->setCurrentRowIndex(0);
    key(w->Grid, Qt::Key_T, Qt::ControlModifier);
    ModalScript modal({[](QDialog* d) {
        auto* q = qobject_cast<TfrmInputQuery*>(d);
        EXPECT_EQ(q->edValue->text(), QStringLiteral("19.00")); // the dossier's default rate proposed
        q->edValue->setText(QStringLiteral("7"));
        return int(QDialog::Accepted);
    }});
    action(w.get(), "mnApplyTva")->trigger();
    // Every line, the sub-total too.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE TVA=7")), 4);
    // 1230 x 0.07 = 86.10. The sub-total takes the new rate too but has a quantity of 0, so it
    // adds nothing.
    EXPECT_EQ(header(), QStringLiteral("1230.00|86.10"));
    EXPECT_EQ(payment(), QStringLiteral("1316.10"));
}

// ------------------------------------------------------------------ serial numbers on delete

TEST_F(LineCommands, DeletingALineDropsItsSerialsOnlyWhenNoOtherLineHoldsTheArticle) {
    WC().UseSerialNumbers = true;
    exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (8, 'ARTICLE HUIT', 100)"));
    exec(QStringLiteral("UPDATE FDET SET ID_ART=8 WHERE NUM=3"));
    for (const char* sn : {"SN-1", "SN-2"})
        exec(QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, DFACT, NOFACT, ID_TIERS, TYPE_ID, ID_ART, NO_SERIE) "
                            "VALUES (1001, '%1', '000001', 1, 1, 7, '%2')")
                 .arg(d(today()), QLatin1String(sn)));
    exec(QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, DFACT, NOFACT, ID_TIERS, TYPE_ID, ID_ART, NO_SERIE) "
                        "VALUES (1001, '%1', '000001', 1, 1, 8, 'SN-8')")
             .arg(d(today())));
    auto w = open();
    auto serials = [&](int art) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE WHERE ID_ART=%1").arg(art));
    };
    // The line bar's serial button opens the window on the current line.
    ASSERT_TRUE(w->btnSerie->isVisibleTo(w.get()));
    w->Grid->setCurrentRowIndex(2);
    {
        ModalScript modal({[](QDialog* d) {
            auto* s = qobject_cast<TfrmListNoSerie*>(d);
            EXPECT_NE(s, nullptr);
            if (s) {
                EXPECT_EQ(s->IsSale, 1);
                EXPECT_EQ(s->IdArt, 8);
                EXPECT_EQ(s->Qte, 1);
                EXPECT_EQ(s->NoFact, QStringLiteral("000001"));
                EXPECT_EQ(s->RightName, QStringLiteral("mnFact"));
            }
            return int(QDialog::Rejected);
        }});
        clickButton(w.get(), QStringLiteral("btnSerie"));
        EXPECT_EQ(modal.shown.size(), 1);
    }
    // Article 7 is on lines 1 and 2: the serial window opens, the user chooses.
    w->Grid->setCurrentRowIndex(0);
    {
        ModalScript modal({[](QDialog* d) {
            auto* s = qobject_cast<TfrmListNoSerie*>(d);
            EXPECT_NE(s, nullptr);
            if (s) {
                EXPECT_EQ(s->IdArt, 7);
            }
            return int(QDialog::Rejected);
        }});
        // Yes confirms the deletion itself. Which serials to drop is left to the window that opens
        // besides.
        MsgBoxScript box({mrYes});
        clickButton(w.get(), QStringLiteral("btnDelLine"));
        EXPECT_EQ(modal.shown.size(), 1);
    }
    EXPECT_EQ(lines(), QStringLiteral("1:200,1:30"));
    // The window was closed without a choice, so both serials of article 7 stay with the line that
    // still holds it.
    EXPECT_EQ(serials(7), 2);
    // Article 8 only on its line: its serials go with it.
    w->Grid->setCurrentRowIndex(1);
    {
        ModalScript modal;
        MsgBoxScript box({mrYes});
        clickButton(w.get(), QStringLiteral("btnDelLine"));
        // With no other line on article 8 there is nothing to choose, so no window may open.
        EXPECT_TRUE(modal.shown.isEmpty());
    }
    EXPECT_EQ(serials(8), 0);
    EXPECT_EQ(serials(7), 2);
}

TEST_F(LineCommands, AQuantityChangeChecksTheLinesSerialNumbers) {
    WC().UseSerialNumbers = true;
    for (const char* sn : {"SN-1", "SN-2"})
        exec(QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, DFACT, NOFACT, ID_TIERS, TYPE_ID, ID_ART, NO_SERIE) "
                            "VALUES (1001, '%1', '000001', 1, 1, 7, '%2')")
                 .arg(d(today()), QLatin1String(sn)));
    addInvoice(1003, QStringLiteral("000003"), today(), 1, 0, -1);
    exec(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                        "(1003, 1, %1, -1, 10, 19, 0, 1, '1')")
             .arg(article));
    const QString mismatch = QStringLiteral(
        "Il y a une incohérence entre le nombre d'articles vendus et le nombre de n° de série saisis !\rVeuillez "
        "vérifier SVP.");
    struct Step {
        const char* name;
        qint64 id;
        bool modify; // through the quantity dialog (to 4), else the pad's +
        QStringList messages;
        int serialWindowQte; // -1: the serial window stays closed
    };
    const Step steps[] = {
        // Two serials for article 7: a quantity of 2 matches, 3 or 4 does not.
        {"pad + to 2", 1001, false, {}, -1},
        {"pad + to 3", 1001, false, {mismatch}, 3},
        {"modify to 4", 1001, true, {mismatch}, 4},
        // A credit note is only reminded.
        {"credit note", 1003, false, {QStringLiteral("N'oubliez pas de mettre à jour les n° de série !")}, -1},
    };
    for (const Step& s : steps) {
        auto w = open(s.id, s.id == 1003 ? -1 : 1);
        w->Grid->setCurrentRowIndex(0);
        int shownQte = -1;
        // The modify step needs the quantity dialog answered first. The serial window's step is
        // queued last; if that window stays closed, the step is not used and shownQte keeps its
        // -1.
        std::deque<ModalScript::Step> dialogs;
        if (s.modify) dialogs.push_back(quantity(QStringLiteral("4"), QStringLiteral("1000")));
        dialogs.push_back([&](QDialog* d) {
            if (auto* l = qobject_cast<TfrmListNoSerie*>(d)) shownQte = l->Qte;
            return int(QDialog::Rejected);
        });
        ModalScript modal(std::move(dialogs));
        MsgBoxScript box({}, mrYes);
        if (s.modify)
            w->btnModifLine->click();
        else
            padKey(w->Grid, Qt::Key_Plus);
        EXPECT_EQ(box.texts(), s.messages) << s.name;
        EXPECT_EQ(shownQte, s.serialWindowQte) << s.name;
    }
    // A mismatch warns but does not undo: the quantity stays at 4 with only two serials entered.
    // The credit note goes from -1 to -2.
    EXPECT_EQ(text(QStringLiteral("SELECT QTE || '' FROM FDET WHERE ID_FACT=1001 AND NUM=1")),
              QStringLiteral("4.0000"));
    EXPECT_EQ(text(QStringLiteral("SELECT QTE || '' FROM FDET WHERE ID_FACT=1003")), QStringLiteral("-2.0000"));
}

// ------------------------------------------------------------------ drawing

TEST_F(LineCommands, RowsAreDrawnByKindAndTheLineBeingDeletedIsRed) {
    exec(QStringLiteral("UPDATE FART SET COND=12, EMBALLAGE='CARTON' WHERE ID_ART=%1").arg(article));
    exec(QStringLiteral("UPDATE FDET SET QTE=30 WHERE NUM=1"));
    exec(QStringLiteral("UPDATE FDET SET QTE=10, P_UNIT=9.99, REMISE=15 WHERE NUM=2"));
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(1001, 4, -1, 'note', 0, 0, 0, 0, 0, '2')"));
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(1001, 5, -1, '            S/TOTAL', 0, 0, 0, 0, 0, '5')"));
    auto w = open();
    // Row 0 is an article line, row 3 the text and row 4 the sub-total. An article line sets no
    // background of its own.
    const auto artLine = w->lineCellStyle(0), textLine = w->lineCellStyle(3), subTotal = w->lineCellStyle(4);
    EXPECT_FALSE(artLine.background.has_value());
    EXPECT_FALSE(artLine.bold);
    EXPECT_EQ(textLine.text, QColor(0, 0, 0x80));
    EXPECT_TRUE(textLine.bold);
    EXPECT_EQ(subTotal.text, QColor(Qt::red));
    EXPECT_TRUE(subTotal.bold && subTotal.underline);
    EXPECT_EQ(subTotal.family, QStringLiteral("Arial"));
    // The pack column: 30 units of 12 are 2.5 packs; the line amount is the
    // sales lines' one rule, as the totals and the papers count it: the net
    // price 8.49 (8.4915 cut), times 10.
    EXPECT_EQ(w->lineCellText(0, QStringLiteral("PACK")), QStringLiteral("2.5 CARTON"));
    // The order of the steps shows here: 9.99 less 15 % is cut to 8.49 before it is multiplied.
    // Multiplying first would give 84.915, and the cent would come out differently.
    EXPECT_EQ(w->Grid->queryModel()->fieldValue(1, QStringLiteral("LIB_TOTAL")).value<Money>(),
              Money::fromString(QStringLiteral("84.90")));
    // A text line gets no replacement text, unlike the dashes drawn for a sub-total.
    EXPECT_EQ(w->lineCellText(3, QStringLiteral("LIB_QTE")), std::nullopt);
    // While the question is open, the line is red.
    w->Grid->setCurrentRowIndex(1);
    std::optional<QColor> during;
    // The responder runs while the question is waiting for its answer, which is the only moment
    // the red can be seen. It answers No, so the line stays and the colour has to go again.
    SetMsgBoxResponder([&](const MsgBoxCall&) {
        during = w->lineCellStyle(1).background;
        return int(mrNo);
    });
    clickButton(w.get(), QStringLiteral("btnDelLine"));
    // The responder refers to local variables of this test, so it must be removed before they go
    // out of scope.
    SetMsgBoxResponder(nullptr);
    EXPECT_EQ(during, QColor(Qt::red));
    EXPECT_FALSE(w->lineCellStyle(1).background.has_value());
}

// ------------------------------------------------------------------ another kind

TEST_F(LineCommands, AnotherKindInsertsItsOwnPseudoLinesInItsOwnTable) {
    addHeader(QStringLiteral("FENT_L"), 2001, QStringLiteral("00001"), today());
    addLine(QStringLiteral("FDET_L"), 2001, 1, "2", "10");
    addLine(QStringLiteral("FDET_L"), 2001, 2, "3", "20");
    DocKindConfig cfg = DeliveryNoteConfig();
    EXPECT_EQ(cfg.pseudoLines.subTotal.desig, QStringLiteral("            S/TOTAL"));
    // A kind whose sub-total has 14 blanks and no sign.
    cfg.pseudoLines.subTotal = PseudoLine{QStringLiteral("              S/TOTAL"), std::nullopt, QStringLiteral("5")};
    // The editor is built from the altered configuration, so the sub-total's wording and sign must
    // be set before this point.
    DocumentEditor w(cfg);
    w.IdFact = 2001;
    w.show();
    w.Grid->setCurrentRowIndex(1);
    QTest::keyClick(w.Grid, Qt::Key_T, Qt::ControlModifier);
    w.Grid->setCurrentRowIndex(0);
    QTest::keyClick(w.Grid, Qt::Key_B, Qt::ControlModifier);
    // Number, kind, sign and wording in brackets, untrimmed. COALESCE spells out a missing sign as
    // "null", since a NULL would otherwise swallow the whole row's text.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(R, ',') FROM (SELECT NUM || ':' || COALESCE(CTL, '') || ':' || "
                                  "COALESCE(AVOIR, 'null') || ':[' || COALESCE(DESIG, '') || ']' AS R FROM FDET_L "
                                  "WHERE ID_FACT=2001 ORDER BY NUM)")),
              QStringLiteral("1::1:[],2:1:1:[],3:5:null:[              S/TOTAL],4:1:1:[]"));
    // Only the first delivery line, 2 x 10, stands above the sub-total. The blank line adds
    // nothing.
    EXPECT_EQ(w.Grid->queryModel()->fieldValue(2, QStringLiteral("LIB_TOTAL")).value<Money>(), Money(20));
    // The delivery note's totals follow, no payment row.
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '|' || MTTVA FROM FENT_L WHERE ID_FACT=2001")),
              QStringLiteral("80.00|15.20"));
    // The whole table is counted: invoice 1001 from SetUp has not been opened here, so it has no
    // payment row either.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FVCR")), 0);
}

TEST_F(LineCommands, ExtrasPastTheLineNumberLimitAreRefusedWithAMessageAndWriteNothing) {
    // The last line sits on the highest number allowed. Inserting above it would push it one past
    // the limit.
    exec(QStringLiteral("UPDATE FDET SET NUM=%1 WHERE NUM=3").arg(doc::MaxLineNumber));
    auto w = open();
    // The refusal must come before anything is shifted or asked: Ctrl+L may not open its text
    // dialog for a line that cannot be written.
    for (const int k : {int(Qt::Key_B), int(Qt::Key_T), int(Qt::Key_L)}) {
        w->Grid->setCurrentRowIndex(0);
        MsgBoxScript box;
        ModalScript modal;
        key(w->Grid, k, Qt::ControlModifier);
        ASSERT_EQ(box.texts().size(), 1) << k;
        EXPECT_TRUE(box.texts()[0].contains(QStringLiteral("nombre maximal de lignes"))) << k;
        EXPECT_TRUE(modal.shown.isEmpty()) << k;
    }
    EXPECT_EQ(lines(), QStringLiteral("1:1000,1:200,1:30"));
    // The last line still has the highest number, so a refused insert leaves no partly shifted
    // numbering behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(NUM) FROM FDET")), doc::MaxLineNumber);
}
