// The article list as browser and picker, its searches and its filter; the
// stock-move windows. On a real dossier database.
#include <gtest/gtest.h>
#include <firebird/Interface.h>
#include <QApplication>
#include <QTest>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include "ui/DateField.h"
#include "ui/TextColumn.h"
#include "MasterdataTestUtil.h"
#include "documents/DocOpeners.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "masterdata/UGetNoSerie.h"
#include "masterdata/ArticleSearchPanel.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UListMvtStk.h"
#include "masterdata/UMvtStk.h"
#include "ui/UInputQuery.h"
#include "ui/UListFrame.h"
#include "ui/URecordFrame.h"
#include "ui/UDBGrid.h"
#include "ui/Mnemonics.h"
#include "ui/Modal.h"
#include "masterdata/UArticle.h"
#include "ui/UQueryModel.h"

using namespace mdtest;

namespace {

class ArticleList : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        fam = addRef(QStringLiteral("FFAM"), QStringLiteral("ID_FAM"), QStringLiteral("LIBELLE"),
                     QStringLiteral("BOISSONS"));
        art(1, "5449000000996", "COCA COLA 1L", "REF-A", 120, 1, "2026-01-10");
        art(2, "5449000131805", "COCA FANTA", "REF-B", 95, 1, "2026-02-10");
        art(3, "", "Eau minérale", "X_1", 30, 0, "2026-03-10");
        art(4, "613100", "LAIT 100% VACHE", "X%2", 1250, 1, "2026-04-10");
        art(5, "613200", "L'ORANGE PRESSEE", "R'5", 12.5, 1, "2026-05-10");
        exec(QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (1, 2, '777123')"));
    }
    void art(int id, const char* code, const char* desig, const char* ref, double price, int visible,
             const char* datec) {
        fb::Query q(conn(),
                    QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, ID_FAM, P_VENTE, P_HA, "
                                   "QT_ST, COND, VISIBLE, DATEC) VALUES (:ID, :C, :D, :R, :F, :P, 10, 24, "
                                   "6, :V, :DC)"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.ParamByName(QStringLiteral("C")).AsString(QString::fromUtf8(code));
        q.ParamByName(QStringLiteral("D")).AsString(QString::fromUtf8(desig));
        q.ParamByName(QStringLiteral("R")).AsString(QString::fromUtf8(ref));
        q.ParamByName(QStringLiteral("F")).AsInteger(id <= 2 ? fam : -1);
        q.ParamByName(QStringLiteral("P")).AsDouble(price);
        q.ParamByName(QStringLiteral("V")).AsInteger(visible);
        q.ParamByName(QStringLiteral("DC")).AsDate(QDate::fromString(QLatin1String(datec), Qt::ISODate));
        q.ExecSQL();
        conn().Commit();
    }
    // The ids the list shows (star-search rows hidden left out), in order.
    static QList<qint64> ids(TfrmListArticle& l) {
        QList<qint64> out;
        for (int r = 0; r < l.List->rowCount(); ++r)
            if (!l.List->grid()->isRowHidden(r)) out << l.List->value(r, QStringLiteral("ID_ART")).toLongLong();
        return out;
    }
    // The articles whose designation begins with `text` whatever the case, in
    // the order the engine sorts the designations (the expected rows of a
    // search from the beginning).
    QList<qint64> engineRowsBeginningWith(const QString& text) {
        fb::Query q(conn(),
                    QStringLiteral("SELECT ID_ART FROM FART WHERE UPPER(DESIG) STARTING WITH "
                                   "CAST(:T AS VARCHAR(200) CHARACTER SET WIN1252) ORDER BY DESIG || ''"));
        q.ParamByName(QStringLiteral("T")).AsString(text.toUpper());
        QList<qint64> out;
        for (q.Open(); !q.Eof(); q.Next()) out << q.FieldByIndex(0).AsInteger();
        q.Close();
        conn().Commit();
        return out;
    }
    // Until the typed search's scan has ended and its rows are shown.
    static void waitForScan(TfrmListArticle& l) {
        QElapsedTimer t;
        t.start();
        while (l.ScanPending() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(l.ScanPending());
    }
    qint64 fam = 0;
};

using Ids = QList<qint64>;

// The engine's plan of a statement (named parameters replaced by "?").
QString planOf(fb::Connection& c, const QString& sql) {
    QStringList names;
    const QByteArray text = c.encode(fb::Query::parseParams(sql, names));
    Firebird::ThrowStatusWrapper st(fb::Connection::master()->getStatus());
    QString plan;
    try {
        Firebird::IStatement* stmt = c.attachment()->prepare(&st, c.transaction(), text.size(), text.constData(), 3, 0);
        const char* p = stmt->getPlan(&st, false);
        plan = p ? QString::fromUtf8(p).trimmed() : QString();
        stmt->free(&st);
    } catch (const Firebird::FbException& e) {
        char buf[512];
        fb::Connection::util()->formatStatus(buf, sizeof buf, e.getStatus());
        plan = QString::fromUtf8(buf);
    }
    st.dispose();
    return plan;
}

} // namespace

TEST_F(ArticleList, ThePickerReturnsTheRowAndStoresAGeneratedCodeOnce) {
    for (int round = 0; round < 2; ++round) {
        TfrmListArticle l;
        l.PickMode = true;
        l.IdArt = 3;
        l.Prepare();
        EXPECT_TRUE(l.btnOk->isVisibleTo(&l));
        ASSERT_EQ(l.List->currentKey().toLongLong(), 3);
        clickButton(&l, QStringLiteral("btnOk"));
        EXPECT_EQ(l.result(), int(QDialog::Accepted));
        EXPECT_EQ(l.IdArt, 3);
        EXPECT_EQ(l.Desig, QStringLiteral("Eau minérale"));
        EXPECT_EQ(l.PVente, Money(30));
        EXPECT_EQ(l.PHA, Money(10));
        EXPECT_EQ(l.QtSt, Money(24));
        EXPECT_EQ(l.Cond, Money(6));
        EXPECT_TRUE(l.CodeB.startsWith(QStringLiteral("9898585")));
        EXPECT_EQ(text(QStringLiteral("SELECT CODE_B FROM FART WHERE ID_ART=3")), l.CodeB);
    }
    TfrmListArticle l;
    l.PickMode = true;
    l.IdArt = 1;
    l.Prepare();
    l.reject();
    EXPECT_EQ(l.IdArt, -1);
    EXPECT_TRUE(l.Desig.isEmpty());
    EXPECT_TRUE(l.CodeB.isEmpty());
    EXPECT_EQ(l.PVente, Money());
    EXPECT_EQ(l.Cond, Money());
}

TEST_F(ArticleList, InThePickerEnterChoosesTheRowAndF2OpensTheRecord) {
    TfrmListArticle l;
    l.PickMode = true;
    l.IdArt = 3;
    l.Prepare();
    ASSERT_EQ(l.List->currentKey().toLongLong(), 3);
    ModalScript modal;
    QTest::keyClick(l.List->grid(), Qt::Key_F2);
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmArticle")});
    EXPECT_EQ(l.result(), int(QDialog::Rejected));
    QTest::keyClick(l.List->grid(), Qt::Key_Return);
    EXPECT_EQ(l.result(), int(QDialog::Accepted));
    EXPECT_EQ(l.IdArt, 3);
    EXPECT_EQ(l.Desig, QStringLiteral("Eau minérale"));
}

// Texts typed one after the other: the window never waits for a scan, the
// last text's rows are the ones shown, and a re-reading looks for them again
// (an article written since joins them).
TEST_F(ArticleList, TypedTextsAreScannedAsideAndTheLastOneIsShown) {
    TfrmListArticle l;
    l.ScanInPlaceMax = 3; // the catalogue's five articles count as a large one
    l.Prepare();
    l.SetSearchField(QStringLiteral("DESIG"));
    l.SetMatchMode(TfrmListArticle::Has);
    l.TypeSearchText(QStringLiteral("coca"));
    EXPECT_TRUE(l.ScanPending());
    l.TypeSearchText(QStringLiteral("fanta"));
    waitForScan(l);
    EXPECT_EQ(ids(l), Ids{2});
    EXPECT_EQ(l.SearchText, QStringLiteral("fanta"));
    art(6, "", "FANTA ZERO", "R6", 10, 1, "2026-06-10");
    l.Reread(QVariant(2));
    EXPECT_EQ(ids(l), (Ids{2, 6}));
    EXPECT_EQ(l.List->currentValue(QStringLiteral("ID_ART")).toLongLong(), 2);
    // A search set meanwhile (a mode, a field) leaves the scan's end unseen.
    l.TypeSearchText(QStringLiteral("coca"));
    l.SetSearchText(QStringLiteral("orange"));
    waitForScan(l);
    EXPECT_EQ(ids(l), Ids{5});
    // Three articles found (their codes listed as four, the last repeated):
    // each shows once.
    l.TypeSearchText(QStringLiteral("r"));
    waitForScan(l);
    EXPECT_EQ(ids(l), (Ids{3, 6, 5}));
    EXPECT_EQ(l.List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("3 Articles"));
    // None found: no row, the columns still shown.
    l.TypeSearchText(QStringLiteral("zz"));
    waitForScan(l);
    EXPECT_EQ(ids(l), Ids{});
    EXPECT_EQ(l.List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("0 Articles"));
    EXPECT_GE(l.List->grid()->columnOfField(QStringLiteral("DESIG")), 0);
}

// The articles a text found anywhere are read by their codes and sorted,
// scanned aside or at once: read in the designations' order, the engine
// walked the designation index of the whole catalogue to pick them out,
// which on 100,000 articles costs as much again as the scan that found them.
TEST_F(ArticleList, TheArticlesAScanFoundAreReadByTheirCodesAndSorted) {
    for (const int inPlaceMax : {3, 5}) {
        TfrmListArticle l;
        l.ScanInPlaceMax = inPlaceMax; // the five articles: scanned aside, then at once
        l.Prepare();
        l.SetSearchField(QStringLiteral("DESIG"));
        l.SetMatchMode(TfrmListArticle::Has);
        l.TypeSearchText(QStringLiteral("r"));
        waitForScan(l);
        EXPECT_EQ(ids(l), (Ids{3, 5})) << inPlaceMax;
        const QString plan = planOf(conn(), l.List->currentSql());
        EXPECT_TRUE(plan.contains(QStringLiteral("INDEX (PK_FART")) && !plan.contains(QStringLiteral("ORDER ")))
            << inPlaceMax << ": " << plan.toStdString();
        conn().Commit();
    }
}

// A catalogue within the limit is scanned at once on the window's connection;
// past it (counted again once the list is read again) the window hands the
// scan to its worker and is never held by it.
TEST_F(ArticleList, ASmallCatalogueIsScannedAtOnceALargerOneAside) {
    TfrmListArticle l;
    l.ScanInPlaceMax = 5;
    l.Prepare();
    l.SetSearchField(QStringLiteral("DESIG"));
    l.SetMatchMode(TfrmListArticle::Has);
    l.TypeSearchText(QStringLiteral("coca"));
    EXPECT_FALSE(l.ScanPending());
    EXPECT_EQ(ids(l), (Ids{1, 2}));
    art(6, "", "FANTA ZERO", "R6", 10, 1, "2026-06-10");
    // Still counted five: at once, and the new article is found.
    l.TypeSearchText(QStringLiteral("fanta"));
    EXPECT_FALSE(l.ScanPending());
    EXPECT_EQ(ids(l), (Ids{2, 6}));
    l.Reread(QVariant(2));
    l.TypeSearchText(QStringLiteral("zero"));
    EXPECT_TRUE(l.ScanPending());
    waitForScan(l);
    EXPECT_EQ(ids(l), Ids{6});
}

// The scan's statement and the count that decides the designation walk stay
// prepared from one search to the next: each search still sees what was
// committed since the previous one.
TEST_F(ArticleList, SearchesRunAgainSeeArticlesCommittedSinceTheLastOne) {
    TfrmListArticle l;
    l.Prepare();
    l.SetSearchField(QStringLiteral("DESIG"));
    l.SetMatchMode(TfrmListArticle::Has);
    l.TypeSearchText(QStringLiteral("fanta"));
    waitForScan(l);
    EXPECT_EQ(ids(l), Ids{2});
    l.SetSearchText(QString());
    art(6, "", "FANTA ZERO", "R6", 10, 1, "2026-06-10");
    l.TypeSearchText(QStringLiteral("fanta"));
    waitForScan(l);
    EXPECT_EQ(ids(l), (Ids{2, 6}));

    l.SetMatchMode(TfrmListArticle::Begin);
    l.SetSearchText(QStringLiteral("z"));
    EXPECT_FALSE(l.List->currentSql().contains(QStringLiteral("DESIG >=")));
    conn().ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300) DO BEGIN "
                       "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, QT_ST, COND, VISIBLE) "
                       "VALUES (100 + :I, 'Z' || :I, 'ZESTE ' || :I, 'Z' || :I, 10, 5, 1, 1, 1); I = I + 1; END END"));
    conn().Commit();
    l.SetSearchText(QString());
    l.SetSearchText(QStringLiteral("z"));
    EXPECT_TRUE(l.List->currentSql().contains(QStringLiteral("DESIG >=")));
    l.List->model()->fetchAll();
    EXPECT_EQ(ids(l).size(), 300);
}

