// The quick article entry of the sales invoice: the line it writes (with the
// depot, the quota and the invoice's total), the questions, and the filter
// typed in the grid (bound, escaped, or local with "*").
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include "DocHarness.h"
#include "sales/UAddArt_Quick.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

using namespace docharness;

namespace {

// Both the document header added in SetUp and the IdFact given by window() use this id, so the
// entry writes its lines under a document that exists.
constexpr int kQuickDoc = 700;

// Opens the entry on one document for client 1, with five articles to pick from. The tests share
// one path: window() builds the form, choose() moves the grid to an article, a quantity is typed,
// then the message boxes, FDET, the quotas and the totals are read back.
class Quick : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        // Emptied first so that the five articles below are the only ones; the filter test counts
        // exactly five rows.
        exec(QStringLiteral("DELETE FROM FART"));
        addClient(1, QStringLiteral("ALPHA"));
        depot = addDepot(QStringLiteral("CENTRAL"));
        // The extra fields feed the expected values: COND 4 is the quantity proposed, TVA 19 and
        // TX_HUILE 5 go into the total, and PV2 750 is the price for client category 2 in place of
        // 800.
        addArticle(20, QStringLiteral("HUILE 5L"), 800, 600, 10,
                   {{"TVA", 19.0}, {"TX_HUILE", 5.0}, {"PV2", 750.0}, {"COND", 4.0}});
        addArticle(21, QStringLiteral("SUCRE"), 100, 80, 50);
        addArticle(22, QStringLiteral("50% REMISE"), 10, 5, 50);
        // Shares its first two characters with "50% REMISE", so a typed "50%" whose percent sign
        // acted as a wildcard would show both articles.
        addArticle(23, QStringLiteral("500 G FARINE"), 10, 5, 50);
        addArticle(24, QStringLiteral("L'HUILE D'OLIVE"), 900, 700, 50);
        addDocument(QStringLiteral("FENT"), kQuickDoc);
    }
    // Pass -1 for a credit note; IsCreditNote comes from the same argument, so the two cannot
    // disagree. The running total starts at 1000, which every expected total has to include.
    std::unique_ptr<TfrmAddArt_Quick> window(int avoir = 1) {
        auto w = std::make_unique<TfrmAddArt_Quick>();
        w->IdFact = kQuickDoc;
        w->IdParty = 1;
        w->Avoir = avoir;
        w->IsCreditNote = avoir == -1;
        w->RunningTotal = Money(1000);
        // The label belongs to the fixture, so it outlives the window that writes to it.
        w->TotalLabel = &label;
        w->show();
        return w;
    }
    // Finds the row by ID_ART, so the tests do not depend on the order of the grid. The assertion
    // leaves only this helper when the article is absent; the calling test goes on.
    void choose(TfrmAddArt_Quick* w, int idArt) {
        const int row = w->articles->findRow(QStringLiteral("ID_ART"), idArt);
        ASSERT_GE(row, 0);
        w->grid->setCurrentRowIndex(row);
    }
    QLabel label;
    int depot = -1;
};

TEST_F(Quick, LineCarriesTheDepotTakesTheQuotaAndGrowsTheInvoiceTotalWithItsOilTax) {
    // A quota of 100 with 1 already taken.
    addQuota(1, 20, 100, 1);
    MsgBoxScript box;
    auto w = window();
    choose(w.get(), 20);
    EXPECT_EQ(w->lDesig->text(), QStringLiteral("HUILE 5L"));
    EXPECT_EQ(w->edQte->text(), QStringLiteral("4.00")); // the pack size
    EXPECT_EQ(w->edPrix->text(), QStringLiteral("800.00"));
    // 4 x 800, before any tax: the tax and the oil tax enter only the running total.
    EXPECT_EQ(w->lTotal->text(), QStringLiteral("3 200.00"));
    typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("2"));
    w->edPrix->setFocus();
    // Return in the price field validates the line, with no click on the button.
    QTest::keyClick(w->edPrix, Qt::Key_Return);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, DESIG, ID_DEPOT, "
                                  "TX_HUILE FROM FDET")),
              QStringList{QStringLiteral("1|20|2|800|19|0|1|1|null|%1|5").arg(depot)});
    // 1600 x 1.19 = 1904, + 5 x 2 = 1914, on top of the 1000 already there.
    EXPECT_EQ(w->RunningTotal, Money(2914));
    EXPECT_EQ(label.text(), QStringLiteral("2 914.00"));
    // 1 taken before, plus the 2 of this line.
    EXPECT_EQ(amount(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT")), Money(3));
    // Nothing was put in the depot beforehand, so the sale of 2 leaves it at -2.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DEPOT, QT_ST FROM QTE_IN_DEPOT")),
              QStringList{QStringLiteral("%1|-2").arg(depot)});
    // Focus goes back to the grid, ready for the next article. It can only be checked when the
    // window is active, hence the second condition.
    EXPECT_TRUE(w->grid->hasFocus() || !w->isActiveWindow());
}

