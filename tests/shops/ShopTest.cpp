// Random small shops, each built from a seed through the program's save code,
// its next year made by the program's creation on a day of the year, closed
// into it, then read by every reader of stock, sales and balances: each pair
// of readers must give one figure (ShopVerdict.h).
//
// The seeds 1..NARDEX_SHOP_SEEDS (50 by default) are spread over the cases of
// five suites, which CTest runs in parallel (NARDEX_SHOP_SEEDS_FROM=<n> leaves
// out those below n); NARDEX_SHOP_SEED=<n> runs that seed alone.
// NARDEX_SHOP_HELD_BACK names the invariants held back (ShopVerdict.h),
// NARDEX_SHOP_SUMMARY=1 prints every comparison, NARDEX_SHOP_TRACE=1 each
// step as it runs and NARDEX_SHOP_DUMP_OTHER=1 the papers of the editors other
// than the invoice's.
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include "ShopChecks.h"
#include "ShopGenerator.h"
#include "ShopTill.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "documents/DocValues.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "maintenance/YearClosing.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "reports/Register.h"
#include "support/DossierDb.h"
#include "support/EditorSession.h"
#include "support/Rows.h"
#include "support/SavedWorkingContext.h"
#include "support/TestEnv.h"

using namespace shops;

namespace {

constexpr int kSlots = 50; // 5 suites of 10 cases

// The seeds of one case.
std::vector<unsigned> SeedsOfSlot(int slot) {
    bool ok = false;
    const int one = qEnvironmentVariableIntValue("NARDEX_SHOP_SEED", &ok);
    if (ok) return (one - 1) % kSlots == slot ? std::vector<unsigned>{unsigned(one)} : std::vector<unsigned>{};
    int count = qEnvironmentVariableIntValue("NARDEX_SHOP_SEEDS", &ok);
    if (!ok || count <= 0) count = kSlots;
    // NARDEX_SHOP_SEEDS_FROM=<n>: the seeds from n on (a run that goes on
    // where another stopped).
    const int from = std::max(1, qEnvironmentVariableIntValue("NARDEX_SHOP_SEEDS_FROM"));
    std::vector<unsigned> seeds;
    for (int s = slot + 1; s <= count; s += kSlots)
        if (s >= from) seeds.push_back(unsigned(s));
    return seeds;
}

// The session of a manager on the closed year, as the document editors see it.
void UseShopSession(const QString& home) {
    static_cast<DossierSettings&>(WC()) = DossierSettings{};
    UseEditorSession(home, 2024, true);
    WorkingContext& wc = WC();
    wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
    wc.DefaultClientId = -1;
    wc.DefaultPaymentMode = 0;
    wc.DocNumberFormat = 0;
    wc.DocsByUser = false;
    wc.StampFormula.clear();
    wc.PrintIntegerQty = false;
    wc.DbConnected = true;
}

void Stage(const char* what) {
    if (qEnvironmentVariableIsSet("NARDEX_SHOP_TRACE")) std::cerr << "== " << what << std::endl;
}

// The next year of a shop, once its creation made it.
struct NextYear {
    QString path;
    fb::Connection connection;
    fb::Connection& conn() { return connection; }
};

// The ids a user's work in a kept shop draws from generators, beside the
// tables whose rows the shop wrote with ids of its own (articles, parties,
// till tickets): each generator must stand past them, or the first article,
// customer or counter sale made in the kept dossier takes an id a row holds.
struct DrawnId {
    const char* table;
    const char* id;
    const char* generator;
};
constexpr DrawnId kDrawnIds[] = {{"FART", "ID_ART", "GEN_ID_ART"},   {"FCL", "ID_CLIENT", "GEN_ID_CLIENT"},
                                 {"FFR", "ID_FOUR", "GEN_ID_FOUR"},  {"FENT_CS", "ID_FACT", "GEN_ID_FENT_CS"},
                                 {"FENT", "ID_FACT", "GEN_ID_FENT"}, {"FENT_H", "ID_FACT", "GEN_ID_FENT_H"},
                                 {"FVCR", "ID_VCR", "GEN_ID_VCR"},   {"FVFR", "ID_VFR", "GEN_ID_VFR"}};

qint64 One(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    q.Open();
    const qint64 v = q.Eof() || q.FieldByIndex(0).IsNull() ? 0 : q.FieldByIndex(0).AsInteger();
    q.Close();
    return v;
}

qint64 GreatestId(fb::Connection& c, const DrawnId& d) {
    return One(c, QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(d.id), QLatin1String(d.table)));
}