TEST_F(ArticleList, TheSearchInEachFieldAndMode) {
    TfrmListArticle l;
    l.Prepare();
    EXPECT_EQ(l.List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("5 Articles"));
    struct Case {
        const char* field;
        TfrmListArticle::MatchMode mode;
        QString text;
        Ids expect;
    };
    using M = TfrmListArticle::MatchMode;
    const Case cases[] = {
        {"DESIG", M::Has, QStringLiteral("coca"), {1, 2}},
        {"DESIG", M::Begin, QStringLiteral("fanta"), {}},
        {"DESIG", M::Has, QStringLiteral("fanta"), {2}},
        {"DESIG", M::End, QStringLiteral("1l"), {1}},
        {"DESIG", M::Has, QStringLiteral("100%"), {4}}, // % is a character
        {"DESIG", M::Has, QStringLiteral("L'OR"), {5}}, // a quote is a character
        {"DESIG", M::Begin, QStringLiteral("eau"), {3}},
        {"DESIG", M::Begin, QStringLiteral("coca c"), {1}}, // in capitals, down their index
        {"DESIG", M::Begin, QStringLiteral("Eau minérale"), {3}}, // an accent: the LIKE form
        {"DESIG", M::Begin, QStringLiteral("l'orange"), {5}},
        {"DESIG", M::Begin, QStringLiteral("LAIT 100%"), {4}}, // % is a character here too
        {"DESIG", M::Begin, QString(201, QLatin1Char('c')), {}}, // longer than the column
        {"REF", M::Begin, QStringLiteral("ref-"), {1, 2}},
        {"CODE_B", M::Begin, QStringLiteral("5449000000996"), {1}},
        {"REF", M::Has, QStringLiteral("x_"), {3}}, // _ is a character
        {"REF", M::Begin, QStringLiteral("X%"), {4}},
        {"CODE_B", M::End, QStringLiteral("996"), {1}},
        {"CODE_B", M::Begin, QStringLiteral("613"), {5, 4}},
        {"P_VENTE", M::End, QStringLiteral("12"), {1, 5, 4}}, // always "beginning" outside the text fields
        {"DESIG", M::Has, QString(), {1, 2, 3, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text.toStdString());
        l.SetSearchField(QLatin1String(c.field));
        l.Match = c.mode;
        l.SetSearchText(c.text);
        EXPECT_EQ(ids(l), c.expect);
        const QString count = l.List->statusPanel(QStringLiteral("pnlCount"))->text();
        // Typed, the same rows, whether a scan of their own looks for them or
        // not, on the window's connection or on the worker's.
        for (const int inPlaceMax : {TfrmListArticle::kScanInPlaceMax, 0}) {
            SCOPED_TRACE(inPlaceMax ? "scanned in place" : "scanned aside");
            l.ScanInPlaceMax = inPlaceMax;
            l.SetSearchText(QString());
            l.TypeSearchText(c.text);
            waitForScan(l);
            EXPECT_EQ(ids(l), c.expect);
            EXPECT_EQ(l.SearchText, c.text);
            EXPECT_EQ(l.List->statusPanel(QStringLiteral("pnlCount"))->text(), count);
        }
    }
    EXPECT_FALSE(l.List->currentSql().contains(QStringLiteral("COCA")));
    // The extra codes.
    l.SetSearchField(QStringLiteral("CODE_B"));
    EXPECT_TRUE(l.btnOtherCodes->isEnabled());
    l.SetSearchText(QStringLiteral("777"));
    EXPECT_EQ(ids(l), Ids{});
    l.SearchOtherCodes();
    EXPECT_EQ(ids(l), Ids{2});
    // Only a column of the grid is searched.
    l.SetSearchField(QStringLiteral("DESIG) OR (1=1"));
    EXPECT_EQ(l.SearchField, QStringLiteral("CODE_B"));
}

// From the beginning of the designation the list reads the designation index
// between bounds of its own: every case form of the text is found, in the
// designations' own order (capitals before small letters), however the forms
// lie among designations that do not match, and whatever follows the text
// (a control character, the highest character, the column's whole length).
TEST_F(ArticleList, TheDesignationSearchFromTheBeginningFindsEveryCaseFormInTheDesignationsOrder) {
    const char* desigs[] = {"cOCA LIGHT", "Coca zero", "coca",   "COCA\tTAB", "COB",      "CNN",  "Cz",
                            "co",         "coz",       "COca 2", "D COCA",    "BCOCA",    "c",    "C",
                            "cp",         "Cn",        "COCA~",  "COC",       "coca\x7f", "cocb", "COCA ÿ"};
    int id = 10;
    for (const char* d : desigs) art(id++, "", d, "", 1, 1, "2026-01-10");
    art(id++, "", QString(200, QLatin1Char('c')).toLatin1().constData(), "", 1, 1, "2026-01-10");
    art(id++, "", (QStringLiteral("Co") + QString(198, QChar(0xFF))).toUtf8().constData(), "", 1, 1, "2026-01-10");
    TfrmListArticle l;
    l.Prepare();
    l.SetSearchField(QStringLiteral("DESIG"));
    l.Match = TfrmListArticle::Begin;
    for (const QString& text :
         {QStringLiteral("c"), QStringLiteral("co"), QStringLiteral("CO"), QStringLiteral("cOcA"),
          QStringLiteral("coca "), QStringLiteral("coc"), QStringLiteral("z"), QStringLiteral("coca~")}) {
        SCOPED_TRACE(text.toStdString());
        const Ids expect = engineRowsBeginningWith(text);
        l.SetSearchText(text);
        l.List->model()->fetchAll();
        EXPECT_EQ(ids(l), expect);
        EXPECT_FALSE(expect.isEmpty() && text != QLatin1String("z"));
    }
}

// A text that begins many designations: the list walks the designation index
// between the bounds of the text's case forms, checking each entry's capitals
// (accented ones too), and shows the same rows in the same order as a search
// that sorts every article it finds.
TEST_F(ArticleList, ADesignationSearchFromTheBeginningThatFindsManyShowsTheSortedRows) {
    conn().ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 700) DO BEGIN "
        "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, QT_ST, COND, VISIBLE) VALUES (100 + :I, "
        "'T' || :I, DECODE(MOD(:I, 7), 0, 'Café ', 1, 'CAFE ', 2, 'café ', 3, 'cAfÉ ', 4, 'CAB ', 5, 'Cb ', "
        "'D café ') || :I, 'W' || :I, 10, 5, 1, 1, 1); I = I + 1; END END"));
    conn().Commit();
    TfrmListArticle l;
    l.Prepare();
    l.SetSearchField(QStringLiteral("DESIG"));
    l.Match = TfrmListArticle::Begin;
    // Typed on and shortened: what a shorter text's count told holds for a
    // longer one found by few and a shorter one found by many, and no more.
    const struct {
        const char* text;
        bool walks; // more than a screen of articles begin with it
    } cases[] = {{"caf", true},
                 {"c", true},
                 {"CAFE", false},
                 {"cafe 1", false},
                 {"cafe", false},
                 {"ca", true},
                 {"cab 4", false},
                 {"c", true},
                 {"d caf", false},
                 // Typed on from "c", whose walk's first screen is the hundred
                 // "CAB …": every one begins with "ca" and with "cab", so both
                 // walk that screen again, though "cab" finds only a hundred.
                 {"c", true},
                 {"ca", true},
                 {"cab", true},
                 {"cab 1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QLatin1String(c.text);
        const Ids expect = engineRowsBeginningWith(text);
        l.SetSearchText(text);
        EXPECT_EQ(l.List->currentSql().contains(QStringLiteral("DESIG >=")), c.walks);
        l.List->model()->fetchAll();
        EXPECT_EQ(ids(l), expect);
        EXPECT_FALSE(expect.isEmpty());
    }
}

