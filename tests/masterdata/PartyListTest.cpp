// The customer and supplier lists as pickers and registers: the picker's
// outputs, Enter in the search field and in the grid, the search (contains for
// customers, begins-with for suppliers, user text bound), the status bar and the
// name column's width.
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "PartyTestUtil.h"
#include "documents/UFilterFact.h"
#include <QLineEdit>
#include "masterdata/RegisterParties.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListFour.h"
#include "ui/UDBGrid.h"
#include "ui/GridLayouts.h"
#include "ui/UListFrame.h"

using namespace partytest;

namespace {

// Every test starts from empty customer and supplier lists, since the base set-up deletes the rows
// of FCL and FFR. Row counts and "first row" expectations therefore depend on nothing but what the
// test itself adds.
class PartyList : public PartyTest {
protected:
    // The names are picked for the search tests: an apostrophe, a percent sign and an underscore
    // have to be matched literally, and AXB is there because it would wrongly match "a_" if the
    // underscore acted as a wildcard. ETOILE stands once after an apostrophe and once at the end
    // of a name.
    void addClients() {
        addClient(1, QStringLiteral("L'ETOILE DU SUD"));
        addClient(2, QStringLiteral("100% BIO"));
        addClient(3, QStringLiteral("A_B"));
        addClient(4, QStringLiteral("AXB"));
        addClient(5, QStringLiteral("BELLE ETOILE"));
    }
    // QStringList::sort compares by character code, so expected lists must be written in that
    // order: "AXB" comes before "A_B" because X (0x58) is below the underscore (0x5F).
    static QStringList names(TPartyList& l) {
        QStringList n;
        for (int r = 0; r < l.rowCount(); ++r) n << l.List->value(r, QStringLiteral("NOM")).toString().trimmed();
        n.sort(); // the engine's collation orders the rows; the test compares the sets
        return n;
    }
    // The field is cleared first, or the keys would be appended to the previous search. keyClicks
    // then sends the text one key at a time, so the list filters as it does under a typing user.
    static void search(TPartyList& l, const QString& t) {
        l.edSearch->setFocus();
        l.edSearch->clear();
        QTest::keyClicks(l.edSearch, t);
    }
};

TEST_F(PartyList, PickerAnswersTheRowOnOkAndNothingOtherwise) {
    addClients();
    {
        // PickMode and IdClient are inputs and are set before show(); the row for customer 3 must
        // already be current when the window appears. IdClient and ClientName are then read back
        // as the answer.
        TfrmListClient l;
        l.PickMode = true;
        l.IdClient = 3;
        l.show();
        EXPECT_TRUE(l.btnOk->isVisible());
        EXPECT_EQ(l.currentId(), 3);
        QTest::mouseClick(l.btnOk, Qt::LeftButton);
        EXPECT_EQ(l.result(), mrOk);
        EXPECT_EQ(l.IdClient, 3);
        EXPECT_EQ(l.ClientName, QStringLiteral("A_B"));
    }
    {
        TfrmListClient l;
        l.PickMode = true;
        l.IdClient = 99; // unknown: the first row
        l.show();
        // Customer 2, "100% BIO", comes first because the list is not in id order; by id the first
        // row would be customer 1.
        EXPECT_EQ(l.currentId(), 2);
        // Cancelling answers -1 and an empty name even though 99 went in, so a caller can't
        // mistake its own input for a choice.
        l.reject();
        EXPECT_EQ(l.IdClient, -1);
        EXPECT_TRUE(l.ClientName.isEmpty());
    }
    {
        TfrmListClient l;
        l.show();
        EXPECT_FALSE(l.btnOk->isVisible()); // browse: no OK
    }
}

TEST_F(PartyList, OkOnAnEmptyListAnswersZero) {
    // OK with no row to choose still closes with mrOk, but the id is 0 and not the 4 passed in. A
    // caller has to tell three outcomes apart: a real id, 0 for OK on nothing, and the -1 that
    // cancelling gives in the customer picker above.
    TfrmListFour l;
    l.PickMode = true;
    l.IdFour = 4;
    l.show();
    // Delete, print and the situation command need a current row, so they are disabled while the
    // list is empty.
    EXPECT_FALSE(l.List->button(l.mnDelete)->isEnabled());
    EXPECT_FALSE(l.List->button(l.mnPrint)->isEnabled());
    EXPECT_FALSE(l.mnSituation->isEnabled());
    QTest::mouseClick(l.btnOk, Qt::LeftButton);
    EXPECT_EQ(l.result(), mrOk);
    EXPECT_EQ(l.IdFour, 0);
    EXPECT_TRUE(l.FourName.isEmpty());
}

TEST_F(PartyList, EnterInTheSearchChoosesF2InTheGridOpensTheRecord) {
    addClients();
    TfrmListClient l;
    l.PickMode = true;
    l.show();
    // The script answers the dialogs opened from here on and records their object names in shown,
    // which is how the test knows what a key opened.
    ModalScript modal;
    QTest::keyClick(l.DBGrid1, Qt::Key_F2);
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmClient")});
    // Opening the record from a picker must not count as choosing: the picker is still undecided
    // and the test goes on using it.
    EXPECT_FALSE(l.result() == mrOk);
    // Typing in the grid starts the search with that character.
    l.DBGrid1->setFocus();
    QTest::keyClick(l.DBGrid1, Qt::Key_X);
    // The key pressed in the grid lands in the search field as a lower-case "x" and still finds
    // AXB, so the search ignores case.
    EXPECT_EQ(l.edSearch->text(), QStringLiteral("x"));
    EXPECT_EQ(names(l), QStringList{QStringLiteral("AXB")});
    // Enter in the field accepts the current row, here the single one the filter left, customer 4.
    QTest::keyClick(l.edSearch, Qt::Key_Return);
    EXPECT_EQ(l.result(), mrOk);
    EXPECT_EQ(l.IdClient, 4);
    EXPECT_EQ(l.ClientName, QStringLiteral("AXB"));
}

TEST_F(PartyList, EnterInAPickerGridChoosesTheRowInTheListItOpensTheRecord) {
    addSupplier(1, QStringLiteral("ALPHA"));
    addSupplier(2, QStringLiteral("BETA"));
    {
        TfrmListFour picker;
        picker.PickMode = true;
        picker.show();
        ModalScript modal;
        // Rows count from 0, so this is BETA, id 2. Moving off the first row shows that the answer
        // follows the current row and isn't simply the top one.
        picker.List->setCurrentRow(1);
        QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
        // An empty record of dialogs proves that the same Enter did not also open the supplier's
        // record.
        EXPECT_TRUE(modal.shown.isEmpty());
        EXPECT_EQ(picker.result(), mrOk);
        EXPECT_EQ(picker.IdFour, 2);
        EXPECT_EQ(picker.FourName, QStringLiteral("BETA"));
    }
    {
        TfrmListFour list;
        list.show();
        ModalScript modal;
        QTest::keyClick(list.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmFour")});
        // Without PickMode, Enter opens the record and the list stays on screen behind it.
        EXPECT_TRUE(list.isVisible());
    }
}

TEST_F(PartyList, CustomerSearchFindsNamesContainingTheTextSupplierSearchTheirBeginning) {
    addClients();
    addSupplier(1, QStringLiteral("L'ETOILE DU SUD"));
    addSupplier(2, QStringLiteral("BELLE ETOILE"));
    addSupplier(3, QStringLiteral("A_B"));
    addSupplier(4, QStringLiteral("AXB"));
    addSupplier(5, QStringLiteral("100% BIO"));
    TfrmListClient c;
    c.show();
    TfrmListFour f;
    f.show();
    struct Case {
        const char* text;
        QStringList customers;
        QStringList suppliers;
    };
    // Both lists hold the same five names, so a difference between the two columns comes from the
    // search rule alone. For "b", four customers contain the letter but only BELLE ETOILE begins
    // with it. "_" finds A_B and not AXB, and "l'e" shows that an apostrophe reaches the query as
    // plain text.
    const Case cases[] = {
        {"etoile", {"BELLE ETOILE", "L'ETOILE DU SUD"}, {}},
        {"l'e", {"L'ETOILE DU SUD"}, {"L'ETOILE DU SUD"}},
        {"_", {"A_B"}, {}},
        {"a_", {"A_B"}, {"A_B"}},
        {"%", {"100% BIO"}, {}},
        {"100%", {"100% BIO"}, {"100% BIO"}},
        {"b", {"100% BIO", "AXB", "A_B", "BELLE ETOILE"}, {"BELLE ETOILE"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // The two windows stay open through all the cases, so a filter left over from the previous
        // text would show up as a failure in the next one.
        search(c, QString::fromUtf8(k.text));
        search(f, QString::fromUtf8(k.text));
        EXPECT_EQ(names(c), k.customers);
        EXPECT_EQ(names(f), k.suppliers);
    }
    // Escape in the search field cancels the filter.
    QTest::keyClick(c.edSearch, Qt::Key_Escape);
    // The last case, "b", had left four customers, so five rows mean that the filter is really
    // gone.
    EXPECT_EQ(c.rowCount(), 5);
    EXPECT_TRUE(c.edSearch->text().isEmpty());
}

TEST_F(PartyList, StatusBarCountsTheRowsAndTheNameColumnTakesTheRoomLeft) {
    addClients();
    TfrmListClient l;
    l.resize(600, 400);
    l.show();
    EXPECT_EQ(l.pnlCount->text(), QStringLiteral("5 Client(s)"));
    const int code = l.DBGrid1->columnWidth(l.DBGrid1->columnOfField(QStringLiteral("ID_CLIENT")));
    // The name column gets the window's width less the code column and a fixed 50.
    EXPECT_EQ(l.NameColumnWidth(600), 600 - code - 50);
    // The width has a floor of 100: code + 120 would leave 120 - 50 = 70, which is raised to 100.
    EXPECT_EQ(l.NameColumnWidth(code + 120), 100);
    TfrmListFour f;
    f.show();
    EXPECT_EQ(f.pnlCount->text(), QStringLiteral("0 Fournis."));
    // Suppliers take off a fixed 250 with the same floor: 300 leaves 50 and gives 100, while 700
    // gives 450.
    EXPECT_EQ(f.NameColumnWidth(300), 100);
    EXPECT_EQ(f.NameColumnWidth(700), 450);
}

TEST_F(PartyList, TheCountIsTheCustomersListedNotTheRowsReadSoFar) {
    // More customers than the grid's first screen reads.
    for (int id = 1; id <= 150; ++id) addClient(id, QStringLiteral("CLIENT %1").arg(id));
    // Committed rows can be seen from any other transaction, so the count does not depend on which
    // one reads them.
    conn().Commit();
    TfrmListClient l;
    l.resize(600, 400);
    l.show();
    WaitForBackgroundWork();
    // A precondition of the test: if the grid had already read all 150 rows, a label that merely
    // counted loaded rows would pass as well.
    ASSERT_LT(l.List->model()->rowCount(), 150);
    EXPECT_EQ(l.pnlCount->text(), QStringLiteral("150 Client(s)"));
    // A search counts what it finds: CLIENT 1, 10 to 19, 100 to 150.
    search(l, QStringLiteral("client 1"));
    WaitForBackgroundWork();
    // 1 + 10 + 51 = 62. CLIENT 21 and the like stay out because the 1 has to follow the space
    // directly.
    EXPECT_EQ(l.pnlCount->text(), QStringLiteral("62 Client(s)"));
}

TEST_F(PartyList, DocumentFilterPicksThroughTheRegisteredLists) {
    addClients();
    addSupplier(7, QStringLiteral("ALPHA"));
    RegisterPartiesMenu();
    // The filter window reaches the supplier list through the registered picker, so registration
    // has to come before the button is clicked.
    ASSERT_TRUE(HasPartyPicker());
    TfrmFilterFact filter;
    filter.DocKind = QStringLiteral("H");
    // The step plays the user inside the picker: it finds OK by object name and returns the
    // dialog's own result. One supplier exists, so OK answers id 7.
    ModalScript modal({[](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        return d->result();
    }});
    filter.show();
    QTest::mouseClick(filter.btnTiers, Qt::LeftButton);
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmListFour")});
    EXPECT_EQ(filter.edIdTiers->text(), QStringLiteral("7"));
    EXPECT_EQ(filter.edNomTiers->text(), QStringLiteral("ALPHA"));
}

} // namespace

TEST_F(PartyList, TheUsersGridLayoutHoldsThroughSearchesAndComesBackAtTheNextOpening) {
    addClients();
    // The layout differs from the default in both order and number of columns, so falling back to
    // the default can't go unnoticed.
    const QStringList layout{"NOM", "TEL", "ID_CLIENT"};
    {
        TfrmListClient l;
        l.show();
        EXPECT_EQ(l.DBGrid1->visibleFieldNames(), (QStringList{"ID_CLIENT", "NOM"}));
        EXPECT_EQ(l.List->chooseColumnsCommand()->text(), QStringLiteral("Sélectionner les colonnes à afficher"));
        EXPECT_EQ(l.List->configGridCommand()->text(), QStringLiteral("Configurer la grille"));
        ASSERT_TRUE(SaveChosenColumns(l.List->gridStore, l.DBGrid1,
                                      GridFieldList{layout, {"Nom/Raison Sociale", "Téléphone", "Code"}}));
        // Saving only writes to the store; loading applies the saved layout to the grid that is
        // already open.
        l.List->loadLayout();
        EXPECT_EQ(l.DBGrid1->visibleFieldNames(), layout);
        l.DBGrid1->setColumnWidth(l.DBGrid1->columnOfField(QStringLiteral("TEL")), 140);
        search(l, QStringLiteral("etoile"));
        EXPECT_EQ(names(l), (QStringList{"BELLE ETOILE", "L'ETOILE DU SUD"}));
        // The search and the refresh both load the rows again, and neither may reset the columns
        // or the width of 140.
        l.Refresh();
        EXPECT_EQ(l.DBGrid1->visibleFieldNames(), layout);
        EXPECT_EQ(l.DBGrid1->columnWidth(l.DBGrid1->columnOfField(QStringLiteral("TEL"))), 140);
        l.reject();
    }
    // The first window is closed and destroyed by now. The test never saved the width of 140
    // itself, so finding it here means the window stored it.
    TfrmListClient again;
    again.show();
    EXPECT_EQ(again.DBGrid1->visibleFieldNames(), layout);
    EXPECT_EQ(again.DBGrid1->columnWidth(again.DBGrid1->columnOfField(QStringLiteral("TEL"))), 140);
    // Suppliers keep their own grid.
    TfrmListFour four;
    four.show();
    EXPECT_EQ(four.DBGrid1->visibleFieldNames(), (QStringList{"NOM", "ADR"}));
}

// A first customer from an empty list, wherever the keyboard is: Insert in
// the grid and in the search field opens the record on a new customer.
TEST_F(PartyList, InsertOnAnEmptyListOpensANewRecordFromTheGridOrTheSearch) {
    for (const bool fromSearch : {false, true}) {
        SCOPED_TRACE(fromSearch ? "search" : "grid");
        TfrmListClient l;
        ModalScript script;
        // The step runs while the list is modal and acts as its user. Its key press opens the
        // customer record as a second dialog, which is why shown holds the list first and the
        // record after it.
        script.push([&](QDialog* d) {
            // Focus and key handling depend on the active window, so the step waits for activation
            // before it presses a key.
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            EXPECT_EQ(l.rowCount(), 0);
            QWidget* at = fromSearch ? static_cast<QWidget*>(l.edSearch) : l.DBGrid1;
            at->setFocus();
            QTest::keyClick(at, Qt::Key_Insert);
            return int(QDialog::Rejected);
        });
        ShowModal(&l);
        EXPECT_EQ(script.shown, (QStringList{QStringLiteral("frmListClient"), QStringLiteral("frmClient")}));
    }
}

// Enter in the search of an empty list opens one new record, not two.
TEST_F(PartyList, EnterInTheSearchOfAnEmptyListOpensOneNewRecord) {
    TfrmListClient l;
    ModalScript script;
    script.push([&](QDialog* d) {
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        l.edSearch->setFocus();
        QTest::keyClick(l.edSearch, Qt::Key_Return);
        return int(QDialog::Rejected);
    });
    ShowModal(&l);
    // The whole list of names is compared, so a second frmClient from the same Enter would fail
    // here.
    EXPECT_EQ(script.shown, (QStringList{QStringLiteral("frmListClient"), QStringLiteral("frmClient")}));
}