TEST_F(Quick, CreditNoteStoresANegativeQuantityGivesTheQuotaBackAndLowersTheTotal) {
    // The quota is already exceeded, 100 taken for 5 allowed, yet the credit note must pass
    // without a message.
    addQuota(1, 21, 5, 100);
    MsgBoxScript box;
    auto w = window(-1);
    // 80 is more than the 50 in stock, so with the check on, the absence of a question shows that
    // a return is not held to the stock.
    w->CheckStock = true;
    choose(w.get(), 21);
    typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("80"));
    w->btnOk->click();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT QTE, AVOIR FROM FDET")), QStringList{QStringLiteral("-80|1")});
    EXPECT_EQ(w->RunningTotal, Money(1000 - 8000));
    EXPECT_EQ(amount(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT")), Money(20));
    // 50 in stock plus the 80 returned.
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=21")), Money(130));
}

TEST_F(Quick, StockQuestionOnlyWhenAskedQuotaAndRepeatedArticleStopTheLine) {
    // The quota equals the stock, 50, so a quantity of 55 breaks both rules and the message
    // received tells which check came first.
    addQuota(1, 21, 50, 0);
    // The stock check every road makes, asked under the dossier's setting.
    WC().StockShortageAction = 2;
    const QString stock =
        QStringLiteral("21 - SUCRE\r\rLa Quantité en stock est insuffisante !\rVoulez-vous, tout de même, facturer ?");
    auto w = window();
    choose(w.get(), 21);
    typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("55")); // 50 in stock
    {
        MsgBoxScript box;
        w->btnOk->click(); // CheckStock off: no question, the quota refuses
        EXPECT_EQ(
            box.texts(),
            QStringList{QStringLiteral("21 - SUCRE\r\rCe client a dépassé la quantité prévue !\rQté prévue : 50")});
    }
    w->CheckStock = true;
    {
        // Answering No ends the line at the stock question: the quota message, which 55 would also
        // earn, never appears.
        MsgBoxScript box({mrNo});
        choose(w.get(), 21);
        typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("55"));
        w->btnOk->click();
        EXPECT_EQ(box.texts(), QStringList{stock});
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
    {
        MsgBoxScript box;
        choose(w.get(), 21);
        // Within both limits, so this line is stored and gives the next block its repeated
        // article.
        typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("10"));
        w->btnOk->click();
        EXPECT_TRUE(box.texts().isEmpty());
    }
    {
        // One more unit breaks neither the stock nor the quota; only the repetition raises a
        // question, and No leaves a single line.
        MsgBoxScript box({mrNo});
        choose(w.get(), 21);
        typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("1"));
        w->btnOk->click();
        EXPECT_EQ(box.texts(),
                  QStringList{QStringLiteral(
                      "L'article est déjà inséré dans la facture !\rVoulez-vous l'ajouter une seconde fois ?")});
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 1);
}

TEST_F(Quick, CreditCeilingRefusalLeavesTheRunningTotalsAlone) {
    // This total lives outside the window, so the test sets it to the same 1000 and checks that
    // both move together or not at all.
    DocRunningTotal = Money(1000);
    MsgBoxScript box;
    auto w = window();
    w->MP = 2;
    w->CreditMax = Money(1500);
    w->PartyBalance = Money(0);
    choose(w.get(), 21);
    typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("6")); // 600 more: 1600
    w->btnOk->click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce client a dépassé le seuil maximum autorisé !")});
    EXPECT_EQ(DocRunningTotal, Money(1000));
    EXPECT_EQ(w->RunningTotal, Money(1000));
    // The article is still chosen after the refusal. 1000 + 500 reaches the ceiling of 1500
    // exactly, which is allowed.
    typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("5"));
    w->btnOk->click();
    EXPECT_EQ(DocRunningTotal, Money(1500));
    EXPECT_EQ(w->RunningTotal, Money(1500));
}

TEST_F(Quick, CategoryPriceIsProposed) {
    auto w = window();
    w->ClientCategory = 2;
    // Going through another article first makes sure that choosing 20 is a change of row made
    // after the category was set.
    choose(w.get(), 21);
    choose(w.get(), 20);
    EXPECT_EQ(w->edPrix->text(), QStringLiteral("750.00"));
}

TEST_F(Quick, TypedFilterIsBoundAndEscapedAndAStarFiltersLocally) {
    auto w = window();
    // Skips hidden rows as well as reading the loaded ones, so it serves both the filter that
    // queries again and the one that only hides rows.
    auto shown = [&] {
        QStringList out;
        for (int r = 0; r < w->articles->rowCount(); ++r)
            if (!w->grid->isRowHidden(r))
                out << w->articles->fieldValue(r, QStringLiteral("DESIG")).toString().trimmed();
        return out;
    };
    w->grid->setFocus();
    QTest::keyClicks(w->grid, QStringLiteral("50%"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("50% REMISE")});
    EXPECT_EQ(w->FilterText, QStringLiteral("50%"));
    // Leaves "50", which begins both designations.
    QTest::keyClick(w->grid, Qt::Key_Backspace);
    EXPECT_EQ(shown(), (QStringList{"50% REMISE", "500 G FARINE"}));

    w->SetFilter(QStringLiteral("l'huile"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("L'HUILE D'OLIVE")});

    // Clears the previous filter so that the statement kept for comparison is the unfiltered one.
    w->SetFilter(QString());
    const QString sqlBefore = w->articles->sql();
    // First word, then the rest of the designation.
    w->SetFilter(QStringLiteral("hu*5"));
    EXPECT_EQ(w->articles->sql(), sqlBefore); // no new query
    // HUILE 5L begins with "hu" and has a 5 further on; L'HUILE D'OLIVE begins otherwise.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("HUILE 5L")});
    EXPECT_EQ(w->VisibleRowCount(), 1);

    QTest::keyClick(w.get(), Qt::Key_Escape); // clears the filter first
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->FilterText.isEmpty());
    EXPECT_EQ(w->VisibleRowCount(), 5);
}

} // namespace
