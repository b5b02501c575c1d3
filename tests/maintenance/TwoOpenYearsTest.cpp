// Two years open at once: the next year made by the program's own creation,
// both years worked in after it, then the closing. Every record the closed
// year carries a figure for reaches the next year as its own record, whatever
// ids the two years drew meanwhile; what is saved in the closed year while a
// step runs is carried; loyalty points are carried once; the creation copies
// what the next year needs and opens nothing with a two-year-old figure.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include "MaintenanceFixture.h"
#include "core/UDM.h"
#include "maintenance/UCloture.h"
#include "masterdata/UClient.h"
#include "masterdata/UFour.h"
#include "maintenance/YearClosing.h"
#include "money/Figures.h"
#include "reports/Costing.h"
#include "reports/URptListArtPer.h"
#include "support/ListingRun.h"
#include "support/Rows.h"

using namespace mtest;

namespace {

class TwoOpenYearsTest : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        if (HasFatalFailure()) return;
        // The till ticket of the lines below.
        rows::Ticket(dm->NARDEX, 1, QDate(2024, 3, 1), {{"ID_CLIENT", "5"}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}});
        for (const char* sql : {
                 "UPDATE T_PARAMS SET CA_POINT = 100, VAL_POINT = 1, USE_PACK = 0",
                 "UPDATE FART SET NOT_FIDEL = 0 WHERE ID_ART = 3",
                 "UPDATE FCL SET OLDSOLDE = 1000, OLD_NB_POINT = 10, NB_POINT = 60 WHERE ID_CLIENT = 5",
                 "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (1, 1, 3, 1, 5000)",
                 "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
                 "VALUES (1, 5, '2024-04-01', '09:00:00', 200, 0, '')",
                 // what the creation copies besides the parties and articles
                 "INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (5, 3, 40, 12)",
                 "INSERT INTO T_RACCOURCIS (ID_RACC, ID_ART, T_CTRL, T_LETTER) VALUES (4, 3, 0, 2)",
                 "INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (9, 1, 3)",
                 "UPDATE RAPPORT SET VISIBLE = 0 WHERE NO_RAPPORT = (SELECT MIN(NO_RAPPORT) FROM RAPPORT)",
                 // serial numbers: SN-1 bought and sold, SN-2 bought only, on documents of id 1
                 "INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, ID_ART, NO_SERIE, NOFACT, DFACT) "
                 "VALUES (1, 0, 3, 'SN-1', '000001', '2024-02-01')",
                 "INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, ID_ART, NO_SERIE, NOFACT, DFACT) "
                 "VALUES (1, 0, 3, 'SN-2', '000001', '2024-02-01')",
                 "INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, ID_ART, NO_SERIE, NOFACT, DFACT) "
                 "VALUES (1, 1, 3, 'SN-1', '000001', '2024-03-01')",
             })
            exec(QString::fromUtf8(sql));
        // The next year, made as the user makes it: opened once.
        WorkingContext& wc = WC();
        closedName = wc.DatabaseName;
        nextName = wc.DossierDataDir + QStringLiteral("D01_NARDEX_2025.FDB");
        dm->CloseDatabase();
        useYear(2025);
        {
            MsgBoxScript box({}, mrYes);
            ASSERT_TRUE(dm->OpenDatabase()) << dm->LastError.toStdString();
        }
        dm->CloseDatabase();
        useYear(2024);
        ASSERT_TRUE(dm->OpenDatabase()) << dm->LastError.toStdString();
        next.Open(nextName, wc.DbUser, wc.DbPassword);
    }
    void TearDown() override {
        if (next.IsOpen()) next.Close();
        MaintenanceTest::TearDown();
    }
    void useYear(int year) {
        WorkingContext& wc = WC();
        wc.ExerciseYear = year;
        wc.DatabaseFileName = QStringLiteral("D01_NARDEX_%1.FDB").arg(year);
        wc.DatabaseName = wc.DossierDataDir + wc.DatabaseFileName;
    }
    void execNext(const QString& sql) {
        next.ExecuteImmediate(sql);
        next.Commit();
    }
    QString nextValue(const QString& sql) {
        fb::Query q(next, sql);
        q.Open();
        const QString v = q.Eof()        ? QStringLiteral("none")
            : q.FieldByIndex(0).IsNull() ? QStringLiteral("null")
                                         : q.FieldByIndex(0).AsString();
        q.Close();
        next.Commit();
        return v;
    }
    QStringList nextRows(const QString& sql) {
        QStringList out = rows::SortedTexts(next, sql);
        next.Commit();
        return out;
    }
    // Draws the next id of `generator` in the year of `c`.
    static qint64 drawn(fb::Connection& c, const char* generator) {
        fb::Query q(c, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(QLatin1String(generator)));
        q.Open();
        const qint64 id = q.FieldByIndex(0).AsInteger();
        q.Close();
        c.Commit();
        return id;
    }
    // Runs every step of the closing through its window ("Tout transférer",
    // last purchase price), answering Yes; the messages it showed.
    QStringList closeThroughTheWindow() {
        MsgBoxScript box({}, mrYes);
        TfrmCloture frm;
        frm.FormShow();
        EXPECT_TRUE(frm.Connected());
        frm.btnAllClick();
        frm.rdLastPrice->click();
        frm.btnOkClick();
        frm.reject();
        if (!next.IsOpen()) next.Open(nextName, WC().DbUser, WC().DbPassword);
        return box.texts();
    }
    QString closedName, nextName;
    fb::Connection next;
};