TEST_F(ArticleList, ALongerTextIsWalkedWithoutACountOnlyWhenTheWalksFirstScreenBeginsWithIt) {
    conn().ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300) DO BEGIN "
        "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, QT_ST, COND, VISIBLE) VALUES (100 + :I, "
        "'T' || :I, 'ARTICLE ' || :I, 'W' || :I, 10, 5, 1, 1, 1); I = I + 1; END END"));
    conn().Commit();
    const QString desig = QStringLiteral("DESIG");
    // A connection that was never opened: a decision that needs a count fails on it.
    fb::Connection none;
    QStringList screen;
    for (int i = 0; i < 100; ++i) screen << QStringLiteral("Article %1").arg(i);
    const struct {
        const char* text; // typed on from "a"
        QStringList screen; // the first screen of the walk for "a"
        bool more; // more rows followed that screen
        bool counted; // the longer text needs a count
    } cases[] = {
        {"art", screen, true, false},
        {"ARTICLE 1", screen, true, true}, // "Article 0" does not begin with it
        {"art", screen, false, true}, // the screen held every article: no walk to follow
        {"art", {}, true, true},
        {"art", QStringList(screen) << QStringLiteral("ÄRTICLE"), true, true}, // capitals of the engine's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ArticleSearchWalk walk;
        ASSERT_TRUE(walk.walks(conn(), QStringLiteral("a"), desig, false, false));
        walk.firstScreen(QStringLiteral("a"), c.screen, c.more);
        if (c.counted)
            EXPECT_THROW(walk.walks(none, QLatin1String(c.text), desig, false, false), fb::Error);
        else
            EXPECT_TRUE(walk.walks(none, QLatin1String(c.text), desig, false, false));
    }
    // A text found by few tells nothing of the screen of a walk: counted.
    ArticleSearchWalk walk;
    ASSERT_FALSE(walk.walks(conn(), QStringLiteral("article 12"), desig, false, false));
    walk.firstScreen(QStringLiteral("article 12"), screen, true);
    EXPECT_THROW(walk.walks(none, QStringLiteral("art"), desig, false, false), fb::Error);
}

