// The small windows around one article: extra barcodes, per-depot stock, the
// pack completion, and the article's picture.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include "MasterdataTestUtil.h"
#include "masterdata/UArticle.h"
#include "masterdata/UImage.h"
#include "masterdata/UOtherCodeB.h"
#include "masterdata/UQteInDepot.h"
#include "masterdata/UUpdatePack.h"

using namespace mdtest;

namespace {
// Seeds the two articles the tests work on: article 1 is the one being edited, and article 2 owns
// the codes that must be refused and has no depot row.
class ArticleDialogs : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        // Starts with an empty pack label and a pack size of 0, so the pack test can tell an
        // undone update from a saved one.
        exec(QStringLiteral(
            "INSERT INTO FART (ID_ART, CODE_B, DESIG, COND, EMBALLAGE) VALUES (1, 'M1', 'LAIT', 0, '')"));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG) VALUES (2, 'M2', 'SUCRE')"));
    }
    // The list follows the grid's row order, so an index found in it is also the row number passed
    // to setCurrentCell.
    static QStringList codes(TfrmOtherCodeB& d) {
        QStringList out;
        for (int r = 0; r < d.grdCodes->rowCount(); ++r) out << d.grdCodes->item(r, 0)->text();
        return out;
    }
};
} // namespace

TEST_F(ArticleDialogs, ExtraCodesAreCheckedAgainstEveryArticleAndNumberedFromOne) {
    // Number 7 is used and then deleted, so the first code added below must get 1 from the empty
    // table, not 8.
    exec(QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (7, 2, 'X2')"));
    exec(QStringLiteral("DELETE FROM CODE_B"));
    TfrmOtherCodeB d;
    d.IdArt = 1;
    d.Prepare();
    MsgBoxScript box;
    auto add = [&](const QString& code) {
        d.edCode->setText(code);
        return d.AddCode();
    };
    // Typed in lower case, stored and listed as M1.
    EXPECT_TRUE(add(QStringLiteral("m1"))); // its own main code is accepted
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_CODE_B FROM CODE_B WHERE CODE_B='M1'")), 1);
    // M2 is the main code of article 2, so the message gives code and designation; for the extra
    // code X2 further down it gives the designation alone.
    EXPECT_FALSE(add(QStringLiteral("M2")));
    EXPECT_TRUE(add(QStringLiteral("E1")));
    // Inserted behind the open window and for another article, so only a look in the database can
    // refuse it, not the rows already in the grid.
    exec(QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (9, 2, 'X2')"));
    EXPECT_FALSE(add(QStringLiteral("X2")));
    // M1 is now in this article's own list, which has its own message. A code of blanks only
    // counts as missing.
    EXPECT_FALSE(add(QStringLiteral("M1")));
    EXPECT_FALSE(add(QStringLiteral("  ")));
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Le code à barre existe déjà !\r\rArticle : M2 - SUCRE"),
                           QStringLiteral("Le code à barre existe déjà !\r\rArticle : SUCRE"),
                           QStringLiteral("Ce Code Article est déjà saisi !"),
                           QStringLiteral("Le Code Article est manquant !")}));
    // The refused duplicate leaves the grid on the row that already holds the code.
    EXPECT_EQ(d.grdCodes->currentRow(), codes(d).indexOf(QStringLiteral("M1")));
    EXPECT_EQ(codes(d).size(), 2);
    // The answer is queued before the deletion that asks for it, and the row is chosen first
    // because DeleteCurrent takes the current one.
    box.push(mrYes);
    d.grdCodes->setCurrentCell(codes(d).indexOf(QStringLiteral("E1")), 0);
    EXPECT_TRUE(d.DeleteCurrent());
    EXPECT_EQ(codes(d), QStringList{QStringLiteral("M1")});
}

TEST_F(ArticleDialogs, ExtraCodesNeedTheArticlesWriteRight) {
    denyWrite(QStringLiteral("mnListArt"));
    TfrmOtherCodeB d;
    d.IdArt = 1;
    d.Prepare();
    MsgBoxScript box;
    d.edCode->setText(QStringLiteral("NEW"));
    // Fails only when the action is reported as run and a row exists; the two checks after it pin
    // down the message and the absent row separately.
    EXPECT_FALSE(RunAction([&] { d.AddCode(); }) && scalar(QStringLiteral("SELECT COUNT(*) FROM CODE_B")) > 0);
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CODE_B WHERE CODE_B='NEW'")), 0);
}

TEST_F(ArticleDialogs, DepotStockShowsOnlyTheArticlesRows) {
    const qint64 d = addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"),
                            QStringLiteral("CENTRAL"));
    exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, 1, 12.5)").arg(d));
    TfrmQteInDepot q1;
    q1.IdArt = 1;
    q1.Prepare();
    ASSERT_EQ(q1.grdDepots->rowCount(), 1);
    EXPECT_EQ(q1.grdDepots->item(0, 0)->text(), QStringLiteral("CENTRAL"));
    EXPECT_EQ(q1.grdDepots->item(0, 1)->text(), QStringLiteral("12.50"));
    TfrmQteInDepot q2;
    q2.IdArt = 2;
    q2.Prepare();
    // An article without a depot row gives an empty grid, not the depot with a zero.
    EXPECT_EQ(q2.grdDepots->rowCount(), 0);
}