// The creation: the tables the next year needs, the report catalogue as the
// dossier left it, the openings and points as provisional, the serials in
// stock without the old year's document ids, and ids drawn apart.
TEST_F(TwoOpenYearsTest, TheCreationCopiesWhatTheNextYearNeedsAndNothingTwoYearsOld) {
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_CLIENT, ID_ART, QTE_C, QTE_P FROM T_QUOTA_CLT")),
              QStringList{"5|3|40|12"});
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_RACC, ID_ART, T_CTRL, T_LETTER FROM T_RACCOURCIS")),
              QStringList{"4|3|0|2"});
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_GOND, NUM, ID_ART FROM T_SMALL_GOND")), QStringList{"9|1|3"});
    // The catalogue: the dossier's own, once.
    EXPECT_EQ(nextRows(QStringLiteral("SELECT NO_RAPPORT, VISIBLE FROM RAPPORT")),
              rows::SortedTexts(dm->NARDEX, QStringLiteral("SELECT NO_RAPPORT, VISIBLE FROM RAPPORT")));
    EXPECT_EQ(nextValue(QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE VISIBLE = 0")), "1");
    // 2024 opened at 1 000.00: 2025 reads nothing of it before the closing.
    EXPECT_EQ(nextValue(QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = 5")), "0");
    EXPECT_EQ(nextValue(QStringLiteral("SELECT NB_POINT || '|' || OLD_NB_POINT FROM FCL WHERE ID_CLIENT = 5")),
              "60.00|60.00");
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_FACT, TYPE_ID, NO_SERIE, NOFACT FROM T_NO_SERIE")),
              QStringList{"0|0|SN-2|000001"});
    // Each year's next customer, article, loan party and code-table id.
    for (const char* generator : {"GEN_ID_CLIENT", "GEN_ID_FOUR", "GEN_ID_ART", "GEN_ID_TIERS", "GEN_ID_TABLE"}) {
        const qint64 old = drawn(dm->NARDEX, generator), fresh = drawn(next, generator);
        EXPECT_GE(fresh - old, 500) << generator;
    }
}

// Records made in the old year after the split reach the next year under
// their own ids; one whose id the next year gave to another record is carried
// under a new id, the end message naming both; a second closing adds nothing.
TEST_F(TwoOpenYearsTest, EveryRecordMadeAfterTheSplitKeepsItsFigureOnItsOwnRecord) {
    // Made in 2025 first, then in 2024: the same generators' next values.
    execNext(
        QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (NEXT VALUE FOR GEN_ID_CLIENT, "
                       "'AUTRE CLIENT 2025')"));
    execNext(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (0, 'DEPOT SUD 2025')"));
    execNext(QStringLiteral("INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (0, 1, 'PALETTE 2025')"));
    const qint64 late = drawn(dm->NARDEX, "GEN_ID_CLIENT");
    for (const QString& sql : {
             QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (%1, 'CLIENT TARDIF 2024', 500)")
                 .arg(late),
             QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA) "
                            "VALUES (40, '000040', '2024-12-28', '10:00:00', %1, 0, 1, 708.50, 0)")
                 .arg(late),
             QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR) "
                            "VALUES (40, 1, 3, 1, 708.50, 1)"),
             QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (0, 'DEPOT NORD 2024')"),
             QStringLiteral("INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (0, 2, 'BOUTEILLE 2024')"),
             QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (NEXT VALUE FOR GEN_ID_ART, "
                            "'ARTICLE TARDIF 2024', 150)"),
             QStringLiteral("INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (NEXT VALUE FOR GEN_ID_TIERS, "
                            "'PRETEUR 2024')"),
         })
        exec(sql);
    const qint64 depot = scalar(QStringLiteral("SELECT ID_DEPOT FROM FDEPOT WHERE LIBELLE = 'DEPOT NORD 2024'"));
    const qint64 pack = scalar(QStringLiteral("SELECT ID_EMB FROM FEMB WHERE LIBELLE = 'BOUTEILLE 2024'"));
    const qint64 article = scalar(QStringLiteral("SELECT ID_ART FROM FART WHERE DESIG = 'ARTICLE TARDIF 2024'"));
    const qint64 party = scalar(QStringLiteral("SELECT ID_TIERS FROM T_TIERS WHERE NOM = 'PRETEUR 2024'"));
    for (const QString& sql : {
             QStringLiteral("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
                            "VALUES (1, '2024-12-20', %1, 1, 30, %2)")
                 .arg(article)
                 .arg(depot),
             QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 5, %1, 7)").arg(pack),
             QStringLiteral("INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT) "
                            "VALUES (1, %1, 0, 0, '2024-12-01', 15000)")
                 .arg(party),
         })
        exec(sql);
    // A record 2025 made at an id the old year then used for another (a year
    // made before ids were kept apart): its article.
    const qint64 clash = drawn(dm->NARDEX, "GEN_ID_ART");
    execNext(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (%1, 'ARTICLE 2025')").arg(clash));
    exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (%1, 'ARTICLE 2024', 80)").arg(clash));
    exec(QStringLiteral("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
                        "VALUES (2, '2024-12-21', %1, 1, 4, 1)")
             .arg(clash));

    const QStringList said = closeThroughTheWindow();
    ASSERT_FALSE(said.isEmpty());
    const QString end = said.last();
    EXPECT_TRUE(
        end.startsWith(QStringLiteral("Le transfert des soldes clients, fournisseurs, articles et "
                                      "Prêts/Emprunts est terminé !")))
        << end.toStdString();
    EXPECT_TRUE(end.contains(QStringLiteral("« ARTICLE 2024 »")) && end.contains(QStringLiteral("« ARTICLE 2025 »")))
        << end.toStdString();

    const auto figures = [&] {
        return QStringList{
            nextValue(QStringLiteral("SELECT NOM || '|' || OLDSOLDE FROM FCL WHERE ID_CLIENT = %1").arg(late)),
            nextValue(QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE NOM = 'AUTRE CLIENT 2025'")),
            nextValue(QStringLiteral("SELECT LIBELLE FROM FDEPOT WHERE ID_DEPOT = %1").arg(depot)),
            nextValue(QStringLiteral("SELECT LIBELLE FROM FEMB WHERE ID_EMB = %1").arg(pack)),
            nextValue(QStringLiteral("SELECT QTE FROM SLD_EMB WHERE ID_TIERS = 5 AND ID_EMB = %1").arg(pack)),
            nextValue(QStringLiteral("SELECT DESIG || '|' || QT_ST FROM FART WHERE ID_ART = %1").arg(article)),
            nextValue(QStringLiteral("SELECT QTE || '|' || P_UNIT FROM T_STK_INIT WHERE ID_ART = %1 AND ID_DEPOT = %2")
                          .arg(article)
                          .arg(depot)),
            nextValue(QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_ART = %1 AND ID_DEPOT = %2")
                          .arg(article)
                          .arg(depot)),
            nextValue(QStringLiteral("SELECT NOM FROM T_TIERS WHERE ID_TIERS = %1").arg(party)),
            nextValue(QStringLiteral("SELECT MONTANT FROM T_PRET WHERE ID_PRET = 0 AND ID_TIERS = %1").arg(party)),
            // the clash: 2025's article keeps its id and no stock, 2024's comes under another
            nextValue(QStringLiteral("SELECT DESIG || '|' || QT_ST FROM FART WHERE ID_ART = %1").arg(clash)),
            nextValue(QStringLiteral("SELECT COUNT(*) || '|' || MIN(A.QT_ST) FROM FART A WHERE A.DESIG = "
                                     "'ARTICLE 2024' AND A.ID_ART <> %1")
                          .arg(clash)),
        };
    };
    const QStringList once = figures();
    EXPECT_EQ(once,
              (QStringList{"CLIENT TARDIF 2024|1208.50", "null", "DEPOT NORD 2024", "BOUTEILLE 2024", "7",
                           "ARTICLE TARDIF 2024|30.0000", "30.0000|150.00", "30", "PRETEUR 2024", "15000",
                           "ARTICLE 2025|0.0000", "1|4.0000"}));
    // A late document, and the closing again: nothing added twice.
    exec(QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
                        "VALUES (2, %1, '2024-12-30', '09:00:00', 8.50, 0, '')")
             .arg(late));
    closeThroughTheWindow();
    QStringList twice = once;
    twice[0] = QStringLiteral("CLIENT TARDIF 2024|1200.00");
    EXPECT_EQ(figures(), twice);
}

