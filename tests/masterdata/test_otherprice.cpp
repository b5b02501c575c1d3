// Quantity-bracket prices: the bound checks at shared, enclosing and crossing
// bounds, a bracket modified in place, deletion, the write right and the
// closing question.
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include "MasterdataTestUtil.h"
#include "core/MenuRegistry.h"
#include "masterdata/ArticleBasket.h"
#include "masterdata/RegisterPeripherals.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UOtherPrice.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

using namespace mdtest;

namespace {

// Tests the price bracket window: which bounds it accepts, how it modifies and deletes a bracket,
// and how it is opened. Most tests insert brackets directly, open the window on article 7, start
// an entry, fill and save it, then compare the messages and the whole table as text. The window
// has to be in entry before saving, and a refused save is followed by a cancel. The last test
// follows the two ways in, from the article list and from the menu.
class Brackets : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_VENTE) VALUES (7, 'SUCRE', 100)"));
    }
    // The bounds and the price go into the statement as bare SQL numbers, so they must be numeric
    // text with a point for decimals.
    void bracket(int id, const char* min, const char* max, const char* price) {
        exec(QStringLiteral(
                 "INSERT INTO T_OTHER_PRICE (ID_PRICE, ID_ART, QTE_MIN, QTE_MAX, PRIX) VALUES (%1, 7, %2, %3, %4)")
                 .arg(id)
                 .arg(QLatin1String(min), QLatin1String(max), QLatin1String(price)));
    }
    std::unique_ptr<TfrmOtherPrice> open() {
        auto w = std::make_unique<TfrmOtherPrice>();
        // The opener supplies the article id and the designation; the id must be there before the
        // brackets are loaded.
        w->IdArt = 7;
        w->lDesig->setText(QStringLiteral("SUCRE"));
        w->Prepare();
        return w;
    }
    // Fills the entry panel and saves; returns the messages shown.
    static QStringList save(TfrmOtherPrice& w, const QString& min, const QString& max, const QString& price) {
        // NewPrice or EditPrice must have been called before, as this helper only fills the fields
        // and saves.
        w.edQteMin->setText(min);
        w.edQteMax->setText(max);
        w.edPrix->setText(price);
        MsgBoxScript box;
        RunAction([&] { w.SavePrice(); });
        return box.texts();
    }
    QString stored() {
        // The casts fix the bounds at two decimals, as in "5.00-10.00=90.00". Sorting by price
        // downwards settles the order of brackets with equal bounds, so the copy of 11-20 comes
        // out as 80 and then 50.
        return sqltest::column(conn(),
                               QStringLiteral("SELECT CAST(QTE_MIN AS NUMERIC(15,2)) || '-' || "
                                              "CAST(QTE_MAX AS NUMERIC(15,2)) || '=' || PRIX FROM "
                                              "T_OTHER_PRICE ORDER BY QTE_MIN, QTE_MAX, PRIX DESC"))
            .join(QLatin1Char(' '));
    }
};

TEST_F(Brackets, TheChecksOfANewBracket) {
    bracket(1, "1", "10", "90");
    bracket(2, "11", "20", "80");
    auto w = open();
    ASSERT_EQ(w->grdPrices->rowCount(), 2);
    EXPECT_EQ(w->grdPrices->item(0, 2)->text(), QStringLiteral("90.00"));
    const QString bounds = QStringLiteral("Les bornes sont incorrectes !");
    struct Case {
        const char *min, *max;
        QStringList messages;
    };
    // A bound is refused when it lies strictly inside a stored bracket: 1 < 5 < 10 refuses 5-15,
    // while 10-11 only touches its neighbours. Accepted brackets stay stored for the following
    // cases, so 1-100 must come last; placed earlier, it would have 20-20 strictly inside it and
    // that case would be refused.
    const Case cases[] = {
        {"5", "15", {bounds}}, // 5 inside 1-10
        {"15", "30", {bounds}}, // 15 inside 11-20
        {"0", "5", {QStringLiteral("La borne inférieure est incorrecte !")}},
        {"-2", "5", {QStringLiteral("La borne inférieure est incorrecte !")}},
        {"3", "-1", {QStringLiteral("La borne supérieure est incorrecte !")}},
        {"8", "4", {QStringLiteral("La borne inférieure est supérieure à la borne supérieure !")}},
        {"10", "11", {}}, // both bounds shared, none strictly inside
        {"11", "20", {}}, // an exact copy
        {"20", "20", {}},
        {"1", "100", {}}, // encloses them all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.min) + "-" + c.max);
        w->NewPrice();
        EXPECT_EQ(save(*w, QLatin1String(c.min), QLatin1String(c.max), QStringLiteral("50")), c.messages);
        // A refused save leaves the entry open, so it is cancelled before the next NewPrice.
        if (!c.messages.isEmpty()) w->CancelEdit();
    }
    // The two inserted brackets and the four accepted ones; none of the six refused entries left a
    // row.
    EXPECT_EQ(stored(),
              QStringLiteral("1.00-10.00=90.00 1.00-100.00=50.00 10.00-11.00=50.00 11.00-20.00=80.00 "
                             "11.00-20.00=50.00 20.00-20.00=50.00"));
    EXPECT_EQ(w->State, QStringLiteral("B"));
}

