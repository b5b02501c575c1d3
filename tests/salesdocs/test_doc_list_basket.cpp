// The export basket of the delivery-note and pro-forma lists (its limit, its
// messages, its replacement by "Ajouter tout"), the row colours, and the
// re-reading on a database event committed by another attachment.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include "documents/UFilterFact.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "test_doc_list_fixture.h"
#include "ui/UDBGrid.h"

using namespace doclisttest;

namespace {

// The basket under test is the global ExportBasket, which the windows share. The base fixture
// empties it before and after each test, so a test can count its entries from zero.
class DocListBasket : public DocListTest {
protected:
    // The exporter set by a test can be a lambda holding references to that test's locals. It is
    // dropped here, because a call after the test body ends would reach dead variables.
    void TearDown() override {
        SetBasketExporter(nullptr);
        DocListTest::TearDown();
    }
    // n delivery notes of this month, numbered from 1, ids 1..n.
    void notes(int n) {
        // One server-side block inserts the rows instead of n client statements. LPAD pads the
        // number to five digits (7 gives 00007), so sorting NOFACT as text matches the numeric
        // order up to 99999.
        exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO FENT_L (ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA, MT_TH) VALUES (:I, "
                            "LPAD(:I, 5, '0'), '%2', 1, 10, 0, 0); I = I + 1; END END")
                 .arg(n)
                 .arg(salestest::d(monthStart())));
    }
    // A row without a colour yields an invalid QColor, which compares unequal to the painted ones.
    static QColor background(TfrmDocList& w, int row) {
        const QModelIndex i = w.List->grid()->model()->index(row, 0);
        return w.List->grid()->model()->data(i, Qt::BackgroundRole).value<QColor>();
    }
};

} // namespace

TEST_F(DocListBasket, AddingOneTwiceSaysSoAndRemovingAsksFirst) {
    notes(3);
    TfrmListBL w;
    show(w);
    // The answers are used in order: mrOk for the duplicate message, mrNo then mrYes for the two
    // single removals, mrYes for emptying the basket.
    MsgBoxScript box({mrOk, mrNo, mrYes, mrYes});
    w.mnAddClick(); // 3, the first row
    w.mnAddClick();
    EXPECT_EQ(ExportBasket, QStringList{"3"});
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le B.L est déjà dans le panier !")});
    EXPECT_EQ(w.panel(3)->text(), QStringLiteral("1 B.L(s) dans le panier"));
    w.List->setCurrentRow(1);
    w.mnAddClick();
    EXPECT_EQ(w.panel(3)->text(), QStringLiteral("2 B.L(s) dans le panier"));
    w.PopMenuPopup();
    EXPECT_TRUE(w.mnRetire->isEnabled());
    EXPECT_TRUE(w.mnRetireAll->isEnabled());
    w.mnRetireClick(); // No
    EXPECT_EQ(ExportBasket.size(), 2);
    w.mnRetireClick(); // Yes
    // Removal acts on the current row, note 2 since row 1 was selected, so note 3 stays.
    EXPECT_EQ(ExportBasket, QStringList{"3"});
    w.mnRetireAllClick(); // Yes
    EXPECT_TRUE(ExportBasket.isEmpty());
    EXPECT_TRUE(w.panel(3)->text().isEmpty());
    EXPECT_EQ(box.texts().mid(1),
              (QStringList{QStringLiteral("Etes-vous de vouloir retirer ce B.L ?"),
                           QStringLiteral("Etes-vous de vouloir retirer ce B.L ?"),
                           QStringLiteral("Etes-vous de vouloir retirer toutes ces B.Ls ?")}));
    w.PopMenuPopup();
    EXPECT_FALSE(w.mnRetire->isEnabled());
}

TEST_F(DocListBasket, AddAllTakesTwoThousandRowsReplacingTheBasketAndRefusesOneMore) {
    notes(2001);
    TfrmListBL w;
    show(w);
    // No row has this id, so its presence later tells an untouched basket from a replaced one.
    ExportBasket = QStringList{QStringLiteral("99999")};
    MsgBoxScript box;
    w.mnAddAllClick();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Trop de B.L à exporter !")});
    EXPECT_EQ(ExportBasket, QStringList{"99999"});
    exec(QStringLiteral("DELETE FROM FENT_L WHERE ID_FACT=2001"));
    // A minimum of 1 keeps every note, as each totals 10. The dialog is accepted (1) only to make
    // the list read its rows again.
    ModalScript modal({[](QDialog* d) {
        auto* f = static_cast<TfrmFilterFact*>(d);
        f->MtMin = Money(1);
        return 1;
    }});
    w.btnFilterClick(); // the same rows, read again without the 2001st
    w.mnAddAllClick();
    // Still the single earlier message: exactly 2000 rows pass without one.
    EXPECT_EQ(box.texts().size(), 1);
    EXPECT_EQ(ExportBasket.size(), 2000);
    EXPECT_FALSE(ExportBasket.contains(QStringLiteral("99999")));
    EXPECT_EQ(ExportBasket.first(), QStringLiteral("2000")); // the listed order
    EXPECT_EQ(w.panel(3)->text(), QStringLiteral("2000 B.L(s) dans le panier"));
    EXPECT_EQ(currentId(w), QStringLiteral("2000"));
}

