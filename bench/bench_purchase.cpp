// Timings of the purchase editor on a dossier of 200,000 purchases against one
// of 2,000:
//   - opening the window on the greatest number, with the check of the user's
//     own latest purchase, on both dossiers (the same time is the target);
//   - a 500-line purchase's after-change sequence (lines, totals, header
//     totals and supplier payment row in one step) against the bare statements
//     doing the same reads and writes (target 1.5 times);
//   - saving a new header through the editor (its number and insert in one
//     step) on the large dossier against an empty one (target 2 times).
//
//   bench_purchase [runs]      (default 30 runs of each measure; medians)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <firebird/Interface.h>
#include <functional>
#include <ibase.h>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USchemaUpgrade.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "purchasing/UHA.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

const int kLarge = bench::sized(200000, 2000);
const int kSmall = bench::sized(2000, 20);
constexpr int kBigLines = 500;


// A dossier of `purchases` purchases of one line each, dated in number order
// over the year up to early December (every tenth a credit
// note, every third by another user); the middle one has 500 lines. Numbers
// have five digits: past 90,000 the rows carry numbers that are not all
// digits (imported series), which the next number ignores.
void createDossier(const QString& path, int purchases) {
    fb::Connection c;
    createBenchDossier(c, path);
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                       "INSERT INTO FART (ID_ART, DESIG, P_VENTE, TVA, QT_ST) VALUES (:I, "
                       "'ARTICLE ' || :I, 100, 19, 1000); I = I + 1; END "
                       "I = 1; WHILE (I <= 500) DO BEGIN INSERT INTO FFR (ID_FOUR, NOM, ADR) "
                       "VALUES (:I, 'FOURNISSEUR ' || :I, 'ADRESSE'); I = I + 1; END "
                       "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'DEPOT'); END"));
    c.Commit();
    if (purchases > 0) {
        QElapsedTimer t;
        t.start();
        c.ExecuteImmediate(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN "
                "WHILE (I <= %1) DO BEGIN D = DATEADD(:I * 340 / %1 DAY TO DATE '2026-01-01'); "
                "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, "
                "MTREMISE, MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID) VALUES (:I, CASE WHEN :I <= 90000 "
                "THEN LPAD(:I, 6, '0') ELSE SUBSTRING('ABC' FROM :I / 100000 + 1 FOR 1) || "
                "LPAD(MOD(:I, 100000), 5, '0') END, :D, '10:00:00', MOD(:I, 500) + 1, 0, IIF(MOD(:I, 10) = 0, -1, 1), "
                "100, 19, 0, 0, 0, "
                "0, 0, -1, IIF(MOD(:I, 3) = 0, 'AUTRE', 'MANAGER')); "
                "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT) "
                "VALUES (:I, 1, MOD(:I, 1000) + 1, 1, 100, 19, 0, 1, '1', 1); "
                "I = I + 1; END END")
                .arg(purchases));
        c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 2; BEGIN WHILE (N <= %1) DO BEGIN "
                                          "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, "
                                          "CTL, ID_DEPOT) VALUES (%2, :N, MOD(:N, 1000) + 1, 1 + MOD(:N, 7), 10 + "
                                          "MOD(:N, 90), IIF(MOD(:N, 3) = 0, 9, 19), MOD(:N, 4) * 5, 1, '1', 1); N = N "
                                          "+ 1; END END")
                               .arg(kBigLines)
                               .arg(purchases / 2));
        c.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_ID_FENT_H TO %1").arg(purchases));
        c.Commit();
        std::printf("  %d purchases, %d lines on purchase %d: %.0f ms\n", purchases, kBigLines, purchases / 2, ms(t));
    }
    c.Close();
}

struct Session {
    TDM dm{nullptr, false};
    explicit Session(const QString& path) {
        dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
        SetDM(&dm);
    }
    ~Session() {
        SetDM(nullptr);
        dm.NARDEX.Close();
    }
};

// Opening a window on the greatest number: its first document, rights and
// the user's-latest check.
double openingTime(const QString& path, int runs, bool* ownLast) {
    Session s(path);
    return timeIt(runs, [&] {
        TFrmHA frm;
        frm.IdFact = -1;
        frm.Avoir = 1;
        frm.show();
        *ownLast = frm.OwnLastDoc;
        frm.hide();
    });
}

