// The article record, the stock-move record it opens, and the shared article
// routines, on a real dossier database.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include "MasterdataTestUtil.h"
#include "masterdata/ArtServices.h"
#include "platform/Format.h"
#include "core/RowAsRead.h"
#include "masterdata/UArticle.h"
#include "masterdata/UMvtStk.h"
#include "ui/UInputQuery.h"
#include "ui/URecordFrame.h"

using namespace mdtest;

namespace {

// Gives the tests one family to file articles under and helpers to insert an article by SQL or
// type one in the window.
class Articles : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        fam = addRef(QStringLiteral("FFAM"), QStringLiteral("ID_FAM"), QStringLiteral("LIBELLE"),
                     QStringLiteral("BOISSONS"));
        // Puts the generator above the small ids the tests insert by hand, so that a generated id
        // does not meet them; the lagging-generator test goes past it on purpose with id 300.
        exec(QStringLiteral("ALTER SEQUENCE GEN_ID_ART RESTART WITH 100"));
    }
    void addArticle(qint64 id, const QString& code, const QString& desig, const QString& ref = QString()) {
        // A null code or reference is stored as an empty string, not as NULL, so an article
        // without a code can be found as the holder of the empty code. The prices give a
        // tax-inclusive 100 + 19 + 5 = 124.
        rows::Article(conn(), id, desig,
                      {{QStringLiteral("CODE_B"), code.isNull() ? QStringLiteral("") : code},
                       {QStringLiteral("REF"), ref.isNull() ? QStringLiteral("") : ref},
                       {QStringLiteral("ID_FAM"), fam},
                       {QStringLiteral("P_HA"), 80},
                       {QStringLiteral("P_VENTE"), 100},
                       {QStringLiteral("TVA"), 19},
                       {QStringLiteral("TX_HUILE"), 5},
                       {QStringLiteral("VISIBLE"), 1}});
    }
    // A new article typed in the record: code, designation, family chosen or not.
    static void typeNew(TfrmArticle& a, const QString& code, const QString& desig, bool family) {
        clickButton(&a, QStringLiteral("btnNew"));
        typeInto(&a, QStringLiteral("edCodeB"), code);
        typeInto(&a, QStringLiteral("edDesig"), desig);
        // Index 0 is the fixture's family; -1 leaves nothing chosen, which is how a test reaches
        // the missing-family refusal.
        a.cbFamille->setCurrentIndex(family ? 0 : -1);
    }
    qint64 fam = 0;
};

} // namespace

