// The year closing: each step's rows in the next year against the money
// services' figures of the closed year, a step run twice, stops and failures
// that leave the next year as it was, a missing or unfinished next year, and
// the rights.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QTableWidget>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include "MaintenanceFixture.h"
#include "core/MenuRegistry.h"
#include "core/UDM.h"
#include "maintenance/Register.h"
#include "maintenance/UCloture.h"
#include "maintenance/YearClosing.h"
#include "masterdata/UDetEmb.h"
#include "masterdata/UEmballage.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListEmb.h"
#include "masterdata/UListFour.h"
#include "money/Figures.h"
#include "money/Loans.h"
#include "reports/URptBenCaisse.h"
#include "reports/URptCumul_Cr_Emb.h"
#include "reports/URptSit_Cons_G.h"
#include "reports/URptSit_Consigne.h"
#include "reports/URptSit_Consigne_D.h"
#include "reports/URptListArtEv.h"
#include "reports/URptSortie_Clt_Art.h"
#include "support/ListingRun.h"
#include "platform/SafeFiles.h"
#include "support/Rows.h"
#include "support/StopPoint.h"
#include "ui/Mnemonics.h"

using namespace mtest;

namespace {

// Each message without what a step's end adds after a blank line (the
// records added, what the two years hold differently).
QStringList firstParts(const QStringList& texts) {
    QStringList out;
    for (const QString& t : texts) out << t.section(QStringLiteral("\r\r"), 0, 0);
    return out;
}

QStringList printedTexts(const report::ReportPages& pages, const char* name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QLatin1String(name))) l << i->text;
    return l;
}

// The closed year 2024 (the fixture's open dossier) with a small year of
// business, and its next year 2025 beside it in the data folder.
class YearClosingTest : public ClosingYearsTest {
protected:
    void SetUp() override {
        ClosingYearsTest::SetUp();
        if (HasFatalFailure()) return;
        // The till ticket of the lines below.
        rows::Ticket(dm->NARDEX, 1, QDate(2024, 6, 1), {{"ID_CLIENT", "6"}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}});
        for (const char* sql : {
                 "UPDATE T_PARAMS SET CA_POINT = 100, VAL_POINT = 1, USE_PACK = 0",
                 "INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE, OLD_NB_POINT) VALUES (6, 'CLIENT B', 100, 2)",
                 "INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (1, 1, 'BOUTEILLE')",
                 "INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (2, 2, 'CAISSE')",
                 "UPDATE FEMB SET ID_EMB = NO_ORD", // the insert trigger gave them ids of its own
                 "UPDATE FART SET ID_EMBALLAGE = 1, P_HA = 11, NOT_FIDEL = 0 WHERE ID_ART = 3",
                 "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (4, 'JAMAIS ACHETÉ', 7)",
                 "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (7, 'SOLDE NUL', 5)",
                 "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (8, 'NÉGATIF', 9)",
                 "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (9, 'ACHAT À ZÉRO', 6)",
                 // sales: customer 6, 4 of article 3 and 3 of article 8 (never in stock)
                 "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA) "
                 "VALUES (10, '000010', '2024-03-01', '10:00:00', 6, 0, 1, 200, 38)",
                 "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (10, 1, 3, 4, 50, 1, 1)",
                 "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (10, 2, 8, 3, 10, 1, 1)",
                 // a payment in cash, and a financial credit note booked on credit
                 "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
                 "VALUES (1, 6, '2024-04-01', '09:00:00', 50, 0, '')",
                 "INSERT INTO FENT_AF (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB) "
                 "VALUES (1, '00001', '2024-05-01', 6, 2, -1, -30, 0, 0, 0)",
                 "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
                 "VALUES (2, 6, '2024-05-01', '09:00:00', 30, 1, 'AF00001')",
                 // a till ticket of customer 6: 2 of article 3 for 300 (3 points)
                 "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (1, 1, 3, 2, 150)",
                 // customer packaging: 3 crates opened with, the 4 bottles given all returned
                 "INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 6, 2, 3)",
                 "INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, DFACT) VALUES (1, 6, '2024-07-01')",
                 "INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (1, 1, 4)",
                 // purchases of article 3 at 12 then 15, and of article 9 at 0
                 "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA) "
                 "VALUES (20, '000020', '2024-02-01', '08:00:00', 3, 0, 1, 1000, 190)",
                 "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (20, 1, 3, 10, 12, 1, "
                 "1)",
                 "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA) "
                 "VALUES (21, '000021', '2024-06-01', '08:00:00', 3, 0, 1, 0, 0)",
                 "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (21, 1, 3, 10, 15, 1, "
                 "1)",
                 "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (21, 2, 9, 1, 0, 1, "
                 "1)",
                 "INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, ID) "
                 "VALUES (1, 3, '2024-03-01', '09:00:00', 190, 0, '')",
                 "INSERT INTO FENT_AF_FR (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB) "
                 "VALUES (1, '00001', '2024-03-02', 3, 2, 1, 100, 0, 0, 0)",
                 "INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, ID) "
                 "VALUES (2, 3, '2024-03-02', '09:00:00', 100, 1, 'AF_F00001')",
                 // stock moves: article 4 never bought, article 7 back to zero
                 "INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) VALUES (1, '2024-01-05', 4, 1, "
                 "5, 1)",
                 "INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) VALUES (2, '2024-01-05', 7, 1, "
                 "2, 1)",
                 "INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) VALUES (3, '2024-02-05', 7, 0, "
                 "-2, 1)",
                 // the till and an expense
                 "DELETE FROM SOLDE_CAISSE",
                 "INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (0, 500)",
                 "INSERT INTO FDEP (ID_DEP, DATE_DEP, TIME_DEP, MONTANT) VALUES (1, '2024-08-01', '10:00:00', 20)",
                 // loans: party 1 lent 1000 and got 400 back; party 2 lent us 5000, 2000 repaid
                 "INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (1, 'PRÊTEUR')",
                 "INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (2, 'BANQUE')",
                 "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT) "
                 "VALUES (1, 1, 0, 0, '2024-01-10', 1000)",
                 "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT) "
                 "VALUES (2, 1, 0, 1, '2024-02-10', 400)",
                 "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT) "
                 "VALUES (3, 2, 1, 1, '2024-01-10', 5000)",
                 "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT) "
                 "VALUES (4, 2, 1, 0, '2024-03-10', 2000)",
                 "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT) "
                 "VALUES (5, 2, 0, 0, '2024-03-10', 100)",
                 "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT) "
                 "VALUES (6, 2, 0, 1, '2024-04-10', 100)",
             })
            exec(QString::fromUtf8(sql));

        // The next year: the same parties and articles, points of its own, and
        // what an earlier closing left there.
        openNextYear();
        if (HasFatalFailure()) return;
        for (const char* sql : {
                 "INSERT INTO FCL (ID_CLIENT, NOM, NB_POINT, OLD_NB_POINT) VALUES (5, 'ÉPICERIE DU CENTRE', 0, 0)",
                 "INSERT INTO FCL (ID_CLIENT, NOM, NB_POINT, OLD_NB_POINT) VALUES (6, 'CLIENT B', 7, 0)",
                 "INSERT INTO FFR (ID_FOUR, NOM) VALUES (3, 'GROSSISTE EST')",
                 "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (3, 'EAU 1.5L', 0)",
                 "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (4, 'JAMAIS ACHETÉ', 0)",
                 "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (7, 'SOLDE NUL', 0)",
                 // the packaging types and loan parties, as the year's build copies them
                 "INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (1, 1, 'BOUTEILLE')",
                 "INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (2, 2, 'CAISSE')",
                 "UPDATE FEMB SET ID_EMB = NO_ORD",
                 "INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (1, 'PRÊTEUR')",
                 "INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (2, 'BANQUE')",
                 "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (8, 'NÉGATIF', 0)",
                 "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (9, 'ACHAT À ZÉRO', 0)",
                 "INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 5, 1, 99)",
                 "INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('F', 3, 2, 77)",
                 "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, MONTANT) VALUES (0, 1, 0, 0, 999)",
                 "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, MONTANT) VALUES (7, 1, 0, 0, 10)",
             })
            next.ExecuteImmediate(QString::fromUtf8(sql));
        next.Commit();
        openClosedYear();
    }

    QStringList nextRows(const QString& sql) {
        QStringList rows;
        fb::Query q(next, sql);
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList vals;
            for (int i = 0; i < q.FieldCount(); ++i)
                vals << (q.FieldByIndex(i).IsNull() ? QStringLiteral("null") : q.FieldByIndex(i).AsString());
            rows << vals.join(QLatin1Char('|'));
        }
        q.Close();
        next.Commit();
        return rows;
    }
    QMap<QString, QString> nextDigests() { return tableDigests(next); }
};

TEST_F(YearClosingTest, PartiesCarryTheServicesFiguresAndASecondRunGivesTheSameYear) {
    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarrySuppliers(), YearClosing::Outcome::Done);
    const auto once = nextDigests();

    // Party by party, the money services' balance and packaging at 31/12.
    Figures figures(dm->NARDEX, 2024);
    const QDate end(2024, 12, 31);
    for (const auto& [side, table, id] :
         {std::tuple{PartySide::Customer, "FCL", "ID_CLIENT"}, std::tuple{PartySide::Supplier, "FFR", "ID_FOUR"}}) {
        for (const QString& row : nextRows(QStringLiteral("SELECT %1, OLDSOLDE FROM %2").arg(id, table))) {
            const qint64 party = row.section(QLatin1Char('|'), 0, 0).toLongLong();
            EXPECT_EQ(Money::fromString(row.section(QLatin1Char('|'), 1, 1)),
                      figures.PartyBalanceAt(side, party, end, QTime()).roundDecimals(2))
                << table << " " << party;
            for (qint64 emb : {1, 2}) {
                const qint64 expected = figures.PackagingBalance(side, party, end, emb);
                const QStringList stored =
                    nextRows(QStringLiteral("SELECT QTE FROM SLD_EMB WHERE TYPE_TIERS = '%1' AND ID_TIERS = %2 "
                                            "AND ID_EMB = %3")
                                 .arg(TablesOf(side).packagingType)
                                 .arg(party)
                                 .arg(emb));
                EXPECT_EQ(stored, expected ? QStringList{QString::number(expected)} : QStringList())
                    << table << " " << party << " packaging " << emb;
            }
        }
    }
    // The figures themselves: the credit note counted once, the bottles
    // returned cancel out, the supplier's bottles not returned.
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_CLIENT, OLDSOLDE, NB_POINT, OLD_NB_POINT FROM FCL ORDER BY 1")),
              (QStringList{"5|0|0|0", "6|258|12|5"}));
    EXPECT_EQ(nextRows(QStringLiteral("SELECT OLDSOLDE FROM FFR WHERE ID_FOUR = 3")), QStringList{"900"});
    EXPECT_EQ(nextRows(QStringLiteral("SELECT TYPE_TIERS, ID_TIERS, ID_EMB, QTE FROM SLD_EMB ORDER BY 1, 2, 3")),
              (QStringList{"C|6|2|3", "F|3|1|20"}));
    // The till's closing balance opens the next year's till.
    EXPECT_EQ(nextRows(QStringLiteral("SELECT MT_SOLDE FROM SOLDE_CAISSE WHERE ID_CAISSE = 0")),
              QStringList{figures.TillBalanceAt(0, end, QTime()).toString()});
    EXPECT_EQ(nextRows(QStringLiteral("SELECT MT_SOLDE FROM SOLDE_CAISSE WHERE ID_CAISSE = 0")), QStringList{"340"});

    ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarrySuppliers(), YearClosing::Outcome::Done);
    EXPECT_SAME_TABLES(once, nextDigests());
}