qint64 GeneratorValue(fb::Connection& c, const DrawnId& d) {
    return One(c, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(d.generator)));
}

// A kept year as the program would have left it: every generator past the
// ids its table holds.
void MoveGeneratorsPastIds(const QString& database) {
    fb::Connection c;
    c.Open(database, WC().DbUser, WC().DbPassword);
    for (const DrawnId& d : kDrawnIds) GeneratorAtLeast(c, QLatin1String(d.generator), GreatestId(c, d));
    c.Commit();
    c.Close();
}

// With NARDEX_SHOP_KEEP=<folder>, the shop is kept as a program folder
// <folder>/seed-<n> (dossier D01, the closed year and the next one), to be
// opened in the program or printed from with `nardex --pdf`. Every attachment
// is closed first, so that the copies hold every page written.
void KeepShop(unsigned seed, int year, fb::Connection& shop, DossierDb& closedYear, NextYear& nextYear) {
    const QString keep = qEnvironmentVariable("NARDEX_SHOP_KEEP");
    if (keep.isEmpty()) return;
    const QString home = QStringLiteral("%1/seed-%2").arg(keep).arg(seed);
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/D01")));
    for (fb::Connection* c : {&shop, &closedYear.conn(), &nextYear.conn()})
        if (c->IsOpen()) c->Close();
    for (int y : {year, year + 1}) {
        const QString to = QStringLiteral("%1/D01/D01_NARDEX_%2.FDB").arg(home).arg(y);
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(y == year ? closedYear.path() : nextYear.path, to)) << to.toStdString();
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        MoveGeneratorsPastIds(to);
    }
    QFile ini(home + QStringLiteral("/NARDEX.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QStringLiteral("[PARAM]\r\nCD_DOSSIER=D01\r\nNOM_DOSSIER=Boutique %1\r\nEXER=%2\r\n")
                  .arg(seed)
                  .arg(year)
                  .toUtf8());
    std::cout << "shop kept in " << home.toStdString() << std::endl;
}