// Each save stops at the first check that fails. The test mends one field at a time and saves
// again, so the list of messages at the end gives the order of the checks: code, family,
// reference, pack size, pack label, then the starting stock.
TEST_F(Articles, EachSaveCheckStopsWithItsMessageInOrder) {
    // The pack size and label are checked because packs are in use; the test without packs saves a
    // size of 0 and no label.
    WC().UsePack = true;
    // Holds the empty code and the reference R-1, so one article provokes both the code and the
    // reference messages.
    addArticle(1, QString(), QStringLiteral("SANS CODE"), QStringLiteral("R-1"));
    TfrmArticle a;
    a.IdArt = 1;
    a.Prepare();
    ASSERT_EQ(a.State(), QStringLiteral("B"));
    EXPECT_EQ(a.lPrixTTC->text(), QStringLiteral("124.00"));
    // No to generating a code keeps it empty, and the save goes on to the duplicate check.
    MsgBoxScript box({mrNo});
    typeNew(a, QString(), QStringLiteral("EAU 1L"), false);
    EXPECT_EQ(a.State(), QStringLiteral("I"));
    // The defaults of a new article: unit U, pack size 1, visible.
    EXPECT_EQ(a.edUM->text(), QStringLiteral("U"));
    EXPECT_EQ(a.edCond->text(), QStringLiteral("1"));
    EXPECT_TRUE(a.chkVisible->isChecked());
    clickButton(&a, QStringLiteral("btnSave")); // no generation: the empty code is taken
    typeInto(&a, QStringLiteral("edCodeB"), QStringLiteral("613"));
    clickButton(&a, QStringLiteral("btnSave")); // no family
    a.cbFamille->setCurrentIndex(0);
    typeInto(&a, QStringLiteral("edRef"), QStringLiteral("R-1"));
    // Queued just before the save that asks. The refusals before it are plain messages and use up
    // no answer of their own here.
    box.push(mrNo);
    clickButton(&a, QStringLiteral("btnSave")); // shared reference: No
    typeInto(&a, QStringLiteral("edRef"), QString());
    // A pack size below one is refused even though it is a valid number.
    typeInto(&a, QStringLiteral("edCond"), QStringLiteral("0.5"));
    clickButton(&a, QStringLiteral("btnSave"));
    typeInto(&a, QStringLiteral("edCond"), QStringLiteral("6"));
    clickButton(&a, QStringLiteral("btnSave")); // no pack label
    // The refused saves have all left the record in insertion, with what was typed still there to
    // mend.
    EXPECT_EQ(a.State(), QStringLiteral("I"));
    typeInto(&a, QStringLiteral("edEmballage"), QStringLiteral("carton"));
    box.push(mrNo); // no starting stock
    clickButton(&a, QStringLiteral("btnSave"));
    EXPECT_EQ(
        box.texts(),
        (QStringList{QStringLiteral("Le Code Article est manquant !\rVoulez-vous que Nardex le génère ?"),
                     QStringLiteral("Le code article existe déjà !\r\rArticle :  - SANS CODE"),
                     QStringLiteral("La famille article est manquante !"),
                     QStringLiteral("La référence existe déjà !\r\rArticle :  - SANS CODE\r\rContinuer ?"),
                     QStringLiteral("Le Conditionnement est incorrect !"), QStringLiteral("Le Pack est manquant !"),
                     QStringLiteral("Voulez-vous saisir le stock de démarrage ?")}));
    EXPECT_EQ(a.State(), QStringLiteral("B"));
    // The label typed as carton is stored in capitals, and declining the starting stock leaves the
    // quantity at zero.
    EXPECT_EQ(text(QStringLiteral("SELECT CODE_B || '|' || DESIG || '|' || EMBALLAGE || '|' || COND || '|' || UM || "
                                  "'|' || ID_USER || '|' || QT_ST FROM FART WHERE ID_ART=%1")
                       .arg(a.IdArt)),
              QStringLiteral("613|EAU 1L|CARTON|6.00|U|MANAGER|0.0000"));
}

// A code of 13 digits is an EAN-13: a wrong check digit is refused where it is
// typed, not first when its labels are printed; other codes are the shop's own.
TEST_F(Articles, ThirteenDigitCodesNeedTheirCheckDigit) {
    // The check digit weighs the first twelve digits 1, 3, 1, 3 and so on. For 613000000001 that
    // gives 6 + 3 + 3 + 3 = 15, and 5 more reach the next multiple of ten, hence the 5 in the
    // message.
    struct Case {
        const char* code;
        const char* refusal; // empty: saved
    } cases[] = {
        {"6130000000016",
         "Le code barre « 6130000000016 » n'est pas un code EAN-13 valide : son chiffre de contrôle "
         "devrait être 5."},
        {"6130000000015", ""},
        {"2000123", ""}, // a shop's own code
        {"61300A0000015", ""}, // not digits: not an EAN-13
        {"61300000000150", ""}, // 14 characters: EAN-128
    };
    // One window serves all the cases, so each must leave the record out of insertion before the
    // next begins.
    TfrmArticle a;
    a.Prepare();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The No is for the starting stock, proposed only when the article is saved; in the
        // refused case it stays unused.
        MsgBoxScript box({mrNo});
        typeNew(a, QString::fromUtf8(c.code), QStringLiteral("ARTICLE %1").arg(++n), true);
        clickButton(&a, QStringLiteral("btnSave"));
        const QString count =
            text(QStringLiteral("SELECT COUNT(*) FROM FART WHERE CODE_B='%1'").arg(QString::fromUtf8(c.code)));
        if (*c.refusal) {
            EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(a.State(), QStringLiteral("I"));
            EXPECT_EQ(count, QStringLiteral("0"));
            // A refused record is still being inserted; cancelling it brings the window back for
            // the next New.
            clickButton(&a, QStringLiteral("btnCancel"));
        } else {
            EXPECT_EQ(a.State(), QStringLiteral("B")) << box.texts().join(QStringLiteral(" # ")).toStdString();
            EXPECT_EQ(count, QStringLiteral("1"));
        }
    }
}

