// The article list's basket: adding, adding all the rows of a search or a
// filter, removing, deleting (used articles kept), the write right on every
// command, the items that depend on the company name, and the label and shelf
// prints handed to their layouts.
#include <gtest/gtest.h>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include "test_basket_fixture.h"
#include "ui/UInputQuery.h"

using namespace baskettest;
using namespace mdtest;

namespace {

// Exercises the basket of the article list on five articles, where being in the basket is a mark
// kept in FART.TO_EXPORT. Tests set marks with mark, choose a row with standOn, run a command with
// queued answers, then compare marked() with Count, the window's own number. Count is read in
// Prepare and then kept up by the commands, so marks written directly must come before Prepare.
// Prints are caught by a LayoutRecorder, and handed() gives the layout, fields and rows passed on;
// its entries pile up until cleared.
class Basket : public BasketTest {};

// The mark is written at once, so marked() and Count agree after the first add. The second add has
// to notice that mark, or Count would reach 2 with one article in the basket.
TEST_F(Basket, AddingTwiceWarnsAndKeepsTheCount) {
    TfrmListArticle l;
    l.Prepare();
    EXPECT_EQ(l.Basket->Count, 0);
    EXPECT_EQ(basketPanel(l), QString()); // empty until the basket changes
    standOn(l, 2);
    MsgBoxScript box;
    l.Basket->AddCurrent();
    EXPECT_EQ(marked(), QStringLiteral("2"));
    EXPECT_EQ(l.Basket->Count, 1);
    EXPECT_EQ(basketPanel(l), QStringLiteral("1 Article(s) dans le panier"));
    EXPECT_EQ(l.List->currentKey().toLongLong(), 2); // back on the article
    l.Basket->AddCurrent();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("L'article est déjà dans le panier !")});
    EXPECT_EQ(l.Basket->Count, 1);
}

TEST_F(Basket, TheCountIsReadWhenTheListOpensAndGatesTheBasketItems) {
    TfrmListArticle empty;
    empty.Prepare();
    // With a count of 0 the removal and deletion commands have nothing to work on, so they must be
    // greyed.
    empty.Basket->UpdateItems();
    for (QAction* a : {empty.Basket->mnRemoveFromBasket, empty.Basket->mnRemoveAll, empty.Basket->mnDeleteBasket})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    mark({1, 4});
    TfrmListArticle l;
    l.Prepare();
    EXPECT_EQ(l.Basket->Count, 2);
    for (QAction* a : {l.Basket->mnRemoveFromBasket, l.Basket->mnRemoveAll, l.Basket->mnDeleteBasket})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // The exchange commands are offered whether or not their windows were
    // registered (the maintenance layer does it); used without them, they say
    // so rather than stay greyed without a word.
    EXPECT_TRUE(l.Basket->mnExportBasket->isEnabled());
    EXPECT_TRUE(l.Basket->mnImportArticles->isEnabled());
    MsgBoxScript box;
    l.Basket->mnImportArticles->trigger();
    // An ASSERT, because calling first() on an empty list is not allowed.
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts().first().startsWith(QStringLiteral("Cette commande n'est pas installée")))
        << box.texts().first().toStdString();
}

