// Article keys of the counter program: reserved Ctrl letters, the save's checks
// in order, the duplicate question, the key's own row, rights, the list and the
// printed list.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "masterdata/UListArticle.h"
#include "printing/URptListRacc.h"
#include "sales/UListRacc.h"
#include "sales/URaccourcis.h"
#include "test_list_fact_cs_fixture.h"
#include "ui/UListFrame.h"

namespace {

const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");
// One question covers both cases, an article that already has a key and a combination already in
// use.
const QString kDuplicate = QStringLiteral("L'Article ou la combinaison existe déjà !\rVoulez-vous continuer ?");

// Starts from three articles without keys. key() writes rows straight to the table, startNew()
// goes through the editor and its article picker, and keys() reads the whole table back, so each
// test can compare everything stored and not just the row it touched.
class Racc : public tilltest::TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        article(11, QStringLiteral("CAFE MOULU"));
        article(12, QStringLiteral("THE VERT"));
        article(13, QStringLiteral("SUCRE"));
    }
    void article(int id, const QString& desig) {
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (%1, '%2')").arg(id).arg(desig));
    }
    // ctrl and letter are positions in the editor's two combo boxes: 0 is Ctrl and 1 is Shift,
    // then 0 is A up to 25 for Z. Thus key(2, 12, 1, 25) puts Shift+Z on article 12.
    void key(int id, int art, int ctrl, int letter) {
        exec(QStringLiteral("INSERT INTO T_RACCOURCIS (ID_RACC, ID_ART, T_CTRL, T_LETTER) VALUES (%1, %2, %3, %4)")
                 .arg(id)
                 .arg(art)
                 .arg(ctrl)
                 .arg(letter));
    }
    // Each row reads article:ctrl:letter, so Shift+Z on article 12 is "12:1:25". The sort makes
    // the result independent of the order of insertion.
    QStringList keys() {
        return sqltest::column(conn(),
                               QStringLiteral("SELECT ID_ART || ':' || T_CTRL || ':' || T_LETTER FROM "
                                              "T_RACCOURCIS ORDER BY ID_ART, T_CTRL, T_LETTER"));
    }
    // A new key: the article picker answers with `art` (none when 0).
    static void startNew(TfrmRaccourcis& e, ModalScript& modal, int art) {
        // Queued before New() is called, because New() opens the picker and waits for its answer.
        modal.push([art](QDialog* d) {
            auto* p = static_cast<TfrmListArticle*>(d);
            EXPECT_TRUE(p->PickMode);
            if (art == 0) return int(QDialog::Rejected);
            p->IdArt = art;
            p->Desig = QStringLiteral("ARTICLE");
            return int(QDialog::Accepted);
        });
        // New() succeeds even when the picker is cancelled: the entry then has no article, and it
        // is the save that refuses it.
        ASSERT_TRUE(e.New());
    }
};

TEST_F(Racc, SaveChecksInOrderAndRefusesTheCounterProgramsCtrlLetters) {
    // An index of -1 leaves the combo box without a choice. Q is refused with Ctrl but accepted
    // with Shift, and Ctrl+A is accepted, so it is the pair that is reserved and not the letter or
    // Ctrl alone.
    struct Case {
        int art, ctrl, letter;
        const char* message; // nullptr: stored
    } cases[] = {
        {11, -1, 0, "Il faut choisir une touche de contrôle pour le raccourcis !"},
        {11, 0, 16, "Cette combinaison est réservée pour Tarvo !"}, // Ctrl+Q
        {11, 0, 5, "Cette combinaison est réservée pour Tarvo !"}, // Ctrl+F
        {11, 0, -1, "Il faut choisir, au moins, une touche de combinaison pour le raccourcis !"},
        {0, 1, 16, "Il faut choisir un article !"},
        {11, 1, 16, nullptr}, // Shift+Q
        {12, 0, 0, nullptr}, // Ctrl+A
    };
    // The same editor serves all the cases, so each one must leave it ready for another New().
    TfrmRaccourcis e;
    e.show();
    ASSERT_TRUE(e.CanWrite());
    QStringList stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "stored");
        ModalScript modal;
        startNew(e, modal, c.art);
        e.cmbCtrl->setCurrentIndex(c.ctrl);
        e.cmbLetter->setCurrentIndex(c.letter);
        MsgBoxScript box;
        EXPECT_EQ(e.Save(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(c.message)});
            // The refused entry stays open in state "I"; the Cancel below closes it before the
            // next case.
            EXPECT_EQ(e.State(), QStringLiteral("I"));
            e.Cancel();
        } else {
            EXPECT_TRUE(box.calls.empty());
            EXPECT_EQ(e.State(), QStringLiteral("B"));
            // keys() sorts by article, then control key, then letter, so accepted cases have to
            // stand in that order in the table above for the two lists to match.
            stored << QStringLiteral("%1:%2:%3").arg(c.art).arg(c.ctrl).arg(c.letter);
        }
        EXPECT_EQ(keys(), stored);
    }
}