TEST_F(Articles, WithoutPacksAnEmptyPackIsSavedAndAnEmptyCodeCanBeGenerated) {
    // Without packs the size of 0 typed below and the empty label are both accepted, where the
    // first test of this file has them refused.
    WC().UsePack = false;
    addArticle(7, QStringLiteral("X7"), QStringLiteral("AAA"));
    TfrmArticle a;
    a.Prepare();
    // Yes generates the code, then No declines the starting stock, in the order the save asks.
    MsgBoxScript box({mrYes, mrNo});
    typeNew(a, QString(), QStringLiteral("JUS"), true);
    typeInto(&a, QStringLiteral("edCond"), QStringLiteral("0"));
    clickButton(&a, QStringLiteral("btnSave"));
    ASSERT_EQ(a.State(), QStringLiteral("B"));
    const QString code = text(QStringLiteral("SELECT CODE_B FROM FART WHERE ID_ART=%1").arg(a.IdArt));
    EXPECT_EQ(code.size(), 13);
    EXPECT_TRUE(code.startsWith(QStringLiteral("9898585")));
    // The generated code is shown in the field as well as stored.
    EXPECT_EQ(a.edCodeB->text(), code);
    // An existing article saved with an empty code gets its own generated code.
    a.MoveTo(7);
    clickButton(&a, QStringLiteral("btnEdit"));
    typeInto(&a, QStringLiteral("edCodeB"), QString());
    // A single answer is enough: saving an existing article does not propose a starting stock.
    box.push(mrYes);
    clickButton(&a, QStringLiteral("btnSave"));
    const QString code7 = text(QStringLiteral("SELECT CODE_B FROM FART WHERE ID_ART=7"));
    EXPECT_TRUE(code7.startsWith(QStringLiteral("9898585")))
        << code7.toStdString() << box.texts().join(QStringLiteral(" # ")).toStdString();
    // Both codes share the same beginning, so the difference must lie in the rest: two articles
    // may not get the same one.
    EXPECT_NE(code7, code);
}

TEST_F(Articles, ALongDesignationShowsItsBeginning) {
    // 24 + 96 = 120 characters, more than the field is expected to show at once.
    const QString desig = QStringLiteral("SAUCE TOMATE CONCENTREE ") + QString(96, QLatin1Char('X'));
    addArticle(7, QStringLiteral("X7"), desig);
    TfrmArticle a;
    a.Prepare();
    a.MoveTo(7);
    EXPECT_EQ(a.edDesig->text(), desig);
    // QLineEdit leaves the cursor at the end after setText and scrolls to it, so the window has to
    // bring it back to 0 or the beginning would be hidden.
    EXPECT_EQ(a.edDesig->cursorPosition(), 0);
}

TEST_F(Articles, ALaggingGeneratorGivesMaxPlusTwoAndIsLeftThere) {
    // Id 300 is put in by hand while the generator is still near 100, as after a copy of data that
    // did not move the generator.
    addArticle(300, QStringLiteral("A300"), QStringLiteral("COPIE"));
    TfrmArticle a;
    a.Prepare();
    MsgBoxScript box({mrNo});
    typeNew(a, QStringLiteral("N1"), QStringLiteral("NOUVEAU"), true);
    clickButton(&a, QStringLiteral("btnSave"));
    // The highest id is 300, so the new article gets 300 + 2 = 302.
    EXPECT_EQ(a.IdArt, 302) << box.texts().join(QStringLiteral(" # ")).toStdString();
    // A step of 0 reads the generator without moving it. It must stand at the id just given, or
    // the next article would fall behind again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GEN_ID(GEN_ID_ART, 0) FROM RDB$DATABASE")), 302);
    // With the generator ahead, the generator gives the id.
    typeNew(a, QStringLiteral("N2"), QStringLiteral("SUIVANT"), true);
    box.push(mrNo);
    clickButton(&a, QStringLiteral("btnSave"));
    EXPECT_EQ(a.IdArt, 303);
}