// The result is the union of article 5, marked beforehand, and the rows of the condition. The
// search "coca" finds 1 and 2, so the basket holds 1, 2 and 5 and Count is 3.
TEST_F(Basket, AddAllMarksExactlyTheRowsOfTheListsCondition) {
    const int y = WC().ExerciseYear;
    struct Case {
        const char* what;
        std::function<void(TfrmListArticle&)> condition;
        QString expect;
    };
    const Case cases[] = {
        {"no condition", [](TfrmListArticle&) {}, QStringLiteral("1,2,3,4,5")},
        {"a search", [](TfrmListArticle& l) { l.SetSearchText(QStringLiteral("coca")); }, QStringLiteral("1,2,5")},
        {"creation dates, both bounds inside",
         [y](TfrmListArticle& l) {
             // The bounds are given as dd/MM/yyyy text and put to work by ApplyFilter. They are
             // built on the exercise year in WC(), not on a fixed one.
             l.DateFrom = QDate(y, 2, 10).toString(QStringLiteral("dd/MM/yyyy"));
             l.DateTo = QDate(y, 4, 10).toString(QStringLiteral("dd/MM/yyyy"));
             l.ApplyFilter();
         },
         QStringLiteral("2,3,4,5")},
        // A quote in the search is a character, never SQL.
        {"a quote", [](TfrmListArticle& l) { l.SetSearchText(QStringLiteral("x' OR 1=1 --")); }, QStringLiteral("5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Marks stay in the table from one case to the next, so without this reset a case would
        // inherit the result of the one before.
        exec(QStringLiteral("UPDATE FART SET TO_EXPORT=0"));
        mark({5}); // in the basket before: stays, and counts
        TfrmListArticle l;
        l.Prepare();
        c.condition(l);
        MsgBoxScript box({mrYes});
        l.Basket->AddAll();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir ajouter tout au panier ?")});
        EXPECT_EQ(marked(), c.expect);
        // The expected count comes from the expected ids: "1,2,5" splits into three parts.
        EXPECT_EQ(l.Basket->Count, int(c.expect.split(QLatin1Char(',')).size()));
    }
    // No stops without writing.
    exec(QStringLiteral("UPDATE FART SET TO_EXPORT=0"));
    TfrmListArticle l;
    l.Prepare();
    MsgBoxScript box({mrNo});
    l.Basket->AddAll();
    EXPECT_EQ(marked(), QString());
}

TEST_F(Basket, AddAllLeavesOutRowsHiddenOnlyByAStarSearchNotTheCondition) {
    // The star search hides rows on screen; the condition is the list's query.
    TfrmListArticle l;
    l.Prepare();
    l.SetSearchText(QStringLiteral("co*fa"));
    // One row is visible, yet all five articles end up marked: AddAll follows the query behind the
    // list, which a star search leaves as it was.
    EXPECT_EQ(l.VisibleRowCount(), 1);
    MsgBoxScript box({mrYes});
    l.Basket->AddAll();
    EXPECT_EQ(marked(), QStringLiteral("1,2,3,4,5"));
}

// The steps share one window, so its count carries through them: 3 at opening, 2 after one
// removal, 0 after the last. A No must leave the marks alone.
TEST_F(Basket, RemovingOneOrAllAsksFirst) {
    mark({1, 2, 4});
    TfrmListArticle l;
    l.Prepare();
    standOn(l, 3); // not in the basket: left alone, no question
    {
        MsgBoxScript box;
        l.Basket->RemoveCurrent();
        EXPECT_TRUE(box.calls.empty());
    }
    standOn(l, 2);
    {
        MsgBoxScript box({mrNo});
        l.Basket->RemoveCurrent();
        EXPECT_EQ(marked(), QStringLiteral("1,2,4"));
    }
    {
        MsgBoxScript box({mrYes});
        l.Basket->RemoveCurrent();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous de vouloir retirer cet article ?")});
        EXPECT_EQ(marked(), QStringLiteral("1,4"));
        EXPECT_EQ(l.Basket->Count, 2); // the window's own bookkeeping: 3 read at opening, one less
    }
    {
        MsgBoxScript box({mrYes});
        l.Basket->RemoveAll();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous de vouloir retirer tous ces articles ?")});
        EXPECT_EQ(marked(), QString());
        EXPECT_EQ(l.Basket->Count, 0);
        // At 0 the panel goes blank again instead of announcing zero articles.
        EXPECT_EQ(basketPanel(l), QString());
    }
}

// Of the marked articles 1, 2 and 3, article 2 has a serial number on record and is kept without a
// message. 1 and 3 go, which leaves 2, 4 and 5 in the table and a count of 1.
TEST_F(Basket, DeletingTheBasketKeepsUsedArticlesSilently) {
    mark({1, 2, 3});
    // A barcode does not hold its article: this row is deleted along with article 1. The serial
    // number on the next line does hold article 2.
    exec(QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (1, 1, '777')"));
    exec(QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, ID_ART, NO_SERIE) VALUES (9, 0, 2, 'SN1')"));
    TfrmListArticle l;
    l.Prepare();
    {
        MsgBoxScript box({mrYes, mrNo}); // the second question answered No
        l.Basket->DeleteBasket();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART")), 5);
    }
    MsgBoxScript box({mrYes, mrYes});
    l.Basket->DeleteBasket();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ces Articles ?"),
                           QStringLiteral("Confirmez la suppression définitive de ces articles ?")}));
    EXPECT_EQ(sqltest::column(conn(), QStringLiteral("SELECT ID_ART FROM FART ORDER BY ID_ART")).join(QLatin1Char(',')),
              QStringLiteral("2,4,5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CODE_B")), 0);
    EXPECT_EQ(l.Basket->Count, 1);
}