TEST_F(YearClosingTest, EachCustomersPointsAreTheOneCustomerRecalculationsFigure) {
    // A customer on the edge of a hundredth of a point (100.00 of turnover a
    // point): tickets of 399.99, 0.0101 x 0.99 = 0.009999 and
    // 0.0001 x 0.01 = 0.000001, each cut to 4 decimals, 399.9999 for 3.99
    // points, where the tickets added uncut would give 400.0000 and 4.00.
    rows::Ticket(dm->NARDEX, 71, QDate(2024, 7, 1), {{"ID_CLIENT", "7"}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}});
    rows::Ticket(dm->NARDEX, 72, QDate(2024, 7, 2), {{"ID_CLIENT", "7"}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}});
    rows::Ticket(dm->NARDEX, 73, QDate(2024, 7, 3), {{"ID_CLIENT", "7"}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}});
    for (const char* sql : {
             "INSERT INTO FCL (ID_CLIENT, NOM, OLD_NB_POINT) VALUES (7, 'EDGE', 0)",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (71, 1, 3, 1, 399.99)",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (72, 1, 3, 0.0101, 0.99)",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (73, 1, 3, 0.0001, 0.01)",
         })
        exec(QString::fromUtf8(sql));
    next.ExecuteImmediate(
        QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, NB_POINT, OLD_NB_POINT) VALUES (7, 'EDGE', 0, 0)"));
    next.Commit();
    Figures figures(dm->NARDEX, 2024);
    const Money edge = figures.ClientLoyaltyPoints(7);
    EXPECT_EQ(edge.toString(2), QStringLiteral("3.99"));
    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
    for (const QString& row : nextRows(QStringLiteral("SELECT ID_CLIENT, OLD_NB_POINT FROM FCL ORDER BY 1"))) {
        const qint64 id = row.section(QLatin1Char('|'), 0, 0).toLongLong();
        EXPECT_EQ(Money::fromString(row.section(QLatin1Char('|'), 1, 1)).toString(2),
                  figures.ClientLoyaltyPoints(id).toString(2))
            << "customer " << id;
    }
}

TEST_F(YearClosingTest, FinalStockIsValuedByTheChosenPriceAndRunsOnce) {
    struct Case {
        StockValuation valuation;
        const char* prices; // articles 3, 4 and 9
    } cases[] = {
        {StockValuation::LastPrice, "15|7|6"},
        {StockValuation::CardPrice, "11|7|6"},
        {StockValuation::AverageCost, "13.5|7|6"},
    };
    Figures figures(dm->NARDEX, 2024);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.valuation));
        YearClosing closing(closed, next, 2024);
        ASSERT_EQ(closing.CarryStock(c.valuation), YearClosing::Outcome::Done);
        ASSERT_EQ(closing.CarryStock(c.valuation), YearClosing::Outcome::Done);
        // Zero stock writes nothing, negative stock is carried, one depot is -1.
        EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, ID_DEPOT, QTE, DATE_SLD, DLC FROM T_STK_INIT ORDER BY 1")),
                  (QStringList{"3|-1|14|01/01/2025|null", "4|-1|5|01/01/2025|null", "8|-1|-3|01/01/2025|null",
                               "9|-1|1|01/01/2025|null"}));
        for (const QString& row : nextRows(QStringLiteral("SELECT ID_ART, QTE FROM T_STK_INIT")))
            EXPECT_EQ(Money::fromString(row.section(QLatin1Char('|'), 1)),
                      figures.ArticleStockAt(row.section(QLatin1Char('|'), 0, 0).toLongLong(), QDate(2024, 12, 31)));
        EXPECT_EQ(nextRows(QStringLiteral("SELECT P_UNIT FROM T_STK_INIT WHERE ID_ART IN (3, 4, 9) ORDER BY ID_ART"))
                      .join(QLatin1Char('|')),
                  QString::fromLatin1(c.prices));
        // The next year's own triggers carried it into its articles, once.
        EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, QT_ST FROM FART ORDER BY 1")),
                  (QStringList{"3|14", "4|5", "7|0", "8|-3", "9|1"}));
    }
}

// One weighted average purchase cost for article 12: opened with 10 at 82.19,
// bought 10 at 97.75 and 20 at 111.71 less 2 % on the line and 2 % on the
// invoice (107.29 net). Net of both discounts with the opening stock at its
// carried price: (821.90 + 977.50 + 2 145.80) / 40 = 98.63 (not the net
// purchases alone, 104.11, nor the gross prices, 107.05). The valued list at
// 31/12, the sales at average cost, the till at its average, the closing's
// carried price and the next year's valued list at 01/01 all read it.
TEST_F(YearClosingTest, OneAverageCostFromTheYearIntoTheNext) {
    // The till ticket of the lines below.
    rows::Ticket(dm->NARDEX, 33, QDate(2024, 6, 2), {{"ID_CLIENT", ""}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}});
    for (const char* sql : {
             "INSERT INTO FART (ID_ART, DESIG, P_HA, TVA) VALUES (12, 'CAFÉ MOULU', 90, 0)",
             "INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, QTE, P_UNIT) VALUES (12, -1, 10, 82.19)",
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, REMISE, MTHT, MTTVA) "
             "VALUES (30, '000030', '2024-03-01', '08:00:00', 3, 0, 1, 0, 977.5, 0)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, REMISE, AVOIR, ID_DEPOT) "
             "VALUES (30, 1, 12, 10, 97.75, 0, 1, 1)",
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, REMISE, MTHT, MTTVA) "
             "VALUES (31, '000031', '2024-04-01', '08:00:00', 3, 0, 1, 2, 2189.52, 0)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, REMISE, AVOIR, ID_DEPOT) "
             "VALUES (31, 1, 12, 20, 111.71, 2, 1, 1)",
             "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA) "
             "VALUES (32, '000032', '2024-05-02', '10:00:00', 6, 0, 1, 600, 0)",
             "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (32, 1, 12, 4, 150, 1, 1)",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT, P_HA, TVA) VALUES (33, 1, 12, 1, 120, 0, 0)",
         })
        exec(QString::fromUtf8(sql));
    // The next year knows the articles as the closed year left them.
    next.ExecuteImmediate(QString::fromUtf8("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (12, 'CAFÉ MOULU', 0)"));
    next.ExecuteImmediate(
        QStringLiteral("UPDATE FART SET P_HA = CASE ID_ART WHEN 3 THEN 11 WHEN 4 THEN 7 "
                       "WHEN 8 THEN 9 WHEN 9 THEN 6 ELSE 90 END"));
    next.Commit();

    auto valued = [](fb::Connection& c, const QDate& d) {
        auto l = std::make_unique<TfrmRptListArtEv>(&c);
        l->DateF = d;
        l->Basis = QStringLiteral("H");
        l->PurchaseAverage = true;
        l->Unattended = true;
        return l;
    };
    auto lineOf = [](const report::ReportPages& pages, const char* desig) {
        const QStringList names = printedTexts(pages, "dbDESIG");
        const auto i = names.indexOf(QString::fromUtf8(desig));
        if (i < 0) return QStringLiteral("<absent>");
        return printedTexts(pages, "dbQTE").at(i) + " " + printedTexts(pages, "dbPRIX").at(i) + " " +
            printedTexts(pages, "dbMONTANT").at(i);
    };
    const QDate end(2024, 12, 31), start(2025, 1, 1);
    auto atEnd = valued(dm->NARDEX, end);
    const auto closedPages = RunListingHeadless(*atEnd);
    ASSERT_TRUE(closedPages.has_value());
    EXPECT_EQ(lineOf(*closedPages, "CAFÉ MOULU"), QStringLiteral("35.00 98.63 3 452.05"));

    auto sales = std::make_unique<TfrmRptSortie_Clt_Art>(&dm->NARDEX);
    sales->DateD = QDate(2024, 5, 1);
    sales->DateF = QDate(2024, 5, 31);
    sales->Unattended = true;
    const auto salesPages = RunListingHeadless(*sales);
    ASSERT_TRUE(salesPages.has_value());
    EXPECT_EQ(printedTexts(*salesPages, "dbCUMP"), QStringList{"98.63"});

    // The ticket's 120.00 less 98.63.
    auto till = std::make_unique<TfrmRptBenCaisse>(&dm->NARDEX);
    till->DateD = QDate(2024, 6, 2);
    till->DateF = QDate(2024, 6, 2);
    till->AtAverage = true;
    till->Unattended = true;
    const auto tillPages = RunListingHeadless(*till);
    ASSERT_TRUE(tillPages.has_value());
    EXPECT_EQ(printedTexts(*tillPages, "dbMONTANT"), QStringList{"21.37"});

    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryStock(StockValuation::AverageCost), YearClosing::Outcome::Done);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT SUM(QTE), MIN(P_UNIT), MAX(P_UNIT) FROM T_STK_INIT WHERE ID_ART = 12")),
              QStringList{"35|98.63|98.63"});

    // The stock valued at 31/12 is the next year's opening stock valued at
    // 01/01, article by article and in total.
    auto atStart = valued(next, start);
    const auto nextPages = RunListingHeadless(*atStart);
    ASSERT_TRUE(nextPages.has_value());
    for (const char* desig : {"CAFÉ MOULU", "EAU 1.5L", "JAMAIS ACHETÉ", "NÉGATIF", "ACHAT À ZÉRO"})
        EXPECT_EQ(lineOf(*nextPages, desig), lineOf(*closedPages, desig)) << desig;
    EXPECT_EQ(printedTexts(*nextPages, "totMONTANT"), printedTexts(*closedPages, "totMONTANT"));
}

// One pack count for a party's packaging, quantities by pack: beer sold by
// bottles, 12 to a crate. Customer 6 opened with 3 crates and took 30
// bottles: 2 whole crates, 5 in all (not 2.5 rounded to 3); supplier 3 sent
// 10 bottles, not a whole crate: 0 (not 1, nor 10). The closing, the per-party
// situations (39/63), the cumulative report (38), the detailed situations
// (42/64) and the situations per packaging type (46/62) give the balance
// service's figure.
TEST_F(YearClosingTest, OnePackCountFromTheYearIntoTheNext) {
    for (const char* sql : {
             "UPDATE T_PARAMS SET USE_PACK = 1",
             "INSERT INTO FART (ID_ART, DESIG, P_HA, COND, ID_EMBALLAGE) VALUES (13, 'BIÈRE 25CL', 40, 12, 2)",
             "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA) "
             "VALUES (40, '000040', '2024-09-01', '10:00:00', 6, 0, 1, 1800, 0)",
             "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (40, 1, 13, 30, 60, 1, 1)",
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA) "
             "VALUES (41, '000041', '2024-09-02', '08:00:00', 3, 0, 1, 400, 0)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (41, 1, 13, 10, 40, 1, 1)",
         })
        exec(QString::fromUtf8(sql));
    WC().UsePack = true;
    const qint64 crate = 2;
    const QDate start(2024, 1, 1), end(2024, 12, 31);

    // The party's crates as each listing prints them: the first cell named
    // `cell` (a zero prints empty or leaves the party out).
    auto whole = [](const QString& t) { return t.trimmed().isEmpty() ? 0 : t.trimmed().toLongLong(); };
    auto firstCell = [&](TRptListing& l, const char* cell) -> qint64 {
        l.Unattended = true;
        const auto p = RunListingHeadless(l);
        if (!p) return -999;
        const QStringList cells = printedTexts(*p, cell);
        return cells.isEmpty() ? 0 : whole(cells.first());
    };
    auto perParty = [&](const char* side, qint64 party) {
        TfrmRptSit_Consigne_G l(&dm->NARDEX);
        l.Side = QLatin1String(side);
        l.IdParty = party;
        l.DateF = end;
        return firstCell(l, "dbEMB2");
    };
    auto cumulative = [&](qint64 party) {
        TfrmRptCumul_Cr_Emb l(&dm->NARDEX);
        l.IdClient = party;
        l.DateF = end;
        return firstCell(l, "dbEMB2");
    };
    auto detailed = [&](const char* side, qint64 party) {
        TfrmRptSit_Consigne_D l(&dm->NARDEX);
        l.Side = QLatin1String(side);
        l.IdParty = party;
        l.IdEmb = crate;
        l.DateD = start;
        l.DateF = end;
        return firstCell(l, "lSld_Emb");
    };
    auto perType = [&](const char* side) -> qint64 {
        TfrmRptSit_Cons_G l(&dm->NARDEX);
        l.Side = QLatin1String(side);
        l.DateF = end;
        l.Unattended = true;
        const auto p = RunListingHeadless(l);
        if (!p) return -999;
        const int at = printedTexts(*p, "dbLIBELLE").indexOf(QStringLiteral("CAISSE"));
        return at < 0 ? -999 : whole(printedTexts(*p, "dbSOLDE").at(at));
    };

    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarrySuppliers(), YearClosing::Outcome::Done);
    auto carried = [&](const char* side, qint64 party) -> qint64 {
        const QStringList r = nextRows(QStringLiteral("SELECT QTE FROM SLD_EMB WHERE TYPE_TIERS = '%1' AND "
                                                      "ID_TIERS = %2 AND ID_EMB = %3")
                                           .arg(QLatin1String(side))
                                           .arg(party)
                                           .arg(crate));
        return r.isEmpty() ? 0 : r.first().toLongLong();
    };

    Figures figures(dm->NARDEX, 2024);
    struct Party {
        const char* side;
        PartySide partySide;
        qint64 id;
        qint64 crates;
    } parties[] = {{"C", PartySide::Customer, 6, 5}, {"F", PartySide::Supplier, 3, 0}};
    for (const Party& party : parties) {
        SCOPED_TRACE(party.side);
        EXPECT_EQ(figures.PackagingBalance(party.partySide, party.id, end, crate), party.crates);
        EXPECT_EQ(carried(party.side, party.id), party.crates) << "closing";
        EXPECT_EQ(perParty(party.side, party.id), party.crates) << "per party";
        if (party.partySide == PartySide::Customer) {
            EXPECT_EQ(cumulative(party.id), party.crates) << "cumulative";
        }
        EXPECT_EQ(detailed(party.side, party.id), party.crates) << "detailed";
        // the only party of its side with crates
        EXPECT_EQ(perType(party.side), party.crates) << "per type";
    }
    WC().UsePack = false;
}