TEST_F(Articles, PricesMarginsAndTheTaxInclusiveLabel) {
    EXPECT_EQ(ArtPriceTTC(Money(100), Money(19), Money(5)), Money(124));
    EXPECT_EQ(ArtPriceTTC(*Money::parse(QStringLiteral("1234.56")), Money(19), Money()),
              *Money::parse(QStringLiteral("1469.13"))); // 1469.1264, to the nearest cent
    EXPECT_EQ(ArtPriceTTC(*Money::parse(QStringLiteral("328.57")), Money(19), Money()),
              Money(391)); // 390.9983, the price the counter sells at
    // The margin is taken on the purchase price: (100 - 80) / 80 = 25 %. It is kept to four
    // decimals, so 1 / 3 gives 33.3333.
    EXPECT_EQ(ArtMargin(Money(80), Money(100), false), Money(25));
    EXPECT_EQ(ArtMargin(Money(3), Money(4), false), *Money::parse(QStringLiteral("33.3333")));
    // With no sale price the margin is 0, not -100; with no purchase price it is 0 as well, since
    // there is nothing to divide by.
    EXPECT_EQ(ArtMargin(Money(80), Money(), true), Money());
    EXPECT_EQ(ArtMargin(Money(), Money(50), false), Money());
    EXPECT_EQ(ArtPriceFromMargin(Money(3), *Money::parse(QStringLiteral("33.3333"))),
              *Money::parse(QStringLiteral("3.99"))); // 3.999999 cut, never rounded

    // A purchase price of 1000 keeps the margins easy to read: 1234.56 gives 23.456 % and the
    // first extra price of 1100 gives 10 %. The other extra prices are left unset.
    exec(QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, ID_FAM, P_HA, P_VENTE, TVA, TX_HUILE, PV1) "
                        "VALUES (9, 'C9', 'HUILE', %1, 1000, 1234.56, 19, 10, 1100)")
             .arg(fam));
    TfrmArticle a;
    a.IdArt = 9;
    a.Prepare();
    EXPECT_EQ(a.lPrixTTC->text(), QStringLiteral("1 479.13")); // 1469.1264 to the nearest cent, and 10
    EXPECT_EQ(a.edMarge->text(), QStringLiteral("23.4560"));
    EXPECT_EQ(a.edMargePV[0]->text(), QStringLiteral("10.0000"));
    // A price that was not given shows a margin of 0, not a loss of 100 %.
    EXPECT_EQ(a.edMargePV[1]->text(), QStringLiteral("0.0000"));
    // Typing a margin sets its price; typing a price sets its margin; the
    // tax-inclusive price follows each key.
    clickButton(&a, QStringLiteral("btnEdit"));
    // 1000 plus 50 % is 1500; the tax-inclusive label must follow the price although the price
    // itself was not typed.
    typeInto(&a, QStringLiteral("edMarge"), QStringLiteral("50"));
    EXPECT_EQ(a.edPVente->text(), QStringLiteral("1500.00"));
    EXPECT_EQ(a.lPrixTTC->text(), FormatCurrency(ArtPriceTTC(Money(1500), Money(19), Money(10))).trimmed());
    // The object names count from 1 and the arrays from 0: edMargePV2 sets edPV[1], here 1000 x
    // 1.125 = 1125.
    typeInto(&a, QStringLiteral("edMargePV2"), QStringLiteral("12.5"));
    EXPECT_EQ(a.edPV[1]->text(), QStringLiteral("1125.00"));
    typeInto(&a, QStringLiteral("edPVente"), QStringLiteral("2000"));
    EXPECT_EQ(a.edMarge->text(), QStringLiteral("100.0000"));
    EXPECT_EQ(a.lPrixTTC->text(), FormatCurrency(ArtPriceTTC(Money(2000), Money(19), Money(10))).trimmed());
    // 1250.50 against a purchase price of 1000 gives 25.05 %.
    typeInto(&a, QStringLiteral("edPVente"), QStringLiteral("1 250,50")); // the comma and the blank read
    EXPECT_EQ(a.edMarge->text(), QStringLiteral("25.0500"));
    // With the tax and the oil rate both at 0 the label must equal the sale price, shown in the
    // display format.
    typeInto(&a, QStringLiteral("edTVA"), QStringLiteral("0"));
    typeInto(&a, QStringLiteral("edTxHuile"), QStringLiteral("0"));
    EXPECT_EQ(a.lPrixTTC->text(), QStringLiteral("1 250.50"));
    typeInto(&a, QStringLiteral("edPV3"), QStringLiteral("1200"));
    EXPECT_EQ(a.edMargePV[2]->text(), QStringLiteral("20.0000"));
    // A new purchase price moves every margin, not the prices.
    typeInto(&a, QStringLiteral("edPHA"), QStringLiteral("500"));
    // The price keeps the very text that was typed, with its blank and comma: only the margins are
    // rewritten.
    EXPECT_EQ(a.edPVente->text(), QStringLiteral("1 250,50"));
    // (1250.50 - 500) / 500 = 150.1 %, and for the third extra price (1200 - 500) / 500 = 140 %.
    EXPECT_EQ(a.edMarge->text(), QStringLiteral("150.1000"));
    EXPECT_EQ(a.edMargePV[2]->text(), QStringLiteral("140.0000"));
}

