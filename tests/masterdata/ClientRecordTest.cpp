// The customer record on a real dossier database, driven through its controls.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTest>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <tuple>
#include <vector>
#include "PartyTestUtil.h"
#include "masterdata/UClient.h"
#include "platform/Format.h"
#include "ui/URecordFrame.h"

using namespace partytest;

namespace {

const QString kDelete = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");

class ClientRecord : public PartyTest {
protected:
    // Fills just what an ordinary customer needs to be saved without a message: name, address and
    // wilaya. The window must already be in entry state, so call it after btnNewClick. wilIndex is
    // a position in the list, not a wilaya id: 0 is a real choice, and -1 would be Qt's "nothing
    // selected".
    static void fill(TfrmClient& w, const QString& name, const QString& adr, int wilIndex) {
        typeInto(&w, QStringLiteral("edNom"), name);
        typeInto(&w, QStringLiteral("edAdr"), adr);
        w.cmbWil->setCurrentIndex(wilIndex);
    }
};

// Walks one new customer through the whole chain of save checks: name present, name already used,
// address, wilaya, MF length, AI length. Each refused save starts again from the first check, so
// the question about the same name returns on every attempt once a name is typed. That is why five
// of the eleven messages are the same text.
TEST_F(ClientRecord, SaveAsksAndRefusesInOrderThenStoresTheNameTrimmedInCapitals) {
    addClient(1, QStringLiteral("DUPONT"));
    WC().CurrentUserName = QStringLiteral("KARIM"); // the session's user, not the database's
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    // The customer set before show() must really be the one displayed, otherwise the change to -1
    // after New would prove nothing.
    ASSERT_EQ(w.IdClient, 1);
    EXPECT_EQ(w.StatusBar1->findChild<QLabel*>(QStringLiteral("pnlUser"))->text(), QStringLiteral("KARIM"));
    w.btnNewClick();
    EXPECT_EQ(w.State(), QStringLiteral("I"));
    // -1 stands for a record that has no row yet; the real id is given by the save.
    EXPECT_EQ(w.IdClient, -1);

    // Information boxes take an answer too (OK).
    MsgBoxScript box({mrOk, mrNo, mrYes, mrOk, mrYes, mrOk, mrYes, mrNo, mrYes, mrYes, mrYes});
    EXPECT_FALSE(w.btnPostClick()); // empty name
    // Typed in small letters with blanks around it, yet it must be recognised as the stored
    // DUPONT: the comparison is made on the trimmed, capitalised name.
    typeInto(&w, QStringLiteral("edNom"), QStringLiteral("  dupont  "));
    EXPECT_FALSE(w.btnPostClick()); // same name: No
    EXPECT_FALSE(w.btnPostClick()); // Yes, then the address is missing
    typeInto(&w, QStringLiteral("edAdr"), QStringLiteral("  12 RUE DES PINS "));
    EXPECT_FALSE(w.btnPostClick()); // Yes, then the wilaya
    w.cmbWil->setCurrentIndex(2);
    // One digit over the limit of 15, and the AI below is one over its limit of 11. Both only
    // raise a question, so Yes still lets them through.
    typeInto(&w, QStringLiteral("edMF"), QStringLiteral("1234567890123456")); // 16
    typeInto(&w, QStringLiteral("edAI"), QStringLiteral("123456789012")); // 12
    // Two answers are used here, Yes for the name and No for the MF. The AI question is not
    // reached, which is why its text appears only once, at the end of the list.
    EXPECT_FALSE(w.btnPostClick()); // name Yes; MF No
    EXPECT_TRUE(w.btnPostClick()); // name Yes; MF Yes; AI Yes
    EXPECT_EQ(
        box.texts(),
        (QStringList{QStringLiteral("Le nom du client est manquant !"),
                     QStringLiteral("Un client portant ce nom existe déjà !\rVoulez-vous continuer ?"),
                     QStringLiteral("Un client portant ce nom existe déjà !\rVoulez-vous continuer ?"),
                     QStringLiteral("L'adresse du client est manquante !"),
                     QStringLiteral("Un client portant ce nom existe déjà !\rVoulez-vous continuer ?"),
                     QStringLiteral("La wilaya du client est manquante !"),
                     QStringLiteral("Un client portant ce nom existe déjà !\rVoulez-vous continuer ?"),
                     QStringLiteral("Le matricule fiscal dépasse les 15 chiffres !\rVoulez-vous continuer ?"),
                     QStringLiteral("Un client portant ce nom existe déjà !\rVoulez-vous continuer ?"),
                     QStringLiteral("Le matricule fiscal dépasse les 15 chiffres !\rVoulez-vous continuer ?"),
                     QStringLiteral("L'Article d'Imposition dépasse les 11 chiffres !\rVoulez-vous continuer ?")}));
    EXPECT_EQ(w.State(), QStringLiteral("B"));
    // The query below looks up the row by this id. If the save had written over customer 1, it
    // would read that row and could still match the name.
    ASSERT_NE(w.IdClient, 1);
    // Joins the columns into one string so that a single comparison covers them all. The points
    // start at 0.00 although nothing was typed for them, and ID_USER comes from the session.
    EXPECT_EQ(text(QStringLiteral("SELECT NOM || '|' || ADR || '|' || NB_POINT || '|' || ID_USER FROM FCL WHERE "
                                  "ID_CLIENT=%1")
                       .arg(w.IdClient)),
              QStringLiteral("DUPONT|12 RUE DES PINS|0.00|KARIM"));
    // Two rows: the original and one new one. The five refused saves must have stored nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), 2);
}

// The other side of the limits tested above: 15 digits for the MF and 11 for the AI are still
// accepted. An empty list of calls shows that no question was asked, not merely that it was
// answered with Yes.
TEST_F(ClientRecord, TaxNumbersAtTheirLimitsSaveWithoutAQuestion) {
    TfrmClient w;
    w.show();
    w.btnNewClick();
    fill(w, QStringLiteral("MARTIN"), QStringLiteral("RUE"), 0);
    typeInto(&w, QStringLiteral("edMF"), QStringLiteral("123456789012345"));
    typeInto(&w, QStringLiteral("edAI"), QStringLiteral("12345678901"));
    MsgBoxScript box;
    EXPECT_TRUE(w.btnPostClick());
    EXPECT_TRUE(box.calls.empty());
    EXPECT_EQ(text(QStringLiteral("SELECT MF || '|' || AI FROM FCL")), QStringLiteral("123456789012345|12345678901"));
}

// VENTE AU COMPTOIR is treated apart by its name: it may exist once, may lack an address and a
// wilaya, and can be neither renamed nor deleted.
TEST_F(ClientRecord, CounterCustomerIsProtected) {
    addClient(5, QStringLiteral("VENTE AU COMPTOIR"), {{QStringLiteral("ADR"), QString()}});
    TfrmClient w;
    w.IdClient = 5;
    w.show();
    // A second one is refused.
    w.btnNewClick();
    // Small letters again, so the protected name is matched whatever the case typed. Address and
    // wilaya are filled in so that the name is the only possible ground for refusal.
    fill(w, QStringLiteral("vente au comptoir"), QStringLiteral("RUE"), 0);
    {
        // Scripts sit in their own blocks so that one is gone before the next is built, and each
        // sees only the messages of its own step. Here a plain refusal takes the place of the
        // usual "Voulez-vous continuer ?".
        MsgBoxScript box;
        EXPECT_FALSE(w.btnPostClick());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce client existe déjà !")});
    }
    w.btnCancelClick();
    // Cancelling a new record goes back to the customer shown before New, which the Edit that
    // follows relies on.
    ASSERT_EQ(w.IdClient, 5);
    // The existing one saves without address nor wilaya, and keeps its name.
    w.btnEditClick();
    EXPECT_TRUE(w.edNom->isReadOnly());
    {
        MsgBoxScript box;
        EXPECT_TRUE(w.btnPostClick());
        EXPECT_TRUE(box.calls.empty());
    }
    // It cannot be deleted.
    MsgBoxScript box({mrYes, mrYes});
    // Two Yes answers are ready, enough for a confirmation too, but a single message comes: the
    // refusal is given before any question about deleting.
    w.btnDeleteClick();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce client ne peut être supprimé !")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), 1);
}

// The generator stands at 3 while row 40 exists, as when rows were written with ids of their own.
// Taking the next value blindly would lead towards ids already in use.
TEST_F(ClientRecord, NewIdSkipsPastRowsTheGeneratorLagsBehind) {
    addClient(40, QStringLiteral("ANCIEN"));
    exec(QStringLiteral("SET GENERATOR GEN_ID_CLIENT TO 3"));
    TfrmClient w;
    w.show();
    w.btnNewClick();
    fill(w, QStringLiteral("NOUVEAU"), QStringLiteral("RUE"), 0);
    MsgBoxScript box;
    ASSERT_TRUE(w.btnPostClick());
    // The id is 42, not 41, and the generator is left on that same value. Generator and row must
    // agree, or the next save would meet the same lag again.
    EXPECT_EQ(w.IdClient, 42);
    EXPECT_EQ(scalar(QStringLiteral("SELECT GEN_ID(GEN_ID_CLIENT, 0) FROM RDB$DATABASE")), 42);
    // A generator ahead of the rows is simply taken.
    w.btnNewClick();
    fill(w, QStringLiteral("SUIVANT"), QStringLiteral("RUE"), 0);
    ASSERT_TRUE(w.btnPostClick());
    // The generator was at 42 and no row is beyond it, so the next value is used as it is.
    EXPECT_EQ(w.IdClient, 43);
}

// With no row at all, the requested id 7 is dropped for -1 rather than kept as the id of a
// customer that does not exist. Edit, Delete and Save have nothing to act on, so only New stays
// enabled.
TEST_F(ClientRecord, EmptyTableShowsNothingAndOffersOnlyNew) {
    TfrmClient w;
    w.IdClient = 7;
    w.show();
    EXPECT_EQ(w.IdClient, -1);
    EXPECT_TRUE(w.edNom->text().isEmpty());
    EXPECT_TRUE(w.Record->btnNew->isEnabled());
    EXPECT_FALSE(w.Record->btnEdit->isEnabled());
    EXPECT_FALSE(w.Record->btnDelete->isEnabled());
    EXPECT_FALSE(w.Record->btnSave->isEnabled());
}

// The names are inserted so that name order and id order differ: ALI, MEHDI, ZOE are ids 2, 3, 1.
// Browsing by id would therefore fail at the first check.
TEST_F(ClientRecord, UnknownIdShowsTheFirstCustomerInNameOrderAndBrowsing) {
    addClient(1, QStringLiteral("ZOE"));
    addClient(2, QStringLiteral("ALI"));
    addClient(3, QStringLiteral("MEHDI"));
    TfrmClient w;
    w.IdClient = 99;
    w.show();
    EXPECT_EQ(w.IdClient, 2);
    w.Next();
    EXPECT_EQ(w.edNom->text(), QStringLiteral("MEHDI"));
    w.Last();
    EXPECT_EQ(w.IdClient, 1);
    // Next on the last customer stays there; it neither wraps round to the first nor empties the
    // window.
    w.Next();
    EXPECT_EQ(w.IdClient, 1);
    w.Prior();
    EXPECT_EQ(w.IdClient, 3);
}

// The balance is the opening balance plus invoices less payments: 100 + (1000 + 190) - 290 = 1000.
TEST_F(ClientRecord, BalanceOnDoubleClickCountsOpeningInvoicesAndPayments) {
    addClient(1, QStringLiteral("DUPONT"), {{QStringLiteral("OLDSOLDE"), 100.0}});
    insert(QStringLiteral("FENT"),
           {{QStringLiteral("ID_FACT"), 1},
            {QStringLiteral("NOFACT"), QStringLiteral("000001")},
            {QStringLiteral("ID_CLIENT"), 1},
            {QStringLiteral("DFACT"), QDate::currentDate()},
            {QStringLiteral("MTHT"), 1000.0},
            {QStringLiteral("MTTVA"), 190.0},
            {QStringLiteral("MTTMB"), 0.0},
            {QStringLiteral("MTREMISE"), 0.0}});
    insert(QStringLiteral("FVCR"),
           {{QStringLiteral("ID_VCR"), 1},
            {QStringLiteral("ID_CLIENT"), 1},
            {QStringLiteral("DATE_VCR"), QDate::currentDate()},
            {QStringLiteral("MONTANT"), 290.0}});
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    // The balance is there as soon as the record shows, and the double-click reads it again.
    EXPECT_EQ(w.edCurSolde->text(), FormatCurrency(Money(1000)));
    QTest::mouseDClick(w.edCurSolde, Qt::LeftButton);
    EXPECT_EQ(w.edCurSolde->text(), FormatCurrency(Money(1000)));
}

// Opening a drop-down list empties its choice, which is how a user takes back a family or a COM.
// The test guards against one list's handler clearing the other.
TEST_F(ClientRecord, EachDropDownClearsOnlyItsOwnChoice) {
    insert(QStringLiteral("FCOM"), {{QStringLiteral("ID_COM"), 1}, {QStringLiteral("NOM"), QStringLiteral("KARIM")}});
    insert(QStringLiteral("FFAM_FCL"),
           {{QStringLiteral("ID_FAM"), 1}, {QStringLiteral("LIBELLE"), QStringLiteral("GROS")}});
    // Both tables take their ids from a trigger.
    const qint64 com = scalar(QStringLiteral("SELECT ID_COM FROM FCOM"));
    // The ids are read back because the values given in the inserts are not the ones kept. A
    // customer pointing at id 1 might refer to no row.
    const qint64 fam = scalar(QStringLiteral("SELECT ID_FAM FROM FFAM_FCL"));
    addClient(1, QStringLiteral("DUPONT"), {{QStringLiteral("ID_COM"), com}, {QStringLiteral("ID_FAM"), fam}});
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    // Checked before anything is opened, so that KARIM at the end means "left alone" and not
    // "never loaded".
    ASSERT_EQ(w.cmbCom->currentText(), QStringLiteral("KARIM"));
    w.btnEditClick();
    // showPopup is what a click on the arrow leads to. Closing the list without choosing leaves
    // the index at -1.
    w.cmbFam->showPopup();
    w.cmbFam->hidePopup();
    EXPECT_EQ(w.cmbFam->currentIndex(), -1);
    EXPECT_EQ(w.cmbCom->currentText(), QStringLiteral("KARIM"));
}

} // namespace