// A search from the beginning of the designation that the last keystroke
// does not decide, over designations in every case form (capitals, small
// letters, both, a tab, a blank and an accent after the text, one twice):
// found by few or by many, whether the first rows in capitals are all
// capitals or not, the list shows the rows and the order of a search that
// sorts every article it finds, its first screen and down to its last row.
TEST_F(ArticleList, AnUndecidedSearchFromTheBeginningShowsTheSortedRowsWhateverTheCaseForms) {
    // "ARTICLE 012" + 000..199 in capitals, then 300..499 in small letters,
    // with a capital first, in capitals but the first letter, or beginning
    // with another text.
    conn().ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE D VARCHAR(40) CHARACTER SET WIN1252; BEGIN "
        "WHILE (I < 400) DO BEGIN "
        "D = IIF(:I < 200, 'ARTICLE 012' || LPAD(:I, 3, '0'), "
        "DECODE(MOD(:I, 4), 0, 'article 012', 1, 'Article 012', 2, 'ARTICLE 013', 'aRTICLE 012') || (100 + :I)); "
        "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, QT_ST, COND, VISIBLE) VALUES "
        "(100 + :I, 'T' || :I, :D, 'W' || :I, 10, 5, 1, 1, 1); I = I + 1; END END"));
    conn().Commit();
    const char* odd[] = {"ARTICLE 012", "ARTICLE 012007", "article 012é", "ARTICLE 01", "article 01", "ZETA", "ZETA\t",
                         "ZETA \t",     "zeta",           "Zeta",         "ZETAé",      "zetaé",      "ZETA1"};
    int id = 1000;
    for (const char* d : odd) art(id++, "", d, "", 1, 1, "2026-01-10");
    TfrmListArticle l;
    l.Prepare();
    l.SetSearchField(QStringLiteral("DESIG"));
    l.Match = TfrmListArticle::Begin;
    const int screen = l.List->model()->firstBatch();
    const struct {
        const char* text;
        bool walks;
    } cases[] = {
        {"article 012", true}, // the first rows in capitals are all capitals
        {"article 0123", false}, // found by few, in three case forms
        {"x", false}, // none
        {"article 0120", true}, // one past a screen, in capitals, one twice
        {"article 01200", false}, // found by few, one twice
        {"ARTICLE 0121", false}, // a screen exactly
        {"a", true}, // small letters among the first rows in capitals
        {"zeta", false}, // a tab, a blank, an accent after the text
    };
    // The designations of the rows, in their order, and the rows themselves
    // (equal designations come in the order the engine's plan gives them).
    QHash<qint64, QString> desigOf;
    {
        fb::Query q(conn(), QStringLiteral("SELECT ID_ART, DESIG FROM FART"));
        for (q.Open(); !q.Eof(); q.Next()) desigOf.insert(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString());
        q.Close();
        conn().Commit();
    }
    auto desigs = [&](const Ids& rows) {
        QStringList out;
        for (const qint64 r : rows) out << desigOf.value(r);
        return out;
    };
    auto sorted = [](Ids rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QLatin1String(c.text);
        const Ids expect = engineRowsBeginningWith(text);
        // Each text on its own: the last keystroke tells nothing.
        l.SetSearchText(QString());
        l.SetSearchText(text);
        EXPECT_EQ(l.List->currentSql().contains(QStringLiteral("DESIG >=")), c.walks);
        const Ids shown = ids(l);
        EXPECT_GE(shown.size(), qMin(qsizetype(screen), expect.size()));
        EXPECT_EQ(desigs(shown), desigs(expect.mid(0, shown.size())));
        l.List->model()->fetchAll();
        EXPECT_EQ(desigs(ids(l)), desigs(expect));
        EXPECT_EQ(sorted(ids(l)), sorted(expect));
        // Read again: the same rows.
        l.List->refresh(QVariant());
        l.List->model()->fetchAll();
        EXPECT_EQ(desigs(ids(l)), desigs(expect));
        EXPECT_EQ(sorted(ids(l)), sorted(expect));
    }
}