TEST_F(Articles, AnArticleNamedByALineOrAStockTableIsNotDeletedAndOtherwiseItsSatellitesGo) {
    addArticle(1, QStringLiteral("A1"), QStringLiteral("UTILISE"));
    addArticle(2, QStringLiteral("A2"), QStringLiteral("LIBRE"));
    // One document line naming article 1 is enough to block its deletion.
    exec(QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR) VALUES (1, 1, 1, 2, 1)"));
    // One row in each table that goes with the article, all for article 2. None of them blocks the
    // deletion; they must leave with it.
    for (const QString& sql :
         {QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (1, 2, 'EXTRA')"),
          QStringLiteral("INSERT INTO PV_CLT (ID_CLIENT, ID_ART, P_VENTE) VALUES (1, 2, 10)"),
          QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (1, 2, 5, 0)"),
          QStringLiteral("INSERT INTO T_OTHER_PRICE (ID_PRICE, ID_ART, QTE_MIN, QTE_MAX, PRIX) VALUES (1, 2, 1, 9, 8)"),
          QStringLiteral("INSERT INTO T_PROMO (ID_PROMO, ID_ART, QTE, PRIX) VALUES (1, 2, 1, 7)"),
          QStringLiteral("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (1, 1, 2)")})
        exec(sql);
    const qint64 depot = addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"),
                                QStringLiteral("DEPOT"));
    // A depot row with a quantity of 0 does not hold the article back either.
    exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, 2, 0)").arg(depot));
    {
        // Two Yes are ready, but the only text recorded is the refusal: it comes before the user
        // is asked to confirm anything.
        MsgBoxScript box({mrYes, mrYes});
        EXPECT_FALSE(AskAndDeleteArticle(1));
        EXPECT_EQ(box.texts(),
                  QStringList{QStringLiteral("Cet Article est déjà facturé/acheté ou a subi un mouvement "
                                             "de stock, suppression impossible !")});
    }
    TfrmArticle a;
    a.IdArt = 2;
    a.Prepare();
    // Deleting asks twice. Yes then No must leave the article in place.
    MsgBoxScript box({mrYes, mrNo});
    clickButton(&a, QStringLiteral("btnDelete"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART=2")), 1);
    box.push(mrYes);
    box.push(mrYes);
    clickButton(&a, QStringLiteral("btnDelete"));
    // Skips the two questions of the first attempt, so only those of the second are compared.
    EXPECT_EQ(box.texts().mid(2),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cet Article ?"),
                           QStringLiteral("Confirmez la suppression définitive de cet article ?")}));
    for (const char* t :
         {"FART", "CODE_B", "PV_CLT", "T_QUOTA_CLT", "T_OTHER_PRICE", "T_PROMO", "T_SMALL_GOND", "QTE_IN_DEPOT"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_ART=2").arg(QLatin1String(t))), 0) << t;
    EXPECT_EQ(a.IdArt, 1); // the article left
}

TEST_F(Articles, TheStartingStockIsAStockMoveProposedAfterANewArticle) {
    TfrmArticle a;
    a.Prepare();
    MsgBoxScript box({mrYes});
    // The script has to exist before the save, because the stock-move window opens from inside
    // that click and the script plays the user in it.
    ModalScript modal({[&](QDialog* d) {
        auto& m = *qobject_cast<TfrmMvtStk*>(d);
        EXPECT_EQ(m.State(), QStringLiteral("I"));
        // The window comes already filled in: label, a unit price of 0, the new article's
        // designation and today's date. Only the quantity is left to type.
        EXPECT_EQ(m.edLibelle->text(), QStringLiteral("STOCK INITIAL"));
        EXPECT_EQ(m.edPUnit->text(), QStringLiteral("0"));
        EXPECT_EQ(m.lDesig->text(), QStringLiteral("CAFE"));
        EXPECT_EQ(m.edDate->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        typeInto(d, QStringLiteral("edQte"), QStringLiteral("12"));
        clickButton(d, QStringLiteral("btnSave"));
        EXPECT_FALSE(d->isVisible()); // closed by its save
        return -1;
    }});
    typeNew(a, QStringLiteral("CAF"), QStringLiteral("CAFE"), true);
    clickButton(&a, QStringLiteral("btnSave"));
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmMvtStk")});
    // The quantity reaches the article through the move: 0 + 12 = 12, with one move row of
    // direction 1 behind it.
    EXPECT_EQ(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=%1").arg(a.IdArt)), QStringLiteral("12"));
    EXPECT_EQ(text(QStringLiteral("SELECT LIBELLE || '|' || SENS FROM MVT_STK WHERE ID_ART=%1").arg(a.IdArt)),
              QStringLiteral("STOCK INITIAL|1"));
}

TEST_F(Articles, OpeningOnAVanishedIdShowsTheFirstByDesignationAndNavigationWalksThatOrder) {
    // The ids run against the designations (6 AAA, 5 BBB, 4 CCC), so walking by id would give
    // another order and fail.
    addArticle(5, QStringLiteral("B"), QStringLiteral("BBB"));
    addArticle(6, QStringLiteral("A"), QStringLiteral("AAA"));
    addArticle(4, QStringLiteral("C"), QStringLiteral("CCC"));
    TfrmArticle a;
    a.IdArt = 999;
    a.Prepare();
    EXPECT_EQ(a.IdArt, 6);
    clickButton(&a, QStringLiteral("btnNext"));
    EXPECT_EQ(a.IdArt, 5);
    clickButton(&a, QStringLiteral("btnNext"));
    // The third Next is pressed on the last article and must stay there, without wrapping round or
    // emptying the record.
    clickButton(&a, QStringLiteral("btnNext"));
    EXPECT_EQ(a.IdArt, 4);
    EXPECT_EQ(a.edDesig->text(), QStringLiteral("CCC"));
}

TEST_F(Articles, WithoutTheWriteRightNewModifyAndDeleteAreRefused) {
    addArticle(1, QStringLiteral("A1"), QStringLiteral("LAIT"));
    denyWrite(QStringLiteral("mnListArt"));
    TfrmArticle a;
    a.IdArt = 1;
    a.Prepare();
    MsgBoxScript box;
    // The menu actions are triggered directly, and each must give its own refusal: three actions,
    // three messages, and the record still only being viewed.
    for (const char* n : {"mnNew", "mnEdit", "mnDelete"}) a.findChild<QAction*>(QLatin1String(n))->trigger();
    EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied, kDenied}));
    EXPECT_EQ(a.State(), QStringLiteral("B"));
}