// Saves committed in the closed year by another attachment while a step
// writes are carried: the step reads the year again before it commits.
TEST_F(TwoOpenYearsTest, WhatAnotherAttachmentSavesDuringAStepIsCarried) {
    fb::Connection other;
    other.Open(closedName, WC().DbUser, WC().DbPassword);
    MsgBoxScript box({}, mrYes);
    TfrmCloture frm;
    frm.FormShow();
    ASSERT_TRUE(frm.Connected());
    bool saved = false;
    frm.OnRow = [&](int) {
        if (saved) return;
        saved = true;
        other.ExecuteImmediate(
            QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, "
                           "ID) VALUES (7, 5, '2024-12-30', '11:00:00', 300, 0, '')"));
        other.Commit();
    };
    frm.btnClientClick();
    EXPECT_TRUE(saved);
    // The money services' figure at 31/12, the payment of 300.00 in it.
    const Money balance =
        Figures(dm->NARDEX, 2024).PartyBalanceAt(PartySide::Customer, 5, QDate(2024, 12, 31), QTime());
    dm->NARDEX.Commit();
    EXPECT_EQ(Money::fromString(nextValue(QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = 5"))),
              balance.roundDecimals(2));

    saved = false;
    frm.OnRow = [&](int) {
        if (saved) return;
        saved = true;
        other.ExecuteImmediate(
            QStringLiteral("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
                           "VALUES (9, '2024-12-30', 3, 1, 5, 1)"));
        other.Commit();
    };
    frm.BtnArtClick();
    frm.rdFichePrice->click();
    frm.btnOkClick();
    EXPECT_TRUE(saved);
    const Money stock = Figures(dm->NARDEX, 2024).ArticleStockAt(3, QDate(2024, 12, 31));
    dm->NARDEX.Commit();
    EXPECT_EQ(Money::fromString(nextValue(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 3"))), stock);
    frm.reject();
    other.Close();
}

// The next year made from this one shows its opening balances as
// provisional until the closing wrote them, in the customer's and the
// supplier's record; the closing's steps remove the mark, each its own.
TEST_F(TwoOpenYearsTest, TheNextYearsOpeningsReadAsProvisionalUntilTheClosing) {
    // The record's field column, the note shown or not: "name field width x
    // window width".
    QStringList columns;
    const auto column = [&](QDialog& w) {
        QApplication::processEvents();
        const QWidget* name = w.findChild<QWidget*>(QStringLiteral("edNom"));
        columns << QStringLiteral("%1 x %2").arg(name ? name->width() : -1).arg(w.width());
    };
    const auto notes = [&]() {
        dm->CloseDatabase();
        useYear(2025);
        EXPECT_TRUE(dm->OpenDatabase()) << dm->LastError.toStdString();
        QStringList out;
        {
            TfrmClient client;
            client.show();
            const QLabel* note = client.findChild<QLabel*>(QStringLiteral("lOldSoldeNote"));
            out << (note ? (note->isHidden() ? QStringLiteral("-") : note->text()) : QStringLiteral("absent"));
            column(client);
            client.reject();
        }
        {
            TfrmFour supplier;
            supplier.show();
            const QLabel* note = supplier.findChild<QLabel*>(QStringLiteral("lOldSoldeNote"));
            out << (note ? (note->isHidden() ? QStringLiteral("-") : note->text()) : QStringLiteral("absent"));
            column(supplier);
            supplier.reject();
        }
        dm->CloseDatabase();
        useYear(2024);
        EXPECT_TRUE(dm->OpenDatabase()) << dm->LastError.toStdString();
        return out;
    };
    const QString provisional = QStringLiteral("Provisoire : l'exercice 2024 n'est pas encore clôturé");
    EXPECT_EQ(notes(), (QStringList{provisional, provisional}));
    // The customers' step alone: the suppliers' openings wait for theirs.
    {
        MsgBoxScript box({}, mrYes);
        TfrmCloture frm;
        frm.FormShow();
        ASSERT_TRUE(frm.Connected());
        frm.btnClientClick();
        frm.reject();
    }
    EXPECT_EQ(notes(), (QStringList{"-", provisional}));
    closeThroughTheWindow();
    EXPECT_EQ(notes(), (QStringList{"-", "-"}));
    // The note never widens the records: each keeps its fields' width
    // (client, supplier; shown, shown, hidden).
    ASSERT_EQ(columns.size(), 6);
    EXPECT_EQ(columns[0], columns[4]) << "customer " << columns.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(columns[1], columns[5]) << "supplier " << columns.join(QLatin1Char(' ')).toStdString();
    // and the stock's and the loans' with theirs
    EXPECT_EQ(nextValue(QStringLiteral("SELECT COUNT(*) FROM T_OPENING_PENDING")), "0");
}

// Points earned before the creation and after it are carried once.
TEST_F(TwoOpenYearsTest, LoyaltyPointsAreCarriedOnce) {
    // A late ticket of 3 000.00: 30 points more in 2024 (60 + 30).
    rows::Ticket(dm->NARDEX, 2, QDate(2024, 12, 29), {{"ID_CLIENT", "5"}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}});
    exec(QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (2, 1, 3, 1, 3000)"));
    fb::Connection closed;
    closed.Open(closedName, WC().DbUser, WC().DbPassword);
    {
        YearClosing closing(closed, next, 2024);
        ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
    }
    EXPECT_EQ(nextValue(QStringLiteral("SELECT NB_POINT || '|' || OLD_NB_POINT FROM FCL WHERE ID_CLIENT = 5")),
              "90.00|90.00");
    closed.Close();
}

// A year made from the next one is named with what to do, at the opening.
TEST_F(TwoOpenYearsTest, ALaterYearIsNamedWithTheOrderToFollow) {
    ASSERT_TRUE(QFile::copy(nextName, WC().DossierDataDir + QStringLiteral("D01_NARDEX_2026.FDB")));
    MsgBoxScript box({}, mrYes);
    TfrmCloture frm;
    frm.FormShow();
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(box.texts().first(),
              QStringLiteral("L'exercice 2026 existe déjà : ce que cette clôture change dans l'exercice 2025 "
                             "n'atteint l'exercice 2026 qu'en clôturant ensuite l'exercice 2025 (F8 sur 2025, puis "
                             "« Clôturer Exercice »)."));
    frm.reject();
}

// The expiry dates the closed year's stock holds reach the next year's opening
// stock: a batch bought in the old year that expires in the new one is listed
// there once expired, and the opening's rows of one article still make one
// cost layer.
TEST_F(TwoOpenYearsTest, TheOpeningStockKeepsItsExpiryDates) {
    // A perishable article both years know.
    const QString yoghurt =
        QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_HA, IS_PERISSABLE) VALUES (7, 'YAOURT', 20, 1)");
    exec(yoghurt);
    execNext(yoghurt);
    for (const char* sql : {
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA) "
             "VALUES (30, '000030', '2024-11-01', '08:00:00', 3, 0, 1, 200, 0)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT, DLC) "
             "VALUES (30, 1, 7, 10, 20, 1, 1, '2025-02-01')",
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA) "
             "VALUES (31, '000031', '2024-11-20', '08:00:00', 3, 0, 1, 120, 0)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT, DLC) "
             "VALUES (31, 1, 7, 6, 20, 1, 1, '2025-06-30')",
             "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA) "
             "VALUES (41, '000041', '2024-12-01', '10:00:00', 5, 0, 1, 75, 0)",
             "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (41, 1, 7, 2.5, 30, 1, 1)",
         })
        exec(QString::fromUtf8(sql));
    // 16 bought less 2.5 sold: 13.5 held, the newest expiry first (6 till
    // 30/06/2025, 7.5 till 01/02/2025).
    const Money stock = Figures(dm->NARDEX, 2024).ArticleStockAt(7, QDate(2024, 12, 31));
    dm->NARDEX.Commit();
    ASSERT_EQ(stock, Money::fromString(QStringLiteral("13.5")));
    closeThroughTheWindow();
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_DEPOT, DLC, QTE FROM T_STK_INIT WHERE ID_ART = 7")),
              (QStringList{"-1|01/02/2025|7.5", "-1|30/06/2025|6"}));
    const auto expired = [&](const QDate& at) {
        TfrmRptListArtPer rpt(&next);
        rpt.DateF = at;
        const auto pages = RunListingHeadless(rpt);
        QStringList rows;
        if (!pages) return rows;
        QStringList ids, dates, quantities;
        for (const report::Page& p : pages->pages) {
            for (const report::Item* i : p.allNamed(QStringLiteral("dbID_ART"))) ids << i->text;
            for (const report::Item* i : p.allNamed(QStringLiteral("dbDLC"))) dates << i->text;
            for (const report::Item* i : p.allNamed(QStringLiteral("dbQTE"))) quantities << i->text;
        }
        for (int i = 0; i < ids.size() && i < dates.size() && i < quantities.size(); ++i)
            rows << ids[i] + QLatin1Char('|') + dates[i] + QLatin1Char('|') + quantities[i];
        next.Commit();
        return rows;
    };
    EXPECT_EQ(expired(QDate(2025, 1, 31)), QStringList());
    EXPECT_EQ(expired(QDate(2025, 2, 28)), QStringList{"7|01/02/2025|7.50"});
    EXPECT_EQ(expired(QDate(2025, 7, 1)), (QStringList{"7|01/02/2025|7.50", "7|30/06/2025|6.00"}));
    // The margins' costing opens the article with its whole stock.
    const costing::CostData costs = costing::LoadCostData(next, costing::CostSource::Invoices, QDate(2025, 1, 1));
    next.Commit();
    ASSERT_TRUE(costs.of(7).opening.has_value());
    EXPECT_EQ(*costs.of(7).opening, (costing::Layer{stock, Money(20)}));
}