TEST_F(Brackets, AModifiedBracketIsNotComparedWithItself) {
    bracket(1, "5", "10", "90");
    bracket(2, "10", "20", "80");
    auto w = open();
    w->grdPrices->setCurrentCell(0, 0);
    w->EditPrice();
    EXPECT_EQ(w->edQteMin->text(), QStringLiteral("5.00"));
    // Same bounds with another price: the existing row is updated, and no second one is added.
    EXPECT_EQ(save(*w, QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("85")), QStringList());
    // EditPrice works on the current row, so the row is chosen again after the save.
    w->grdPrices->setCurrentCell(0, 0);
    w->EditPrice();
    // Moved into its neighbour: refused.
    EXPECT_EQ(save(*w, QStringLiteral("5"), QStringLiteral("12"), QStringLiteral("85")),
              QStringList{QStringLiteral("Les bornes sont incorrectes !")});
    w->CancelEdit();
    // The refused change (10 < 12 < 20) left the price of 85 from the first edit in place.
    EXPECT_EQ(stored(), QStringLiteral("5.00-10.00=85.00 10.00-20.00=80.00"));
    // Deleted after its question.
    w->grdPrices->setCurrentCell(1, 0);
    MsgBoxScript box({mrYes});
    w->DeletePrice();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ce Prix ?")});
    EXPECT_EQ(stored(), QStringLiteral("5.00-10.00=85.00"));
}

TEST_F(Brackets, WithoutTheWriteRightTheEditorOpensButNothingIsStored) {
    bracket(1, "5", "10", "90");
    denyWrite(QStringLiteral("mnOtherPrice"));
    auto w = open();
    {
        MsgBoxScript box;
        // A new entry is refused at once and the window stays in browsing, whereas editing an
        // existing bracket is refused only when it is saved.
        RunAction([&] { w->NewPrice(); });
        EXPECT_EQ(box.texts(), QStringList{kDenied});
        EXPECT_EQ(w->State, QStringLiteral("B"));
    }
    w->EditPrice(); // offered: the save refuses
    EXPECT_EQ(save(*w, QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("1")), QStringList{kDenied});
    w->CancelEdit();
    MsgBoxScript box({mrYes});
    RunAction([&] { w->DeletePrice(); });
    // The Yes was not needed: the right is checked before the question.
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    EXPECT_EQ(stored(), QStringLiteral("5.00-10.00=90.00"));
}

TEST_F(Brackets, ClosingWithAnEntryPendingAsks) {
    auto w = open();
    // The window must be shown, since its visibility is what tells a refused close from a real
    // one.
    w->show();
    w->NewPrice();
    w->edQteMin->setText(QStringLiteral("1"));
    w->edQteMax->setText(QStringLiteral("2"));
    {
        // Cancel keeps the window and the entry: the next close, answered Yes, still stores 1-2.
        MsgBoxScript box({mrCancel});
        w->reject();
        EXPECT_TRUE(w->isVisible());
    }
    {
        MsgBoxScript box({mrYes}); // saves and stays
        w->reject();
        EXPECT_TRUE(w->isVisible());
        // No price was typed, and the bracket is stored with 0.00.
        EXPECT_EQ(stored(), QStringLiteral("1.00-2.00=0.00"));
    }
    w->NewPrice();
    MsgBoxScript box({mrNo});
    w->reject();
    EXPECT_FALSE(w->isVisible());
    // No closes the window and drops the second entry, so only the first bracket remains.
    EXPECT_EQ(stored(), QStringLiteral("1.00-2.00=0.00"));
}

TEST_F(Brackets, OpenedOnTheArticleFromTheListOrAfterThePickerFromTheMenu) {
    // A second article lets the result tell the two ways in apart: 7 comes from the list, 8 from
    // the menu.
    exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_VENTE) VALUES (8, 'THE', 50)"));
    bracket(1, "1", "10", "90");
    std::vector<std::pair<qint64, QString>> opened;
    // Notes the article the window was opened on and closes it at once; the same step serves both
    // ways in.
    auto record = [&](QDialog* d) {
        auto* w = qobject_cast<TfrmOtherPrice*>(d);
        EXPECT_NE(w, nullptr);
        if (w) opened.emplace_back(w->IdArt, w->lDesig->text());
        return int(QDialog::Rejected);
    };
    TfrmListArticle l;
    l.Prepare();
    // The basket's action applies to the list's current row, so the row is found by its id and not
    // by its place.
    l.List->setCurrentRow(l.List->model()->findRow(QStringLiteral("ID_ART"), QVariant(7)));
    {
        ModalScript modal({record});
        l.Basket->mnOtherPrice->trigger();
    }
    // The handlers can be looked up only once they are registered.
    RegisterPeripheralsMenu();
    for (const char* item : {"mnOtherPrice", "mnPromo"})
        EXPECT_TRUE(bool(RegisteredMenuHandler(QLatin1String(item)))) << item;
    {
        // The menu's item: the picker first; a cancelled pick opens nothing.
        ModalScript modal({[](QDialog*) { return int(QDialog::Rejected); },
                           [](QDialog* d) {
                               // The step plays the user in the picker: it loads the list, selects
                               // article 8 and closes through the window's own accept().
                               auto* p = qobject_cast<TfrmListArticle*>(d);
                               p->Prepare();
                               p->List->setCurrentRow(p->List->model()->findRow(QStringLiteral("ID_ART"), QVariant(8)));
                               p->accept();
                               return -1;
                           },
                           record});
        // The first call uses up the cancelled pick; the second one uses the other two steps, the
        // pick and then the price window.
        RegisteredMenuHandler(QStringLiteral("mnOtherPrice"))(nullptr);
        RegisteredMenuHandler(QStringLiteral("mnOtherPrice"))(nullptr);
    }
    // One opening from the list and one from the menu; the cancelled pick added none.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], (std::pair<qint64, QString>{7, QStringLiteral("SUCRE")}));
    EXPECT_EQ(opened[1], (std::pair<qint64, QString>{8, QStringLiteral("THE")}));
}

} // namespace