TEST_F(Racc, ASecondKeyForAnArticleOrCombinationIsStoredOnlyWhenConfirmed) {
    key(1, 11, 1, 0);
    TfrmRaccourcis e;
    e.show();
    // The same entry is tried twice. No stores nothing, so the second try meets the same duplicate
    // and asks again; Yes then stores it.
    for (int answer : {mrNo, mrYes}) {
        ModalScript modal;
        startNew(e, modal, 11); // the same article, another combination
        e.cmbCtrl->setCurrentIndex(1);
        e.cmbLetter->setCurrentIndex(1);
        MsgBoxScript box({answer});
        EXPECT_EQ(e.Save(), answer == mrYes);
        EXPECT_EQ(box.texts(), QStringList{kDuplicate});
        // Only the refused entry is still open; the confirmed one was closed by its save.
        if (answer == mrNo) e.Cancel();
    }
    EXPECT_EQ(keys(), (QStringList{"11:1:0", "11:1:1"}));
    // The same combination on another article asks too.
    ModalScript modal;
    startNew(e, modal, 13);
    e.cmbCtrl->setCurrentIndex(1);
    // Shift+A belongs to article 11, while article 13 has no key, so only the combination can
    // raise the question here.
    e.cmbLetter->setCurrentIndex(0);
    MsgBoxScript box({mrNo});
    EXPECT_FALSE(e.Save());
    EXPECT_EQ(box.texts(), QStringList{kDuplicate});
}

TEST_F(Racc, EditingAKeyDoesNotCountItsOwnRowAsADuplicate) {
    key(1, 11, 1, 0);
    key(2, 12, 1, 25);
    TfrmRaccourcis e;
    // Set before show(): the fields are expected to hold key 2 as soon as the window appears.
    e.IdRacc = 2;
    e.show();
    EXPECT_EQ(e.edIdArt->text(), QStringLiteral("12"));
    EXPECT_EQ(e.cmbCtrl->currentText(), QStringLiteral("Shift"));
    EXPECT_EQ(e.cmbLetter->currentText(), QStringLiteral("Z"));
    ASSERT_TRUE(e.Edit());
    MsgBoxScript box;
    // Saved unchanged, the key matches its own row on both the article and the combination, and
    // still no question may come.
    ASSERT_TRUE(e.Save());
    EXPECT_TRUE(box.calls.empty());
    ASSERT_TRUE(e.Edit());
    e.cmbLetter->setCurrentIndex(24); // Y
    ASSERT_TRUE(e.Save());
    // Still two rows: the save changed key 2 in place and added none.
    EXPECT_EQ(keys(), (QStringList{"11:1:0", "12:1:24"}));
}

TEST_F(Racc, WithoutTheWriteRightNewSaveAndDeleteAreRefused) {
    key(1, 11, 1, 0);
    readOnly(QStringLiteral("mnRaccourcis"));
    TfrmRaccourcis e;
    e.IdRacc = 1;
    e.show();
    // A Yes stands ready for any confirmation, so the key surviving to the end shows that the
    // deletions were refused and not merely unconfirmed.
    MsgBoxScript box({mrYes, mrYes});
    ModalScript modal;
    EXPECT_FALSE(e.New());
    EXPECT_FALSE(e.Delete());
    ASSERT_TRUE(e.Edit()); // editing itself writes nothing
    e.cmbLetter->setCurrentIndex(3);
    EXPECT_FALSE(e.Save());
    TfrmListRacc list;
    EXPECT_FALSE(list.List->trigger(list.mnDelete));
    EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied, kDenied, kDenied}));
    // New() was refused before the article picker opened.
    EXPECT_TRUE(modal.shown.isEmpty());
    EXPECT_EQ(keys(), QStringList{"11:1:0"});
}

TEST_F(Racc, TheListShowsTheCombinationAndDeletingTheLastKeyDisablesDelete) {
    key(1, 12, 1, 25);
    TfrmListRacc w;
    ASSERT_EQ(w.List->rowCount(), 1);
    // The list gives the control key in capitals where the editor's combo box says "Shift".
    EXPECT_EQ(w.List->value(0, QStringLiteral("LIB_CTRL")).toString(), QStringLiteral("SHIFT"));
    EXPECT_EQ(w.List->value(0, QStringLiteral("LIB_LETTER")).toString(), QStringLiteral("Z"));
    EXPECT_EQ(w.List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("1 Articles"));
    MsgBoxScript box({mrYes});
    ASSERT_TRUE(w.List->trigger(w.mnDelete));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ce raccourcis ?")});
    EXPECT_TRUE(keys().isEmpty());
    // The list is read again after the deletion; with no row left there is nothing to delete and
    // the action goes grey.
    EXPECT_FALSE(w.mnDelete->isEnabled());
    EXPECT_EQ(w.List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("0 Articles"));
}

TEST_F(Racc, ThePrintedListGivesEachKeyItsCombinationOnAlternateShading) {
    // The ids follow neither the articles nor their names, so the order expected below, by
    // designation, can only come from the report's own sort.
    key(1, 12, 1, 25);
    key(2, 11, 0, 0);
    key(3, 13, 1, 2);
    TfrmRptListRacc rpt;
    // Three rows, an odd number, matter here: shading carried over from the first run would start
    // the second one on grey.
    for (int generation = 0; generation < 2; ++generation) { // the same pages every time
        const report::ReportPages pages = rpt.Pages();
        ASSERT_EQ(pages.pages.size(), 1u);
        QStringList texts, shades;
        for (const auto& item : pages.pages[0].items) {
            // Both fields are gathered in page order, so each designation must be followed
            // directly by its own combination.
            if (item.name == QLatin1String("lCombination") || item.name == QLatin1String("dbDesig")) texts << item.text;
            if (item.name == QLatin1String("Detail.color")) shades << item.fill.name();
        }
        EXPECT_EQ(texts, (QStringList{"CAFE MOULU", "CTRL - A", "SUCRE", "SHIFT - C", "THE VERT", "SHIFT - Z"}));
        EXPECT_EQ(shades, (QStringList{"#ffffff", "#f3f3f3", "#ffffff"}));
    }
}

} // namespace