TEST_F(DocListBasket, AConfirmedExportEmptiesTheBasketACancelledOneKeepsIt) {
    doc(QStringLiteral("FENT_P"), {1, "00001", monthStart()});
    TfrmListFactProf w;
    show(w);
    QStringList kinds;
    bool confirm = false;
    // confirm is captured by reference, so changing it below alters what the next export returns
    // without installing another exporter.
    SetBasketExporter([&](QWidget*, const QString& kind) {
        kinds << kind;
        return confirm;
    });
    w.mnAddClick();
    w.mnExporterClick();
    EXPECT_EQ(ExportBasket.size(), 1);
    confirm = true;
    w.mnExporterClick();
    EXPECT_TRUE(ExportBasket.isEmpty());
    EXPECT_EQ(kinds, (QStringList{"P", "P"}));
    // The pro-forma list lets its basket go when it closes.
    w.mnAddClick();
    // The window object is still alive at the check that follows, so it is closing, not
    // destruction, that empties the basket.
    w.close();
    EXPECT_TRUE(ExportBasket.isEmpty());
}

TEST_F(DocListBasket, RowsArePaintedByTheirTotalSignAndBasket) {
    const QDate d1 = monthStart();
    doc(QStringLiteral("FENT_L"), {1, "00001", d1, 1, "-50", "0"});
    doc(QStringLiteral("FENT_L"), {2, "00002", d1, 1, "50", "0"});
    doc(QStringLiteral("FENT_AF"), {1, "00001", d1, 1, "-50", "0"});
    const QColor yellow(251, 231, 170), blue(202, 233, 255);
    TfrmListBL bl;
    show(bl);
    // Rows: 2 then 1 (NOFACT descending).
    EXPECT_NE(background(bl, 0), yellow);
    EXPECT_EQ(background(bl, 1), yellow);
    bl.List->setCurrentRow(1);
    bl.mnAddClick();
    // The same row was yellow for its total of -50; being in the basket takes precedence over the
    // sign.
    EXPECT_EQ(background(bl, 1), blue);
    TfrmListFact_Avoir_F af;
    show(af);
    // This credit note has id 1, the very id now in the basket, and still shows its sign colour.
    EXPECT_EQ(background(af, 0), yellow); // the credit-note list keeps no basket marks
}

TEST_F(DocListBasket, AnEventCommittedOnAnotherAttachmentRereadsTheListOnItsRow) {
    const QDate d1 = monthStart();
    doc(QStringLiteral("FENT_L"), {1, "00001", d1});
    doc(QStringLiteral("FENT_L"), {2, "00002", d1});
    TfrmListBL w;
    show(w);
    w.List->setCurrentRow(1); // note 1
    fb::Connection other;
    other.Open(db->path(), WC().DbUser, WC().DbPassword);
    fb::Query q(other,
                QStringLiteral("INSERT INTO FENT_L (ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA, MT_TH) "
                               "VALUES (3, '00003', :D, 1, 5, 0, 0)"));
    q.ParamByName(QStringLiteral("D")).AsDate(d1);
    q.ExecSQL();
    // Firebird delivers events only on commit, and the new row is invisible to the list's
    // attachment until then.
    other.Commit();
    // The notification arrives asynchronously, so the wait keeps the Qt event loop running for up
    // to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.List->rowCount() == 3; }, 5000));
    EXPECT_EQ(ids(w), (QStringList{"3", "2", "1"}));
    // The selection follows the key, not the position: note 1 moves from row 1 to row 2 when note
    // 3 appears on top.
    EXPECT_EQ(currentId(w), QStringLiteral("1"));
    // The count above says the rows shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.panel(1)->text() == QStringLiteral("3 BLs"); }, 5000))
        << w.panel(1)->text().toStdString();
}
