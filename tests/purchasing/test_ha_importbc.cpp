// Purchase orders imported into a purchase: merged and separated, into an
// empty and a filled purchase and into a credit note, with the lines, stock
// per article and depot, stored totals and payment row they leave; when the
// command is offered; and a database failure part-way that leaves nothing.
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include "core/UDM.h"
#include "purchasing/UGetBC.h"
#include "test_ha_fixture.h"

using namespace hatest;

namespace {

// Compared whole with the text of the command's box, so a change of one letter there needs the
// same change here. One picked order takes this wording, two take kConfirmMany.
const QString kConfirmOne = QStringLiteral("Etes-vous sûr de vouloir importer ce Bon de Commande ?");
const QString kConfirmMany = QStringLiteral("Etes-vous sûr de vouloir importer ces Bons de Commande ?");
// Comes after the confirmation, when the purchase already has lines or two orders are picked. One
// order into an empty purchase goes in without it.
const QString kSeparate = QStringLiteral("Voulez-vous séparer les Bons de Commande ?");

// Writes orders to FENT_C and FDET_C, answers the picker, and reads back as text what the import
// stored in the lines, header and stock. The tests compare these strings with literal figures, so
// a change of format in a reader breaks the expected values of several tests at once.
class HaImportBC : public HaTest {
protected:
    void addOrder(qint64 id, const QString& no, int supplier = 1) {
        rows::Header(conn(), QStringLiteral("FENT_C"), id, no, today(),
                     {{QStringLiteral("ID_FOUR"), supplier},
                      {QStringLiteral("NB"), QStringLiteral("")},
                      {QStringLiteral("USERID"), QStringLiteral("MANAGER")},
                      {QStringLiteral("ID_CHAUF"), -1}});
    }
    // Quantity, price and rates go in as text, so "10.5" is passed on as written. The TX_HUILE of
    // 2 must not reach the purchase: six units would add 12.00 to the amount to pay, and the first
    // test expects 262.98, which is 237.80 plus 25.18 of VAT and nothing more.
    void addOrderLine(qint64 id, int num, qint64 art, const char* qte, const char* pu, const char* tva = "19",
                      const char* remise = "0") {
        rows::Line(conn(), QStringLiteral("FDET_C"), id, num, art, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{QStringLiteral("TVA"), QString::fromLatin1(tva)},
                    {QStringLiteral("REMISE"), QString::fromLatin1(remise)},
                    {QStringLiteral("TX_HUILE"), 2}});
    }
    // A line without an article (ID_ART -1) and with zero amounts. The import has to leave it out,
    // which the tests see by its absence from lines().
    void addOrderText(qint64 id, int num) {
        rows::Line(conn(), QStringLiteral("FDET_C"), id, num, -1, 0, 0,
                   {{QStringLiteral("DESIG"), QStringLiteral("LIVRER LE MATIN")},
                    {QStringLiteral("TVA"), 0},
                    {QStringLiteral("REMISE"), 0},
                    {QStringLiteral("AVOIR"), 0},
                    {QStringLiteral("CTL"), QStringLiteral("2")}});
    }
    // The picker answered as a user does: the orders of `ids` selected, then OK.
    static ModalScript::Step pick(QList<int> ids, qint64 supplier = 1) {
        // Captured by value because the step runs later, when the command opens the picker and the
        // arguments of pick() are gone.
        return [ids, supplier](QDialog* dlg) {
            auto* p = qobject_cast<TfrmGetBC*>(dlg);
            // A wrong dialog is reported and closed with Rejected, so the command goes on and the
            // test ends with a failure instead of a null pointer.
            if (!p) {
                ADD_FAILURE() << "not the order picker: " << dlg->objectName().toStdString();
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(p->IdFour, supplier);
            // Walks the grid from top to bottom, so the orders are selected in grid order, not in
            // the order of `ids`: {502, 501} still brings 501 in first. The id is in the UserRole
            // data of column 0. Select without Clear adds each row to those already selected, and
            // an id the grid lacks is skipped silently.
            for (int r = 0; r < p->grdBC->rowCount(); ++r)
                if (ids.contains(p->grdBC->item(r, 0)->data(Qt::UserRole).toInt()))
                    p->grdBC->selectionModel()->select(p->grdBC->model()->index(r, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // Import() is called in place of a click on OK, and the result it leaves in the dialog
            // is handed on as the answer the command sees.
            p->Import();
            return p->result();
        };
    }
    // NUM:ID_ART:QTE:P_UNIT:REMISE:depot:CTL of each line, in number order;
    // the depot as d1 / d2, or its id.
    QString lines(qint64 id) {
        // The inner ORDER BY gives LIST its order. CTL needs the COALESCE because one NULL makes
        // the whole concatenation NULL, and LIST leaves NULL out: the line would vanish from the
        // text instead of showing an empty last field. A blank line reads "4:-1:0.00:0.00:0:-1:",
        // its depot -1 coming from the ELSE branch.
        return text(
            QStringLiteral(
                "SELECT LIST(L, ',') FROM (SELECT NUM || ':' || ID_ART || ':' || CAST(QTE AS "
                "NUMERIC(15,2)) || ':' || CAST(P_UNIT AS NUMERIC(15,2)) || ':' || "
                "CAST(REMISE AS NUMERIC(15,0)) || ':' || CASE ID_DEPOT WHEN %2 THEN 'd1' WHEN "
                "%3 THEN 'd2' ELSE CAST(ID_DEPOT AS VARCHAR(6)) END || ':' || COALESCE(TRIM(CTL), '') AS L FROM "
                "FDET_H WHERE ID_FACT=%1 ORDER BY NUM)")
                .arg(id)
                .arg(depots[1])
                .arg(depots[2]));
    }
    // Stock of the article, then in depots 1 and 2: "QT_ST|d1|d2".
    QString stocks(qint64 art) { return stock(art) + '|' + depotStock(1, art) + '|' + depotStock(2, art); }
    // Tells a missing row from a row that holds zero; stocks() shows 0.00 for both.
    qint64 depotRows(qint64 art) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM QTE_IN_DEPOT WHERE ID_ART=%1").arg(art));
    }
    // The stored header's totals: "MTHT|MTTVA".
    QString totals(qint64 id) {
        // MTHT is the amount before line discounts, MTTVA the VAT after them, so the two do not
        // add up to the amount to pay once a line has a discount.
        return text(QStringLiteral("SELECT MTHT || '|' || MTTVA FROM FENT_H WHERE ID_FACT=%1").arg(id));
    }
};

} // namespace

TEST_F(HaImportBC, OneOrderIntoAnEmptyPurchaseIsMergedWithoutAskingAndBringsItsTotalsAndPaymentRow) {
    addPurchase(11, QStringLiteral("00001"), today(), 1, 0); // cash: the payment row is the total to pay
    addOrder(501, QStringLiteral("00007"));
    addOrderLine(501, 1, perishable, "4", "10.5", "19", "10");
    addOrderText(501, 2);
    addOrderLine(501, 3, article, "2", "100", "9");
    // Precondition of the check further down that the import creates the row: with a row already
    // there, that check would prove nothing.
    ASSERT_EQ(depotRows(perishable), 0);
    auto w = open(11);
    ASSERT_TRUE(w->mnImportBC->isEnabled());
    ModalScript modal({[](QDialog* dlg) {
        // The picker is for the header's supplier, under the supplier's name.
        auto* p = qobject_cast<TfrmGetBC*>(dlg);
        EXPECT_EQ(p->lNomFour->text(), QStringLiteral("FOURNISSEUR UN - BLIDA"));
        return pick({501})(dlg);
    }});
    MsgBoxScript box({mrYes});
    // A disabled QAction ignores trigger(), hence the check of isEnabled() above; without it a
    // greyed command would show up as a puzzling list of missing dialogs.
    w->mnImportBC->trigger();
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmGetBC")});
    EXPECT_EQ(box.texts(), QStringList{kConfirmOne}); // no separation question
    // Article lines only, by article, each with its discount; the default depot.
    EXPECT_EQ(lines(11), QStringLiteral("1:7:2.00:100.00:0:d1:1,2:8:4.00:10.50:10:d1:1"));
    // From 100 in all, 60 in depot 1 and 40 in depot 2, the two units ordered go to depot 1 alone.
    EXPECT_EQ(stocks(article), QStringLiteral("102.00|62.00|40.00"));
    // The perishable had no stock row in the depot: it was made, so the depot follows.
    EXPECT_EQ(depotRows(perishable), 1);
    EXPECT_EQ(stocks(perishable), QStringLiteral("4.00|4.00|0.00"));
    // 242.00 less the line's 4.20, with 7.18 + 18.00 of VAT
    EXPECT_EQ(totals(11), QStringLiteral("242.00|25.18"));
    // The first field of the payment text is its amount: 242.00 - 4.20 + 25.18 = 262.98.
    EXPECT_EQ(payment(QStringLiteral("00001")).section(QLatin1Char('|'), 0, 0), QStringLiteral("262.98"));
    EXPECT_EQ(w->LineCount, 2);
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("262.98"));
    EXPECT_TRUE(w->Modified);
    // The order is left as it was.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_C WHERE ID_FACT=501")), 3);
}