// The right is denied under mnListArt, the menu item of the list. The actions are triggered
// directly, so each command has to make the check itself.
TEST_F(Basket, WithoutTheWriteRightNoItemChangesAnything) {
    mark({1});
    denyWrite(QStringLiteral("mnListArt"));
    TfrmListArticle l;
    l.Prepare();
    standOn(l, 2);
    // More Yes answers than the seven triggers need: a command that skipped the check would find
    // its questions agreed to and change the data.
    MsgBoxScript box(std::deque<int>(20, mrYes));
    ModalScript modal; // the dossier picker would be refused before it opens
    QAction* items[] = {l.Basket->mnAddToBasket, l.Basket->mnAddAll,       l.Basket->mnRemoveFromBasket,
                        l.Basket->mnRemoveAll,   l.Basket->mnDeleteBasket, l.Basket->mnTransfer};
    for (QAction* a : items) a->trigger();
    // The loop stood on article 2, which is not in the basket. On article 1 there is really
    // something to remove, so the refusal is what protects the mark.
    standOn(l, 1);
    l.Basket->mnRemoveFromBasket->trigger();
    // Six refusals from the loop and one from the last trigger, with no question among them: the
    // right is checked first.
    EXPECT_EQ(box.texts(), QStringList(7, kDenied));
    EXPECT_TRUE(modal.shown.isEmpty());
    EXPECT_EQ(marked(), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART")), 5);
}

// Keywords are looked for inside the company name, and each of the two items has its own. The last
// name repeats a keyword in small letters and shows neither item, so case counts.
TEST_F(Basket, CompanyNameKeywordsShowTheCustomerItems) {
    struct Case {
        const char* name;
        bool pelm, small;
    };
    for (const Case& c :
         {Case{"SARL PELM KIDS", true, false}, Case{"TALVE ET FILS", true, false}, Case{"EURL MORVANEC", false, true},
          Case{"QUOREL", false, true}, Case{"SUPERETTE DU CENTRE", false, false}, Case{"pelm", false, false}}) {
        SCOPED_TRACE(c.name);
        // Set before the window is built, and UpdateItems is called before looking, since the
        // items' visibility depends on this global value.
        WC().CompanyStatut = QString::fromLatin1(c.name);
        TfrmListArticle l;
        l.Prepare();
        l.Basket->UpdateItems();
        EXPECT_EQ(l.Basket->mnPrintShelvesPelm->isVisible(), c.pelm);
        EXPECT_EQ(l.Basket->mnPrintSmallShelves->isVisible(), c.small);
    }
}

TEST_F(Basket, PrintItemsFollowTheirLayouts) {
    TfrmListArticle l;
    l.Prepare();
    // Each item runs its own layout: the labels and the shelves of the current row.
    const std::pair<QAction*, const char*> items[] = {{l.Basket->mnPrintLabel, "TfrmRptEtiqArt"},
                                                      {l.Basket->mnPrintLabel45, "TfrmRptEtiqArt45_35"},
                                                      {l.Basket->mnPrintLabelA4, "TfrmRptEtiqArt_A4"},
                                                      {l.Basket->mnPrintShelves, "TfrmRptGondole"},
                                                      {l.Basket->mnPrintShelvesRef, "TfrmRptGondole_Ref"}};
    standOn(l, 2);
    l.Basket->UpdateItems();
    LayoutRecorder recorder;
    for (const auto& [a, layout] : items) {
        SCOPED_TRACE(layout);
        EXPECT_TRUE(a->isEnabled());
        handed().clear();
        // The A4 sheet asks how many labels to print, so an answer is kept ready for each item;
        // where no question comes, it simply goes unused.
        ModalScript ask({[](QDialog* d) {
            auto* q = qobject_cast<TfrmInputQuery*>(d);
            if (q) q->edValue->setText(QStringLiteral("1"));
            return int(QDialog::Accepted);
        }});
        a->trigger();
        // Must hold before handed()[0] is read, and shows that one click hands over one print.
        ASSERT_EQ(handed().size(), 1u);
        EXPECT_EQ(handed()[0].layout, QLatin1String(layout));
    }
}

// Checks the price text by itself first, then the fields that reach the layouts for the three
// label kinds, then the cases that print nothing.
TEST_F(Basket, BarcodeLabelsGetTheCodeTheNameAndThePriceWithVatCut) {
    LayoutRecorder recorder;
    // 95.50 x 1.19 = 113.645: cut, never rounded.
    EXPECT_EQ(TArticleBasket::LabelPrice(QVariant::fromValue(Money::fromString(QStringLiteral("95.5"))),
                                         QVariant::fromValue(Money(19))),
              QStringLiteral("113.64"));
    // 1250 x 1.19 = 1487.5, written with two decimals and a space between the thousands.
    EXPECT_EQ(TArticleBasket::LabelPrice(QVariant::fromValue(Money(1250)), QVariant::fromValue(Money(19))),
              QStringLiteral("1 487.50"));
    TfrmListArticle l;
    l.Prepare();
    standOn(l, 2);
    l.Basket->PrintLabel(TArticleBasket::BarcodeLabel::Stock);
    l.Basket->PrintLabel(TArticleBasket::BarcodeLabel::Small);
    ASSERT_EQ(handed().size(), 2u);
    EXPECT_EQ(handed()[0].layout, QStringLiteral("TfrmRptEtiqArt"));
    EXPECT_EQ(handed()[1].layout, QStringLiteral("TfrmRptEtiqArt45_35"));
    // The two sizes receive the same fields; what differs is the layout. The price is that of the
    // first example, 95.50 with 19 % added.
    for (const Handed& h : handed()) {
        EXPECT_EQ(h.fields.at(QStringLiteral("Barcode")), QStringLiteral("5449000131805"));
        EXPECT_EQ(h.fields.at(QStringLiteral("Designation")), QStringLiteral("COCA FANTA"));
        EXPECT_EQ(h.fields.at(QStringLiteral("PriceText")), QStringLiteral("113.64"));
    }
    // A4: the number typed; a text that is not a number above 0 stops silently.
    for (const char* typed : {"0", "abc", "12"}) {
        handed().clear();
        const QString t = QString::fromLatin1(typed);
        ModalScript ask({[t](QDialog* d) {
            auto* q = qobject_cast<TfrmInputQuery*>(d);
            // The proposal is 56 again after a refused entry, so what was typed before is not
            // carried over.
            EXPECT_EQ(q->edValue->text(), QStringLiteral("56"));
            q->edValue->setText(t);
            return int(QDialog::Accepted);
        }});
        l.Basket->PrintLabel(TArticleBasket::BarcodeLabel::Sheet);
        if (t == QLatin1String("12")) {
            ASSERT_EQ(handed().size(), 1u);
            EXPECT_EQ(handed()[0].layout, QStringLiteral("TfrmRptEtiqArt_A4"));
            EXPECT_EQ(handed()[0].fields.at(QStringLiteral("LabelCount")), QStringLiteral("12"));
        } else {
            EXPECT_TRUE(handed().empty()) << typed;
        }
    }
    // No barcode: said, and no layout.
    handed().clear();
    standOn(l, 3);
    MsgBoxScript box;
    l.Basket->PrintLabel(TArticleBasket::BarcodeLabel::Stock);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("L'article n'a pas de code barre !")});
    EXPECT_TRUE(handed().empty());
}

