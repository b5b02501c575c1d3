// The price levels dialog: margins over the purchase price, the price a typed
// margin gives (cut to the cent), F5 to F8, the arrow-key grid, and the
// closing question that stores changed levels under the articles' right.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include "PartyTestUtil.h"
#include "masterdata/UPV.h"

using namespace partytest;

namespace {

class PriceLevel : public PartyTest {
protected:
    // Writes article 10 with its purchase price and four levels. The normal price stays at 150
    // throughout, so the tests vary nothing but the purchase price and the levels.
    void article(double pha, double pv1, double pv2, double pv3, double pv4) {
        insert(QStringLiteral("FART"),
               {{QStringLiteral("ID_ART"), 10},
                {QStringLiteral("DESIG"), QStringLiteral("CAFE")},
                {QStringLiteral("P_HA"), pha},
                {QStringLiteral("P_VENTE"), 150.0},
                {QStringLiteral("PV1"), pv1},
                {QStringLiteral("PV2"), pv2},
                {QStringLiteral("PV3"), pv3},
                {QStringLiteral("PV4"), pv4}});
    }
    // There is no WHERE and text() takes the first row, so FART must hold a single article. The
    // casts keep the column's two decimals, and a NULL level would turn the whole string into
    // NULL.
    QString levels() {
        return text(
            QStringLiteral("SELECT CAST(PV1 AS VARCHAR(20)) || '|' || CAST(PV2 AS VARCHAR(20)) || '|' || "
                           "CAST(PV3 AS VARCHAR(20)) || '|' || CAST(PV4 AS VARCHAR(20)) FROM FART"));
    }
};

// These are static calculations, so no database or window is needed. For the cut price, 99.99 with
// a margin of 10 is 109.989 and gives 109.98, where rounding would give 109.99.
TEST(PriceLevelFigures, MarginsAndTheCutPrice) {
    struct Case {
        const char* pha;
        const char* price;
        const char* margin;
    };
    // margin of a price
    for (const Case& c : {Case{"100", "150", "50.0000"}, Case{"0", "150", "0.0000"}, Case{"100", "0", "0.0000"},
                          Case{"3", "4", "33.3300"}}) {
        SCOPED_TRACE(c.price);
        // The ratio is held to four decimals before it becomes a percentage: from 3 to 4 it is
        // 0.3333, hence 33.3300 and not 33.3333. A purchase price of 0 gives 0 instead of a
        // division by zero, and a price of 0 gives 0 rather than -100.
        EXPECT_EQ(TfrmPV::MarginOf(Money::fromString(QString::fromLatin1(c.pha)),
                                   Money::fromString(QString::fromLatin1(c.price))),
                  Money::fromString(QString::fromLatin1(c.margin)));
    }
    // price of a margin: cut, never raised
    EXPECT_EQ(TfrmPV::PriceOf(Money::fromString(QStringLiteral("99.99")), Money(10)),
              Money::fromString(QStringLiteral("109.98")));
    // Without a purchase price, a margin yields no price.
    EXPECT_EQ(TfrmPV::PriceOf(Money(), Money(25)), Money());
}

TEST_F(PriceLevel, ShowsLevelsWithMarginsAndTypedMarginsSetThePrice) {
    article(100, 150, 0, 120, 110);
    TfrmPV w;
    w.IdArt = 10;
    w.show();
    EXPECT_EQ(w.edPHA->text(), QStringLiteral("100.00"));
    EXPECT_EQ(w.edPV[0]->text(), QStringLiteral("150.00"));
    EXPECT_EQ(w.edMarge[0]->text(), QStringLiteral("50.00"));
    // Level 2 has no price and shows a margin of 0.00, not -100.
    EXPECT_EQ(w.edMarge[1]->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w.edMarge[2]->text(), QStringLiteral("20.00"));
    // The margin over 100 is kept to four decimals (0.1235) before the cut.
    w.edMarge[3]->setText(QStringLiteral("12.345"));
    // 12.345 over 100 is 0.12345, kept as 0.1235, so the price is 112.35. The text change alone
    // updates the price field, with no Enter sent.
    EXPECT_EQ(w.edPV[3]->text(), QStringLiteral("112.35"));
    w.edMarge[3]->setText(QStringLiteral("12.3449"));
    // 12.3449 gives 0.123449, kept as 0.1234, and so 112.34: one digit further down moves the
    // price by a cent.
    EXPECT_EQ(w.edPV[3]->text(), QStringLiteral("112.34"));
    // Choosing level 3 with F7; the changed level 4 is offered for storing.
    MsgBoxScript box({mrNo});
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The key goes to the first level's field and still chooses level 3, so the function key
    // decides and not the focused row.
    QTest::keyClick(w.edPV[0], Qt::Key_F7);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenPrice, Money(120));
    EXPECT_EQ(
        box.texts(),
        QStringList{QStringLiteral("Les prix ont été changés, voulez-vous appliquer la modification à l'article ?")});
    // After No, level 4 remains at 110.00 in the article although its field showed 112.34.
    EXPECT_EQ(levels(), QStringLiteral("150.00|0.00|120.00|110.00"));
}