TEST_F(ArticleList, TheStarSearchMatchesWordByWordAndKeepsTheListsCondition) {
    EXPECT_TRUE(TfrmListArticle::MatchesPattern(QStringLiteral("COCA*1"), QStringLiteral("COCA COLA 1L")));
    EXPECT_TRUE(TfrmListArticle::MatchesPattern(QStringLiteral("COCA*CO"), QStringLiteral("coca cola 1l")));
    EXPECT_FALSE(TfrmListArticle::MatchesPattern(QStringLiteral("COCA*CO"), QStringLiteral("COCA FANTA")));
    EXPECT_TRUE(TfrmListArticle::MatchesPattern(QStringLiteral("COC*"), QStringLiteral("COCA")));
    EXPECT_TRUE(TfrmListArticle::MatchesPattern(QString(), QStringLiteral("X")));
    TfrmListArticle l;
    l.Prepare();
    l.VisibleFilter = 1;
    l.ApplyFilter(); // visible only
    // Each fragment after the first begins a later word, in the order typed.
    const struct {
        const char* text;
        Ids expect;
    } cases[] = {
        {"co*", {1, 2}},      {"coca*1", {1}},   {"COCA*CO", {1}}, {"coca*fan", {2}},
        {"co*cola*1", {1}},   {"co*1*cola", {}}, {"coca*ola", {}}, {"l*100*v", {4}},
        {"coca*cola 1", {1}}, {"coca**1", {1}},  {"l'*pres", {5}}, {"coca*1l*x", {}},
    };
    for (const auto& c : cases) {
        l.SetSearchText(QLatin1String(c.text));
        EXPECT_EQ(ids(l), c.expect) << c.text;
        // The count says the articles shown, not those the search read.
        WaitForBackgroundWork();
        EXPECT_EQ(l.List->statusPanel(QStringLiteral("pnlCount"))->text(),
                  QString::number(c.expect.size()) + QStringLiteral(" Articles"))
            << c.text;
    }
    l.SetSearchText(QStringLiteral("co*"));
    EXPECT_EQ(ids(l), (Ids{1, 2}));
    l.SetSearchText(QStringLiteral("e*"));
    EXPECT_EQ(ids(l), Ids{}); // the hidden "Eau minérale" stays out
    l.CancelFilter();
    EXPECT_EQ(ids(l).size(), 4);
}

TEST_F(ArticleList, TheSearchDialogTakesAShortNumberAsAnIdAndTheRestAsABarcode) {
    TfrmListArticle l;
    l.Prepare();
    auto answer = [](const QString& t) {
        return [t](QDialog* d) {
            auto* q = qobject_cast<TfrmInputQuery*>(d);
            EXPECT_EQ(q->windowTitle(), QStringLiteral("Rechercher un Article"));
            q->edValue->setText(t);
            return int(QDialog::Accepted);
        };
    };
    MsgBoxScript box;
    ModalScript modal({answer(QStringLiteral("4")), answer(QStringLiteral("777123")), answer(QStringLiteral("99")),
                       answer(QStringLiteral("123456"))});
    l.SearchDialog();
    EXPECT_EQ(l.List->currentKey().toLongLong(), 4);
    l.SearchDialog();
    EXPECT_EQ(l.List->currentKey().toLongLong(), 2); // through the extra codes
    l.SearchDialog();
    l.SearchDialog();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("99 : Ce Code Article est introuvable ! "),
                           QStringLiteral("123456 : Ce Code Barre est introuvable ! ")}));
}

TEST_F(ArticleList, AFilterReplacesTheSearchAndASearchKeepsOnlyTheVisibility) {
    TfrmListArticle l;
    l.Prepare();
    l.SetSearchText(QStringLiteral("coca"));
    ModalScript modal({[&](QDialog* d) {
        auto& f = *qobject_cast<TfrmFilterArt*>(d);
        f.cbFamille->setCurrentIndex(0);
        f.edMin->setText(QStringLiteral("50"));
        f.edMax->setText(QStringLiteral("100"));
        f.cbVisibility->setCurrentIndex(1);
        f.Apply();
        return -1;
    }});
    l.Filter();
    EXPECT_EQ(ids(l), Ids{2}); // family, 50..100, visible: FANTA only
    EXPECT_TRUE(l.SearchText.isEmpty());
    l.SetSearchField(QStringLiteral("DESIG"));
    l.SetSearchText(QStringLiteral("L"));
    EXPECT_EQ(ids(l), (Ids{1, 5, 4})); // the family and prices dropped, the visibility kept
    // Creation dates; a date that is not a date is refused by the dialog.
    MsgBoxScript box;
    ModalScript modal2({[&](QDialog* d) {
        auto& f = *qobject_cast<TfrmFilterArt*>(d);
        f.cbVisibility->setCurrentIndex(0);
        f.cbFamille->setCurrentIndex(-1);
        f.edMin->setText(QStringLiteral("0"));
        f.edMax->setText(QStringLiteral("0"));
        f.edDateFrom->setText(QStringLiteral("31/02/2026"));
        EXPECT_FALSE(f.Apply());
        EXPECT_EQ(f.result(), 0);
        f.edDateFrom->setText(QStringLiteral("01022026")); // digits alone, as every date field takes them
        f.edDateTo->setText(QStringLiteral("31/03/2026"));
        EXPECT_TRUE(f.Apply());
        return -1;
    }});
    l.Filter();
    EXPECT_EQ(box.texts(), QStringList{ImpossibleDateMessage(QStringLiteral("31/02/2026"))});
    EXPECT_EQ(ids(l), (Ids{2, 3}));
}

TEST_F(ArticleList, SortingOnStoredColumnsOnlyAndHideToggles) {
    TfrmListArticle l;
    l.Prepare();
    ASSERT_TRUE(l.List->sortBy(QStringLiteral("P_VENTE")));
    EXPECT_EQ(ids(l).first(), 5);
    l.List->sortBy(QStringLiteral("P_VENTE"));
    EXPECT_EQ(ids(l).first(), 4);
    l.List->sortBy(QStringLiteral("P_VENTE"));
    EXPECT_EQ(ids(l).first(), 5);
    EXPECT_FALSE(l.List->sortBy(QStringLiteral("QT_ST_PACK")));
    EXPECT_EQ(l.List->value(0, QStringLiteral("QT_ST_PACK")).toInt(), 4); // 24 / 6
    l.List->refresh(1);
    EXPECT_EQ(l.mnHide->text(), QStringLiteral("Cacher cet article"));
    l.List->execute(l.mnHide);
    EXPECT_EQ(scalar(QStringLiteral("SELECT VISIBLE FROM FART WHERE ID_ART=1")), 0);
    EXPECT_EQ(l.mnHide->text(), QStringLiteral("Montrer cet article"));
}

// ---------------------------------------------------------------- stock moves

namespace {
class StockMoves : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        exec(QStringLiteral("DELETE FROM FDEPOT"));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, QT_ST) VALUES (1, 'L1', 'LAIT ENTIER', 10)"));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, QT_ST) VALUES (2, 'L2', 'lait demi', 0)"));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, QT_ST) VALUES (3, 'S3', 'SUCRE', 0)"));
    }
    qint64 depot(const QString& name) {
        return addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"), name);
    }
    // Fills a new move in the record as a user types it.
    static void fill(TfrmMvtStk& m, qint64 art, const QString& date, const QString& qte, const QString& price,
                     const QString& reason) {
        m.edIdArt->setText(art > 0 ? QString::number(art) : QString());
        m.edDate->setText(date);
        typeInto(&m, QStringLiteral("edQte"), qte);
        typeInto(&m, QStringLiteral("edPUnit"), price);
        typeInto(&m, QStringLiteral("edLibelle"), reason);
    }
};
} // namespace