TEST_F(YearClosingTest, SeveralDepotsGiveOneRowPerDepotWithStock) {
    exec(QStringLiteral("DELETE FROM FDEPOT"));
    exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'DÉPÔT 1')"));
    exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'DÉPÔT 2')"));
    // The insert trigger numbers depots its own way.
    exec(QStringLiteral("UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'DÉPÔT 1', 1, 2)"));
    exec(QStringLiteral("UPDATE FDET_H SET ID_DEPOT = 2 WHERE ID_FACT = 21"));
    // An opening stock typed by hand in the next year, which the closing replaces.
    next.ExecuteImmediate(QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, QTE) VALUES (3, 1, 7.5)"));
    next.Commit();
    ASSERT_EQ(nextRows(QStringLiteral("SELECT QT_ST, QTE_IN FROM FART WHERE ID_ART = 3")), QStringList{"7.5|7.5"});
    Figures figures(dm->NARDEX, 2024);
    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryStock(StockValuation::CardPrice), YearClosing::Outcome::Done);
    // Each article holds the sum of its depots' rows, the typed row taken back;
    // the same after a second run.
    const QStringList articles{"3|14|14", "4|5|5", "7|0|0", "8|-3|-3", "9|1|1"};
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, QT_ST, QTE_IN FROM FART ORDER BY 1")), articles);
    ASSERT_EQ(closing.CarryStock(StockValuation::CardPrice), YearClosing::Outcome::Done);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, QT_ST, QTE_IN FROM FART ORDER BY 1")), articles);
    // Outside the closing's transaction the triggers carry an opening stock
    // into its article again.
    next.ExecuteImmediate(QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, QTE) VALUES (9, 2, 2)"));
    next.Commit();
    EXPECT_EQ(nextRows(QStringLiteral("SELECT QT_ST, QTE_IN FROM FART WHERE ID_ART = 9")), QStringList{"3|3"});
    next.ExecuteImmediate(QStringLiteral("DELETE FROM T_STK_INIT WHERE ID_ART = 9 AND QTE = 2"));
    next.Commit();
    EXPECT_EQ(nextRows(QStringLiteral("SELECT QT_ST, QTE_IN FROM FART WHERE ID_ART = 9")), QStringList{"1|1"});
    const QStringList rows = nextRows(QStringLiteral("SELECT ID_ART, ID_DEPOT, QTE FROM T_STK_INIT ORDER BY 1, 2"));
    // Depot 1: 10 bought, 4 sold; depot 2: 10 bought; the counter has no
    // depot (two depots, no default one), so the till's 2 are on depot -1 and
    // the rows add up to the article's 14.
    EXPECT_EQ(rows, (QStringList{"3|-1|-2", "3|1|6", "3|2|10", "4|1|5", "8|1|-3", "9|2|1"}));
    std::map<qint64, Money> byArticle;
    for (const QString& row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        byArticle[f[0].toLongLong()] += Money::fromString(f[2]);
        if (f[1] == QLatin1String("-1")) continue;
        EXPECT_EQ(Money::fromString(f[2]),
                  figures.DepotStockAt(f[0].toLongLong(), f[1].toLongLong(), QDate(2024, 12, 31)))
            << row.toStdString();
    }
    for (const auto& [article, quantity] : byArticle)
        EXPECT_EQ(quantity, figures.ArticleStockAt(article, QDate(2024, 12, 31))) << article;
}

// Two depots, a transfer, purchases with discounts, an invoice, a counter
// sale and till tickets, closed into the next year with one depot and with
// two: every stock figure (article, each depot, all depots) against the
// movements and against the next year's opening.
TEST_F(YearClosingTest, StockPerArticleAndDepotIsTheClosedYearsWhateverTheNumberOfDepots) {
    // The till tickets of the lines below.
    rows::Ticket(dm->NARDEX, 2, QDate(2024, 6, 2), {{"ID_CLIENT", ""}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}});
    rows::Ticket(dm->NARDEX, 3, QDate(2025, 1, 2), {{"ID_CLIENT", ""}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}});
    for (const char* sql : {
             "DELETE FROM FDEPOT",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPÔT')",
             "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)",
             "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (11, 'HUILE 5L', 100)",
             "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (12, 'SUCRE 1KG', 70)",
             // opening stock of the closed year: 5 of article 11 in the warehouse
             "INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT, P_UNIT) VALUES (11, 5, 2, 80)",
             // 10 of 11 at 90 less 10 % on the document (81.00), 10 of 12 likewise, into the shop
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, REMISE) "
             "VALUES (30, '000030', '2024-02-01', '08:00:00', 3, 0, 1, 10)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (30, 1, 11, 10, 90, 1, 1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (30, 2, 12, 10, 90, 1, 1)",
             // 20 of 11 at 100 less 5 % on the line (95.00), into the warehouse
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR) "
             "VALUES (31, '000031', '2024-03-01', '08:00:00', 3, 0, 1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, REMISE, AVOIR, ID_DEPOT) "
             "VALUES (31, 1, 11, 20, 100, 5, 1, 2)",
             // 6 of 11 moved from the warehouse to the shop
             "INSERT INTO FENT_TR (ID_FACT, NOFACT, DFACT, ID_DEPOT_SRC, ID_DEPOT_DST) "
             "VALUES (1, '00001', '2024-04-01', 2, 1)",
             "INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 11, 6)",
             // an invoice of 4 of 11 from the shop, a counter sale of 2 (its lines name the counter's depot)
             "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR) "
             "VALUES (40, '000040', '2024-05-01', '10:00:00', 6, 0, 1)",
             "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (40, 1, 11, 4, 150, 1, 1)",
             "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR) "
             "VALUES (41, '000041', '2024-05-02', '10:00:00', 6, 0, 1)",
             "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (41, 1, 11, 2, 178.5, 1, 1)",
             // till tickets from the shop, the counter's depot: 3 of 11 and 3 of 12; one of 12 dated
             // in the next year does not count
             "UPDATE T_PARAMS SET ID_DEPOT_DEF = 1",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (2, 1, 11, 3, 150)",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (2, 2, 12, 3, 100)",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (3, 1, 12, 1, 100)",
         })
        exec(QString::fromUtf8(sql));
    for (const char* sql : {"INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
                            "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPÔT')",
                            "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)",
                            "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (11, 'HUILE 5L', 0)",
                            "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (12, 'SUCRE 1KG', 0)"})
        next.ExecuteImmediate(QString::fromUtf8(sql));
    next.Commit();

    // Article 11: shop 10 + 6 - 4 - 2 - 3 = 7, warehouse 5 + 20 - 6 = 19;
    // article 12: shop 10 - 3 = 7 (buy 10, sell 3 at the till). At their
    // average cost: 11 (400.00 + 810.00 + 1 900.00) / 35 = 88.85, the opening
    // stock at its price included; 12 at 81.
    struct Case {
        const char* what;
        const char* setUp; // on the closed year
        bool oneDepot;
        const char* rows; // the next year's opening stock
    } cases[] = {
        {"two depots, the counter sells from the shop", "UPDATE T_PARAMS SET ID_DEPOT_DEF = 1", false,
         "11|1|7|88.85 11|2|19|88.85 12|1|7|81"},
        {"one depot: the till sells from it", "UPDATE T_PARAMS SET ID_DEPOT_DEF = -1", true, "12|1|7|81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QString::fromLatin1(c.setUp));
        if (c.oneDepot) {
            // Article 11 left the warehouse's books: only 12 stays, all in the shop.
            for (const char* sql :
                 {"DELETE FROM FDET_TR", "DELETE FROM FENT_TR", "DELETE FROM FDET_H WHERE ID_ART = 11",
                  "DELETE FROM FDET WHERE ID_ART = 11", "DELETE FROM FDET_CS WHERE ID_ART = 11",
                  "DELETE FROM T_STK_INIT WHERE ID_ART = 11", "DELETE FROM FDEPOT WHERE ID_DEPOT = 2"})
                exec(QString::fromLatin1(sql));
        }
        YearClosing closing(closed, next, 2024);
        ASSERT_EQ(closing.CarryStock(StockValuation::AverageCost), YearClosing::Outcome::Done);
        EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, ID_DEPOT, QTE, P_UNIT FROM T_STK_INIT "
                                          "WHERE ID_ART IN (11, 12) ORDER BY 1, 2"))
                      .join(QLatin1Char(' ')),
                  QString::fromLatin1(c.rows));

        Figures figures(dm->NARDEX, 2024);
        Figures opening(next, 2025);
        const QDate end(2024, 12, 31), start(2025, 1, 1);
        for (const qint64 article : {11, 12}) {
            SCOPED_TRACE(article);
            // All depots: the movements, the carried rows, the next year's article.
            const Money stock = figures.ArticleStockAt(article, end);
            Money depots, carried;
            for (const QString& r :
                 nextRows(QStringLiteral("SELECT QTE FROM T_STK_INIT WHERE ID_ART = %1").arg(article)))
                carried += Money::fromString(r);
            EXPECT_EQ(carried, stock);
            EXPECT_EQ(opening.ArticleStockAt(article, start), stock);
            EXPECT_EQ(nextRows(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = %1").arg(article)),
                      QStringList{stock.toString()});
            // Each depot: the movements (the till's tickets out of the counter's
            // depot), the next year's opening and its depot row.
            for (const qint64 depot : c.oneDepot ? std::vector<qint64>{1} : std::vector<qint64>{1, 2}) {
                SCOPED_TRACE(depot);
                const Money d = figures.DepotStockAt(article, depot, end);
                depots += d;
                EXPECT_EQ(opening.DepotStockAt(article, depot, start), d);
                const QStringList row =
                    nextRows(QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_DEPOT = %1 AND ID_ART = %2")
                                 .arg(depot)
                                 .arg(article));
                EXPECT_EQ(row, d.isZero() && row.isEmpty() ? QStringList() : QStringList{d.toString()});
            }
            EXPECT_EQ(depots, stock);
        }
        EXPECT_EQ(figures.DepotStockAt(12, 1, end), Money(7));
        if (!c.oneDepot) {
            EXPECT_EQ(figures.DepotStockAt(11, 1, end), Money(7));
            EXPECT_EQ(figures.DepotStockAt(11, 2, end), Money(19));
        }
    }
}