TEST_F(PriceLevel, ClosingWithoutChangesAsksNothingAndYesStoresTheLevels) {
    article(80, 100, 110, 120, 130);
    {
        TfrmPV w;
        w.IdArt = 10;
        w.show();
        MsgBoxScript box;
        w.reject();
        EXPECT_TRUE(box.calls.empty());
        // -1 tells the caller that no level was chosen, which a price of 0 could not do.
        EXPECT_EQ(w.ChosenPrice, Money(-1));
    }
    TfrmPV w;
    w.IdArt = 10;
    w.show();
    w.edPV[1]->setText(QStringLiteral("111.5"));
    // Enter on a level's button chooses it.
    MsgBoxScript box({mrYes});
    w.btnOk[1]->setFocus();
    QTest::keyClick(w.btnOk[1], Qt::Key_Return);
    // The chosen price is the one typed in the field, not the 110 that was stored when the window
    // opened.
    EXPECT_EQ(w.ChosenPrice, Money::fromString(QStringLiteral("111.5")));
    EXPECT_EQ(levels(), QStringLiteral("100.00|111.50|120.00|130.00"));
}

TEST_F(PriceLevel, StoringNeedsTheArticlesWriteRight) {
    article(80, 100, 110, 120, 130);
    // With this row in place the write right on the articles is refused. It must exist before the
    // window tries to store.
    exec(
        QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                       "VALUES (1, 'MNLISTART', 1, 0, 0, 0)"));
    TfrmPV w;
    w.IdArt = 10;
    w.show();
    w.edPV[0]->setText(QStringLiteral("99"));
    MsgBoxScript box({mrYes});
    w.reject();
    // Two messages come up, the question answered with Yes and then the refusal, so the last one
    // is checked.
    EXPECT_EQ(box.texts().last(), QStringLiteral("Alerte de sécurité : Ecriture non autorisée !"));
    EXPECT_EQ(levels(), QStringLiteral("100.00|110.00|120.00|130.00"));
}

TEST_F(PriceLevel, ArrowKeysWalkTheGrid) {
    article(80, 100, 110, 120, 130);
    TfrmPV w;
    w.IdArt = 10;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Step {
        QWidget* from;
        Qt::Key key;
        QWidget* to;
    };
    // Right and left wrap within a row. Down from the fourth row goes to the top of the next
    // column and, from the button column, back to the first; up does the reverse.
    const Step steps[] = {
        {w.edPV[0], Qt::Key_Right, w.edMarge[0]}, {w.edMarge[0], Qt::Key_Right, w.btnOk[0]},
        {w.btnOk[0], Qt::Key_Right, w.edPV[0]},   {w.edPV[0], Qt::Key_Left, w.btnOk[0]},
        {w.edPV[3], Qt::Key_Down, w.edMarge[0]},  {w.btnOk[3], Qt::Key_Down, w.edPV[0]},
        {w.edPV[0], Qt::Key_Up, w.btnOk[3]},      {w.edMarge[0], Qt::Key_Up, w.edPV[3]},
    };
    for (const Step& s : steps) {
        // Each step sets its own starting point, so one wrong move doesn't spoil those after it.
        s.from->setFocus();
        QTest::keyClick(s.from, s.key);
        EXPECT_EQ(QApplication::focusWidget(), s.to) << s.from->objectName().toStdString();
    }
}

} // namespace