TEST_F(StockMoves, EachCheckInOrderThenTheMoveReachesArticleAndDepotStock) {
    const qint64 d1 = depot(QStringLiteral("A DEPOT"));
    depot(QStringLiteral("B DEPOT"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString lastYear = QDate::currentDate().addYears(-1).toString(QStringLiteral("dd/MM/yyyy"));
    TfrmMvtStk m;
    m.Prepare();
    ASSERT_EQ(m.State(), QStringLiteral("I")); // no move yet: a new one
    EXPECT_TRUE(m.cbDepot->isVisibleTo(&m));
    MsgBoxScript box;
    fill(m, 0, today, QStringLiteral("-3"), QStringLiteral("5"), QStringLiteral("casse"));
    clickButton(&m, QStringLiteral("btnSave"));
    m.edIdArt->setText(QStringLiteral("1"));
    m.edDate->setText(QStringLiteral("31/02/2026"));
    clickButton(&m, QStringLiteral("btnSave"));
    m.edDate->setText(lastYear);
    clickButton(&m, QStringLiteral("btnSave"));
    m.edDate->setText(today);
    typeInto(&m, QStringLiteral("edQte"), QStringLiteral("0"));
    clickButton(&m, QStringLiteral("btnSave"));
    typeInto(&m, QStringLiteral("edQte"), QStringLiteral("-3"));
    clickButton(&m, QStringLiteral("btnSave"));
    m.cbDepot->setCurrentIndex(m.cbDepot->findData(QVariant(d1)));
    typeInto(&m, QStringLiteral("edPUnit"), QStringLiteral("-1"));
    clickButton(&m, QStringLiteral("btnSave"));
    typeInto(&m, QStringLiteral("edPUnit"), QStringLiteral("5"));
    typeInto(&m, QStringLiteral("edLibelle"), QStringLiteral("   "));
    clickButton(&m, QStringLiteral("btnSave"));
    EXPECT_EQ(
        box.texts(),
        (QStringList{QStringLiteral("L'article à régulariser est manquant !"),
                     QStringLiteral("La date du mouvement est incorrecte !"),
                     QStringLiteral("La date du Mouvement ne correspond pas à l'exercice en cours !"),
                     QStringLiteral("La quantité doit être différente de 0 !"),
                     QStringLiteral("Le dépôt est manquant !"), QStringLiteral("Le Prix unitaire doit être >= 0 !"),
                     QStringLiteral("Le motif de la régul. est manquant !")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MVT_STK")), 0);
    typeInto(&m, QStringLiteral("edLibelle"), QStringLiteral("casse"));
    clickButton(&m, QStringLiteral("btnSave"));
    ASSERT_EQ(m.State(), QStringLiteral("B"));
    EXPECT_EQ(text(QStringLiteral("SELECT QTE || '|' || SENS || '|' || LIBELLE || '|' || USERID || '|' || ID_DEPOT "
                                  "FROM MVT_STK")),
              QStringLiteral("-3.0000|-1|CASSE|MANAGER|%1").arg(d1));
    EXPECT_EQ(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=1")), QStringLiteral("7"));
    // The depot's stock row was made first, so the move is in the depot's stock.
    EXPECT_EQ(text(QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_ART=1 AND ID_DEPOT=%1").arg(d1)),
              QStringLiteral("-3"));
    // The delete takes it back out.
    box.push(mrYes);
    clickButton(&m, QStringLiteral("btnDelete"));
    EXPECT_EQ(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=1")), QStringLiteral("10"));
}

TEST_F(StockMoves, WithOneDepotTheListIsHiddenAndTheMoveTakesIt) {
    const qint64 d = depot(QStringLiteral("SEUL"));
    TfrmMvtStk m;
    m.Prepare();
    EXPECT_FALSE(m.cbDepot->isVisibleTo(&m));
    MsgBoxScript box;
    fill(m, 3, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("4"), QStringLiteral("2"),
         QStringLiteral("entree"));
    clickButton(&m, QStringLiteral("btnSave"));
    EXPECT_TRUE(box.calls.empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DEPOT FROM MVT_STK")), d);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SENS FROM MVT_STK")), 1);
}

TEST_F(StockMoves, TheListSearchesTheDesignationAsTypedOrInCapitals) {
    for (int a : {1, 2, 3})
        exec(QStringLiteral("INSERT INTO MVT_STK (ID_MVT, ID_ART, DATE_MVT, SENS, QTE, LIBELLE) "
                            "VALUES (%1, %1, CURRENT_DATE, 1, 1, 'X')")
                 .arg(a));
    TfrmListMvtStk l;
    EXPECT_EQ(l.List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("3 Mvts"));
    l.SetSearchText(QStringLiteral("lait"));
    EXPECT_EQ(l.List->rowCount(), 2);
    l.SetSearchText(QStringLiteral("l'a%"));
    EXPECT_EQ(l.List->rowCount(), 0);
    l.SetSearchText(QString());
    EXPECT_EQ(l.List->rowCount(), 3);
    denyWrite(QStringLiteral("mnRegulStock"));
    TfrmListMvtStk denied;
    MsgBoxScript box({mrYes});
    denied.List->trigger(denied.mnDelete);
    denied.List->trigger(denied.mnModif);
    EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MVT_STK")), 3);
}

TEST_F(ArticleList, AnArticleInADocumentIsNotDeletedFromTheListEither) {
    exec(QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR) VALUES (1, 1, 4, 2, 1)"));
    TfrmListArticle l;
    l.Prepare();
    l.List->refresh(4);
    MsgBoxScript box({mrYes, mrYes});
    l.List->trigger(l.mnDelete);
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("Cet Article est déjà facturé/acheté ou a subi un mouvement de "
                                         "stock, suppression impossible !")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART=4")), 1);
    box.push(mrYes);
    box.push(mrYes);
    l.List->refresh(5);
    l.List->trigger(l.mnDelete);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART=5")), 0);
    EXPECT_EQ(l.List->rowCount(), 4);
}

TEST_F(ArticleList, TheSearchColumnAndModeAreKeptInTheDossierSettings) {
    {
        TfrmListArticle l;
        l.Prepare();
        EXPECT_EQ(l.SearchField, QStringLiteral("DESIG"));
        EXPECT_EQ(l.Match, TfrmListArticle::Has);
        l.SetSearchField(QStringLiteral("CODE_B"));
        l.SetMatchMode(TfrmListArticle::End);
        l.reject();
    }
    TfrmListArticle again;
    again.Prepare();
    EXPECT_EQ(again.SearchField, QStringLiteral("CODE_B"));
    EXPECT_EQ(again.Match, TfrmListArticle::End);
    EXPECT_TRUE(again.rbEnd->isChecked());
}

TEST_F(StockMoves, AnEditKeepsTheMovesArticleAndTheWalkFollowsTheTable) {
    depot(QStringLiteral("SEUL"));
    for (int a : {1, 2})
        exec(QStringLiteral("INSERT INTO MVT_STK (ID_MVT, ID_ART, DATE_MVT, SENS, QTE, LIBELLE, ID_DEPOT) "
                            "VALUES (%1, %1, CURRENT_DATE, 1, 5, 'X', -1)")
                 .arg(a));
    exec(QStringLiteral("UPDATE FART SET QT_ST=0"));
    TfrmMvtStk m;
    m.IdMvt = 1;
    m.Prepare();
    ASSERT_EQ(m.State(), QStringLiteral("B"));
    EXPECT_EQ(m.lDesig->text(), QStringLiteral("LAIT ENTIER"));
    clickButton(&m, QStringLiteral("btnNext"));
    EXPECT_EQ(m.IdMvt, 2);
    EXPECT_EQ(m.edLibelle->text(), QStringLiteral("X"));
    clickButton(&m, QStringLiteral("btnPrior"));
    EXPECT_EQ(m.IdMvt, 1);
    MsgBoxScript box;
    clickButton(&m, QStringLiteral("btnEdit"));
    m.edIdArt->setText(QStringLiteral("3")); // another article picked: an edit keeps its own
    typeInto(&m, QStringLiteral("edQte"), QStringLiteral("8"));
    clickButton(&m, QStringLiteral("btnSave"));
    EXPECT_TRUE(box.calls.empty());
    EXPECT_EQ(text(QStringLiteral("SELECT ID_ART || '|' || QTE FROM MVT_STK WHERE ID_MVT=1")),
              QStringLiteral("1|8.0000"));
    EXPECT_EQ(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=1")), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=3")), QStringLiteral("0"));
}

TEST_F(ArticleList, TheUsersGridLayoutHoldsThroughSearchesAndComesBackAtTheNextOpening) {
    {
        TfrmListArticle l;
        l.show();
        // No stored layout: every article column shows.
        EXPECT_EQ(l.List->grid()->visibleFieldNames().size(), 18);
        EXPECT_EQ(l.List->defaultGridCommand()->text(), QStringLiteral("Afficher la grille par défaut"));
        ASSERT_TRUE(l.List->trigger(l.List->defaultGridCommand()));
        const QStringList def{"ID_ART", "DESIG", "UM", "P_VENTE"};
        EXPECT_EQ(l.List->grid()->visibleFieldNames(), def);
        TDBGrid* g = l.List->grid();
        g->setColumnWidth(g->columnOfField(QStringLiteral("DESIG")), 205);
        l.SetSearchText(QStringLiteral("COCA"));
        EXPECT_EQ(ids(l), (Ids{1, 2}));
        l.SetSearchField(QStringLiteral("REF"));
        l.List->reload();
        EXPECT_EQ(g->visibleFieldNames(), def);
        // The designation's own width; on screen it also takes the grid's free room.
        EXPECT_EQ(GridColumnStoredWidth(g, g->columnOfField(QStringLiteral("DESIG"))), 205);
        EXPECT_GE(g->columnWidth(g->columnOfField(QStringLiteral("DESIG"))), 205);
        l.reject();
    }
    TfrmListArticle again;
    again.show();
    TDBGrid* g = again.List->grid();
    EXPECT_EQ(g->visibleFieldNames(), (QStringList{"ID_ART", "DESIG", "UM", "P_VENTE"}));
    EXPECT_EQ(GridColumnStoredWidth(g, g->columnOfField(QStringLiteral("DESIG"))), 205);
    EXPECT_EQ(GridColumnTitle(g, g->columnOfField(QStringLiteral("UM"))), QStringLiteral("U.Mesure"));
}

TEST_F(ArticleList, TheSerialNumberSearchFindsThePurchaseAndTheSaleThatHoldIt) {
    exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (7, 'SARL IMPORT')"));
    exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (9, 'EPICERIE DU PORT')"));
    exec(
        QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, DFACT, NOFACT, ID_TIERS, TYPE_ID, ID_ART, NO_SERIE) "
                       "VALUES (31, '2026-03-02', '000031', 7, 0, 1, 'SN-001')"));
    exec(
        QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, DFACT, NOFACT, ID_TIERS, TYPE_ID, ID_ART, NO_SERIE) "
                       "VALUES (54, '2026-04-05', '000054', 9, 1, 1, 'SN-001')"));
    exec(
        QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, DFACT, NOFACT, ID_TIERS, TYPE_ID, ID_ART, NO_SERIE) "
                       "VALUES (32, '2026-03-03', '000032', 7, 0, 2, 'SN-002')"));
    {
        WC().UseSerialNumbers = false;
        TfrmListArticle l;
        l.show();
        EXPECT_FALSE(l.mnSerial->isVisible());
    }
    WC().UseSerialNumbers = true;
    TfrmListArticle l;
    l.show();
    ASSERT_TRUE(l.mnSerial->isVisible());
    EXPECT_EQ(l.mnSerial->text(), QStringLiteral("Chercher un N° de série"));

    std::vector<int> opened;
    RegisterDocOpener(QStringLiteral("FENT"), [&](QWidget*, qint64 id) {
        opened.push_back(int(id));
        return false;
    });
    MsgBoxScript boxes;
    ModalScript modal;
    modal.push([&](QDialog* d) {
        auto* f = qobject_cast<TfrmGetNoSerie*>(d);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Localiser un n° de série"));
        // Quotes and patterns are only text: nothing is found.
        for (const char* typed : {"SN-001' OR '1'='1", "SN-%", "   "}) {
            f->edNoSerie->setText(QString::fromUtf8(typed));
            f->Search();
        }
        EXPECT_EQ(
            boxes.texts(),
            QStringList({QStringLiteral("N° de série introuvable !"), QStringLiteral("N° de série introuvable !")}));
        EXPECT_FALSE(f->btnShowSale->isEnabled());

        f->edNoSerie->setText(QStringLiteral("  SN-001 "));
        f->Search();
        EXPECT_EQ(f->lNoFactA->text(), QStringLiteral("000031"));
        EXPECT_EQ(f->lDateA->text(), QStringLiteral("02/03/2026"));
        EXPECT_EQ(f->lFour->text().trimmed(), QStringLiteral("SARL IMPORT"));
        EXPECT_EQ(f->lNoFactV->text(), QStringLiteral("000054"));
        EXPECT_EQ(f->lClient->text().trimmed(), QStringLiteral("EPICERIE DU PORT"));
        EXPECT_EQ(f->PurchaseId, 31);
        EXPECT_EQ(f->SaleId, 54);
        // No purchase editor registered here: its command stays off.
        EXPECT_FALSE(f->btnShowPurchase->isEnabled());
        EXPECT_TRUE(f->btnShowSale->isEnabled());
        f->btnShowSale->click();
        // A change of the text empties the results.
        f->edNoSerie->setText(QStringLiteral("SN-00"));
        EXPECT_TRUE(f->lNoFactA->text().isEmpty());
        EXPECT_FALSE(f->btnShowSale->isEnabled());
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(l.List->trigger(l.mnSerial));
    RegisterDocOpener(QStringLiteral("FENT"), nullptr);
    WC().UseSerialNumbers = false;
    EXPECT_EQ(opened, std::vector<int>{54});
}

// Alt+letter in the list is a shortcut, never the start of a search, neither
// from the grid nor in the search box; a plain letter still starts one.
TEST_F(ArticleList, AltLettersNeverTypeIntoTheSearch) {
    MsgBoxScript box;
    TfrmListArticle l;
    l.show();
    QApplication::setActiveWindow(&l);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&l));
    l.List->grid()->setFocus();
    QTest::keyClick(l.List->grid(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(l.edSearch->text().isEmpty());
    EXPECT_FALSE(l.pnlSearch->isVisible());
    QTest::keyClick(l.List->grid(), Qt::Key_C);
    EXPECT_EQ(l.edSearch->text().toUpper(), QStringLiteral("C"));
    ASSERT_EQ(QApplication::focusWidget(), l.edSearch);
    QTest::keyClick(l.edSearch, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(l.edSearch->text().toUpper(), QStringLiteral("C"));
    QTest::keyClick(l.edSearch, Qt::Key_O);
    EXPECT_EQ(l.edSearch->text().toUpper(), QStringLiteral("CO"));
    // The search box opened beside its field and its three ways shows a
    // designation's worth of what is typed.
    QApplication::processEvents();
    EXPECT_GE(l.edSearch->width(), l.edSearch->fontMetrics().horizontalAdvance(QStringLiteral("CAFE ARTICLE 10012")));
    l.close();
}

// A new shop's empty list: Alt and the letter of "Ajouter/Modifier", Insert and
// Enter each open the article window on a new article, wherever the list's
// window left the keyboard.
TEST_F(ArticleList, AnEmptyListOpensAFirstArticleFromTheKeyboard) {
    exec(QStringLiteral("DELETE FROM CODE_B"));
    exec(QStringLiteral("DELETE FROM FART"));
    MsgBoxScript box;
    struct Way {
        const char* name;
        std::function<void(TfrmListArticle&)> press;
    };
    auto keyAt = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [key, mods](TfrmListArticle& l) {
            QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : &l;
            QTest::keyClick(at, key, mods);
        };
    };
    const Way ways[] = {
        {"Alt+A", keyAt(Qt::Key_A, Qt::AltModifier)},
        {"Insert", keyAt(Qt::Key_Insert)},
        {"Enter", keyAt(Qt::Key_Return)},
        {"Insert from the grid",
         [](TfrmListArticle& l) {
             l.List->grid()->setFocus();
             QTest::keyClick(l.List->grid(), Qt::Key_Insert);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TfrmListArticle l;
        qint64 openedOn = 0;
        QString letter;
        ModalScript script;
        script.push([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            EXPECT_EQ(l.List->rowCount(), 0);
            letter = MnemonicLetter(l.List->button(l.mnEdit)->text());
            way.press(l);
            // A button's letter clicks it a moment later, as the mouse would.
            for (int i = 0; i < 50 && script.shown.size() < 2; ++i) QTest::qWait(20);
            return int(QDialog::Rejected);
        });
        script.push([&](QDialog* d) {
            if (auto* a = qobject_cast<TfrmArticle*>(d)) openedOn = a->IdArt;
            return int(QDialog::Rejected);
        });
        ShowModal(&l);
        EXPECT_EQ(letter, QStringLiteral("A"));
        EXPECT_EQ(script.shown, QStringList({QStringLiteral("frmListArticle"), QStringLiteral("frmArticle")}));
        EXPECT_EQ(openedOn, -1);
    }
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QStringLiteral(" | ")).toStdString();
}

// An article created by another window while the list stays open is in the
// list once the list has the keyboard again.
TEST_F(ArticleList, AnArticleCreatedElsewhereShowsWhenTheListIsBackInFront) {
    MsgBoxScript box;
    TfrmListArticle l;
    l.show();
    QApplication::setActiveWindow(&l);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&l));
    ASSERT_EQ(l.List->rowCount(), 5);
    l.List->refresh(QVariant(3));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    art(6, "", "AAA NOUVEAU", "R6", 10, 1, "2026-06-10");
    EXPECT_EQ(l.List->rowCount(), 5);
    other.hide();
    QApplication::setActiveWindow(&l);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&l));
    QApplication::processEvents();
    EXPECT_EQ(l.List->rowCount(), 6);
    // Still on the row it stood on.
    EXPECT_EQ(l.List->currentValue(QStringLiteral("ID_ART")).toLongLong(), 3);
    l.close();
}