// Apply returns true in both steps below, yet only the step that ends normally keeps the change:
// the commit belongs to WriteStep, not to the pack window.
TEST_F(ArticleDialogs, ThePackUpdateLivesAndDiesWithTheCallersStep) {
    MsgBoxScript box;
    {
        TfrmUpdatePack p;
        p.IdArt = 1;
        // One field is wrong at a time: an empty pack size is refused with a good label, then a
        // blank label with a good size.
        p.edEmb->setText(QStringLiteral("PACK"));
        p.edCond->setText(QString());
        EXPECT_FALSE(p.Apply());
        p.edEmb->setText(QStringLiteral(" "));
        p.edCond->setText(QStringLiteral("0"));
        EXPECT_FALSE(p.Apply());
        EXPECT_EQ(box.texts(),
                  (QStringList{QStringLiteral("Le Conditionnement doit être numérique !"),
                               QStringLiteral("L'Emballage est manquant !")}));
    }
    // Abandoned line: the caller's step fails, the pack goes with it.
    EXPECT_ANY_THROW(dm->WriteStep([&] {
        TfrmUpdatePack p;
        p.IdArt = 1;
        p.edEmb->setText(QStringLiteral("carton"));
        p.edCond->setText(QStringLiteral("12"));
        EXPECT_TRUE(p.Apply());
        // Thrown after Apply has succeeded, so an empty label afterwards can only come from the
        // step being rolled back.
        throw std::runtime_error("ligne abandonnée");
    }));
    EXPECT_EQ(text(QStringLiteral("SELECT EMBALLAGE FROM FART WHERE ID_ART=1")), QString());
    // Saved line: committed with it; a pack size of 0 is a number.
    EXPECT_TRUE(dm->WriteStep([&] {
        TfrmUpdatePack p;
        p.IdArt = 1;
        p.edEmb->setText(QStringLiteral("CARTON"));
        p.edCond->setText(QStringLiteral("0"));
        EXPECT_TRUE(p.Apply());
    }));
    // The size was 0 before as well, so it is the label that shows the commit.
    EXPECT_EQ(text(QStringLiteral("SELECT EMBALLAGE || '|' || COND FROM FART WHERE ID_ART=1")),
              QStringLiteral("CARTON|0.00"));
}

TEST_F(ArticleDialogs, ThePictureIsStoredAndDecodedFromMemoryUnderItsName) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString dir = testHome() + QStringLiteral("pics/");
    QDir().mkpath(dir);
    // The limit is 30 characters with the extension and without the directory: 26 + 4 = 30 passes,
    // 27 + 4 = 31 is refused.
    const QString ok30 = dir + QString(26, QLatin1Char('p')) + QStringLiteral(".png");
    const QString long31 = dir + QString(27, QLatin1Char('p')) + QStringLiteral(".png");
    ASSERT_TRUE(img.save(ok30));
    ASSERT_TRUE(img.save(long31));
    WC().DossierSettingsDir = testHome() + QStringLiteral("D01/");
    TfrmArticle a;
    a.IdArt = 1;
    a.Prepare();
    MsgBoxScript box;
    EXPECT_FALSE(a.LoadPicture(long31));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le nom du fichier image est trop long !")});
    EXPECT_TRUE(a.LoadPicture(ok30));
    EXPECT_EQ(text(QStringLiteral("SELECT IMAGE_NAME FROM FART WHERE ID_ART=1")), QFileInfo(ok30).fileName());
    // Listed after the picture is stored and before a second window shows it, so a temporary file
    // written for decoding would change the list.
    const QStringList before = QDir(WC().DossierSettingsDir).entryList(QDir::Files);
    TfrmArticle b;
    b.IdArt = 1;
    b.Prepare();
    EXPECT_TRUE(b.HasPicture());
    ASSERT_NE(b.imgArt->pixmap().isNull(), true);
    EXPECT_EQ(QDir(WC().DossierSettingsDir).entryList(QDir::Files), before); // no file written
    box.push(mrYes);
    b.ClearPicture();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART=1 AND ART_IMAGE IS NULL")), 1);
    // The viewer fits a picture larger than the screen.
    TfrmImage v;
    // The width may be at most 1280 - 60 = 1220, and the 2:1 shape of the picture must survive, so
    // the height is at most 610.
    v.SetPicture(QPixmap(3000, 1500), QSize(1280, 1024));
    EXPECT_LE(v.width(), 1280 - 60);
    EXPECT_EQ(v.width(), int(v.height() * 2.0));
}

TEST_F(ArticleDialogs, ColoursAreStoredInTheWindowsForm) {
    TfrmArticle a;
    a.IdArt = 1;
    a.Prepare();
    // Red goes in the lowest byte: 11 22 33 is stored as 0x332211, and pure red as 0x0000FF where
    // a QRgb would hold it in the high byte. True writes the text colour, false the background.
    a.StoreColor(true, QColor(0x11, 0x22, 0x33));
    a.StoreColor(false, QColor(0xFF, 0, 0));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COLOR_TEXT FROM FART WHERE ID_ART=1")), 0x332211);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COLOR_FOND FROM FART WHERE ID_ART=1")), 0x0000FF);
}