namespace {

TEST_F(ClientRecord, HistoryShowsInvoicesAndTicketsWithTheirTotals) {
    WC().OptTarvo = true;
    addClient(1, QStringLiteral("DUPONT"), {{QStringLiteral("NB_POINT"), 3.0}});
    int n = 0;
    // The second invoice is negative, so the total has to be a signed sum: 1000 - 200 = 800, where
    // adding absolute amounts would give 1200.
    for (double ht : {1000.0, -200.0}) {
        ++n;
        insert(QStringLiteral("FENT"),
               {{QStringLiteral("ID_FACT"), n},
                {QStringLiteral("NOFACT"), QStringLiteral("00000%1").arg(n)},
                {QStringLiteral("ID_CLIENT"), 1},
                {QStringLiteral("MP"), QStringLiteral("1")},
                {QStringLiteral("MTHT"), ht},
                {QStringLiteral("MTTVA"), 0.0},
                {QStringLiteral("MTTMB"), 0.0},
                {QStringLiteral("MTREMISE"), 0.0}});
    }
    rows::Ticket(conn(), 7, QDate(),
                 {{QStringLiteral("ID_CLIENT"), QStringLiteral("1")},
                  {QStringLiteral("MT_ESP"), 60.0},
                  {QStringLiteral("MT_CHQ"), 0.0},
                  {QStringLiteral("MT_REM"), 10.0}});
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    w.btnFactures->click();
    ASSERT_TRUE(w.pnlHistory->isVisible());
    EXPECT_EQ(w.grdFact->rowCount(), 2);
    // Column 2 shows the payment mode in words: MP "1" is displayed as "Chèque". Both invoices
    // carry that code, so the row order does not matter here.
    EXPECT_EQ(w.grdFact->item(0, 2)->text(), QStringLiteral("Chèque"));
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : 800.00"));
    EXPECT_EQ(w.grdTickets->rowCount(), 1);
    // A ticket's total is cash plus cheque less discount: 60 + 0 - 10 = 50. The points in the
    // footer are the customer's own NB_POINT, not a sum over the tickets.
    EXPECT_EQ(w.grdTickets->item(0, 4)->text(), QStringLiteral("50.00"));
    EXPECT_EQ(w.lTotTickets->text(), QStringLiteral("Total : 50.00   Nb Points : 3.00"));
    // Escape hides the history before it closes the window.
    w.reject();
    EXPECT_FALSE(w.pnlHistory->isVisible());
    EXPECT_TRUE(w.isVisible());
}

// An invoice's total in the history counts its oil tax, as the invoice list and
// the balance do (it was left out before).
TEST_F(ClientRecord, HistoryTotalsCountTheOilTaxAsTheBalanceDoes) {
    // The amounts are all different, so leaving one out changes the result: 1000 + 190 + 35 + 12 -
    // 50 = 1187. The grid, its footer and the balance must all reach that figure.
    addClient(1, QStringLiteral("DUPONT"));
    insert(QStringLiteral("FENT"),
           {{QStringLiteral("ID_FACT"), 1},
            {QStringLiteral("NOFACT"), QStringLiteral("000001")},
            {QStringLiteral("ID_CLIENT"), 1},
            {QStringLiteral("DFACT"), QDate::currentDate()},
            {QStringLiteral("MP"), QStringLiteral("2")},
            {QStringLiteral("MTHT"), 1000.0},
            {QStringLiteral("MTTVA"), 190.0},
            {QStringLiteral("MT_TH"), 35.0},
            {QStringLiteral("MTTMB"), 12.0},
            {QStringLiteral("MTREMISE"), 50.0}});
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    w.btnFactures->click();
    ASSERT_EQ(w.grdFact->rowCount(), 1);
    EXPECT_EQ(w.grdFact->item(0, 3)->text(), FormatCurrency(Money(1187)));
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : ") + FormatCurrency(Money(1187)));
    w.btnFactures->click();
    QTest::mouseDClick(w.edCurSolde, Qt::LeftButton);
    EXPECT_EQ(w.edCurSolde->text(), FormatCurrency(Money(1187)));
}

} // namespace