// The listed rows and the basket are independent sources. The search "coca" lists articles 1 and
// 2, while the basket holds 1 and 4, so the second print includes article 4 although the list does
// not show it.
TEST_F(Basket, ShelfLabelsPrintTheListedRowsTheBasketOrTheSelectedArticleAlone) {
    LayoutRecorder recorder;
    mark({4, 1});
    TfrmListArticle l;
    l.Prepare();
    l.SetSearchText(QStringLiteral("coca"));
    l.Basket->PrintShelves(false);
    l.Basket->PrintShelves(true);
    ASSERT_EQ(handed().size(), 2u);
    EXPECT_EQ(handed()[0].layout, QStringLiteral("TfrmRptGondole"));
    // Shelf rows carry the price before VAT: 95.50 for article 2, where the barcode label shows
    // 113.64.
    EXPECT_EQ(handed()[0].rows,
              (QStringList{QStringLiteral("5449000000996|COCA COLA 1L|120.00"),
                           QStringLiteral("5449000131805|COCA FANTA|95.50")}));
    EXPECT_EQ(handed()[1].rows,
              (QStringList{QStringLiteral("5449000000996|COCA COLA 1L|120.00"),
                           QStringLiteral("613100|LAIT ENTIER|1250.00")}));
    // On label stock, with the label's size.
    WC().PrintShelfOnLabel = true;
    WC().LabelHeight = 30;
    WC().LabelWidth = 50;
    // Both situations are tried, an article inside the basket and one outside it. In each, that
    // article alone is printed and the marks 1 and 4 must come out unchanged.
    standOn(l, 1); // already in the basket
    l.Basket->PrintOneShelf();
    ASSERT_EQ(handed().size(), 3u);
    EXPECT_EQ(handed()[2].layout, QStringLiteral("TfrmRptGondole_Etiq"));
    EXPECT_EQ(handed()[2].fields.at(QStringLiteral("LabelHeightMM")), QStringLiteral("30"));
    EXPECT_EQ(handed()[2].fields.at(QStringLiteral("LabelWidthMM")), QStringLiteral("50"));
    EXPECT_EQ(handed()[2].rows, QStringList{QStringLiteral("5449000000996|COCA COLA 1L|120.00")});
    EXPECT_EQ(marked(), QStringLiteral("1,4")); // the basket as it was
    standOn(l, 2); // not in the basket
    l.Basket->PrintOneShelf();
    EXPECT_EQ(handed()[3].rows, QStringList{QStringLiteral("5449000131805|COCA FANTA|95.50")});
    EXPECT_EQ(marked(), QStringLiteral("1,4"));
}

} // namespace