// Quantities with three decimals and tickets sold from the shop, then from
// the warehouse after the default depot changed: the next year opens each
// depot at its exact stock of 31/12, and a second run of the step gives the
// same next year.
TEST_F(YearClosingTest, TheStockStepCarriesEachDepotExactlyAndRunsTwiceAlike) {
    // The till ticket of the lines below.
    rows::Ticket(dm->NARDEX, 5, QDate(2024, 6, 2), {{"ID_CLIENT", ""}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}});
    for (const char* sql : {
             "DELETE FROM FDEPOT",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPÔT')",
             "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)",
             "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (21, 'VRAC', 10)",
             "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (22, 'HUILE', 10)",
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR) "
             "VALUES (50, '000050', '2024-02-01', '08:00:00', 3, 0, 1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (50, 1, 21, 0.125, 8, 1, "
             "2)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (50, 2, 21, 2.862, 8, 1, "
             "1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (50, 3, 22, 10, 8, 1, 1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (50, 4, 22, 10, 8, 1, 2)",
             "UPDATE T_PARAMS SET ID_DEPOT_DEF = 1",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (5, 1, 22, 3, 150)",
             "UPDATE T_PARAMS SET ID_DEPOT_DEF = 2",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (5, 2, 22, 1, 150)",
         })
        exec(QString::fromUtf8(sql));
    for (const char* sql : {"INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
                            "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPÔT')",
                            "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)",
                            "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (21, 'VRAC', 0)",
                            "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (22, 'HUILE', 0)"})
        next.ExecuteImmediate(QString::fromUtf8(sql));
    next.Commit();
    // The closed year's own figures: stored, and by the money services.
    Figures figures(dm->NARDEX, 2024);
    const QDate end(2024, 12, 31);
    EXPECT_EQ(figures.DepotStockAt(21, 2, end), Money::fromString(QStringLiteral("0.125")));
    EXPECT_EQ(figures.DepotStockAt(22, 1, end), Money(7));
    EXPECT_EQ(figures.DepotStockAt(22, 2, end), Money(9));
    const QStringList stored{"1|21|2.862", "1|22|7", "2|21|0.125", "2|22|9"};
    QStringList closedRows;
    {
        fb::Query q(closed,
                    QStringLiteral("SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT WHERE ID_ART IN (21, 22) "
                                   "ORDER BY 1, 2"));
        for (q.Open(); !q.Eof(); q.Next())
            closedRows << QStringLiteral("%1|%2|%3")
                              .arg(q.FieldByIndex(0).AsString(), q.FieldByIndex(1).AsString(),
                                   q.FieldByIndex(2).AsString());
    }
    EXPECT_EQ(closedRows, stored);

    YearClosing closing(closed, next, 2024);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(closing.CarryStock(StockValuation::CardPrice), YearClosing::Outcome::Done);
        EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT WHERE ID_ART IN (21, 22) "
                                          "ORDER BY 1, 2")),
                  stored);
        EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, QT_ST FROM FART WHERE ID_ART IN (21, 22) ORDER BY 1")),
                  (QStringList{"21|2.987", "22|16"}));
    }
}

// The stock step writes its rows past their triggers and moves the stock
// itself: the articles and the depots end as the rows' own triggers would
// have left them (a year that already had an opening stock, stock of its
// own, and a depot row missing), and a step run again with the same figures
// rewrites no article and no depot row.
TEST_F(YearClosingTest, TheOpeningStockMovesWhatItsRowsTriggersWouldAndRewritesNothingUnchanged) {
    for (const char* sql : {
             "DELETE FROM FDEPOT",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPÔT')",
             "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)",
             "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (21, 'VRAC', 10)",
             "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (22, 'HUILE', 10)",
             "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR) "
             "VALUES (50, '000050', '2024-02-01', '08:00:00', 3, 0, 1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (50, 1, 21, 0.125, 8, 1, "
             "2)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (50, 2, 21, 2.862, 8, 1, "
             "1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (50, 3, 22, 10, 8, 1, 1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (50, 4, 22, 10, 8, 1, 2)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, ID_DEPOT) VALUES (50, 5, 9, 6, 8, 1, "
             "NULL)",
         })
        exec(QString::fromUtf8(sql));
    // The next year: an earlier opening stock (through its triggers), a
    // movement of its own, and a depot row gone.
    for (const char* sql : {"INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
                            "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPÔT')",
                            "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)",
                            "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (21, 'VRAC', 0)",
                            "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (22, 'HUILE', 0)",
                            "INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, QTE) VALUES (21, 1, 40)",
                            "INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, QTE) VALUES (22, 2, 10)",
                            "INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, QTE) VALUES (3, -1, 7)",
                            "INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, QTE) VALUES (4, 1, 2.5)",
                            "INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
                            "VALUES (1, '2025-01-10', 22, 1, 5, 1)"})
        next.ExecuteImmediate(QString::fromUtf8(sql));
    next.Commit();
    next.ExecuteImmediate(QStringLiteral("DELETE FROM QTE_IN_DEPOT WHERE ID_DEPOT = 1 AND ID_ART = 21"));
    next.Commit();
    // A twin of the next year, to write the same rows through their triggers.
    next.Close();
    const QString twinFile = WC().DossierDataDir + QStringLiteral("twin.fdb");
    ASSERT_TRUE(QFile::copy(nextFile, twinFile));
    QFile::setPermissions(twinFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    next.Open(nextFile, WC().DbUser, WC().DbPassword);

    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryStock(StockValuation::CardPrice), YearClosing::Outcome::Done);
    const QString openingRows = QStringLiteral("SELECT ID_ART, ID_DEPOT, DATE_SLD, QTE, P_UNIT FROM T_STK_INIT");
    const QStringList opening = nextRows(openingRows + QStringLiteral(" ORDER BY 1, 2"));
    ASSERT_GE(opening.size(), 6);
    {
        fb::Connection twin;
        twin.Open(twinFile, WC().DbUser, WC().DbPassword);
        twin.ExecuteImmediate(QStringLiteral("DELETE FROM T_STK_INIT"));
        fb::Query in(twin,
                     QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, DATE_SLD, QTE, P_UNIT) "
                                    "VALUES (?, ?, ?, ?, ?)"));
        fb::Query q(next, openingRows);
        for (q.Open(); !q.Eof(); q.Next()) {
            for (int i = 0; i < 5; ++i) in.ParamByIndex(i).AsVariant(q.FieldByIndex(i).AsVariant());
            in.ExecSQL();
        }
        q.Close();
        next.Commit();
        twin.Commit();
        const auto rowsOf = [](fb::Connection& c, const QString& sql) {
            QStringList rows;
            fb::Query r(c, sql);
            for (r.Open(); !r.Eof(); r.Next()) {
                QStringList vals;
                for (int i = 0; i < r.FieldCount(); ++i)
                    vals << (r.FieldByIndex(i).IsNull() ? QStringLiteral("null") : r.FieldByIndex(i).AsString());
                rows << vals.join(QLatin1Char('|'));
            }
            r.Close();
            c.Commit();
            return rows;
        };
        for (const char* sql : {"SELECT ID_ART, QT_ST, QTE_IN, QTE_OUT FROM FART ORDER BY 1",
                                "SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT ORDER BY 1, 2",
                                "SELECT ID_ART, ID_DEPOT, DATE_SLD, QTE, P_UNIT FROM T_STK_INIT ORDER BY 1, 2"}) {
            SCOPED_TRACE(sql);
            EXPECT_EQ(nextRows(QLatin1String(sql)), rowsOf(twin, QLatin1String(sql)));
        }
        twin.Close();
    }
    // What the rows moved: each depot's closing stock less the old opening
    // (21 in depot 1, its row gone, took only the difference), the next
    // year's own movement kept.
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT "
                                      "WHERE ID_ART IN (21, 22) ORDER BY 1, 2")),
              (QStringList{"1|21|-37.138", "1|22|15", "2|21|0.125", "2|22|10"}));

    // Again with the same figures: nothing of the articles' and depots' rows
    // is written anew.
    const QString versions = QStringLiteral(
        "SELECT 'A', ID_ART, RDB$RECORD_VERSION FROM FART UNION ALL "
        "SELECT 'D', ID_DEPOT * 100000 + ID_ART, RDB$RECORD_VERSION FROM QTE_IN_DEPOT ORDER BY 1, 2");
    const QStringList before = nextRows(versions);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(closing.CarryStock(StockValuation::CardPrice), YearClosing::Outcome::Done);
    EXPECT_EQ(nextRows(openingRows + QStringLiteral(" ORDER BY 1, 2")), opening);
    EXPECT_EQ(nextRows(versions), before);
}

TEST_F(YearClosingTest, LoansCarryTheirBalanceOnEitherSide) {
    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryLoans(), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarryLoans(), YearClosing::Outcome::Done);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT, NOTA "
                                      "FROM T_PRET ORDER BY ID_PRET, ID_TIERS")),
              (QStringList{"0|1|0|0|01/01/2024|600|SOLDE ANNEE 2024", "0|2|1|1|01/01/2024|3000|SOLDE ANNEE 2024",
                           "7|1|0|0|null|10|null"}));
    // Each party once (the year's build copied them).
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_TIERS, NOM FROM T_TIERS ORDER BY 1")),
              (QStringList{"1|PRÊTEUR", "2|BANQUE"}));
    // The next year's recap reads back what the closed year's recap shows, with
    // its sign: what is still due to us and what we still owe, both as owed.
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side);
        QStringList before, after;
        for (const LoanRecapRow& r : LoanRecap(closed, side, QDate(2024, 12, 31)))
            before << QStringLiteral("%1|%2").arg(r.idTiers).arg(r.balance.toString());
        for (const LoanRecapRow& r : LoanRecap(next, side, QDate(2025, 1, 1)))
            after << QStringLiteral("%1|%2").arg(r.idTiers).arg(r.balance.toString());
        EXPECT_EQ(before, side == 0 ? QStringList{"1|600"} : QStringList{"2|3000"});
        EXPECT_EQ(after, before);
    }
}

