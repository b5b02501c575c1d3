// The order picker of the purchase invoice: one supplier's orders, several
// chosen at once, refused without a choice, read again after an order changed.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include "purchasing/UGetBC.h"
#include "documents/DocOpeners.h"
#include "documents/DocValues.h"
#include "test_bc_fixture.h"

using namespace bctest;

namespace {

class OrderPicker : public OrderTest {
protected:
    // The dates run against the numbers on purpose: supplier 1 has 00002 in January, 00001 in
    // March and 00004 in April, so a list sorted by number or id would differ from one sorted by
    // date.
    void SetUp() override {
        OrderTest::SetUp();
        addOrder(501, QStringLiteral("00001"), QDate(today().year(), 3, 1));
        addOrder(502, QStringLiteral("00002"), QDate(today().year(), 1, 5));
        addOrder(503, QStringLiteral("00003"), QDate(today().year(), 2, 1), 2); // another supplier's
        addOrder(504, QStringLiteral("00004"), QDate(today().year(), 4, 1));
        // addOrder sets no totals, so they are written here, with a thousand and a single decimal
        // to exercise the display format.
        exec(QStringLiteral("UPDATE FENT_C SET MTHT=1234.5, MTTVA=234.56 WHERE ID_FACT=502"));
    }
    // IdFour has to be set before show, as the tests read the grid straight after this returns.
    std::unique_ptr<TfrmGetBC> open(qint64 supplier) {
        auto p = std::make_unique<TfrmGetBC>();
        p->IdFour = supplier;
        p->show();
        return p;
    }
    // Column 0 holds the order number; the rows are read from top to bottom, so the result also
    // checks the sort.
    QStringList numbers(TfrmGetBC& p) {
        QStringList out;
        for (int r = 0; r < p.grdBC->rowCount(); ++r) out << p.grdBC->item(r, 0)->text();
        return out;
    }
};

} // namespace

TEST_F(OrderPicker, ListsTheSuppliersOrdersByDateAndHandsBackTheChosenOnes) {
    auto p = open(1);
    EXPECT_EQ(numbers(*p), (QStringList{QStringLiteral("00002"), QStringLiteral("00001"), QStringLiteral("00004")}));
    EXPECT_EQ(p->grdBC->item(0, 2)->text(), QStringLiteral("1 234.50"));
    EXPECT_EQ(p->grdBC->item(0, 3)->text(), QStringLiteral("234.56"));
    EXPECT_FALSE(p->btnPrint->isEnabled());
    // Select without Clear adds to the selection, so both rows stay chosen. The last row is taken
    // first to show that the result follows the list and not the order of clicks: 502, then 504.
    p->grdBC->selectionModel()->select(p->grdBC->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    p->grdBC->selectionModel()->select(p->grdBC->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(p->btnPrint->isEnabled());
    // A leftover from an earlier pick, which OK must replace and not extend.
    PickedDocIds = {99};
    clickButton(p.get(), QStringLiteral("btnOk"));
    EXPECT_EQ(p->result(), int(QDialog::Accepted));
    EXPECT_EQ(PickedDocIds, (QList<int>{502, 504}));
}

TEST_F(OrderPicker, OkWithoutAChoiceIsRefusedAndCancelLeavesThePickUntouched) {
    auto p = open(2);
    EXPECT_EQ(numbers(*p), QStringList{QStringLiteral("00003")});
    // A marker value: it must survive both the refused OK and the cancel, even with a row
    // selected.
    PickedDocIds = {7};
    {
        MsgBoxScript box;
        clickButton(p.get(), QStringLiteral("btnOk"));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Veuillez sélectionner, au moins, un BC S.V.P !")});
        EXPECT_TRUE(p->isVisible());
    }
    p->grdBC->selectRow(0);
    clickButton(p.get(), QStringLiteral("btnCancel"));
    EXPECT_EQ(p->result(), int(QDialog::Rejected));
    EXPECT_EQ(PickedDocIds, QList<int>{7});
    // A supplier without orders: an empty list, and the same refusal.
    auto none = open(3);
    EXPECT_EQ(none->grdBC->rowCount(), 0);
    MsgBoxScript box;
    // Called directly instead of through the button, so the refusal is shown to come from Import
    // itself.
    none->Import();
    EXPECT_EQ(box.texts().size(), 1);
}

TEST_F(OrderPicker, ViewingAnOrderShowsItsChangedAmountsAfterwards) {
    RegisterDocOpener(QStringLiteral("FENT_C"), [this](QWidget*, qint64 id) {
        // Stands in for the order window: it changes the stored total of whichever order it is
        // given, so the grid can show 10.00 only by reading the database again.
        exec(QStringLiteral("UPDATE FENT_C SET MTHT=10 WHERE ID_FACT=%1").arg(id));
        return true;
    });
    auto p = open(1);
    // Row 1 in date order is 00001, id 501.
    p->grdBC->setCurrentCell(1, 0);
    p->mnDetailClick();
    EXPECT_EQ(p->grdBC->item(1, 2)->text(), QStringLiteral("10.00"));
}