TEST_F(Articles, TheSearchLooksANumberUpAsCodeThenExtraCodeThenReferenceAndAnyOtherTextAsReference) {
    addArticle(1, QStringLiteral("111"), QStringLiteral("AAA"));
    addArticle(2, QStringLiteral("B2"), QStringLiteral("BBB"), QStringLiteral("222"));
    addArticle(3, QStringLiteral("C3"), QStringLiteral("CCC"), QStringLiteral("REF-C"));
    // 333 exists only as an extra code, 222 only as a reference and 111 only as a main code, so
    // each article found shows which lookup reached it.
    exec(QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (1, 3, '333')"));
    TfrmArticle a;
    a.Prepare();
    auto answer = [](const QString& t) {
        // The text is captured by copy because the script runs later, when the search window opens
        // and the parameter is gone.
        return [t](QDialog* d) {
            auto* q = qobject_cast<TfrmInputQuery*>(d);
            EXPECT_EQ(q->windowTitle(), QStringLiteral("Rechercher un Article"));
            q->edValue->setText(t);
            return int(QDialog::Accepted);
        };
    };
    MsgBoxScript box;
    ModalScript modal({answer(QStringLiteral("333")), answer(QStringLiteral("222")), answer(QStringLiteral("111")),
                       answer(QStringLiteral("REF-C")), answer(QStringLiteral("999")), answer(QStringLiteral("NOPE"))});
    const qint64 expected[] = {3, 2, 1, 3};
    for (qint64 id : expected) {
        a.SearchArticle();
        EXPECT_EQ(a.IdArt, id);
    }
    // The last two searches find nothing. A number is reported as an unknown barcode, any other
    // text as an unknown article code.
    a.SearchArticle();
    a.SearchArticle();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("999 : Ce Code Barre est introuvable ! "),
                           QStringLiteral("NOPE : Ce Code Article est introuvable ! ")}));
}