TEST_F(YearClosingTest, AStopOrAFailureLeavesTheNextYearAsItWas) {
    const auto before = nextDigests();
    YearClosing closing(closed, next, 2024);
    const YearClosing::Progress stopAtFirst = [](int, int) { return true; };
    EXPECT_EQ(closing.CarryClients(stopAtFirst), YearClosing::Outcome::Stopped);
    EXPECT_EQ(closing.CarrySuppliers(stopAtFirst), YearClosing::Outcome::Stopped);
    EXPECT_EQ(closing.CarryStock(StockValuation::LastPrice, stopAtFirst), YearClosing::Outcome::Stopped);
    EXPECT_EQ(closing.CarryLoans(stopAtFirst), YearClosing::Outcome::Stopped);
    EXPECT_SAME_TABLES(before, nextDigests());

    // A failure late in each step, after its deletions: nothing of it stays.
    next.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_CLOSING_TEST 'refusé'"));
    next.Commit();
    struct Case {
        const char* trigger;
        std::function<YearClosing::Outcome()> step;
    } cases[] = {
        {"CREATE TRIGGER T_FAIL FOR SOLDE_CAISSE BEFORE INSERT AS BEGIN EXCEPTION E_CLOSING_TEST; END",
         [&] { return closing.CarryClients(); }},
        {"CREATE TRIGGER T_FAIL FOR SLD_EMB BEFORE INSERT AS BEGIN EXCEPTION E_CLOSING_TEST; END",
         [&] { return closing.CarrySuppliers(); }},
        {"CREATE TRIGGER T_FAIL FOR T_STK_INIT BEFORE INSERT AS BEGIN IF (NEW.ID_ART = 8) THEN EXCEPTION "
         "E_CLOSING_TEST; END",
         [&] { return closing.CarryStock(StockValuation::CardPrice); }},
        {"CREATE TRIGGER T_FAIL FOR T_PRET BEFORE INSERT AS BEGIN IF (NEW.ID_TIERS = 2) THEN EXCEPTION "
         "E_CLOSING_TEST; END",
         [&] { return closing.CarryLoans(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        next.ExecuteImmediate(QString::fromLatin1(c.trigger));
        next.Commit();
        const auto armed = nextDigests();
        EXPECT_THROW(c.step(), fb::Error);
        EXPECT_FALSE(next.InTransaction());
        EXPECT_SAME_TABLES(armed, nextDigests());
        next.ExecuteImmediate(QStringLiteral("DROP TRIGGER T_FAIL"));
        next.Commit();
    }

    // The stock step needs the next year's own opening-stock triggers.
    next.ExecuteImmediate(QStringLiteral("ALTER TRIGGER STK_INIT_AI0 INACTIVE"));
    next.Commit();
    const auto inactive = nextDigests();
    try {
        closing.CarryStock(StockValuation::CardPrice);
        ADD_FAILURE() << "the stock step ran without its triggers";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("STK_INIT_AI0"))) << e.message().toStdString();
    }
    EXPECT_SAME_TABLES(inactive, nextDigests());
}

// A year of a few hundred parties and articles: the steps write their rows
// many at a time, and the next year holds what the closed year's figures say,
// row for row; a stop or a failure after the first rows went in leaves
// nothing of the step.
TEST_F(YearClosingTest, ManyRowsLandAsTheFiguresSayAndAStepStaysWhole) {
    constexpr int kMany = 300;
    const QString fill =
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (:I, 'ARTICLE ' || :I, MOD(:I, 40) + 1); "
            "INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
            "VALUES (:I, '2024-02-01', :I, 1, MOD(:I, 9) + 1, MOD(:I, 2) + 1); "
            "IF (MOD(:I, 3) = 0) THEN INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
            "VALUES (:I + 100000, '2024-03-01', :I, 1, 2, 2 - MOD(:I, 2)); "
            "INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE, OLD_NB_POINT) VALUES (:I, 'CLIENT ' || :I, :I * 3, 0); "
            "INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', :I, 1 + MOD(:I, 2), MOD(:I, 5) + 1); "
            "INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (:I, 'TIERS ' || :I); "
            "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT) "
            "VALUES (:I, :I, MOD(:I, 2), 0, '2024-05-01', :I * 10); "
            "I = I + 1; END END")
            .arg(100 + kMany);
    exec(QStringLiteral("DELETE FROM FDEPOT"));
    exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')"));
    exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPÔT')"));
    exec(QStringLiteral("UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)"));
    exec(fill);
    dm->NARDEX.Commit();
    for (const char* sql : {"INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
                            "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPÔT')",
                            "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)"})
        next.ExecuteImmediate(QString::fromUtf8(sql));
    next.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < %1) DO BEGIN "
                                         "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (:I, 'ARTICLE ' || :I, 0); "
                                         "INSERT INTO FCL (ID_CLIENT, NOM, NB_POINT, OLD_NB_POINT) "
                                         "VALUES (:I, 'CLIENT ' || :I, 0, 0); "
                                         "I = I + 1; END END")
                              .arg(100 + kMany));
    next.Commit();

    YearClosing closing(closed, next, 2024);
    // A stop after the first rows went in, then a failure late in each step.
    const auto before = nextDigests();
    const YearClosing::Progress stopLate = [](int done, int) { return done == 250; };
    EXPECT_EQ(closing.CarryClients(stopLate), YearClosing::Outcome::Stopped);
    EXPECT_EQ(closing.CarryStock(StockValuation::CardPrice, stopLate), YearClosing::Outcome::Stopped);
    EXPECT_EQ(closing.CarryLoans(stopLate), YearClosing::Outcome::Stopped);
    EXPECT_SAME_TABLES(before, nextDigests());
    next.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_CLOSING_TEST 'refusé'"));
    next.ExecuteImmediate(
        QStringLiteral("CREATE TRIGGER T_FAIL FOR T_STK_INIT BEFORE INSERT AS BEGIN "
                       "IF (NEW.ID_ART = 390) THEN EXCEPTION E_CLOSING_TEST; END"));
    next.Commit();
    const auto armed = nextDigests();
    EXPECT_THROW(closing.CarryStock(StockValuation::CardPrice), fb::Error);
    EXPECT_SAME_TABLES(armed, nextDigests());
    next.ExecuteImmediate(QStringLiteral("DROP TRIGGER T_FAIL"));
    next.Commit();

    ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarryStock(StockValuation::CardPrice), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarryLoans(), YearClosing::Outcome::Done);

    // Stock: one opening row per figure, in the figures' order; each depot
    // row and each article's stock add them up.
    QStringList stock, depots;
    std::map<qint64, Money> perArticle;
    std::map<std::pair<qint64, qint64>, Money> perDepot;
    for (const YearClosing::StockRow& r : closing.FinalStock(StockValuation::CardPrice)) {
        stock
            << QStringLiteral("%1|%2|%3|%4").arg(r.article).arg(r.depot).arg(r.quantity.toString(), r.price.toString());
        perArticle[r.article] += r.quantity;
        if (r.depot > 0 && r.article >= 100) perDepot[{r.article, r.depot}] += r.quantity;
    }
    for (const auto& [key, qty] : perDepot)
        depots << QStringLiteral("%1|%2|%3").arg(key.first).arg(key.second).arg(qty.toString());
    EXPECT_GT(stock.size(), kMany);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, ID_DEPOT, QTE, P_UNIT FROM T_STK_INIT ORDER BY 1, 2")), stock);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, ID_DEPOT, QT_ST FROM QTE_IN_DEPOT WHERE ID_ART >= 100 "
                                      "ORDER BY 1, 2")),
              depots);
    QStringList articles;
    for (const auto& [id, qty] : perArticle)
        if (id >= 100) articles << QStringLiteral("%1|%2").arg(id).arg(qty.toString());
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, QT_ST FROM FART WHERE ID_ART >= 100 ORDER BY 1")), articles);

    // Parties and packaging, loans.
    QStringList balances, packs, loans;
    for (const auto& [id, b] : closing.Balances(true))
        if (id >= 100) balances << QStringLiteral("%1|%2").arg(id).arg(b.toString());
    for (const YearClosing::Packaging& p : closing.PackagingBalances(true))
        if (p.party >= 100) packs << QStringLiteral("%1|%2|%3").arg(p.party).arg(p.packaging).arg(p.quantity);
    for (const YearClosing::LoanRow& r : closing.LoanBalances())
        if (r.party >= 100)
            loans << QStringLiteral("%1|%2|%3|%4").arg(r.party).arg(r.side).arg(r.type).arg(r.amount.toString());
    EXPECT_EQ(balances.size(), kMany);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_CLIENT, OLDSOLDE FROM FCL WHERE ID_CLIENT >= 100 ORDER BY 1")),
              balances);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_TIERS, ID_EMB, QTE FROM SLD_EMB WHERE TYPE_TIERS = 'C' "
                                      "AND ID_TIERS >= 100 ORDER BY 1, 2")),
              packs);
    EXPECT_EQ(loans.size(), kMany);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_TIERS, PRET_EMPRUNT, TYPE_PRET, MONTANT FROM T_PRET "
                                      "WHERE ID_PRET = 0 AND ID_TIERS >= 100 ORDER BY 1, 2")),
              loans);
}

// The old points step on customers of every kind: points or none to add,
// the next year's own points or none, customers of one year only. Points are
// added once more at each run; a customer with nothing to add keeps his row
// as it was (no new version of it), unless he had no points at all; a stop
// or a failure after the first blocks leaves nothing of the step.
TEST_F(YearClosingTest, OldPointsAddWhereThereAreAnyAndTheStepStaysWhole) {
    // Closed year: customers 100 to 409, their points by I mod 4 (0, 3,
    // 7.25, 12); the next year: customers 100 to 399 and 500 to 509, their
    // own points by I mod 3 (none, 0, 10).
    exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 410) DO BEGIN "
                       "INSERT INTO FCL (ID_CLIENT, NOM, OLD_NB_POINT) VALUES (:I, 'CLIENT ' || :I, "
                       "DECODE(MOD(:I, 4), 0, 0, 1, 3, 2, 7.25, 12)); I = I + 1; END END"));
    dm->NARDEX.Commit();
    next.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 510) DO BEGIN "
                       "IF (I < 400 OR I >= 500) THEN INSERT INTO FCL (ID_CLIENT, NOM, NB_POINT) "
                       "VALUES (:I, 'CLIENT ' || :I, DECODE(MOD(:I, 3), 0, NULL, 1, 0, 10)); "
                       "I = I + 1; END END"));
    next.Commit();
    // Customers 400 to 409, missing from the next year, are added there by
    // the first run (below); the others are followed run by run.
    const QString points = QStringLiteral(
        "SELECT ID_CLIENT, NB_POINT FROM FCL WHERE ID_CLIENT >= 100 AND ID_CLIENT NOT BETWEEN 400 AND 409 ORDER BY 1");
    const QString versions = QStringLiteral(
        "SELECT ID_CLIENT, RDB$RECORD_VERSION FROM FCL WHERE ID_CLIENT >= 100 AND ID_CLIENT NOT "
        "BETWEEN 400 AND 409 ORDER BY 1");
    // What a run gives, from the points before it.
    const auto afterRun = [](const QStringList& before) {
        static const char* added[] = {"0", "3", "7", "12"};
        QStringList out;
        for (const QString& row : before) {
            const int id = row.section(QLatin1Char('|'), 0, 0).toInt();
            const QString own = row.section(QLatin1Char('|'), 1);
            const Money add = id < 410 ? Money::fromString(QLatin1String(added[id % 4])) : Money();
            const bool untouched = id >= 410 || (add.isZero() && own != QLatin1String("null"));
            out << (untouched
                        ? row
                        : QStringLiteral("%1|%2").arg(id).arg(
                              ((own == QLatin1String("null") ? Money() : Money::fromString(own)) + add).toString()));
        }
        return out;
    };
    const QStringList start = nextRows(points);
    ASSERT_EQ(start.size(), 310);
    EXPECT_EQ(start.first(), "100|0");
    EXPECT_EQ(start.last(), "509|10");

    YearClosing closing(closed, next, 2024);
    const auto before = nextDigests();
    EXPECT_EQ(closing.AddOldPoints([](int done, int total) { return total > 100 && done == 250; }),
              YearClosing::Outcome::Stopped);
    EXPECT_SAME_TABLES(before, nextDigests());
    next.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_CLOSING_TEST 'refusé'"));
    next.ExecuteImmediate(
        QStringLiteral("CREATE TRIGGER T_FAIL FOR FCL BEFORE UPDATE AS BEGIN "
                       "IF (NEW.ID_CLIENT = 398) THEN EXCEPTION E_CLOSING_TEST; END"));
    next.Commit();
    const auto armed = nextDigests();
    EXPECT_THROW(closing.AddOldPoints(), fb::Error);
    EXPECT_FALSE(next.InTransaction());
    EXPECT_SAME_TABLES(armed, nextDigests());
    next.ExecuteImmediate(QStringLiteral("DROP TRIGGER T_FAIL"));
    next.Commit();

    QStringList expected = start;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const QStringList versionsBefore = nextRows(versions);
        int told = 0, lastDone = 0, lastTotal = 0;
        ASSERT_EQ(closing.AddOldPoints([&](int done, int total) {
            ++told;
            lastDone = done;
            lastTotal = total;
            return false;
        }),
                  YearClosing::Outcome::Done);
        // Every customer of the closed year told, one by one.
        EXPECT_EQ(lastTotal, 312); // with customers 5 and 6
        EXPECT_EQ(lastDone, 312);
        EXPECT_GE(told, 312);
        const QStringList previous = expected;
        expected = afterRun(expected);
        const QStringList got = nextRows(points);
        EXPECT_EQ(got, expected);
        // A row whose points stay as they were is not written again.
        const QStringList versionsAfter = nextRows(versions);
        ASSERT_EQ(versionsAfter.size(), got.size());
        int kept = 0;
        for (int i = 0; i < got.size(); ++i)
            if (got[i] == previous[i]) {
                ++kept;
                EXPECT_EQ(versionsAfter[i], versionsBefore[i]) << got[i].toStdString();
            } else {
                EXPECT_NE(versionsAfter[i], versionsBefore[i]) << got[i].toStdString();
            }
        EXPECT_GT(kept, 50);
    }
    // Each kind, after two runs.
    for (const char* row : {"100|0", "101|16", "102|14", "104|10", "108|0", "111|24", "501|null"})
        EXPECT_TRUE(expected.contains(QLatin1String(row))) << row;
    // The customers added: their points twice over.
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_CLIENT, NB_POINT FROM FCL WHERE ID_CLIENT BETWEEN 400 AND 403 "
                                      "ORDER BY 1")),
              (QStringList{"400|0", "401|6", "402|14", "403|24"}));
}

// Run by the kill test as a process of its own: the stock step on the years
// the parent left in NARDEX_TEST_CLOSING_ROOT, stopping (to be killed) once
// blocks of its rows are in the next year, before its commit.
TEST(YearClosingKillChild, RunsTheStockStep) {
    const QString root = qEnvironmentVariable("NARDEX_TEST_CLOSING_ROOT");
    if (root.isEmpty()) GTEST_SKIP() << "only as the kill test's child process";
    UseMaintenanceFolder(root);
    fb::Connection closed, next;
    closed.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
    YearClosing::OpenNextYear(next, WC().DossierDataDir + QStringLiteral("D01_NARDEX_2025.FDB"), WC().DbUser,
                              WC().DbPassword);
    YearClosing closing(closed, next, 2024);
    bool writing = false;
    closing.CarryStock(StockValuation::CardPrice, [&writing](int done, int total) {
        // The reads tell their statements; the rows come after.
        if (total > 100) writing = true;
        if (writing && done == 200) StopPoint("closing-stock-rows");
        return false;
    });
    ADD_FAILURE() << "the step ran to its end";
}