// The statement that finds the greatest number, run bare.
double greatestNumberTime(const QString& path, int runs) {
    Session s(path);
    return timeIt(runs, [&] {
        fb::Query q(s.dm.NARDEX,
                    QStringLiteral("SELECT FIRST 1 ID_FACT FROM FENT_H WHERE %1 IS NOT NULL ORDER BY %1 "
                                   "DESC")
                        .arg(DocNumberValueExpression()));
        q.Open();
    });
}

// One new header saved through the editor.
double newHeaderTime(const QString& path, int runs) {
    Session s(path);
    TFrmHA frm;
    frm.show();
    return timeIt(runs, [&] {
        frm.btnNewClick();
        if (!frm.btnSaveClick()) std::printf("  not saved\n");
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 30);
    QTemporaryDir dir;
    const QString large = dir.path() + QStringLiteral("/LARGE_NARDEX_2026.FDB");
    const QString small = dir.path() + QStringLiteral("/SMALL_NARDEX_2026.FDB");
    const QString empty = dir.path() + QStringLiteral("/EMPTY_NARDEX_2026.FDB");
    WorkingContext& wc = WC();
    wc.ExerciseYear = 2026;
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.IsSupervisor = false;
    wc.DefaultSupplierId = 1;
    wc.StampFormula = QStringLiteral("TTC*1/100");
    int messages = 0;
    SetMsgBoxResponder([&messages](const MsgBoxCall& call) {
        if (call.text != QStringLiteral("Enregistrer l'achat ?")) {
            ++messages;
            std::printf("  message: %s\n", qPrintable(call.text));
        }
        return int(mrYes);
    });

    try {
        std::printf("Dossiers: %d and %d purchases\n", kLarge, kSmall);
        createDossier(large, kLarge);
        createDossier(small, kSmall);
        createDossier(empty, 0);

        // --- opening on the greatest number ---
        bool ownLarge = false, ownSmall = false;
        const double tOpenLarge = openingTime(large, runs, &ownLarge);
        const double tOpenSmall = openingTime(small, runs, &ownSmall);
        std::printf(
            "Opening on the greatest number: %.2f ms on %d purchases, %.2f ms on %d: x%.2f (target 1; own "
            "latest %d/%d)\n",
            tOpenLarge, kLarge, tOpenSmall, kSmall, tOpenLarge / tOpenSmall, ownLarge, ownSmall);
        check(QStringLiteral("opening on the user's own latest purchase"), ownLarge && ownSmall);
        // The same time on both dossiers, within the measure's noise.
        verdict("opening on the greatest number, large / small", tOpenLarge / tOpenSmall, 1.2);
        std::printf("  of which the greatest number: %.2f ms and %.2f ms\n", greatestNumberTime(large, runs),
                    greatestNumberTime(small, runs));

        // --- the after-change sequence of a 500-line purchase ---
        {
            Session s(large);
            TDM& dm = s.dm;
            const qint64 big = kLarge / 2;
            TFrmHA frm;
            frm.IdFact = big;
            frm.show();
            frm.cmbMP->setCurrentIndex(0);
            const QString linesSql = frm.Grid->queryModel()->sql();
            int rows = 0;
            auto readLines = [&] { rows = readEveryField(dm.NARDEX, linesSql, big); };
            const double tAfter = timeIt(runs, [&] { frm.AfterLinesChanged(); });
            const double tAfterBare = timeIt(runs, [&] {
                readLines();
                dm.WriteStep([&] {
                    bareTotalsAndPaymentRow(dm, QStringLiteral("FENT_H"), big, QStringLiteral("H100000"), true);
                });
            });
            std::printf(
                "After a change of a %d-line purchase (totals, header, payment row): %.2f ms, bare %.2f ms "
                "(%d rows): x%.2f (target 1.5)\n",
                frm.LineCount, tAfter, tAfterBare, rows, tAfter / tAfterBare);
            sameCount(QStringLiteral("the purchase's lines, editor and bare"), frm.LineCount, rows);
            verdict("after-change sequence / bare", tAfter / tAfterBare, 1.5);
            std::printf("  total to pay %s\n", qPrintable(frm.lblTotAPayer->text()));
            frm.hide();
        }

        // --- a new header ---
        const double tNewLarge = newHeaderTime(large, runs);
        const double tNewEmpty = newHeaderTime(empty, runs);
        std::printf("New header: %.2f ms on %d purchases, %.2f ms on an empty dossier: x%.2f (target 2)\n", tNewLarge,
                    kLarge, tNewEmpty, tNewLarge / tNewEmpty);
        verdict("new header, large / empty dossier", tNewLarge / tNewEmpty, 2);
        std::printf("Messages shown: %d\n", messages);
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
