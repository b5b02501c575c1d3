// Packaging types (list and record) and the packaging opening balances.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include "MasterdataTestUtil.h"
#include "masterdata/UEmb.h"
#include "masterdata/UListEmballage.h"
#include "masterdata/USld_Emballage.h"
#include "platform/IniFile.h"
#include "ui/UListFrame.h"
#include "ui/URecordFrame.h"

using namespace mdtest;

namespace {

// These tests drive the packaging list, the record and the opening balance window as a user would,
// by typing and clicking, then read FEMB and SLD_EMB back to see what was really written. The
// fixture seeds two types and three parties, and the tests add further types or balances where
// they need them. One message script serves the whole test and gathers texts as it goes, so a test
// clears its calls before a step whose messages it wants to compare alone.
class Packaging : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        // Caisse goes in first but carries the higher order number, so the balance grid, which
        // starts with CAISSE, is shown not to follow NO_ORD. Palette goes in last and therefore
        // has the highest id of the two, which the record test relies on.
        caisse = addType(2, QStringLiteral("CAISSE"));
        palette = addType(1, QStringLiteral("PALETTE"));
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (7, 'ALPHA')"));
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (8, 'BETA')"));
        // The supplier shares code 7 with customer ALPHA on purpose: a balance is told apart by
        // its party type as well as by its code.
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (7, 'GAMMA')"));
        conn().Commit();
    }
    // The insert passes 0 as ID_EMB and hands back the id the row ended up with. Tests must use
    // that returned id and not assume a fixed number.
    qint64 addType(int order, const QString& label) {
        return rows::InsertReturning(conn(), QStringLiteral("FEMB"),
                                     {{QStringLiteral("ID_EMB"), 0},
                                      {QStringLiteral("NO_ORD"), order},
                                      {QStringLiteral("LIBELLE"), label},
                                      {QStringLiteral("PRIX"), 5}},
                                     QStringLiteral("ID_EMB"));
    }
    // Gives one text per balance row, such as "C:7:12=4" for customer 7, type 12, quantity 4.
    // Sorting by party type first puts customers before suppliers, so a lone supplier row is the
    // last entry.
    QStringList balances() {
        return sqltest::column(conn(),
                               QStringLiteral("SELECT TYPE_TIERS || ':' || ID_TIERS || ':' || ID_EMB || '=' "
                                              "|| QTE FROM SLD_EMB ORDER BY TYPE_TIERS, ID_TIERS, ID_EMB"));
    }
    // The balance grid's row of a type.
    static int rowOf(TfrmSld_Emballage& w, qint64 emb) {
        // Types are matched on the id text in column 1, so the result does not depend on how the
        // grid is sorted.
        for (int r = 0; r < w.grdBalances->rowCount(); ++r)
            if (w.grdBalances->item(r, 1)->text() == QString::number(emb)) return r;
        return -1;
    }
    // Sets the cell text directly, which works whether or not the cell is editable. The type must
    // be in the grid: for row -1 there is no item to write to.
    static void typeQty(TfrmSld_Emballage& w, qint64 emb, const QString& qte) {
        w.grdBalances->item(rowOf(w, emb), 3)->setText(qte);
    }
    qint64 caisse = 0, palette = 0;
    MsgBoxScript box;
};

} // namespace

TEST_F(Packaging, TheRecordSavesTheTypeUnderTheIdTheTriggerGaveAndRefusesANegativePrice) {
    TfrmEmb e;
    e.Prepare();
    clickButton(&e, QStringLiteral("btnNew"));
    EXPECT_EQ(e.State(), QStringLiteral("I"));
    EXPECT_EQ(e.edIdEmb->text(), QStringLiteral("-1"));
    typeInto(&e, QStringLiteral("edNoOrd"), QStringLiteral("3"));
    // The spaces and small letters are deliberate: the row is later looked up as 'BOUTEILLE',
    // which matches only if the save trims and capitalises the label.
    typeInto(&e, QStringLiteral("edLibelle"), QStringLiteral(" bouteille "));
    typeInto(&e, QStringLiteral("edDiminutif"), QStringLiteral("BTL"));
    typeInto(&e, QStringLiteral("edPrix"), QStringLiteral("-1"));
    clickButton(&e, QStringLiteral("btnSave"));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le montant doit être > 0 !")});
    // A refused save leaves the record in insert state, so the price can be corrected and the same
    // record saved again.
    EXPECT_EQ(e.State(), QStringLiteral("I"));
    // Zero is accepted, so the price check turns away negative amounts only.
    typeInto(&e, QStringLiteral("edPrix"), QStringLiteral("0"));
    clickButton(&e, QStringLiteral("btnSave"));
    const qint64 id = scalar(QStringLiteral("SELECT ID_EMB FROM FEMB WHERE LIBELLE='BOUTEILLE'"));
    // An id above palette's proves a new row was found; the checks below use it, hence the
    // assertion that stops the test.
    ASSERT_GT(id, palette);
    EXPECT_EQ(e.IdEmb, id);
    EXPECT_EQ(e.edIdEmb->text(), QString::number(id));
    EXPECT_EQ(e.edLibelle->text(), QStringLiteral("BOUTEILLE"));
    EXPECT_EQ(
        text(QStringLiteral("SELECT NO_ORD || '|' || PRIX || '|' || DIMINUTIF FROM FEMB WHERE ID_EMB=%1").arg(id)),
        QStringLiteral("3|0.00|BTL"));
}