// A closing killed in the middle of its stock step: the next year holds none
// of the step's rows and sums, and the step run again gives them all.
TEST_F(YearClosingTest, AStockStepKilledMidwayLeavesNoneOfItsRowsAndRunsAgain) {
    exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 400) DO BEGIN "
                       "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (:I, 'ARTICLE ' || :I, MOD(:I, 40) + 1); "
                       "INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
                       "VALUES (:I, '2024-02-01', :I, 1, MOD(:I, 9) + 1, 1); "
                       "I = I + 1; END END"));
    next.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 400) DO BEGIN "
                       "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (:I, 'ARTICLE ' || :I, 5); "
                       "I = I + 1; END END"));
    next.Commit();
    const auto before = nextDigests();
    // A next year as the program makes them: forced writes on.
    ASSERT_TRUE(SetForcedWrites(nextFile, true));
    ASSERT_TRUE(ForcedWritesOn(next));
    next.Close();
    closed.Close();
    SetDM(nullptr);
    dm.reset();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NARDEX_TEST_CLOSING_ROOT"), root.path());
    const QString failure = KillChildAtStopPoint(QStringLiteral("YearClosingKillChild.RunsTheStockStep"),
                                                 QStringLiteral("closing-stock-rows"), env);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    // The step wrote with forced writes off and was cut off before setting
    // them on again: its mark says so, and the closing's opening of the year
    // sets them on and takes the mark away.
    {
        fb::Connection left;
        left.Open(nextFile, WC().DbUser, WC().DbPassword);
        EXPECT_FALSE(ForcedWritesOn(left));
    }
    EXPECT_TRUE(QFileInfo::exists(UnsyncedMark(nextFile)));
    YearClosing::OpenNextYear(next, nextFile, WC().DbUser, WC().DbPassword);
    EXPECT_TRUE(ForcedWritesOn(next));
    EXPECT_FALSE(QFileInfo::exists(UnsyncedMark(nextFile)));
    openClosedYear();
    EXPECT_SAME_TABLES(before, nextDigests());

    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryStock(StockValuation::CardPrice), YearClosing::Outcome::Done);
    // The closing goes on with forced writes off; its end sets them on.
    EXPECT_FALSE(ForcedWritesOn(next));
    closing.Finish();
    QStringList stock, articles;
    std::map<qint64, Money> perArticle;
    for (const YearClosing::StockRow& r : closing.FinalStock(StockValuation::CardPrice)) {
        stock
            << QStringLiteral("%1|%2|%3|%4").arg(r.article).arg(r.depot).arg(r.quantity.toString(), r.price.toString());
        perArticle[r.article] += r.quantity;
    }
    // The next year's articles held 5 each before the opening stock came.
    for (const auto& [id, qty] : perArticle)
        if (id >= 100) articles << QStringLiteral("%1|%2").arg(id).arg((qty + Money(5)).toString());
    EXPECT_GT(stock.size(), 300);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, ID_DEPOT, QTE, P_UNIT FROM T_STK_INIT ORDER BY 1, 2")), stock);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT ID_ART, QT_ST FROM FART WHERE ID_ART >= 100 ORDER BY 1")), articles);
    // A closing ended leaves forced writes on and no mark.
    EXPECT_TRUE(ForcedWritesOn(next));
    EXPECT_FALSE(QFileInfo::exists(UnsyncedMark(nextFile)));
}

