// Confirming a 500-line purchase order into a purchase invoice, against the
// bare SQL of the same inserts (one header, then 500 prepared line inserts,
// one commit). Target: within 1.5 times the bare inserts.
//
//   bench_purchase_order [runs]      (default 20 of each; medians)
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "purchasing/OrderConfirm.h"

using namespace bench;

namespace {


// Writes 600 articles, one supplier and order 1 with its 500 lines, then commits once. The timed
// runs read this order and the clearing between them leaves it alone, so it is filled a single
// time.
void fill(fb::Connection& c) {
    c.ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 600) DO BEGIN "
        "INSERT INTO FART (ID_ART, DESIG, P_HA, TVA, QT_ST, VISIBLE) VALUES (:I, 'ARTICLE ' || :I, 80, 19, 0, 1); "
        "I = I + 1; END END"));
    c.ExecuteImmediate(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (1, 'FOURNISSEUR')"));
    c.ExecuteImmediate(
        QStringLiteral("INSERT INTO FENT_C (ID_FACT, NOFACT, DFACT, ID_FOUR, NB, ID_CHAUF) VALUES (1, '00001', "
                       "DATE '2026-03-01', 1, 'BENCH', -1)"));
    c.ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= 500) DO BEGIN "
        "INSERT INTO FDET_C (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, TX_HUILE) VALUES "
        "(1, :N, 1 + MOD(:N * 7, 600), 1 + MOD(:N, 9), 12.3456, 19, 0, 1, '1', 0); N = N + 1; END END"));
    c.Commit();
}

// Empties the invoice tables after each timed side, outside the timing, so both sides insert into
// tables without rows. Lines go before headers, so no line is left without its header.
void clearPurchases(fb::Connection& c) {
    c.ExecuteImmediate(QStringLiteral("DELETE FROM FDET_H"));
    c.ExecuteImmediate(QStringLiteral("DELETE FROM FENT_H"));
    c.Commit();
}

// The same rows as the confirmation writes, by hand.
void bareInserts(TDM& dm, qint64 id, int no) {
    fb::Connection& c = dm.NARDEX;
    // The amounts are constants, not sums over the lines: the bare side times the writing alone,
    // with no totalling.
    fb::Query h(c,
                QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, REMISE, ID_FOUR, ID_CHAUF, MP, "
                               "BNQ, CHQ, NB, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, NOFACTFOUR, DFACTFOUR, "
                               "DATEM, USERID) VALUES (:ID, :NO, :D, :T, 0, 1, -1, 2, '', '', 'BENCH', 1, 1000, "
                               "190, 0, 0, 0, '', NULL, :D, 'MANAGER')"));
    h.ParamByName(QStringLiteral("ID")).AsInteger(id);
    // Padded to five digits: 1 becomes 00001.
    h.ParamByName(QStringLiteral("NO")).AsString(QStringLiteral("%1").arg(no, 5, 10, QLatin1Char('0')));
    h.ParamByName(QStringLiteral("D")).AsDate(QDate(2026, 6, 1));
    h.ParamByName(QStringLiteral("T")).AsTime(QTime(10, 0));
    h.ExecSQL();
    // One query object serves all 500 lines; only its parameters change from one pass to the next.
    fb::Query l(c,
                QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, "
                               "CTL, DLC, ID_DEPOT, TX_HUILE) VALUES (:ID, :NUM, :ART, :QTE, NULL, :PU, 19, 0, 1, "
                               "'1', NULL, -1, 0)"));
    for (int n = 1; n <= 500; ++n) {
        l.ParamByName(QStringLiteral("ID")).AsInteger(id);
        l.ParamByName(QStringLiteral("NUM")).AsInteger(n);
        l.ParamByName(QStringLiteral("ART")).AsInteger(1 + (n * 7) % 600);
        l.ParamByName(QStringLiteral("QTE")).AsDecimal(Money(1 + n % 9));
        l.ParamByName(QStringLiteral("PU")).AsDecimal(Money::fromString(QStringLiteral("12.3456")));
        l.ExecSQL();
    }
    // The single commit falls inside the timed call, so its cost counts in the bare figure.
    c.Commit();
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed; a value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 20);
    QTemporaryDir dir;
    WC().ExerciseYear = 2026;
    WC().CurrentUserName = QStringLiteral("MANAGER");
    WC().DossierSettingsDir = dir.path() + QStringLiteral("/");
    try {
        const QString path = dir.path() + QStringLiteral("/BC.FDB");
        {
            fb::Connection c;
            // the schema written with forced writes off, then on as the program's dossiers
            bench::createBenchDossier(c, path);
            fill(c);
            c.Close();
        }
        auto dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
        SetDM(dm.get());
        std::vector<double> confirm, bare;
        // The two sides alternate within each run, so a drift in the machine's load touches both
        // alike.
        for (int r = 0; r < runs; ++r) {
            OrderConfirmation in;
            in.orderId = 1;
            in.supplierId = 1;
            in.note = QStringLiteral("BENCH");
            in.day = QDate(2026, 6, 1);
            in.time = QTime(10, 0);
            in.userName = QStringLiteral("MANAGER");
            confirm.push_back(timeMs([&] { ConfirmOrder(*dm, in); }));
            clearPurchases(dm->NARDEX);
            // The id differs at each run, while the invoice number can stay 1 since the tables
            // were just emptied.
            bare.push_back(timeMs([&] { bareInserts(*dm, 100000 + r, 1); }));
            clearPurchases(dm->NARDEX);
        }
        const double c = median(confirm), b = median(bare);
        std::printf("confirming a 500-line order: %.2f ms; bare inserts: %.2f ms (ratio %.2f)\n", c, b,
                    b > 0 ? c / b : 0.0);
        bench::verdict("order confirmation / bare inserts", b > 0 ? c / b : 0.0, 1.5);
        // Cleared while dm still exists: it is destroyed at the end of this block, and the global
        // pointer would otherwise outlive it.
        SetDM(nullptr);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