TEST_F(Packaging, ATypeInUseIsKeptByTheListAndByTheRecord) {
    // This header has the same ID_FACT, 1, as the FDET_EMB_FR line inserted further down.
    exec(QStringLiteral("INSERT INTO FENT_EMB_FR (ID_FACT, ID_FOUR, ANNEE, NOFACT) VALUES (1, 7, 2020, '00001')"));
    const qint64 unused = addType(3, QStringLiteral("FUT"));
    const qint64 third = addType(4, QStringLiteral("CASIER"));
    // Each entry ties one type to a different table, so each reference is tested alone. The
    // balance has quantity 0: the mere presence of a row counts as use.
    const struct {
        const char* sql;
        qint64 type;
    } uses[] = {{"INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 7, %1, 0)", caisse},
                {"INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (1, %1, 1)", palette},
                {"INSERT INTO FDET_EMB_FR (ID_FACT, ID_EMB, QTE) VALUES (1, %1, 1)", third}};
    for (const auto& u : uses) exec(QString::fromLatin1(u.sql).arg(u.type));
    conn().Commit();
    TfrmListEmballage l;
    for (const auto& u : uses) {
        // Refreshing with a key puts the list on that type, which is the one the delete button
        // then acts on.
        l.List->refresh(QVariant(u.type));
        box.calls.clear();
        clickButton(&l, QStringLiteral("btnDelete"));
        EXPECT_EQ(box.texts(), QStringList{kPackagingInUse}) << u.type;
    }
    TfrmEmb e;
    e.IdEmb = caisse;
    e.Prepare();
    box.calls.clear();
    // A yes is ready in case the question is asked. The single text expected below shows that the
    // refusal comes without it.
    box.push(mrYes);
    clickButton(&e, QStringLiteral("btnDelete"));
    EXPECT_EQ(box.texts(), QStringList{kPackagingInUse});
    // All four types are still there: caisse, palette, FUT and CASIER.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FEMB")), 4);
    // An unused type goes, after the question.
    l.List->refresh(QVariant(unused));
    box.calls.clear();
    box.push(mrYes);
    clickButton(&l, QStringLiteral("btnDelete"));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cet Emballage ?")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FEMB WHERE ID_EMB=%1").arg(unused)), 0);
    // Without the write right neither window changes anything.
    denyWrite(QStringLiteral("mnListEmballage"));
    TfrmListEmballage denied;
    EXPECT_FALSE(denied.List->button(denied.mnDelete)->isEnabled());
    box.calls.clear();
    // Triggering the action goes past the disabled button and reaches the right check behind it.
    denied.List->trigger(denied.mnDelete);
    TfrmEmb r;
    r.Prepare();
    for (const char* b : {"btnNew", "btnEdit", "btnDelete"})
        EXPECT_FALSE(findControl<QPushButton>(&r, QLatin1String(b))->isEnabled());
    RunAction([&] { r.Record->newRecord(); });
    RunAction([&] { r.Record->deleteRecord(); });
    // One refusal for the list's delete, one for the record's new and one for its delete.
    EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied, kDenied}));
    // Four types less FUT, which was deleted above while the right was still held.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FEMB")), 3);
}