// Runs one import per case on the same two orders and compares lines, stock, totals and payment
// row. Merging adds to a line of the same article, price and depot; separating leaves the
// purchase's lines alone and appends each order behind a blank line.
TEST_F(HaImportBC, MergedAndSeparatedIntoEmptyAndFilledPurchasesAndCreditNotes) {
    // Orders 501 and 502 of supplier 1; a purchase with two lines of article 7
    // at 100 (depots 1 and 2) and one of article 8 at 10.
    addOrder(501, QStringLiteral("00001"));
    addOrderLine(501, 1, article, "3", "100");
    addOrderLine(501, 2, perishable, "1", "12"); // another price: never merged
    addOrderText(501, 3);
    addOrder(502, QStringLiteral("00002"));
    // Article 8 again comes before article 7, so the separated cases show that the sort by article
    // applies inside each order.
    addOrderLine(502, 1, perishable, "6", "10");
    addOrderLine(502, 2, article, "2", "100");
    // Made once for all cases because the loop resets stock with an UPDATE, which can't bring a
    // missing row into being. Depot 2 gets none and reads as 0.00.
    exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, %2, 0)")
             .arg(depots[1])
             .arg(perishable));
    struct Case {
        const char* name;
        // 1 for a purchase, -1 for a credit note, whose quantities are stored negative.
        int sign;
        bool filled; // the purchase's three lines are there
        QList<int> orders;
        int separate; // the answer to the separation question
        QString confirm;
        QString lines;
        QString article, perishable; // "QT_ST|d1|d2" after the import
        QString totals;
    };
    const std::vector<Case> cases = {
        {"one order merged: one matched line takes the quantity",
         1,
         true,
         {501},
         mrNo,
         kConfirmOne,
         "1:7:8.00:100.00:0:d1:1,2:7:1.00:100.00:0:d2:1,3:8:2.00:10.00:0:d1:1,4:8:1.00:12.00:0:d1:1",
         "109.00|68.00|41.00",
         "3.00|3.00|0.00",
         "932.00|177.08"},
        {"two orders merged",
         1,
         true,
         {501, 502},
         mrNo,
         kConfirmMany,
         "1:7:10.00:100.00:0:d1:1,2:7:1.00:100.00:0:d2:1,3:8:8.00:10.00:0:d1:1,4:8:1.00:12.00:0:d1:1",
         "111.00|70.00|41.00",
         "9.00|9.00|0.00",
         "1192.00|226.48"},
        {"two orders separated: a blank line before each order",
         1,
         true,
         {502, 501},
         mrYes,
         kConfirmMany,
         "1:7:5.00:100.00:0:d1:1,2:7:1.00:100.00:0:d2:1,3:8:2.00:10.00:0:d1:1,4:-1:0.00:0.00:0:-1:,"
         "5:7:3.00:100.00:0:d1:1,6:8:1.00:12.00:0:d1:1,7:-1:0.00:0.00:0:-1:,8:7:2.00:100.00:0:d1:1,"
         "9:8:6.00:10.00:0:d1:1",
         "111.00|70.00|41.00",
         "9.00|9.00|0.00",
         "1192.00|226.48"},
        {"two orders separated into an empty purchase",
         1,
         false,
         {501, 502},
         mrYes,
         kConfirmMany,
         "1:-1:0.00:0.00:0:-1:,2:7:3.00:100.00:0:d1:1,3:8:1.00:12.00:0:d1:1,4:-1:0.00:0.00:0:-1:,"
         "5:7:2.00:100.00:0:d1:1,6:8:6.00:10.00:0:d1:1",
         "105.00|65.00|40.00",
         "7.00|7.00|0.00",
         "572.00|108.68"},
        {"credit note merged: the goods go back out",
         -1,
         true,
         {501},
         mrNo,
         kConfirmOne,
         "1:7:-8.00:100.00:0:d1:1,2:7:-1.00:100.00:0:d2:1,3:8:-2.00:10.00:0:d1:1,4:8:-1.00:12.00:0:d1:1",
         "91.00|52.00|39.00",
         "-3.00|-3.00|0.00",
         "-932.00|-177.08"},
        {"credit note separated",
         -1,
         true,
         {501, 502},
         mrYes,
         kConfirmMany,
         "1:7:-5.00:100.00:0:d1:1,2:7:-1.00:100.00:0:d2:1,3:8:-2.00:10.00:0:d1:1,4:-1:0.00:0.00:0:-1:,"
         "5:7:-3.00:100.00:0:d1:1,6:8:-1.00:12.00:0:d1:1,7:-1:0.00:0.00:0:-1:,8:7:-2.00:100.00:0:d1:1,"
         "9:8:-6.00:10.00:0:d1:1",
         "89.00|50.00|39.00",
         "-9.00|-9.00|0.00",
         "-1192.00|-226.48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines and headers go before the stock is set back: purchase lines move stock, so a reset
        // done first could be undone by the deletes.
        exec(QStringLiteral("DELETE FROM FDET_H"));
        exec(QStringLiteral("DELETE FROM FENT_H"));
        exec(QStringLiteral("DELETE FROM FVFR"));
        exec(QStringLiteral("UPDATE FART SET QT_ST=100 WHERE ID_ART=%1").arg(article));
        exec(QStringLiteral("UPDATE FART SET QT_ST=0 WHERE ID_ART=%1").arg(perishable));
        // The test on the article comes first in the CASE, so article 8 gets 0 in depot 1 as well,
        // not the 60 meant for article 7.
        exec(QStringLiteral("UPDATE QTE_IN_DEPOT SET QT_ST=CASE WHEN ID_ART=%1 THEN 0 WHEN ID_DEPOT=%2 THEN 60 "
                            "ELSE 40 END")
                 .arg(perishable)
                 .arg(depots[1]));
        const char* s = c.sign == -1 ? "-" : "";
        addPurchase(11, QStringLiteral("00001"), today(), 1, 0, c.sign);
        if (c.filled) {
            addPurchaseLine(11, 1, article, (QByteArray(s) + "5").constData(), "100");
            addPurchaseLine(11, 2, article, (QByteArray(s) + "1").constData(), "100", "19", "0", 2);
            addPurchaseLine(11, 3, perishable, (QByteArray(s) + "2").constData(), "10");
        }
        auto w = open(11, c.sign);
        ModalScript modal({pick(c.orders)});
        // Answers are taken in the order of the questions: yes to the import, then the case's
        // choice between separate and merge.
        MsgBoxScript box({mrYes, c.separate});
        w->mnImportBC->trigger();
        // Both questions are expected in every case, as each has a filled purchase or two orders.
        EXPECT_EQ(box.texts(), (QStringList{c.confirm, kSeparate}));
        EXPECT_EQ(lines(11), c.lines);
        EXPECT_EQ(stocks(article), c.article);
        EXPECT_EQ(stocks(perishable), c.perishable);
        EXPECT_EQ(totals(11), c.totals);
        // The payment row follows the stored totals, as after any change of lines.
        EXPECT_EQ(payment(QStringLiteral("00001")).section(QLatin1Char('|'), 0, 0),
                  w->lblTotAPayer->text().remove(' '));
    }
}