// Late work in both years, once the next year works on its own: each makes a
// customer, an article and a depot (the next year first, so that the ids the
// two draw may meet), the next year takes a payment of a customer it
// carries, then the closed year gives its new customer a payment, an old
// customer another, and its new article stock in a depot and in its new
// depot. The closing is then run again: what it carries is checked as the
// rest.
struct Late {
    qint64 client = 0, article = 0, depot = 0;
};
Late LateWork(TDM& dm, fb::Connection& next, Shop& shop) {
    const auto one = [](fb::Connection& c, const QString& sql) {
        fb::Query q(c, sql);
        q.Open();
        const qint64 id = q.FieldByIndex(0).AsInteger();
        q.Close();
        return id;
    };
    // Each year's next id past the greatest it holds (the shop's master data
    // came into both alike): both years' new records meet on the same ids.
    const auto make = [&one](fb::Connection& c, const char* table, const char* id, const QString& values) {
        const qint64 n = one(
            c, QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(QLatin1String(id), QLatin1String(table)));
        c.ExecuteImmediate(values.arg(n));
        return n;
    };
    make(next, "FCL", "ID_CLIENT",
         QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (%1, 'CLIENT DE L''AN NEUF')"));
    make(next, "FART", "ID_ART",
         QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (%1, 'ARTICLE DE L''AN NEUF')"));
    // Depots take their ids from the code tables' generator, whatever is given.
    const auto newDepot = [](fb::Connection& c, const char* name) {
        return rows::InsertReturning(
            c, QStringLiteral("FDEPOT"),
            {{QStringLiteral("ID_DEPOT"), 0}, {QStringLiteral("LIBELLE"), QString::fromUtf8(name)}},
            QStringLiteral("ID_DEPOT"));
    };
    newDepot(next, "DEPOT DE L'AN NEUF");
    // The next year's own payment of a customer it carries: its opening stays
    // the closed year's figure.
    if (!shop.clients.empty()) {
        fb::Query q(next,
                    QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
                                   "VALUES (NEXT VALUE FOR GEN_ID_VCR, :ID_CLIENT, :D, '09:00:00', 12, 0, '')"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(shop.clients.front());
        q.ParamByName(QStringLiteral("D")).AsDate(QDate(shop.year + 1, 1, 5));
        q.ExecSQL();
    }
    next.Commit();
    fb::Connection& c = dm.NARDEX;
    const qint64 client = make(c, "FCL", "ID_CLIENT",
                               QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, DATEC) VALUES (%1, 'CLIENT TARDIF', "
                                              "CURRENT_DATE)"));
    const qint64 article =
        make(c, "FART", "ID_ART",
             QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_HA, P_VENTE, TVA, DATEC) VALUES (%1, "
                            "'ARTICLE TARDIF', 10, 20, 0, CURRENT_DATE)"));
    const qint64 depot = newDepot(c, "DEPOT TARDIF");
    const QString day = QDate(shop.year, 12, 30).toString(Qt::ISODate);
    for (const auto& [party, amount] : {std::pair{client, 150 + int(shop.seed % 7) * 10},
                                        std::pair{shop.clients.empty() ? client : shop.clients.front(), 35}}) {
        fb::Query q(c,
                    QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
                                   "VALUES (NEXT VALUE FOR GEN_ID_VCR, :ID_CLIENT, :D, '18:00:00', :MONTANT, 0, '')"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(party);
        q.ParamByName(QStringLiteral("D")).AsDate(QDate(shop.year, 12, 30));
        q.ParamByName(QStringLiteral("MONTANT")).AsInteger(amount);
        q.ExecSQL();
    }
    fb::Query move(c,
                   QStringLiteral("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, P_UNIT, QTE, ID_DEPOT) "
                                  "VALUES (NEXT VALUE FOR GEN_ID_MVT_STK, :D, :ID_ART, 1, 10, :QTE, :ID_DEPOT)"));
    move.ParamByName(QStringLiteral("D")).AsDate(QDate(shop.year, 12, 30));
    move.ParamByName(QStringLiteral("ID_ART")).AsInteger(article);
    move.ParamByName(QStringLiteral("QTE")).AsInteger(3 + int(shop.seed % 11));
    move.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(shop.depots.empty() ? -1 : shop.depots.front());
    move.ExecSQL();
    // and some of it into a depot made late (the next year made its own first)
    move.ParamByName(QStringLiteral("QTE")).AsInteger(2);
    move.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(depot);
    move.ExecSQL();
    c.Commit();
    shop.log << QStringLiteral("late: customer %1 paid on %2, article %3 moved in, depot %4 made")
                    .arg(client)
                    .arg(day)
                    .arg(article)
                    .arg(depot);
    return {client, article, depot};
}

// The late records' figures at 31/12 against the next year's records of
// their names (the closing may have carried them under other ids), and the
// next year's own new records left at nothing.
std::vector<Recorded> LateFigures(fb::Connection& c, fb::Connection& next, const Shop& shop, const Late& late) {
    const auto value = [&next](const QString& sql) {
        fb::Query q(next, sql);
        q.Open();
        const Money m = q.Eof() || q.FieldByIndex(0).IsNull() ? Money() : q.FieldByIndex(0).AsDecimal();
        q.Close();
        next.Commit();
        return m;
    };
    Figures figures(c, shop.year);
    const QDate end(shop.year, 12, 31);
    const Money balance = figures.PartyBalanceAt(PartySide::Customer, late.client, end, QTime()).roundDecimals(2);
    const Money stock = figures.ArticleStockAt(late.article, end);
    const Money inLateDepot = figures.DepotStockAt(late.article, late.depot, end);
    c.Commit();
    const auto row = [](const char* invariant, const char* what, const char* firstName, Money first, Money second) {
        return Recorded{QLatin1String(invariant),
                        QLatin1String(what),
                        QLatin1String(firstName),
                        QStringLiteral("next year's opening"),
                        first,
                        second};
    };
    return {
        row("party.next_opening", "late customer", "closed year", balance,
            value(QStringLiteral("SELECT SUM(OLDSOLDE) FROM FCL WHERE NOM = 'CLIENT TARDIF'"))),
        row("party.next_opening", "next year's own customer", "none", Money(),
            value(QStringLiteral("SELECT SUM(OLDSOLDE) FROM FCL WHERE NOM = 'CLIENT DE L''AN NEUF'"))),
        row("stock.article_next_opening", "late article", "closed year", stock,
            value(QStringLiteral("SELECT SUM(QT_ST) FROM FART WHERE DESIG = 'ARTICLE TARDIF'"))),
        row("stock.article_next_opening", "next year's own article", "none", Money(),
            value(QStringLiteral("SELECT SUM(QT_ST) FROM FART WHERE DESIG = 'ARTICLE DE L''AN NEUF'"))),
        row("stock.depot_next_opening", "late article in the late depot", "closed year", inLateDepot,
            value(QStringLiteral("SELECT SUM(D.QT_ST) FROM QTE_IN_DEPOT D JOIN FDEPOT F ON F.ID_DEPOT = D.ID_DEPOT "
                                 "JOIN FART A ON A.ID_ART = D.ID_ART WHERE F.LIBELLE = 'DEPOT TARDIF' "
                                 "AND A.DESIG = 'ARTICLE TARDIF'"))),
        row("stock.depot_next_opening", "next year's own depot", "none", Money(),
            value(QStringLiteral("SELECT SUM(D.QT_ST) FROM QTE_IN_DEPOT D JOIN FDEPOT F ON F.ID_DEPOT = D.ID_DEPOT "
                                 "WHERE F.LIBELLE = 'DEPOT DE L''AN NEUF'"))),
    };
}

// Builds, closes and reads the shop of one seed; prints what differed.
void RunShop(unsigned seed) {
    SCOPED_TRACE(QStringLiteral("shop seed %1").arg(seed).toStdString());
    SavedWorkingContext saved;
    UseShopSession(testHome());
    ResetDocValues();
    DossierDb closedYear;
    TDM dm(nullptr, false);
    dm.NARDEX.Open(closedYear.path(), WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    // The next year, made by the program's creation from the closed year
    // beside it (the dossier's folder holds both under their names).
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    NextYear nextYear;
    const auto makeNextYear = [&] {
        const int year = WC().ExerciseYear;
        ASSERT_TRUE(
            QFile::link(closedYear.path(), folder.filePath(DossierDatabaseFileName(QStringLiteral("D01"), year))));
        nextYear.path = folder.filePath(DossierDatabaseFileName(QStringLiteral("D01"), year + 1));
        const QString code = WC().DossierCode;
        WC().DossierCode = QStringLiteral("D01");
        {
            TDM creator(nullptr, false);
            const bool made = creator.CreateYearDatabase(nextYear.path);
            WC().DossierCode = code;
            ASSERT_TRUE(made) << creator.LastError.toStdString();
        }
        nextYear.conn().Open(nextYear.path, WC().DbUser, WC().DbPassword);
    };
    struct Release {
        ~Release() {
            SetModalResponder(nullptr);
            SetMsgBoxResponder(nullptr);
            SetDM(nullptr);
            ResetDocValues();
        }
    } release;

    Shop shop = BuildShop(dm, nextYear.conn(), seed, makeNextYear);
    if (::testing::Test::HasFatalFailure()) {
        std::cout << DumpShop(dm.NARDEX, shop).toStdString() << std::endl;
        return;
    }
    if (dm.NARDEX.InTransaction()) dm.NARDEX.Commit();
    WC().WorkstationDayOffset = 0;

    // The closing, as its window runs its steps; then late work in both
    // years and the closing again.
    Late late;
    for (int run = 1; run <= 2; ++run) {
        Stage(run == 1 ? "closing" : "closing again");
        {
            fb::Connection closed;
            closed.Open(closedYear.path(), WC().DbUser, WC().DbPassword);
            YearClosing closing(closed, nextYear.conn(), shop.year);
            ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
            ASSERT_EQ(closing.CarrySuppliers(), YearClosing::Outcome::Done);
            ASSERT_EQ(closing.CarryStock(StockValuation::AverageCost), YearClosing::Outcome::Done);
            closed.Close();
        }
        nextYear.conn().Commit();
        if (run == 1) {
            Stage("late work");
            late = LateWork(dm, nextYear.conn(), shop);
        }
    }

    Verdict v(seed);
    // A question a paper asks before it prints (the balance, the copy) is
    // answered yes; no window stays open.
    MsgBoxScript questions({}, mrYes);
    ModalScript windows;
    Stage("CheckStock");
    CheckStock(v, dm.NARDEX, nextYear.conn(), shop);
    Stage("CheckStockValue");
    CheckStockValue(v, dm.NARDEX, nextYear.conn(), shop);
    Stage("CheckJournal");
    CheckJournal(v, dm.NARDEX, shop);
    if (qEnvironmentVariableIsSet("NARDEX_SHOP_PROBE")) ProbePapers(dm.NARDEX, shop);
    Stage("CheckPapers");
    CheckPapers(v, dm.NARDEX, shop);
    Stage("CheckPrintMenus");
    CheckPrintMenus(v, dm.NARDEX, shop);
    Stage("CheckListings");
    CheckListings(v, dm.NARDEX, shop);
    Stage("CheckParties");
    CheckParties(v, dm.NARDEX, nextYear.conn(), shop);
    Stage("CheckTill");
    CheckTill(v, dm.NARDEX, nextYear.conn(), shop);
    Stage("CheckTillByRule");
    CheckTillByRule(v, dm.NARDEX, nextYear.conn(), shop);
    for (const Recorded& r : LateFigures(dm.NARDEX, nextYear.conn(), shop, late))
        v.same(r.invariant, r.what, r.firstName, r.first, r.secondName, r.second);
    // What the generator read as it went.
    for (const Recorded& r : shop.recorded) v.same(r.invariant, r.what, r.firstName, r.first, r.secondName, r.second);
    Stage("retotal");
    for (const Recorded& r : RetotalSavedDocuments(shop))
        v.same(r.invariant, r.what, r.firstName, r.first, r.secondName, r.second);
    // Last, as nothing reads the parties any more: each party deleted as its
    // window's delete button does; one that holds money, packaging or a
    // document stays.
    Stage("deletions");
    if (dm.NARDEX.InTransaction()) dm.NARDEX.Commit();
    for (const DeletionOutcome& o : AttemptDeletions(dm.NARDEX, shop))
        if (!o.holds.isEmpty())
            v.same(QStringLiteral("party.kept_while_holding"),
                   QStringLiteral("%1 %2 (%3)").arg(o.customer ? "customer" : "supplier").arg(o.id).arg(o.holds),
                   QStringLiteral("holding"), Money(1), QStringLiteral("still there after its deletion"),
                   Money(o.deleted ? 0 : 1));
    if (dm.NARDEX.InTransaction()) dm.NARDEX.Commit();
    v.report(DumpShop(dm.NARDEX, shop));
    KeepShop(seed, shop.year, dm.NARDEX, closedYear, nextYear);
}

class ShopsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetLocaleFormats();
        RegisterReportsListings();
    }
    void runSlot(int slot) {
        for (unsigned seed : SeedsOfSlot(slot)) {
            RunShop(seed);
            if (HasFatalFailure()) return;
        }
    }
};

} // namespace