// A closing sets the next year's forced writes off once, at its first step,
// and on again once, at its end, whatever its steps did: the steps between
// work on one attachment (the engine changes forced writes only with none
// open), a failed step leaves the next steps writing as fast, and the end
// syncs the file and takes the mark away. The window's steps make one
// closing, ended when it closes.
TEST_F(YearClosingTest, ForcedWritesGoOffAtTheClosingsFirstStepAndOnAgainAtItsEnd) {
    next.Close();
    ASSERT_TRUE(SetForcedWrites(nextFile, true));
    next.Open(nextFile, WC().DbUser, WC().DbPassword);
    ASSERT_TRUE(ForcedWritesOn(next));
    const auto attachment = [this] { return nextRows(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")); };
    const QString mark = UnsyncedMark(nextFile);
    {
        YearClosing closing(closed, next, 2024);
        ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
        EXPECT_FALSE(ForcedWritesOn(next));
        EXPECT_TRUE(QFileInfo::exists(mark));
        const QStringList first = attachment();
        ASSERT_EQ(closing.CarrySuppliers(), YearClosing::Outcome::Done);
        next.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_CLOSING_TEST 'refusé'"));
        next.ExecuteImmediate(
            QStringLiteral("CREATE TRIGGER T_FAIL FOR T_PRET BEFORE INSERT AS BEGIN EXCEPTION E_CLOSING_TEST; END"));
        next.Commit();
        EXPECT_THROW(closing.CarryLoans(), fb::Error);
        ASSERT_EQ(closing.CarryStock(StockValuation::CardPrice), YearClosing::Outcome::Done);
        EXPECT_EQ(attachment(), first);
        EXPECT_FALSE(ForcedWritesOn(next));
        EXPECT_TRUE(QFileInfo::exists(mark));
        closing.Finish();
        EXPECT_TRUE(ForcedWritesOn(next));
        EXPECT_FALSE(QFileInfo::exists(mark));
        // What the steps committed is there, the failed one left nothing.
        EXPECT_EQ(nextRows(QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = 6")), QStringList{"258"});
        EXPECT_EQ(nextRows(QStringLiteral("SELECT OLDSOLDE FROM FFR WHERE ID_FOUR = 3")), QStringList{"900"});
        EXPECT_EQ(nextRows(QStringLiteral("SELECT COUNT(*) FROM T_PRET WHERE ID_PRET = 0")), QStringList{"1"});
        EXPECT_EQ(nextRows(QStringLiteral("SELECT QTE FROM T_STK_INIT WHERE ID_ART = 4")), QStringList{"5"});
    }

    // The window, alone in the next year as a user runs it.
    next.Close();
    const auto forcedWrites = [this] {
        fb::Connection probe;
        probe.Open(nextFile, WC().DbUser, WC().DbPassword);
        return ForcedWritesOn(probe);
    };
    MsgBoxScript box({}, mrYes);
    TfrmCloture frm;
    frm.FormShow();
    ASSERT_TRUE(frm.Connected());
    frm.btnClientClick();
    EXPECT_FALSE(forcedWrites());
    frm.btnFourClick();
    EXPECT_EQ(frm.DoneSteps(), (QStringList{QStringLiteral("CLIENTS"), QStringLiteral("FOURNISSEURS")}));
    EXPECT_FALSE(forcedWrites());
    EXPECT_TRUE(QFileInfo::exists(mark));
    frm.reject();
    EXPECT_TRUE(forcedWrites());
    EXPECT_FALSE(QFileInfo::exists(mark));
}

namespace {

// What each of the four steps leaves in the next year, step by step.
const std::vector<std::pair<const char*, std::vector<const char*>>> kStepRows{
    {"CLIENTS",
     {"SELECT ID_CLIENT, OLDSOLDE, NB_POINT, OLD_NB_POINT FROM FCL ORDER BY 1",
      "SELECT ID_TIERS, ID_EMB, QTE FROM SLD_EMB WHERE TYPE_TIERS = 'C' ORDER BY 1, 2",
      "SELECT ID_CAISSE, MT_SOLDE FROM SOLDE_CAISSE ORDER BY 1"}},
    {"FOURNISSEURS",
     {"SELECT ID_FOUR, OLDSOLDE FROM FFR ORDER BY 1",
      "SELECT ID_TIERS, ID_EMB, QTE FROM SLD_EMB WHERE TYPE_TIERS = 'F' ORDER BY 1, 2"}},
    {"ARTICLES",
     {"SELECT ID_ART, ID_DEPOT, QTE, P_UNIT FROM T_STK_INIT ORDER BY 1, 2",
      "SELECT ID_ART, QT_ST, QTE_IN FROM FART ORDER BY 1",
      "SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT ORDER BY 1, 2"}},
    {"PRETS",
     {"SELECT ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT, NOTA FROM T_PRET ORDER BY 1, 2, 3"}},
};

// Waits (at most ten seconds) until `ready` says so.
bool waitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 1000 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ready();
}

} // namespace

// "Tout transférer": the four steps at the same time, each in a thread and on
// attachments of its own, give the next year what they give one after the
// other; each is marked done. A step that fails stops the others, which roll
// back, and the message names it.
TEST_F(YearClosingTest, TheFourStepsRunSideBySideAsOneAfterTheOther) {
    // An idle machine, whatever this one does meanwhile: the four at once.
    SideBySideClosing::IdleCoresProbe = [] { return 64.0; };
    struct Measured {
        ~Measured() { SideBySideClosing::IdleCoresProbe = nullptr; }
    } measured;
    const auto stepRows = [this] {
        std::map<QString, QStringList> out;
        for (const auto& [key, sqls] : kStepRows)
            for (const char* sql : sqls) out[QLatin1String(key)] << nextRows(QString::fromLatin1(sql));
        return out;
    };
    const auto before = stepRows();
    next.Close();
    {
        // Each step waits at its first figures until all four have come:
        // they run at the same time, or this fails.
        std::mutex lock;
        std::set<QString> arrived;
        std::set<std::thread::id> threads;
        MsgBoxScript box({}, mrYes);
        TfrmCloture frm;
        frm.FormShow();
        ASSERT_TRUE(frm.Connected());
        ASSERT_TRUE(frm.btnAll->isEnabled());
        frm.OnStepRow = [&](const QString& step, int) {
            {
                std::lock_guard<std::mutex> hold(lock);
                arrived.insert(step);
                threads.insert(std::this_thread::get_id());
            }
            EXPECT_TRUE(waitFor([&] {
                std::lock_guard<std::mutex> hold(lock);
                return arrived.size() == 4;
            })) << step.toStdString()
                << " waited alone";
        };
        frm.btnAllClick();
        EXPECT_FALSE(frm.pnlEval->isHidden());
        frm.rdFichePrice->click();
        frm.btnOkClick();
        EXPECT_EQ(arrived.size(), 4u);
        EXPECT_EQ(threads.size(), 4u);
        EXPECT_FALSE(threads.count(std::this_thread::get_id()));
        EXPECT_EQ(firstParts(box.texts()),
                  (QStringList{QStringLiteral("Etes-vous sûr de vouloir transférer les soldes clients, fournisseurs, "
                                              "articles et Prêts/Emprunts \rde l'exercice   2024  vers l'exercice "
                                              "2025 ?"),
                               QStringLiteral("Le transfert des soldes clients, fournisseurs, articles et "
                                              "Prêts/Emprunts est terminé !")}));
        EXPECT_EQ(frm.DoneSteps(),
                  (QStringList{QStringLiteral("CLIENTS"), QStringLiteral("FOURNISSEURS"), QStringLiteral("ARTICLES"),
                               QStringLiteral("PRETS")}));
        for (QProgressBar* bar : {frm.pbClient, frm.pbFour, frm.pbArt, frm.pbPret}) {
            EXPECT_TRUE(bar->isHidden()) << bar->objectName().toStdString();
            EXPECT_EQ(bar->value(), bar->maximum()) << bar->objectName().toStdString();
        }
        EXPECT_TRUE(frm.pnlMain->isEnabled());
        frm.reject();
    }
    next.Open(nextFile, WC().DbUser, WC().DbPassword);
    EXPECT_TRUE(ForcedWritesOn(next));
    const auto sideBySide = stepRows();
    for (const auto& [key, rows] : sideBySide) EXPECT_NE(rows, before.at(key)) << key.toStdString();
    EXPECT_EQ(nextRows(QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = 6")), QStringList{"258"});
    EXPECT_EQ(nextRows(QStringLiteral("SELECT OLDSOLDE FROM FFR WHERE ID_FOUR = 3")), QStringList{"900"});
    {
        // The same steps one after the other give the same year.
        YearClosing closing(closed, next, 2024);
        ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
        ASSERT_EQ(closing.CarrySuppliers(), YearClosing::Outcome::Done);
        ASSERT_EQ(closing.CarryStock(StockValuation::CardPrice), YearClosing::Outcome::Done);
        ASSERT_EQ(closing.CarryLoans(), YearClosing::Outcome::Done);
        closing.Finish();
    }
    EXPECT_EQ(stepRows(), sideBySide);

    // The loans step fails: the others, held at their first figures until
    // the failure is known, stop and write nothing; the message names it.
    next.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_CLOSING_TEST 'refusé'"));
    next.ExecuteImmediate(
        QStringLiteral("CREATE TRIGGER T_FAIL FOR T_PRET BEFORE INSERT AS BEGIN EXCEPTION E_CLOSING_TEST; END"));
    next.ExecuteImmediate(QStringLiteral("UPDATE FCL SET OLDSOLDE = 1, NB_POINT = 1"));
    next.ExecuteImmediate(QStringLiteral("UPDATE FFR SET OLDSOLDE = 1"));
    next.ExecuteImmediate(QStringLiteral("DELETE FROM T_PRET WHERE ID_PRET = 0"));
    next.Commit();
    const auto beforeFailure = nextDigests();
    next.Close();
    {
        MsgBoxScript box({}, mrYes);
        TfrmCloture frm;
        frm.FormShow();
        ASSERT_TRUE(frm.Connected());
        frm.OnStepRow = [&frm](const QString& step, int) {
            if (step == QLatin1String("PRETS")) return;
            EXPECT_TRUE(waitFor([&frm] { return frm.SideBySideStopping(); })) << step.toStdString();
        };
        frm.btnAllClick();
        frm.rdFichePrice->click();
        frm.btnOkClick();
        ASSERT_EQ(box.texts().size(), 2);
        const QString said = box.texts().last();
        EXPECT_TRUE(said.startsWith(QStringLiteral("Le transfert des soldes Prêts/Emprunts a échoué : ")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("refusé"))) << said.toStdString();
        EXPECT_TRUE(
            said.endsWith(QStringLiteral("\rRien n'a été transféré dans l'exercice 2025 pour : « soldes "
                                         "clients », « soldes fournisseurs », « stocks finaux articles ».")))
            << said.toStdString();
        frm.reject();
    }
    next.Open(nextFile, WC().DbUser, WC().DbPassword);
    EXPECT_SAME_TABLES(beforeFailure, nextDigests());
}

// On a machine whose cores are all busy, "Tout transférer" runs the steps one
// after the other (side by side, their attachments waited on each other in
// the engine and took longer than one after the other): each step is told
// from its start to its end before the next starts, each bar moves to its
// end, each step is marked done, and the year is the one the steps give.
TEST_F(YearClosingTest, OnABusyMachineTheFourStepsRunOneAfterTheOther) {
    const auto stepRows = [this] {
        std::map<QString, QStringList> out;
        for (const auto& [key, sqls] : kStepRows)
            for (const char* sql : sqls) out[QLatin1String(key)] << nextRows(QString::fromLatin1(sql));
        return out;
    };
    const auto before = stepRows();
    next.Close();
    // Every core kept busy, and one more thread.
    std::atomic<bool> spin{true};
    std::vector<std::thread> busy;
    for (unsigned i = 0; i <= std::max(1u, std::thread::hardware_concurrency()); ++i)
        busy.emplace_back([&spin] {
            volatile quint64 n = 0;
            while (spin.load(std::memory_order_relaxed)) n = n + 1;
        });
    struct Spinning {
        std::atomic<bool>& spin;
        std::vector<std::thread>& busy;
        ~Spinning() {
            spin = false;
            for (std::thread& t : busy) t.join();
        }
    } spinning{spin, busy};
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::mutex lock;
        QStringList told; // the step of each row told, in order
        MsgBoxScript box({}, mrYes);
        TfrmCloture frm;
        frm.FormShow();
        ASSERT_TRUE(frm.Connected());
        frm.OnStepRow = [&](const QString& step, int) {
            bool first = false;
            {
                std::lock_guard<std::mutex> hold(lock);
                first = !told.contains(step);
                told << step;
            }
            // Steps side by side would be told meanwhile.
            if (first) std::this_thread::sleep_for(std::chrono::milliseconds(60));
        };
        frm.btnAllClick();
        frm.rdFichePrice->click();
        frm.btnOkClick();
        spin = false;
        QStringList runs; // the steps as their rows came, each run of one step once
        for (const QString& s : told)
            if (runs.isEmpty() || runs.last() != s) runs << s;
        EXPECT_EQ(runs,
                  (QStringList{QStringLiteral("CLIENTS"), QStringLiteral("FOURNISSEURS"), QStringLiteral("ARTICLES"),
                               QStringLiteral("PRETS")}));
        EXPECT_EQ(firstParts(box.texts()).value(1),
                  QStringLiteral("Le transfert des soldes clients, fournisseurs, articles et "
                                 "Prêts/Emprunts est terminé !"));
        EXPECT_EQ(frm.DoneSteps(),
                  (QStringList{QStringLiteral("CLIENTS"), QStringLiteral("FOURNISSEURS"), QStringLiteral("ARTICLES"),
                               QStringLiteral("PRETS")}));
        for (QProgressBar* bar : {frm.pbClient, frm.pbFour, frm.pbArt, frm.pbPret}) {
            EXPECT_TRUE(bar->isHidden()) << bar->objectName().toStdString();
            EXPECT_GT(bar->maximum(), 0) << bar->objectName().toStdString();
            EXPECT_EQ(bar->value(), bar->maximum()) << bar->objectName().toStdString();
        }
        frm.reject();
    }
    next.Open(nextFile, WC().DbUser, WC().DbPassword);
    EXPECT_TRUE(ForcedWritesOn(next));
    const auto oneAfterTheOther = stepRows();
    for (const auto& [key, rows] : oneAfterTheOther) EXPECT_NE(rows, before.at(key)) << key.toStdString();
    EXPECT_EQ(nextRows(QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = 6")), QStringList{"258"});
    EXPECT_EQ(nextRows(QStringLiteral("SELECT OLDSOLDE FROM FFR WHERE ID_FOUR = 3")), QStringList{"900"});
}

// How many steps run at once: a core a step, one core kept for the window
// and the engine's own threads; one after the other on a busy machine or on
// one of one or two cores; never more than the steps.
TEST(SideBySideClosingWidth, AStepACoreOneKeptAtLeastOneAtMostEveryStep) {
    struct Case {
        int steps;
        double idle;
        int atOnce;
    };
    for (const Case& c : {Case{4, 0.0, 1}, Case{4, 0.4, 1}, Case{4, 1.0, 1}, Case{4, 2.0, 1}, Case{4, 2.9, 1},
                          Case{4, 3.0, 2}, Case{4, 4.6, 3}, Case{4, 5.0, 4}, Case{4, 7.9, 4}, Case{4, 63.0, 4},
                          Case{1, 8.0, 1}, Case{2, 8.0, 2}, Case{4, -1.0, 1}, Case{4, std::nan(""), 1}})
        EXPECT_EQ(SideBySideClosing::StepsAtOnce(c.steps, c.idle), c.atOnce) << c.steps << " steps, " << c.idle;
    // The cores idle, measured: some, never more than this process may use.
    const double idle = SideBySideClosing::IdleCores();
    EXPECT_GE(idle, 0.0);
    EXPECT_LE(idle, double(std::thread::hardware_concurrency()) + 0.01);
}

// Run by the kill test as a process of its own: the four steps side by side
// on the years the parent left in NARDEX_TEST_CLOSING_ROOT, the stock step
// stopping (to be killed) once blocks of its rows are in the next year.
TEST(YearClosingKillChild, RunsTheStepsSideBySide) {
    const QString root = qEnvironmentVariable("NARDEX_TEST_CLOSING_ROOT");
    if (root.isEmpty()) GTEST_SKIP() << "only as the kill test's child process";
    UseMaintenanceFolder(root);
    const QString nextFile = WC().DossierDataDir + QStringLiteral("D01_NARDEX_2025.FDB");
    fb::Connection next;
    YearClosing::OpenNextYear(next, nextFile, WC().DbUser, WC().DbPassword);
    ClosingWrites writes(next);
    SideBySideClosing closing(WC().DatabaseName, nextFile, 2024, writes);
    std::atomic<bool> writing{false};
    closing.Run(
        {[](YearClosing& c, const YearClosing::Progress& p) { return c.CarryClients(p); },
         [](YearClosing& c, const YearClosing::Progress& p) { return c.CarrySuppliers(p); },
         [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryStock(StockValuation::CardPrice, p); },
         [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryLoans(p); }},
        [&writing](int step, int done, int total) {
            if (step != 2) return;
            if (total > 100) writing = true;
            if (writing && done == 200) StopPoint("closing-side-by-side");
        });
    ADD_FAILURE() << "the steps ran to their end";
}

// The four steps side by side, killed while the stock step writes: each
// step's part of the next year is as it was or whole (the stock's as it was),
// and the steps run again give the year the steps give one after the other.
TEST_F(YearClosingTest, StepsSideBySideKilledLeaveEachPartAbsentOrWholeAndRunAgain) {
    exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 400) DO BEGIN "
                       "INSERT INTO FART (ID_ART, DESIG, P_HA) VALUES (:I, 'ARTICLE ' || :I, MOD(:I, 40) + 1); "
                       "INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
                       "VALUES (:I, '2024-02-01', :I, 1, MOD(:I, 9) + 1, 1); "
                       "I = I + 1; END END"));
    next.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 400) DO BEGIN "
                       "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (:I, 'ARTICLE ' || :I, 5); "
                       "I = I + 1; END END"));
    next.Commit();
    const auto rowsOf = [this](const char* key) {
        QStringList out;
        for (const auto& [k, sqls] : kStepRows)
            if (QLatin1String(k) == QLatin1String(key))
                for (const char* sql : sqls) out << nextRows(QString::fromLatin1(sql));
        return out;
    };
    std::map<QString, QStringList> before;
    for (const auto& [key, sqls] : kStepRows) before[QLatin1String(key)] = rowsOf(key);
    ASSERT_TRUE(SetForcedWrites(nextFile, true));
    next.Close();
    closed.Close();
    SetDM(nullptr);
    dm.reset();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NARDEX_TEST_CLOSING_ROOT"), root.path());
    const QString failure = KillChildAtStopPoint(QStringLiteral("YearClosingKillChild.RunsTheStepsSideBySide"),
                                                 QStringLiteral("closing-side-by-side"), env);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    YearClosing::OpenNextYear(next, nextFile, WC().DbUser, WC().DbPassword);
    EXPECT_TRUE(ForcedWritesOn(next));
    EXPECT_FALSE(QFileInfo::exists(UnsyncedMark(nextFile)));
    std::map<QString, QStringList> left;
    for (const auto& [key, sqls] : kStepRows) left[QLatin1String(key)] = rowsOf(key);
    EXPECT_EQ(left.at(QStringLiteral("ARTICLES")), before.at(QStringLiteral("ARTICLES")));

    // Run again, side by side, to the end.
    {
        ClosingWrites writes(next);
        SideBySideClosing closing(WC().DatabaseName, nextFile, 2024, writes);
        const auto results = closing.Run(
            {[](YearClosing& c, const YearClosing::Progress& p) { return c.CarryClients(p); },
             [](YearClosing& c, const YearClosing::Progress& p) { return c.CarrySuppliers(p); },
             [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryStock(StockValuation::CardPrice, p); },
             [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryLoans(p); }});
        for (const auto& r : results) {
            EXPECT_EQ(r.outcome, YearClosing::Outcome::Done);
            EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        }
        writes.End();
    }
    EXPECT_TRUE(ForcedWritesOn(next));
    std::map<QString, QStringList> whole;
    for (const auto& [key, sqls] : kStepRows) {
        const QString k = QLatin1String(key);
        whole[k] = rowsOf(key);
        EXPECT_NE(whole[k], before.at(k)) << key;
        // Killed, each part was as before or as a whole run leaves it.
        EXPECT_TRUE(left.at(k) == before.at(k) || left.at(k) == whole[k]) << key;
    }
    // One after the other, the steps give the same year again.
    openClosedYear();
    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarrySuppliers(), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarryStock(StockValuation::CardPrice), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarryLoans(), YearClosing::Outcome::Done);
    closing.Finish();
    for (const auto& [key, sqls] : kStepRows) EXPECT_EQ(rowsOf(key), whole.at(QLatin1String(key))) << key;
}