namespace {

// Firebird's TRANS UPDATED event is the window's only notice that another connection changed
// something. The test sends it in three situations: while browsing, during an entry, and after the
// customer shown has been deleted.
TEST_F(ClientRecord, TransUpdatedFromAnotherConnectionReReadsAndStaysOnTheCustomer) {
    addClient(1, QStringLiteral("ALPHA"));
    addClient(2, QStringLiteral("BETA"));
    addClient(3, QStringLiteral("GAMMA"));
    TfrmClient w;
    w.IdClient = 2;
    w.show();
    ASSERT_EQ(w.edNom->text(), QStringLiteral("BETA"));
    QTest::qWait(300); // the registration's first callback is not an event

    // Another workstation renames the customer shown (it now sorts first): the
    // window keeps the old text until the event comes.
    exec(QStringLiteral("UPDATE FCL SET NOM='AAA BETA', ADR='RUE 9' WHERE ID_CLIENT=2"));
    // Lets the event loop run without an event having been posted. If the text changed here,
    // something other than the event would be refreshing the window, and the check further down
    // would prove nothing.
    QTest::qWait(200);
    EXPECT_EQ(w.edNom->text(), QStringLiteral("BETA"));
    // POST_EVENT exists only inside PSQL, hence the EXECUTE BLOCK around it.
    exec(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'TRANS UPDATED'; END"));
    // Delivery is asynchronous, so the test waits for the result and runs the event loop
    // meanwhile; 5000 ms is a ceiling, not a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.edNom->text() == QStringLiteral("AAA BETA"); }, 5000));
    // The place is kept by id. Holding on to the position instead would show ALPHA, since the
    // renamed customer has moved from second to first.
    EXPECT_EQ(w.IdClient, 2);
    EXPECT_EQ(w.edAdr->text(), QStringLiteral("RUE 9"));
    EXPECT_EQ(w.State(), QStringLiteral("B"));
    w.Next(); // browsing follows the re-read name order
    EXPECT_EQ(w.IdClient, 1);
    w.Prior();
    EXPECT_EQ(w.IdClient, 2);

    // An entry in progress is not overwritten by the event.
    w.btnEditClick();
    typeInto(&w, QStringLiteral("edNom"), QStringLiteral("TYPED"));
    exec(QStringLiteral("UPDATE FCL SET ADR='RUE 10' WHERE ID_CLIENT=2"));
    exec(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'TRANS UPDATED'; END"));
    // A fixed wait, because the expected outcome is that nothing changes and there is no condition
    // to wait for. Too short a wait would let the test pass before the event arrived.
    QTest::qWait(600);
    EXPECT_EQ(w.State(), QStringLiteral("E"));
    EXPECT_EQ(w.edNom->text(), QStringLiteral("TYPED"));
    EXPECT_EQ(w.edAdr->text(), QStringLiteral("RUE 9"));
    w.btnCancelClick();
    // Cancel reads the row again instead of putting back the values from before Edit, so the
    // address changed meanwhile appears now.
    EXPECT_EQ(w.edAdr->text(), QStringLiteral("RUE 10"));

    // The customer shown deleted elsewhere: the first customer is shown.
    exec(QStringLiteral("DELETE FROM FCL WHERE ID_CLIENT=2"));
    exec(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'TRANS UPDATED'; END"));
    // Waits for the id to leave 2, whatever replaces it; the lines below then check that it is the
    // first name left, ALPHA.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.IdClient != 2; }, 5000));
    EXPECT_EQ(w.IdClient, 1);
    EXPECT_EQ(w.edNom->text(), QStringLiteral("ALPHA"));
}

// The event must not shut the history the user has open nor move the cursor to another invoice. A
// fourth invoice is added because it enters above the current one and pushes it down a row.
TEST_F(ClientRecord, TransUpdatedKeepsTheOpenHistoryAndItsCurrentRow) {
    addClient(1, QStringLiteral("DUPONT"));
    for (int n = 1; n <= 3; ++n)
        insert(QStringLiteral("FENT"),
               {{QStringLiteral("ID_FACT"), n},
                {QStringLiteral("NOFACT"), QStringLiteral("00000%1").arg(n)},
                {QStringLiteral("ID_CLIENT"), 1},
                {QStringLiteral("MP"), QStringLiteral("0")},
                {QStringLiteral("MTHT"), 100.0 * n},
                {QStringLiteral("MTTVA"), 0.0},
                {QStringLiteral("MTTMB"), 0.0},
                {QStringLiteral("MTREMISE"), 0.0}});
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    w.btnFactures->click();
    // The grid opens with the highest number first, 3, 2, 1, so the middle row is 000002. The
    // assertion after it makes sure the cursor starts on the expected invoice.
    w.grdFact->setCurrentCell(1, 0);
    ASSERT_EQ(w.grdFact->item(1, 0)->text(), QStringLiteral("000002"));
    QTest::qWait(300);
    insert(QStringLiteral("FENT"),
           {{QStringLiteral("ID_FACT"), 4},
            {QStringLiteral("NOFACT"), QStringLiteral("000004")},
            {QStringLiteral("ID_CLIENT"), 1},
            {QStringLiteral("MP"), QStringLiteral("0")},
            {QStringLiteral("MTHT"), 400.0},
            {QStringLiteral("MTTVA"), 0.0},
            {QStringLiteral("MTTMB"), 0.0},
            {QStringLiteral("MTREMISE"), 0.0}});
    exec(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'TRANS UPDATED'; END"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.grdFact->rowCount() == 4; }, 5000));
    EXPECT_TRUE(w.pnlHistory->isVisible());
    EXPECT_TRUE(w.btnFactures->isChecked());
    // 100 + 200 + 300 + 400: the footer is worked out again together with the rows.
    EXPECT_EQ(w.lTotFact->text(),
              QStringLiteral("Total : ") + FormatCurrency(Money::fromString(QStringLiteral("1000"))));
    // The rows are now 4, 3, 2, 1, so 000002 has gone from row 1 to row 2. Keeping the row index
    // would leave the cursor on 000003.
    EXPECT_EQ(w.grdFact->item(w.grdFact->currentRow(), 0)->text(), QStringLiteral("000002"));
}

// Three invoices whose number, date, payment mode and total each sort them differently.
TEST_F(ClientRecord, HistoryGridsSortByTheClickedTitleAndKeepTheCurrentRow) {
    WC().OptTarvo = true;
    addClient(1, QStringLiteral("DUPONT"));
    struct Inv {
        int id;
        QDate date;
        const char* mp;
        double ht;
    };
    // By number the order is 1 2 3, by date 2 3 1, by mode 1 3 2 and by total 2 1 3. No two
    // ascending sorts look alike, so a title tied to the wrong column is noticed.
    for (const Inv& i : {Inv{1, QDate(2026, 1, 3), "0", 200.0}, Inv{2, QDate(2026, 1, 1), "2", 100.0},
                         Inv{3, QDate(2026, 1, 2), "1", 300.0}})
        insert(QStringLiteral("FENT"),
               {{QStringLiteral("ID_FACT"), i.id},
                {QStringLiteral("NOFACT"), QStringLiteral("00000%1").arg(i.id)},
                {QStringLiteral("DFACT"), i.date},
                {QStringLiteral("ID_CLIENT"), 1},
                {QStringLiteral("MP"), QString::fromLatin1(i.mp)},
                {QStringLiteral("MTHT"), i.ht},
                {QStringLiteral("MTTVA"), 0.0},
                {QStringLiteral("MTTMB"), 0.0},
                {QStringLiteral("MTREMISE"), 0.0}});
    // The clicks are column numbers, applied one after the other to a newly opened window. A first
    // click sorts ascending, a repeated one turns the direction round, and another column starts
    // ascending again: {0, 0, 3} ends on TOTAL, not TOTAL DESCENDING.
    struct Case {
        std::vector<int> clicks;
        QString order;
        QString rows; // the invoice numbers' last digits, top to bottom
    };
    const std::vector<Case> cases{
        {{}, QStringLiteral("NOFACT DESC, DFACT"), QStringLiteral("321")},
        {{0}, QStringLiteral("NOFACT"), QStringLiteral("123")},
        {{0, 0}, QStringLiteral("NOFACT DESCENDING"), QStringLiteral("321")},
        {{0, 0, 0}, QStringLiteral("NOFACT"), QStringLiteral("123")},
        {{1}, QStringLiteral("DFACT"), QStringLiteral("231")},
        {{1, 1}, QStringLiteral("DFACT DESCENDING"), QStringLiteral("132")},
        {{2}, QStringLiteral("MP"), QStringLiteral("132")},
        {{3}, QStringLiteral("TOTAL"), QStringLiteral("213")},
        {{3, 3}, QStringLiteral("TOTAL DESCENDING"), QStringLiteral("312")},
        {{0, 0, 3}, QStringLiteral("TOTAL"), QStringLiteral("213")},
        // Titles the invoice grid does not have change nothing.
        {{4}, QStringLiteral("NOFACT DESC, DFACT"), QStringLiteral("321")},
        {{-1, 9}, QStringLiteral("NOFACT DESC, DFACT"), QStringLiteral("321")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.toStdString() + " after " + std::to_string(c.clicks.size()) + " clicks");
        // A new window per case, so that no sort carries over and every case starts from the
        // opening order.
        TfrmClient w;
        w.IdClient = 1;
        w.show();
        w.btnFactures->click();
        w.pcHistory->setCurrentIndex(0);
        w.grdFact->setCurrentCell(1, 2); // invoice 000002 in the opening order
        ASSERT_EQ(w.grdFact->item(1, 0)->text(), QStringLiteral("000002"));
        // The header's signal is emitted directly, which also allows -1 and 9, sections no mouse
        // could click.
        for (int col : c.clicks) Q_EMIT w.grdFact->horizontalHeader()->sectionClicked(col);
        // The order text is compared as well as the rows, since different orders can look the
        // same: DFACT DESCENDING and MP both give 132.
        EXPECT_EQ(w.InvoiceOrder(), c.order);
        QString rows;
        for (int r = 0; r < w.grdFact->rowCount(); ++r) rows += w.grdFact->item(r, 0)->text().right(1);
        EXPECT_EQ(rows, c.rows);
        // Without a current row the next line would ask for row -1, get no item and crash instead
        // of failing.
        ASSERT_GE(w.grdFact->currentRow(), 0);
        EXPECT_EQ(w.grdFact->item(w.grdFact->currentRow(), 0)->text(), QStringLiteral("000002"));
        EXPECT_EQ(w.TicketOrder(), QStringLiteral("ID_FACT DESC, DFACT")); // each grid its own order
        w.btnFactures->click();
    }

    // The ticket grid sorts its own query, its five columns included.
    for (const auto& [id, esp, rem] :
         std::initializer_list<std::tuple<int, double, double>>{{7, 60.0, 10.0}, {8, 100.0, 0.0}, {9, 30.0, 5.0}})
        rows::Ticket(conn(), id, QDate(),
                     {{QStringLiteral("ID_CLIENT"), QStringLiteral("1")},
                      {QStringLiteral("MT_ESP"), esp},
                      {QStringLiteral("MT_CHQ"), 0.0},
                      {QStringLiteral("MT_REM"), rem}});
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    w.btnFactures->click();
    auto tickets = [&w] {
        QString s;
        for (int r = 0; r < w.grdTickets->rowCount(); ++r) s += w.grdTickets->item(r, 0)->text() + QLatin1Char(' ');
        return s.trimmed();
    };
    // The highest number comes first here too. The totals are 25 for ticket 9, 100 for 8 and 50
    // for 7, and the discounts 5, 0 and 10, so both columns rearrange the rows.
    EXPECT_EQ(tickets(), QStringLiteral("9 8 7"));
    w.grdTickets->setCurrentCell(2, 0); // ticket 7
    Q_EMIT w.grdTickets->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(w.TicketOrder(), QStringLiteral("MT_REM"));
    EXPECT_EQ(tickets(), QStringLiteral("8 9 7"));
    // TOTAL is computed, 30 - 5 = 25, 60 - 10 = 50 and 100 - 0 = 100, which gives 9 7 8. The click
    // comes after one on another column, so it sorts ascending.
    Q_EMIT w.grdTickets->horizontalHeader()->sectionClicked(4);
    EXPECT_EQ(w.TicketOrder(), QStringLiteral("TOTAL"));
    EXPECT_EQ(tickets(), QStringLiteral("9 7 8"));
    Q_EMIT w.grdTickets->horizontalHeader()->sectionClicked(4);
    EXPECT_EQ(tickets(), QStringLiteral("8 7 9"));
    // Ticket 7 was chosen before the first sort and is still current after three of them, in row 1
    // instead of row 2.
    EXPECT_EQ(w.grdTickets->item(w.grdTickets->currentRow(), 0)->text(), QStringLiteral("7"));
    EXPECT_EQ(w.InvoiceOrder(), QStringLiteral("NOFACT DESC, DFACT"));
}

} // namespace