// A kept shop is a dossier its user goes on working in: the first article,
// customer, supplier, counter sale or payment made there draws an id no row
// of its year holds.
TEST_F(ShopsTest, AKeptShopDrawsFreeIdsForWhatItsUserMakes) {
    QTemporaryDir keep;
    ASSERT_TRUE(keep.isValid());
    const QByteArray before = qgetenv("NARDEX_SHOP_KEEP");
    qputenv("NARDEX_SHOP_KEEP", keep.path().toLocal8Bit());
    RunShop(1);
    if (before.isNull())
        qunsetenv("NARDEX_SHOP_KEEP");
    else
        qputenv("NARDEX_SHOP_KEEP", before);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList files = QDir(keep.filePath(QStringLiteral("seed-1/D01"))).entryList({QStringLiteral("*.FDB")});
    ASSERT_EQ(files.size(), 2);
    for (const QString& f : files) {
        fb::Connection c;
        c.Open(keep.filePath(QStringLiteral("seed-1/D01/") + f), WC().DbUser, WC().DbPassword);
        for (const DrawnId& d : kDrawnIds)
            EXPECT_GE(GeneratorValue(c, d), GreatestId(c, d))
                << f.toStdString() << ": " << d.generator << " would give an id " << d.table << " holds";
        c.Close();
    }
}

// Five suites, so that CTest runs them side by side.
#define SHOP_SUITE(Suite, base)                 \
    class Suite : public ShopsTest {};          \
    TEST_F(Suite, Slot0) { runSlot(base + 0); } \
    TEST_F(Suite, Slot1) { runSlot(base + 1); } \
    TEST_F(Suite, Slot2) { runSlot(base + 2); } \
    TEST_F(Suite, Slot3) { runSlot(base + 3); } \
    TEST_F(Suite, Slot4) { runSlot(base + 4); } \
    TEST_F(Suite, Slot5) { runSlot(base + 5); } \
    TEST_F(Suite, Slot6) { runSlot(base + 6); } \
    TEST_F(Suite, Slot7) { runSlot(base + 7); } \
    TEST_F(Suite, Slot8) { runSlot(base + 8); } \
    TEST_F(Suite, Slot9) { runSlot(base + 9); }

SHOP_SUITE(ShopsA, 0)
SHOP_SUITE(ShopsB, 10)
SHOP_SUITE(ShopsC, 20)
SHOP_SUITE(ShopsD, 30)
SHOP_SUITE(ShopsE, 40)