TEST_F(YearClosingTest, AMissingOrUnfinishedNextYearLeavesTheStepsDisabled) {
    next.Close();
    const QString message =
        QStringLiteral("L'exercice 2025 - ") + nextFile +
        QStringLiteral(" n'est pas encore initialisé !\rImpossible de clôturer l'exercice :2024") +
        QStringLiteral(
            "\r\rPour le créer : menu « Outils », « Changer Exercice » (F8), choisir 2025 avec les flèches et "
            "valider par Entrée ; revenir ensuite sur l'exercice 2024 (F8) pour clôturer.\r\r"
            "Ouvrir « Changer Exercice » maintenant ?");
    struct Case {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"unfinished",
         [&] {
             fb::Connection c;
             c.Open(nextFile, WC().DbUser, WC().DbPassword);
             c.ExecuteImmediate(QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = 0"));
             c.Commit();
         }},
        {"missing", [&] { ASSERT_TRUE(QFile::remove(nextFile)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        MsgBoxScript box;
        TfrmCloture frm;
        frm.FormShow();
        EXPECT_EQ(box.texts(), QStringList{message});
        EXPECT_FALSE(frm.Connected());
        for (QPushButton* b : {frm.btnClient, frm.btnFour, frm.BtnArt, frm.btnPret})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
}

TEST_F(YearClosingTest, WindowStepsAskConfirmStopAndCheckTheRight) {
    const auto before = nextDigests();
    {
        // Stopped at the first customer: Yes ends the step, nothing written.
        MsgBoxScript box({mrYes, mrYes});
        TfrmCloture frm;
        frm.FormShow();
        ASSERT_TRUE(frm.Connected());
        ASSERT_TRUE(frm.btnClient->isEnabled());
        frm.OnRow = [&frm](int) { frm.StopRequested = true; };
        frm.btnClientClick();
        ASSERT_EQ(box.texts(),
                  (QStringList{QStringLiteral("Etes-vous sûr de vouloir transférer les soldes clients \rde "
                                              "l'exercice   2024  vers l'exercice 2025 ?"),
                               QStringLiteral("Etes-vous sûr de vouloir arrêter le traitement ?"),
                               QStringLiteral("Traitement arrêté : rien n'a été transféré dans l'exercice 2025.")}));
        EXPECT_SAME_TABLES(before, nextDigests());

        // No goes on to the end.
        box.calls.clear();
        box.push(mrYes);
        box.push(mrNo);
        frm.btnClientClick();
        EXPECT_EQ(firstParts(box.texts()).last(), "Le transfert des soldes clients est terminé !");
        EXPECT_EQ(nextRows(QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = 6")), QStringList{"258"});

        // The valuation panel: OK only once a price is chosen.
        frm.BtnArtClick();
        EXPECT_FALSE(frm.pnlEval->isHidden());
        EXPECT_FALSE(frm.pnlMain->isEnabled());
        EXPECT_FALSE(frm.btnOk->isEnabled());
        frm.rdCump->click();
        EXPECT_TRUE(frm.btnOk->isEnabled());
        EXPECT_EQ(frm.StockValuationCode(), 2);
        box.calls.clear();
        box.push(mrYes);
        frm.OnRow = nullptr;
        frm.btnOkClick();
        EXPECT_EQ(box.texts().last(), "Le transfert des soldes Articles est terminé !");
        EXPECT_TRUE(frm.pnlEval->isHidden());
        EXPECT_TRUE(frm.pnlMain->isEnabled());

        // "Old Point" names the year first; its points add up once more.
        EXPECT_FALSE(frm.btnOldPoint->isHidden());
        box.calls.clear();
        box.push(mrNo);
        frm.btnOldPointClick();
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("2024"))) << box.calls[0].text.toStdString();
        EXPECT_EQ(nextRows(QStringLiteral("SELECT NB_POINT FROM FCL WHERE ID_CLIENT = 6")), QStringList{"12"});
        box.push(mrYes);
        frm.btnOldPointClick();
        EXPECT_EQ(nextRows(QStringLiteral("SELECT NB_POINT FROM FCL WHERE ID_CLIENT = 6")), QStringList{"17"});
    }

    // A user without the write right on the closing writes nothing.
    const auto afterSteps = nextDigests();
    WC().IsSupervisor = false;
    WC().CurrentUserId = 5;
    rows::Right(dm->NARDEX, 5, QStringLiteral("MNCLOTURE"), 1);
    MsgBoxScript box({mrYes});
    TfrmCloture frm;
    frm.FormShow();
    EXPECT_TRUE(frm.btnOldPoint->isHidden());
    frm.btnPretClick();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
    EXPECT_SAME_TABLES(afterSteps, nextDigests());
}

// Each step that ran to its end is marked beside its button, a stopped one is
// not, and the marks come back when the window opens again on the same year.
// The keyboard drives it all: a step's button, the valuation panel's arrows,
// Space and Enter, Escape out of the panel and then out of the window.
TEST_F(YearClosingTest, TheWindowMarksEachFinishedStepAndIsDrivenFromTheKeyboard) {
    {
        // Every question answered as Enter would: Yes.
        MsgBoxScript box({}, mrYes);
        TfrmCloture frm;
        frm.show();
        frm.activateWindow();
        QApplication::setActiveWindow(&frm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
        ASSERT_TRUE(frm.Connected());
        EXPECT_TRUE(frm.DoneSteps().isEmpty());
        EXPECT_FALSE(frm.btnClose->isHidden());
        const auto press = [&frm](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            // The progress window of a step may have taken the activation.
            if (QApplication::activeWindow() != &frm) {
                frm.activateWindow();
                QApplication::setActiveWindow(&frm);
            }
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target && target->window() == &frm ? target : &frm, key, mods);
            QCoreApplication::processEvents();
        };
        // A step's button by the keyboard: its letter (Alt+letter) is checked,
        // then the button is reached and pressed with Space.
        const auto pressButton = [&](QPushButton* b, const char* letter) {
            EXPECT_EQ(MnemonicLetter(b->text()), QString::fromLatin1(letter)) << b->objectName().toStdString();
            b->setFocus();
            press(Qt::Key_Space);
        };

        pressButton(frm.btnClient, "C");
        EXPECT_EQ(box.texts().value(0),
                  QStringLiteral("Etes-vous sûr de vouloir transférer les soldes clients \rde "
                                 "l'exercice   2024  vers l'exercice 2025 ?"));
        EXPECT_EQ(firstParts(box.texts()).value(1), QStringLiteral("Le transfert des soldes clients est terminé !"));
        EXPECT_EQ(nextRows(QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = 6")), QStringList{"258"});
        EXPECT_TRUE(frm.lClientDone->text().startsWith(QStringLiteral("✓ Fait le ") +
                                                       QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
            << frm.lClientDone->text().toStdString();
        EXPECT_EQ(frm.DoneSteps(), QStringList{QStringLiteral("CLIENTS")});

        // Stopped: nothing written, no mark.
        box.calls.clear();
        frm.OnRow = [&frm](int) { frm.StopRequested = true; };
        pressButton(frm.btnFour, "F");
        EXPECT_EQ(box.texts().value(1), QStringLiteral("Etes-vous sûr de vouloir arrêter le traitement ?"));
        EXPECT_TRUE(frm.lFourDone->text().isEmpty());
        frm.OnRow = nullptr;

        // The valuation panel: the arrows move among the prices, Space
        // chooses, Enter confirms.
        box.calls.clear();
        pressButton(frm.BtnArt, "A");
        ASSERT_FALSE(frm.pnlEval->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), frm.rdLastPrice);
        press(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), frm.rdFichePrice);
        press(Qt::Key_Space);
        EXPECT_TRUE(frm.rdFichePrice->isChecked());
        EXPECT_TRUE(frm.btnOk->isEnabled());
        EXPECT_TRUE(box.calls.empty());
        press(Qt::Key_Return);
        EXPECT_EQ(box.texts().value(1), QStringLiteral("Le transfert des soldes Articles est terminé !"))
            << box.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(frm.StockValuationCode(), 1);
        EXPECT_TRUE(frm.pnlEval->isHidden());
        EXPECT_FALSE(frm.lArtDone->text().isEmpty());
        EXPECT_EQ(frm.DoneSteps(), (QStringList{QStringLiteral("CLIENTS"), QStringLiteral("ARTICLES")}));

        // Escape leaves the panel first, then closes the window.
        box.calls.clear();
        pressButton(frm.BtnArt, "A");
        ASSERT_FALSE(frm.pnlEval->isHidden());
        press(Qt::Key_Escape);
        EXPECT_TRUE(frm.pnlEval->isHidden());
        EXPECT_TRUE(frm.pnlMain->isEnabled());
        EXPECT_TRUE(frm.isVisible());
        press(Qt::Key_Escape);
        EXPECT_FALSE(frm.isVisible());
        EXPECT_EQ(frm.result(), QDialog::Rejected);
        EXPECT_TRUE(box.calls.empty());
    }
    {
        // Opened again, it shows the closing as far as it went; "Fermer" closes it.
        MsgBoxScript box({}, mrYes);
        TfrmCloture frm;
        EXPECT_EQ(frm.DoneSteps(), (QStringList{QStringLiteral("CLIENTS"), QStringLiteral("ARTICLES")}));
        EXPECT_TRUE(frm.lFourDone->text().isEmpty());
        frm.show();
        ASSERT_TRUE(frm.Connected());
        QTest::mouseClick(frm.btnClose, Qt::LeftButton);
        EXPECT_FALSE(frm.isVisible());
        EXPECT_TRUE(box.calls.empty());
    }
    {
        // Another closed year has marks of its own.
        WC().ExerciseYear = 2023;
        MsgBoxScript box({}, mrNo);
        TfrmCloture frm;
        EXPECT_TRUE(frm.DoneSteps().isEmpty());
        WC().ExerciseYear = 2024;
    }
}

// A new dossier's first packaging note, of a customer and of a supplier, is
// made from its empty list (Insert on the customers', Enter on the
// suppliers'): the packs returned come off the party's packaging balance, its
// packaging situation and what the next year opens with.
TEST_F(YearClosingTest, TheFirstPackagingNoteOfEachSideIsMadeFromItsEmptyList) {
    exec(QStringLiteral("DELETE FROM FDET_EMB_CL"));
    exec(QStringLiteral("DELETE FROM FENT_EMB_CL"));
    const QDate end(2024, 12, 31);
    const struct {
        const char* side;
        PartySide party;
        int id;
        Qt::Key key;
    } sides[] = {{"C", PartySide::Customer, 6, Qt::Key_Insert}, {"F", PartySide::Supplier, 3, Qt::Key_Return}};
    std::map<const char*, qint64> held;
    MsgBoxScript box;
    for (const auto& s : sides) {
        SCOPED_TRACE(s.side);
        held[s.side] = Figures(dm->NARDEX, 2024).PackagingBalance(s.party, s.id, end, 1);
        ASSERT_GT(held[s.side], 2);
        TfrmListEmb list;
        list.Side = QLatin1String(s.side);
        list.show();
        QApplication::setActiveWindow(&list);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        ASSERT_EQ(list.List->rowCount(), 0);
        // The editor opens on a new note: the party picker first.
        ModalScript modal({
            [&s](QDialog* d) {
                if (auto* c = qobject_cast<TfrmListClient*>(d)) c->IdClient = s.id;
                if (auto* f = qobject_cast<TfrmListFour*>(d)) f->IdFour = s.id;
                return int(QDialog::Accepted);
            },
            [](QDialog* d) {
                auto* e = qobject_cast<TFrmEmballage*>(d);
                if (!e) return int(QDialog::Rejected);
                EXPECT_EQ(e->State(), QStringLiteral("I"));
                typeInto(e, QStringLiteral("edDate"), QStringLiteral("01/07/2024"));
                clickButton(e, QStringLiteral("btnSave"));
                EXPECT_EQ(e->State(), QStringLiteral("B"));
                EXPECT_GT(e->IdFact, 0);
                EXPECT_TRUE(findControl<QPushButton>(e, QStringLiteral("btnRendu"))->isEnabled());
                clickButton(e, QStringLiteral("btnRendu"));
                return int(QDialog::Rejected);
            },
            [](QDialog* d) {
                auto* det = qobject_cast<TfrmDetEmb*>(d);
                if (!det) return int(QDialog::Rejected);
                det->Prepare();
                for (int r = 0; r < det->grdEmb->rowCount(); ++r)
                    if (det->grdEmb->item(r, 1)->text() == QStringLiteral("1"))
                        det->grdEmb->item(r, 3)->setText(QStringLiteral("2"));
                clickButton(d, QStringLiteral("btnOk"));
                return d->result();
            },
        });
        QTest::keyClick(list.List->grid(), s.key);
        EXPECT_EQ(modal.shown.size(), 3u) << modal.shown.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(box.texts(), QStringList());
        EXPECT_EQ(list.List->rowCount(), 1); // the list stands on the new note
        EXPECT_EQ(Figures(dm->NARDEX, 2024).PackagingBalance(s.party, s.id, end, 1), held[s.side] - 2);
        // The party's packaging situation prints what is left.
        TfrmRptSit_Consigne_G situation(&dm->NARDEX);
        situation.Side = QLatin1String(s.side);
        situation.IdParty = s.id;
        situation.DateF = end;
        situation.Unattended = true;
        const auto pages = RunListingHeadless(situation);
        ASSERT_TRUE(pages);
        const QStringList printed = printedTexts(*pages, "dbEMB1");
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed.first().trimmed().toLongLong(), held[s.side] - 2);
    }
    YearClosing closing(closed, next, 2024);
    ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
    ASSERT_EQ(closing.CarrySuppliers(), YearClosing::Outcome::Done);
    EXPECT_EQ(nextRows(QStringLiteral("SELECT TYPE_TIERS, ID_TIERS, QTE FROM SLD_EMB WHERE ID_EMB = 1 ORDER BY 1")),
              (QStringList{QStringLiteral("C|6|%1").arg(held["C"] - 2), QStringLiteral("F|3|%1").arg(held["F"] - 2)}));
}

} // namespace
