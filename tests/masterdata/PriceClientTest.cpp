// The client-price window and its entry dialog: a price above 0 only, a second
// price for the same article replaces the first (one row per pair), modify and
// delete act on the pair.
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "PartyTestUtil.h"
#include "masterdata/UModifPvClient.h"
#include "masterdata/UPvClient.h"
#include "masterdata/UPvClient_Det.h"

using namespace partytest;

namespace {

class PriceClient : public PartyTest {
protected:
    void SetUp() override {
        PartyTest::SetUp();
        addClient(1, QStringLiteral("ALPHA"));
        addClient(2, QStringLiteral("BETA"));
        insert(QStringLiteral("FART"),
               {{QStringLiteral("ID_ART"), 10},
                {QStringLiteral("DESIG"), QStringLiteral("CAFE")},
                {QStringLiteral("P_VENTE"), 100.0}});
        // Replaces the article choice with a fixed answer, CAFE at 100, so that NewClick goes
        // straight on to the price dialog. Returning true means an article was chosen.
        SetClientPriceArticlePicker([](int& id, QString& desig, Money& pv) {
            id = 10;
            desig = QStringLiteral("CAFE");
            pv = Money(100);
            return true;
        });
    }
    void TearDown() override {
        // The picker is set globally, so it is taken out again before the next test runs.
        SetClientPriceArticlePicker(nullptr);
        PartyTest::TearDown();
    }
    // One "client|article|price" entry per row, joined by semicolons. Sorting on the price as well
    // gives two rows of the same pair a fixed order.
    QString prices() {
        conn().Commit();
        QStringList out;
        fb::Query q(conn(), QStringLiteral("SELECT ID_CLIENT, ID_ART, P_VENTE FROM PV_CLT ORDER BY 1, 2, 3"));
        for (q.Open(); !q.Eof(); q.Next())
            out << q.FieldByIndex(0).AsString() + QLatin1Char('|') + q.FieldByIndex(1).AsString() + QLatin1Char('|') +
                    q.FieldByIndex(2).AsString();
        conn().Commit();
        return out.join(QLatin1Char(';'));
    }
    // The entry dialog answered with a price.
    static ModalScript::Step answer(const QString& price, QStringList* seen = nullptr) {
        // The price is captured by value because the step runs later, when the dialog opens. The
        // seen list is held by pointer and must outlive the script.
        return [price, seen](QDialog* d) {
            auto* dlg = static_cast<TfrmModifPvClient*>(d);
            // Read before the price is typed, so the list shows what the dialog opened with.
            if (seen)
                *seen << dlg->lClient->text() << dlg->lArticle->text() << dlg->edPVente->text()
                      << dlg->edPvClient->text();
            dlg->edPvClient->setText(price);
            QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
            return d->result();
        };
    }
};

TEST_F(PriceClient, SecondPriceForTheSameArticleReplacesTheFirst) {
    TfrmPvClient w;
    w.IdClient = 2;
    w.show();
    ASSERT_EQ(w.currentClient(), 2);
    // The customer has no price yet, so there is nothing to modify.
    EXPECT_FALSE(w.btnEdit->isEnabled());
    QStringList seen;
    // Each NewClick opens one dialog and uses up one step, in this order.
    ModalScript modal({answer(QStringLiteral("90"), &seen), answer(QStringLiteral("95"))});
    w.NewClick();
    // The dialog opens with the article's normal price of 100.00 and, as the pair has no price
    // yet, 0.00 for the customer's.
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("2 - BETA"), QStringLiteral("10 - CAFE"), QStringLiteral("100.00"),
                           QStringLiteral("0.00")}));
    w.NewClick();
    // Entering 95 after 90 leaves a single row; an added second row would read "2|10|90;2|10|95".
    EXPECT_EQ(prices(), QStringLiteral("2|10|95"));
    EXPECT_EQ(w.priceCount(), 1);
    EXPECT_TRUE(w.btnEdit->isEnabled());
}

TEST_F(PriceClient, DialogRefusesZeroAndBelowAndModifyDeleteActOnThePair) {
    // Two rows for one pair are written straight to the table, a state the window itself doesn't
    // create, to show that modify and delete work on the pair and not on one row.
    insert(QStringLiteral("PV_CLT"),
           {{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("ID_ART"), 10}, {QStringLiteral("P_VENTE"), 80.0}});
    insert(QStringLiteral("PV_CLT"),
           {{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("ID_ART"), 10}, {QStringLiteral("P_VENTE"), 81.0}});
    TfrmPvClient w;
    w.show();
    // No IdClient was given, so the window starts on the first customer.
    ASSERT_EQ(w.currentClient(), 1);
    {
        MsgBoxScript box;
        ModalScript modal({answer(QStringLiteral("0"))});
        w.EditClick();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le prix de vente doit être supérieur à zéro !")});
        // The refused 0 leaves both rows as they were.
        EXPECT_EQ(prices(), QStringLiteral("1|10|80;1|10|81"));
    }
    {
        ModalScript modal({answer(QStringLiteral("70"))});
        w.EditClick();
        // Both rows take the 70; an update of the current row alone would have left 80 or 81
        // behind.
        EXPECT_EQ(prices(), QStringLiteral("1|10|70;1|10|70"));
    }
    MsgBoxScript box({mrYes});
    w.DeleteClick();
    EXPECT_EQ(prices(), QString());
    EXPECT_FALSE(w.btnDelete->isEnabled());
}

} // namespace

namespace {

TEST_F(PriceClient, DetailListOfACustomerWithoutPricesIsEmptyAndModifyOpensHisPrices) {
    TfrmPvClient_Det d;
    d.IdClient = 2;
    d.ClientName = QStringLiteral("BETA");
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Prix de Ventes de : BETA"));
    EXPECT_EQ(d.rowCount(), 0);
    int shownClient = -1;
    // The steps nest: the first runs inside the price window and calls NewClick, whose entry
    // dialog uses the second step while the first is still running.
    ModalScript modal({[&shownClient](QDialog* w) {
                           shownClient = static_cast<TfrmPvClient*>(w)->currentClient();
                           static_cast<TfrmPvClient*>(w)->NewClick();
                           return int(QDialog::Rejected);
                       },
                       answer(QStringLiteral("77"))});
    d.EditClick();
    EXPECT_EQ(shownClient, 2);
    // The new price appears although the price window ended with Rejected, so the detail list
    // reloads whatever the result was.
    EXPECT_EQ(d.rowCount(), 1);
}

} // namespace
