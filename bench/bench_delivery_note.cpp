// Printing does not slow as the dossier grows: a 30-line delivery note (and its
// balance variant) and a loading note, generated in a dossier holding only that
// invoice and in one holding 200,000 further sales lines (100,000 articles,
// 5,000 customers), the two dossiers' papers generated in turns. Target: the
// big dossier within 1.2 times the small one (the median of the runs' ratios).
//
//   bench_delivery_note [runs]      (default 30 generations of each; medians)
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
#include "printing/URptBL.h"
#include "printing/URptBon_Charge.h"

using namespace bench;

namespace {


// The articles and customers of the big dossier and its 20,000 invoices of ten
// lines (a hundredth of each in the quick run).
void fillVolume(fb::Connection& c) {
    const int articles = sized(100000, 100), customers = sized(5000, 50), invoices = sized(20000, 200);
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 10; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, TVA, COND, VISIBLE) VALUES (:I, "
                       "'613' || LPAD(:I, "
                       "9, '0'), 'ARTICLE ' || LPAD(MOD(:I * 7919, 100003), 6, '0'), 'R' || :I, 100, 80, 19, 6, 1); I "
                       "= I + 1; END END")
            .arg(articles));
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE, ID_CAT) VALUES (:I, 'CLIENT ' || "
                                      ":I, 0, 0); I = I + 1; END END")
                           .arg(customers));
    c.ExecuteImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 2; DECLARE N INTEGER; DECLARE D DATE; BEGIN "
            "WHILE (I <= %1) DO BEGIN D = DATEADD(MOD(:I, 360) DAY TO DATE '2026-01-01'); "
            "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, "
            "MT_TH) VALUES (:I, LPAD(:I, 6, '0'), :D, '10:00:00', MOD(:I, %2) + 1, 0, 1, 1000, 190, 0, 10, 0); N = 1; "
            "WHILE (N <= 10) DO BEGIN INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, "
            "CTL, ID_DEPOT) VALUES (:I, :N, MOD(:I * 37 + :N * 7919, %3) + 10, 'L', 1 + MOD(:N, 5), 100, 19, 0, 1, "
            "'1', 1 + MOD(:N, 2)); N = N + 1; END I = I + 1; END END")
            .arg(invoices + 1)
            .arg(customers)
            .arg(articles - 9));
    c.Commit();
}

// The printed invoice: 30 lines over two depots, for customer 1.
void fillDocument(fb::Connection& c) {
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 9) DO BEGIN "
                       "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, TVA, COND, VISIBLE) VALUES (:I, "
                       "'612' || LPAD(:I, "
                       "9, '0'), 'PRODUIT ' || :I, 'P' || :I, 100, 80, 19, 4, 1); I = I + 1; END END"));
    c.ExecuteImmediate(
        QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE, ID_CAT) VALUES (1, 'CLIENT UN', 100, 0)"));
    c.ExecuteImmediate(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (0, 'Zeralda')"));
    c.ExecuteImmediate(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (0, 'Annaba')"));
    c.ExecuteImmediate(QStringLiteral("UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'Zeralda', 1, 2)"));
    c.ExecuteImmediate(QStringLiteral(
        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, "
        "MT_VERSE) VALUES (1, '000001', DATE '2026-06-15', '11:00:00', 1, 2, 1, 9000, 1710, 0, 0, 0, 1000)"));
    c.ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= 30) DO BEGIN "
        "INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT) VALUES "
        "(1, :N, 1 + MOD(:N, 9), '', 1 + MOD(:N, 5), 100, 19, 0, 1, IIF(MOD(:N, 10) = 0, '2', '1'), 1 + MOD(:N, 2)); "
        "N = N + 1; END END"));
    c.Commit();
}

// Each paper's medians on the big dossier (a) and the small one (b), and the
// median of the runs' ratios.
struct Timings {
    PairTimes note, balance, loading;
};

void printNote() {
    TfrmRptBL frm;
    frm.PrintTotals = true;
    frm.IdFact = 1;
    frm.HeaderTable = QStringLiteral("FENT");
    frm.DetailTable = QStringLiteral("FDET");
    frm.Pages();
}

void printBalance() {
    TfrmRptBL_Sld frm;
    frm.IdFact = 1;
    frm.HeaderTable = QStringLiteral("FENT");
    frm.DetailTable = QStringLiteral("FDET");
    frm.Pages();
}

void printLoading() {
    TfrmRptBon_Charge frm;
    frm.IdFact = 1;
    frm.Pages();
}

// Each paper generated on the small dossier and on the big one in turns,
// each dossier's session made the current one for its side, so that the
// machine's load falls on both alike.
Timings measure(const QString& smallPath, const QString& bigPath, int runs) {
    TDM small(nullptr, false), big(nullptr, false);
    small.NARDEX.Open(smallPath, WC().DbUser, WC().DbPassword);
    big.NARDEX.Open(bigPath, WC().DbUser, WC().DbPassword);
    auto inTurns = [&](void (*paper)()) {
        return timeAlternating(
            runs,
            [&] {
                SetDM(&big);
                paper();
            },
            [&] {
                SetDM(&small);
                paper();
            });
    };
    Timings t;
    t.note = inTurns(printNote);
    t.balance = inTurns(printBalance);
    t.loading = inTurns(printLoading);
    SetDM(nullptr);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 30);
    QTemporaryDir dir;
    WC().ExerciseYear = 2026;
    WC().CurrentUserName = QStringLiteral("MANAGER");
    WC().DossierSettingsDir = dir.path() + QStringLiteral("/");
    WC().CompanyStatut = QStringLiteral("SARL BENCH");
    try {
        QString paths[2];
        for (int big = 0; big < 2; ++big) {
            const QString path = dir.path() + (big ? QStringLiteral("/BIG.FDB") : QStringLiteral("/SMALL.FDB"));
            // filled with forced writes off, then set on as the program's dossiers
            fb::Connection c;
            createBenchDossier(c, path, false);
            fillDocument(c);
            if (big) fillVolume(c);
            finishFill(c, path);
            check(QStringLiteral("forced writes"), forcedWritesOn(c));
            c.Close();
            paths[big] = path;
        }
        const Timings t = measure(paths[0], paths[1], runs);
        auto line = [&](const char* what, const PairTimes& p) {
            // p.a on the big dossier, p.b on the small one
            std::printf(
                "%-28s only the document %.2f ms, %d further sales lines %.2f ms (ratio %.2f, median of "
                "the runs' ratios)\n",
                what, p.b, sized(20000, 200) * 10, p.a, p.ratio());
            bench::verdict(what, p.ratio(), 1.2);
        };
        line("delivery note, 30 lines:", t.note);
        line("balance variant, 30 lines:", t.balance);
        line("loading note, 2 depots:", t.loading);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