// The last purchase price comes from a purchase, never from a purchase
// credit note; the average cost counts the credit note's units as returned.
TEST_F(TwoOpenYearsTest, ThePurchasePricesOfTheStockComeFromPurchases) {
    for (const char* sql : {
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA) "
             "VALUES (30, '000030', '2024-05-01', '08:00:00', 3, 0, 1, 1000, 0)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (30, 1, 3, 10, 100, 1, 1)",
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA) "
             "VALUES (31, '000031', '2024-06-01', '08:00:00', 3, 0, -1, 800, 0)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (31, 1, 3, 4, 200, -1, 1)",
         })
        exec(QString::fromUtf8(sql));
    fb::Connection closed;
    closed.Open(closedName, WC().DbUser, WC().DbPassword);
    YearClosing closing(closed, next, 2024);
    for (const StockValuation v : {StockValuation::LastPrice, StockValuation::AverageCost}) {
        for (const YearClosing::StockRow& r : closing.FinalStock(v))
            if (r.article == 3) {
                EXPECT_EQ(r.price, Money::fromString(QStringLiteral("100"))) << int(v);
            }
        closed.Commit();
    }
    closed.Close();
}

} // namespace

namespace {

// What the closing does not carry and the two years now hold differently
// (a price, a setting changed in the old year after the split) is named in
// the end message of the window's first step, once.
TEST_F(TwoOpenYearsTest, WhatDiffersAndIsNotCarriedIsNamedOnce) {
    // Two users both years know, and a second article.
    for (const char* sql : {
             "INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, IS_BLOQUED, TYPE_USER) VALUES (7, 'CAISSIER', 1, 0, 1)",
             "INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, IS_BLOQUED, TYPE_USER) VALUES (8, 'VENDEUR', 1, 0, 1)",
             "INSERT INTO FART (ID_ART, DESIG) VALUES (4, 'JUS 1L')",
         }) {
        exec(QString::fromUtf8(sql));
        execNext(QString::fromUtf8(sql));
    }
    exec(QStringLiteral("UPDATE FART SET P_VENTE = 99 WHERE ID_ART = 3"));
    exec(QStringLiteral("UPDATE T_PARAMS SET DEF_TVA = 9"));
    // A first extra barcode, a user blocked, a user made: in the old year only.
    exec(QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (1, 4, '6130000000444')"));
    exec(QStringLiteral("UPDATE T_USERS SET IS_BLOQUED = 1 WHERE ID_USER = 7"));
    exec(QStringLiteral(
        "INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, IS_BLOQUED, TYPE_USER) VALUES (9, 'STAGIAIRE', 1, 0, 1)"));
    MsgBoxScript box({}, mrYes);
    TfrmCloture frm;
    frm.FormShow();
    ASSERT_TRUE(frm.Connected());
    frm.btnPretClick();
    const QString end = box.texts().last();
    EXPECT_TRUE(end.startsWith(QStringLiteral("Le transfert des soldes Prêts/Emprunts est terminé !")))
        << end.toStdString();
    EXPECT_TRUE(end.contains(QStringLiteral("prix ou code-barres de 1 article(s) : « EAU 1.5L »")))
        << end.toStdString();
    EXPECT_TRUE(end.contains(QStringLiteral("paramètres du dossier : DEF_TVA"))) << end.toStdString();
    for (const char* said : {"codes-barres supplémentaires de 1 article(s) : « JUS 1L »",
                             "blocage, accès ou mot de passe de 1 utilisateur(s) : « CAISSIER »",
                             "1 utilisateur(s) absent(s) de l'exercice suivant : « STAGIAIRE »"})
        EXPECT_TRUE(end.contains(QString::fromUtf8(said))) << said << "\n" << end.toStdString();
    frm.btnPretClick();
    EXPECT_EQ(box.texts().last(), QStringLiteral("Le transfert des soldes Prêts/Emprunts est terminé !"));
    frm.reject();
}

} // namespace