TEST_F(HaImportBC, OfferedOnlyOnASavedPurchaseInBrowseStateThatTheUserMayChange) {
    addOrder(501, QStringLiteral("00001"));
    addOrderLine(501, 1, article, "3", "100");
    addPurchase(11, QStringLiteral("00001"), today());
    struct Case {
        const char* name;
        // Changes the rows before the window opens on them, while `act` brings the open window
        // into the state to be tested.
        std::function<void()> setup;
        std::function<void(TFrmHA&)> act;
        QStringList messages; // shown by a direct call of the command
    };
    const std::vector<Case> cases = {
        {"without the write right", [this] { denyWrite(QStringLiteral("mnHa")); }, [](TFrmHA&) {},
         QStringList{kDenied}},
        {"another user's purchase without the document right",
         [this] {
             denyDocRight(QStringLiteral("FACT_OLD_HA"));
             exec(QStringLiteral("UPDATE FENT_H SET USERID='AUTRE'"));
         },
         [](TFrmHA&) {}, QStringList{QStringLiteral("Sécurité : La facture d'achat ne peut pas être modifiée !")}},
        {"a new purchase not yet saved", [] {}, [](TFrmHA& w) { w.btnNewClick(); }, QStringList{}},
        {"the header being changed", [] {}, [](TFrmHA& w) { w.btnEditClick(); }, QStringList{}},
        {"a purchase stored without a supplier", [this] { exec(QStringLiteral("UPDATE FENT_H SET ID_FOUR=-1")); },
         [](TFrmHA&) {}, QStringList{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes back the rights and header fields changed by the case before, so that one obstacle
        // at a time is tested.
        exec(QStringLiteral("DELETE FROM T_SECUR"));
        exec(QStringLiteral("UPDATE FENT_H SET USERID='MANAGER', ID_FOUR=1"));
        c.setup();
        auto w = open(11);
        {
            // Lives in a block of its own, so that it is gone before the script with the picker's
            // answer is set up.
            ModalScript none;
            c.act(*w);
        }
        EXPECT_FALSE(w->mnImportBC->isEnabled());
        ModalScript modal({pick({501})});
        // The scripts hold all the answers an import would need. Calling the slot directly goes
        // round the greyed action, so if the command lacked its own check, lines would be written
        // and the count below would not be 0.
        MsgBoxScript box({mrYes, mrYes, mrNo}, mrNo);
        RunAction([&] { w->mnImportBCClick(); });
        EXPECT_EQ(box.texts(), c.messages);
        EXPECT_EQ(modal.shown.size(), 0u);
        EXPECT_EQ(count(QStringLiteral("FDET_H")), 0);
    }
    // Nothing shown at all.
    exec(QStringLiteral("DELETE FROM FENT_H"));
    // With the rights rows gone too, the missing document is what greys the command here.
    exec(QStringLiteral("DELETE FROM T_SECUR"));
    auto w = open(-1);
    EXPECT_FALSE(w->hasDocument());
    EXPECT_FALSE(w->mnImportBC->isEnabled());
    // Without the exchange windows registered (the maintenance layer does it):
    // offered all the same (used, they say so), never greyed without a word.
    for (const char* name : {"mnExport", "mnImportHA"}) {
        auto* a = w->PopupMenu1->findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
}

TEST_F(HaImportBC, CancellingThePickerOrTheQuestionWritesNothing) {
    addOrder(501, QStringLiteral("00001"));
    addOrderLine(501, 1, article, "3", "100");
    addPurchase(11, QStringLiteral("00001"), today());
    auto w = open(11);
    {
        ModalScript modal; // the picker closed with Cancel
        MsgBoxScript box;
        // The command returns 0 when it imported nothing; here it stops at the picker, before any
        // question.
        EXPECT_EQ(w->mnImportBCClick(), 0);
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmGetBC")});
        EXPECT_TRUE(box.texts().isEmpty());
    }
    {
        ModalScript modal({pick({501})});
        // A no to the first question ends the command: the separation question must not follow.
        MsgBoxScript box({mrNo});
        EXPECT_EQ(w->mnImportBCClick(), 0);
        EXPECT_EQ(box.texts(), QStringList{kConfirmOne});
    }
    EXPECT_EQ(count(QStringLiteral("FDET_H")), 0);
    EXPECT_EQ(stock(article), QStringLiteral("100.00"));
    EXPECT_FALSE(w->Modified);
}

TEST_F(HaImportBC, ADatabaseFailurePartWayLeavesLinesStockTotalsAndPaymentRowAsTheyWere) {
    addOrder(501, QStringLiteral("00001"));
    addOrderLine(501, 1, article, "3", "100");
    addOrderLine(501, 2, perishable, "4", "10");
    addOrder(502, QStringLiteral("00002"));
    addOrderLine(502, 1, article, "2", "100");
    addPurchase(11, QStringLiteral("00001"), today(), 1, 0);
    addPurchaseLine(11, 1, article, "5", "100");
    // The helpers write rows without the window, so totals and payment are set by hand to fit the
    // line: 5 x 100 = 500, VAT 95, to pay 595. The checks after a failure then have real figures
    // to compare.
    exec(QStringLiteral("UPDATE FENT_H SET MTHT=500, MTTVA=95"));
    exec(QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, ID, DATE_VFR, LIBELLE, MONTANT, CHQ) VALUES "
                        "(1, 1, 'H00001', '%1', 'Pmt Achat', 595, 0)")
             .arg(d(today())));
    const QString before = payment(QStringLiteral("00001"));
    // Created once and shared by the triggers of all cases, which are dropped one by one at the
    // end of each pass.
    exec(QStringLiteral("CREATE EXCEPTION E_PANNE 'panne simulée'"));
    struct Case {
        const char* name;
        // Opening part of a trigger: table, event and condition up to THEN. The loop adds the
        // EXCEPTION statement and the END, so the text must stop exactly there.
        const char* trigger; // the failing statement
        int separate;
    };
    const Case cases[] = {
        {"the third new line", "FDET_H ACTIVE BEFORE INSERT POSITION 99 AS BEGIN IF (new.NUM = 4) THEN", mrYes},
        {"a merged quantity", "FDET_H ACTIVE BEFORE UPDATE POSITION 99 AS BEGIN IF (new.QTE <> old.QTE) THEN", mrNo},
        {"the depot's stock row", "QTE_IN_DEPOT ACTIVE BEFORE INSERT POSITION 99 AS BEGIN IF (1 = 1) THEN", mrNo},
        {"the header's totals", "FENT_H ACTIVE BEFORE UPDATE POSITION 99 AS BEGIN IF (1 = 1) THEN", mrYes},
        {"the payment row", "FVFR ACTIVE BEFORE INSERT POSITION 99 AS BEGIN IF (1 = 1) THEN", mrYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("CREATE TRIGGER T_PANNE FOR %1 EXCEPTION E_PANNE; END").arg(QLatin1String(c.trigger)));
        auto w = open(11);
        ModalScript modal({pick({501, 502})});
        MsgBoxScript box({mrYes, c.separate});
        // The engine's error must come back as a false result and a message box, not as an
        // exception that leaves the test.
        EXPECT_FALSE(RunAction([&] { w->mnImportBCClick(); }));
        EXPECT_TRUE(box.texts().join(' ').contains(QStringLiteral("panne simulée")))
            << box.texts().join(' ').toStdString();
        // A later commit of the same connection stores nothing of it either.
        EXPECT_TRUE(DM()->Commit());
        EXPECT_EQ(lines(11), QStringLiteral("1:7:5.00:100.00:0:d1:1"));
        EXPECT_EQ(stocks(article), QStringLiteral("105.00|65.00|40.00"));
        EXPECT_EQ(stocks(perishable), QStringLiteral("0.00|0.00|0.00"));
        // The stock text would read the same with a row left behind at zero, so the row itself is
        // counted.
        EXPECT_EQ(depotRows(perishable), 0);
        EXPECT_EQ(totals(11), QStringLiteral("500.00|95.00"));
        EXPECT_EQ(payment(QStringLiteral("00001")), before);
        // The window shows the lines as stored.
        EXPECT_EQ(w->LineCount, 1);
        // Has to go before the next pass, which creates a trigger of the same name.
        exec(QStringLiteral("DROP TRIGGER T_PANNE"));
    }
}