TEST_F(Packaging, OpeningBalancesFollowTheirSaveRulesEachSideApart) {
    // Caisse starts with a row and palette without one, so both ways of saving an empty cell can
    // be seen.
    exec(QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 7, %1, 4)").arg(caisse));
    conn().Commit();
    TfrmSld_Emballage w;
    w.Side = QStringLiteral("C");
    w.RightName = QStringLiteral("mnSI_Emb_Clt");
    w.Prepare();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Soldes emballages - Clients"));
    EXPECT_EQ(w.pnlCount->text(), QStringLiteral("2 Clients"));
    // Rows by label; the balance of the first customer (ALPHA, 7) is shown.
    EXPECT_EQ(w.grdBalances->item(0, 2)->text(), QStringLiteral("CAISSE"));
    EXPECT_EQ(w.grdBalances->item(rowOf(w, caisse), 3)->text(), QStringLiteral("4"));
    EXPECT_EQ(w.grdBalances->item(rowOf(w, palette), 3)->text(), QString());
    clickButton(&w, QStringLiteral("btnEdit"));
    ASSERT_TRUE(w.Editing());
    // Only the quantity column takes typing.
    EXPECT_FALSE(w.grdBalances->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(w.grdBalances->item(0, 3)->flags() & Qt::ItemIsEditable);
    // Cleared with a row: 0 kept; left empty without a row: nothing written.
    typeQty(w, caisse, QString());
    clickButton(&w, QStringLiteral("btnSave"));
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(balances(), QStringList{QStringLiteral("C:7:%1=0").arg(caisse)});

    // Refused cells: nothing written, the cell selected, still editing.
    const struct {
        const char* typed;
        QString message;
    } refused[] = {{"abc", QStringLiteral("Quantité non numérique !")},
                   {"2.5", QStringLiteral("La quantité doit être un nombre entier compris entre -32768 et 32767 !")},
                   {"40000", QStringLiteral("La quantité doit être un nombre entier compris entre -32768 et 32767 !")}};
    // Edit is pressed once for all three cases, because a refused save keeps the window in edit
    // mode.
    clickButton(&w, QStringLiteral("btnEdit"));
    for (const auto& c : refused) {
        box.calls.clear();
        typeQty(w, palette, QLatin1String(c.typed));
        clickButton(&w, QStringLiteral("btnSave"));
        EXPECT_EQ(box.texts(), QStringList{c.message}) << c.typed;
        EXPECT_TRUE(w.Editing());
        EXPECT_EQ(w.grdBalances->currentRow(), rowOf(w, palette));
    }
    // Moving to another customer while editing saves under the same checks: refused, it stays.
    w.grdParties->setCurrentCell(1, 0);
    // Palette still holds the 40000 of the last case, so the save set off by the move is refused
    // and the selection returns to row 0.
    EXPECT_EQ(w.CurrentParty(), 7);
    EXPECT_EQ(w.grdParties->currentRow(), 0);
    typeQty(w, palette, QStringLiteral("-3"));
    w.grdParties->setCurrentCell(1, 0);
    // With -3 in the cell the save succeeds, and only then does the window move on and leave edit
    // mode.
    EXPECT_EQ(w.CurrentParty(), 8);
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(balances(),
              (QStringList{QStringLiteral("C:7:%1=0").arg(caisse), QStringLiteral("C:7:%1=-3").arg(palette)}));

    // The supplier with the same code keeps a balance of his own.
    TfrmSld_Emballage f;
    f.Side = QStringLiteral("F");
    f.RightName = QStringLiteral("mnSI_Emb_Four");
    f.Prepare();
    EXPECT_EQ(f.pnlCount->text(), QStringLiteral("1 Fournisseurs"));
    // Customer 7 now has -3 for this type, yet supplier 7 shows an empty cell.
    EXPECT_EQ(f.grdBalances->item(rowOf(f, palette), 3)->text(), QString());
    clickButton(&f, QStringLiteral("btnEdit"));
    typeQty(f, palette, QStringLiteral("9"));
    clickButton(&f, QStringLiteral("btnSave"));
    EXPECT_EQ(balances().last(), QStringLiteral("F:7:%1=9").arg(palette));
    // Two customer rows and one supplier row: saving the supplier's side left the customer's rows
    // in place.
    EXPECT_EQ(balances().size(), 3);
}

TEST_F(Packaging, BalanceColumnWidthsAreKeptAndTheRightIsCheckedOnEveryWrite) {
    {
        TfrmSld_Emballage w;
        EXPECT_EQ(w.grdBalances->columnWidth(2), 200);
        w.Prepare();
        w.grdBalances->setColumnWidth(2, 321);
        // Closing the window is what stores the column width, so the INI file is read after this
        // block.
        w.reject();
    }
    EXPECT_EQ(IniFile(testHome() + QStringLiteral("NARDEX.INI"))
                  .ReadInteger(QStringLiteral("SLD_EMB"), QStringLiteral("DESIG")),
              321);
    denyWrite(QStringLiteral("mnSI_Emb_Clt"));
    TfrmSld_Emballage w;
    // The stored width is applied on construction, before Prepare, just as the default of 200 was
    // above.
    EXPECT_EQ(w.grdBalances->columnWidth(2), 321);
    w.Prepare();
    box.calls.clear();
    clickButton(&w, QStringLiteral("btnEdit"));
    // No RightName was set on this window, so the refusal shows that its default is the customers'
    // right.
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    EXPECT_FALSE(w.Editing());
    // The window is not editing, but the cell is filled and the save called directly, to show that
    // saving checks the right for itself and writes no row.
    typeQty(w, caisse, QStringLiteral("5"));
    RunAction([&] { w.SaveBalances(); });
    EXPECT_EQ(balances(), QStringList());
}