namespace {
// The columns of `grid` whose text is cut in some shown row: "field (needs
// N px, has M)".
QStringList cutColumns(TListFrame& list, const QStringList& fields) {
    QStringList cut;
    TDBGrid* grid = list.grid();
    const QFontMetrics fm(grid->font());
    for (const QString& field : fields) {
        const int c = grid->columnOfField(field);
        if (c < 0 || grid->isColumnHidden(c)) continue;
        int need = 0;
        for (int r = 0; r < list.rowCount(); ++r)
            need = std::max(need, fm.horizontalAdvance(grid->model()->index(r, c).data().toString()));
        if (grid->columnWidth(c) < need + 8)
            cut << QStringLiteral("%1 (needs %2 px, has %3)").arg(field).arg(need).arg(grid->columnWidth(c));
    }
    return cut;
}
} // namespace

// The stock moves' designations and reasons are sized to their texts within
// the grid's width: the shorter whole, the longer taking the rest, both whole
// once the window has the room.
TEST_F(ArticleList, TheStockMovesShowTheirReasonsWhole) {
    exec(
        QStringLiteral("UPDATE FART SET DESIG='EAU MINERALE NATURELLE SAIDA BOUTEILLE 1,5 L PACK DE 6' WHERE "
                       "ID_ART=3"));
    exec(
        QStringLiteral("INSERT INTO MVT_STK (ID_MVT, ID_ART, DATE_MVT, SENS, QTE, LIBELLE) VALUES (1, 3, "
                       "CURRENT_DATE, 1, -2, 'CASSE CONSTATEE LORS DE L''INVENTAIRE')"));
    conn().Commit();
    TfrmListMvtStk moves;
    moves.show();
    QCoreApplication::processEvents();
    // Where both cannot be whole, the shorter is and the longer takes the rest.
    EXPECT_EQ(cutColumns(*moves.List, {QStringLiteral("LIBELLE")}).join(u';').toStdString(), "");
    const int desig = moves.List->grid()->columnOfField(QStringLiteral("DESIG"));
    EXPECT_GT(moves.List->grid()->columnWidth(desig), 200);
    moves.resize(1100, moves.height());
    QCoreApplication::processEvents();
    moves.List->refresh();
    EXPECT_EQ(cutColumns(*moves.List, {QStringLiteral("DESIG"), QStringLiteral("LIBELLE")}).join(u';').toStdString(),
              "");
}