TEST_F(Articles, TypedNumbersAreReadOneWayAndAWrongOneIsToldAndNeverSavedAsZero) {
    addArticle(1, QStringLiteral("111"), QStringLiteral("HUILE"));
    struct Case {
        // A case gives the two fields as entered, the messages expected in order, and what the
        // database must hold afterwards.
        const char* name;
        QString oil, weight;
        bool typed; // key by key; else put in whole (a paste, a program)
        QStringList texts;
        const char* stored; // "TX_HUILE|POIDS"; nullptr: the save stops
    };
    const Case cases[] = {
        {"comma", "12,5", "0,75", true, {}, "12.5|0.75"},
        {"blank thousands", "1 234,50", "1 234,50", true, {}, "1234.5|1234.5"},
        // told as typed, kept as typed, and refused again by the save: never
        // saved as the 2 left once the letter is dropped
        {"a letter typed",
         "3",
         "2a",
         true,
         {QStringLiteral("Poids (kg) : « a » n'est pas accepté : tapez des chiffres, "
                         "avec une virgule (ou un point) avant les décimales !"),
          QStringLiteral("Poids (kg) : « a » n'est pas accepté : tapez des chiffres, "
                         "avec une virgule (ou un point) avant les décimales !")},
         nullptr},
        {"two separators put in",
         "1,5,3",
         "1",
         false,
         {QStringLiteral("Taxe huile : Le nombre a déjà un séparateur décimal : une seule virgule (ou un seul point) "
                         "est acceptée !")},
         nullptr},
        // An amount takes the two decimals its column keeps (never stored
        // rounded); the weight keeps four.
        {"a third decimal on an amount",
         "12,345",
         "0,125",
         false,
         {QStringLiteral("Taxe huile : Ce champ accepte au plus 2 décimales !")},
         nullptr},
        {"four decimals on the weight", "12,34", "0,1255", false, {}, "12.34|0.1255"},
        {"blanks out of place",
         "3",
         "1 23",
         false,
         {QStringLiteral("Poids (kg) : les chiffres se groupent par trois entre les blancs (« 1 234,50 ») !")},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts known values back before each case, so a refused save can be seen to have left 5
        // and 7 untouched.
        exec(QStringLiteral("UPDATE FART SET TX_HUILE=5, POIDS=7 WHERE ID_ART=1"));
        TfrmArticle a;
        a.IdArt = 1;
        a.Prepare();
        MsgBoxScript box;
        clickButton(&a, QStringLiteral("btnEdit"));
        // Typing key by key has the wrong letter told at once and again by the save, hence two
        // messages in that case; setText puts the whole text in and a wrong number is told once.
        if (c.typed) {
            typeInto(&a, QStringLiteral("edTxHuile"), c.oil);
            typeInto(&a, QStringLiteral("edPoids"), c.weight);
        } else {
            a.edTxHuile->setText(c.oil);
            a.edPoids->setText(c.weight);
        }
        clickButton(&a, QStringLiteral("btnSave"));
        EXPECT_EQ(box.texts(), c.texts);
        // Both columns are brought to four decimals, so the comparison does not depend on the
        // scale each one is declared with; the expected 12.5 becomes 12.5000 in the same way
        // below.
        const QString stored =
            text(QStringLiteral("SELECT CAST(TX_HUILE AS DECIMAL(18,4)) || '|' || "
                                "CAST(POIDS AS DECIMAL(18,4)) FROM FART WHERE ID_ART=1"));
        if (c.stored) {
            EXPECT_EQ(a.State(), QStringLiteral("B"));
            const QStringList parts = QString::fromUtf8(c.stored).split(QLatin1Char('|'));
            EXPECT_EQ(
                stored,
                Money::fromString(parts[0]).toString(4) + QLatin1Char('|') + Money::fromString(parts[1]).toString(4));
        } else {
            // A refused save leaves the record in modification and the row as it was, neither zero
            // nor a shortened number.
            EXPECT_EQ(a.State(), QStringLiteral("E"));
            EXPECT_EQ(stored, QStringLiteral("5.0000|7.0000"));
        }
    }
}

TEST_F(Articles, TheStockIsReadOnlyAndLooksIt) {
    // Two distinct colours, set before the window is built, so the palettes can be told apart
    // below.
    WC().ReadOnlyColor = QColor(0xF2, 0xF2, 0xF2);
    WC().EditableColor = QColor(Qt::white);
    addArticle(1, QStringLiteral("111"), QStringLiteral("HUILE"));
    TfrmArticle a;
    a.IdArt = 1;
    a.Prepare();
    // The record must be open for modification: this is when the other fields turn editable and
    // the stock must not.
    clickButton(&a, QStringLiteral("btnEdit"));
    ASSERT_EQ(a.State(), QStringLiteral("E"));
    EXPECT_TRUE(a.edQtSt->isReadOnly());
    // Neither Tab nor a click stops on the field.
    EXPECT_EQ(a.edQtSt->focusPolicy(), Qt::NoFocus);
    // Coloured as the closed fields, not as the fields open for typing.
    EXPECT_EQ(a.edQtSt->palette().color(QPalette::Base), QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(a.edPoids->palette().color(QPalette::Base), QColor(Qt::white));
}

// A new shop's first families, added from the table the window offers as it
// opens: the family box shows each name whole.
TEST_F(Articles, AFamilyAddedWhileTheWindowIsOpenIsShownWhole) {
    // With no family at all the window offers the family table as it opens, which is the case
    // wanted here.
    exec(QStringLiteral("DELETE FROM FFAM"));
    MsgBoxScript box({mrYes});
    // Plays the user in that table: two families are added while the article window waits, then
    // the table is closed.
    ModalScript tables({[&](QDialog*) {
        for (const char* name : {"QUINCAILLERIE GENERALE", "PEINTURE ET ACCESSOIRES"})
            addRef(QStringLiteral("FFAM"), QStringLiteral("ID_FAM"), QStringLiteral("LIBELLE"),
                   QString::fromLatin1(name));
        return int(QDialog::Rejected);
    }});
    TfrmArticle a;
    // Shown for real, without a call to Prepare, because the offer comes with the opening;
    // processEvents lets it run.
    a.show();
    QApplication::processEvents();
    ASSERT_EQ(box.calls.size(), 1u);
    ASSERT_EQ(tables.shown.size(), 1);
    ASSERT_EQ(a.cbFamille->count(), 2);
    for (int i = 0; i < a.cbFamille->count(); ++i) {
        a.cbFamille->setCurrentIndex(i);
        QApplication::processEvents();
        QStyleOptionComboBox opt;
        opt.initFrom(a.cbFamille);
        opt.currentText = a.cbFamille->currentText();
        // Only the part of the box that holds the text counts, without the arrow. A box sized
        // while the list was still empty would be too narrow for these names.
        const QRect room =
            a.cbFamille->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, a.cbFamille);
        const int need = a.cbFamille->fontMetrics().horizontalAdvance(a.cbFamille->currentText());
        EXPECT_GE(room.width(), need) << a.cbFamille->currentText().toStdString();
    }
    a.close();
}

TEST_F(Articles, ASaveFromAnOldScreenLeavesAnotherWorkstationsPriceAndASaleIsNoConflict) {
    addArticle(7, QStringLiteral("X7"), QStringLiteral("JUS ORANGE"));
    TfrmArticle a;
    a.IdArt = 7;
    a.Prepare();
    // A sale moves the stock meanwhile: not a column of the record.
    exec(QStringLiteral("UPDATE FART SET QT_ST=QT_ST-3 WHERE ID_ART=7"));
    MsgBoxScript box;
    clickButton(&a, QStringLiteral("btnEdit"));
    // The stock has changed since the record was read, yet this save must pass: a sale during an
    // edit is ordinary and the record does not write that quantity.
    typeInto(&a, QStringLiteral("edRayon"), QStringLiteral("R1"));
    clickButton(&a, QStringLiteral("btnSave"));
    EXPECT_EQ(a.State(), QStringLiteral("B")) << box.texts().join(QStringLiteral(" # ")).toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(RAYON) FROM FART WHERE ID_ART=7")), QStringLiteral("R1"));
    // Another workstation's price.
    exec(QStringLiteral("UPDATE FART SET P_VENTE=120 WHERE ID_ART=7"));
    // The price changed before Modify was pressed, while the screen still showed 100. The save
    // must still notice, so what counts is the row as it was last shown.
    clickButton(&a, QStringLiteral("btnEdit"));
    typeInto(&a, QStringLiteral("edRayon"), QStringLiteral("R2"));
    // Yes accepts the offer to reload the record.
    box.push(mrYes);
    clickButton(&a, QStringLiteral("btnSave"));
    EXPECT_EQ(box.texts().value(box.texts().size() - 1),
              StaleWordsFor(QStringLiteral("cet article")).changed + QLatin1Char('\r') + kStaleReloadQuestion);
    // Nothing of the stale save is written: the shelf stays R1, not R2, and the other
    // workstation's 120 is kept.
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(RAYON) || '|' || P_VENTE FROM FART WHERE ID_ART=7")),
              QStringLiteral("R1|120.00"));
    // Shown as stored.
    EXPECT_EQ(a.State(), QStringLiteral("B"));
    // After the reload the window shows the other price, so a further save would start from the
    // current row.
    EXPECT_EQ(a.edPVente->text(), QStringLiteral("120.00"));
}
