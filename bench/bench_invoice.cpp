// Timings of the sales invoice editor on a dossier of 200,000 invoices, each
// beside the bare statements doing the same reads and writes on the same
// connection:
//   - showing a 500-line invoice (header, customer, lines, totals) against the
//     editor's own line statement run bare;
//   - the after-change sequence (totals from the lines, header totals and
//     payment row in one step) against reading the lines and running the two
//     writes bare;
//   - saving a new header (numbers and insert in one step) against the same on
//     an empty dossier (the number look-up must not read every header).
//
//   bench_invoice [runs]      (default 50 runs of each measure; medians)
//
// Targets: showing and the after-change sequence within 1.5 times their bare
// statements; a new header within 2 times the empty dossier's.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <firebird/Interface.h>
#include <ibase.h>
#include <functional>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "documents/DocModel.h"
#include "sales/UFact.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

const int kInvoices = bench::sized(200000, 2000);
constexpr int kBigLines = 500;
const qint64 kBigId = kInvoices / 2; // the 500-line invoice, in the middle of the table


void createDossier(const QString& path, bool filled) {
    fb::Connection c;
    createBenchDossier(c, path);
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                       "INSERT INTO FART (ID_ART, DESIG, P_VENTE, TVA, QT_ST) VALUES (:I, "
                       "'ARTICLE ' || :I, 100, 19, 1000); I = I + 1; END "
                       "I = 1; WHILE (I <= 5000) DO BEGIN INSERT INTO FCL (ID_CLIENT, NOM, ADR) "
                       "VALUES (:I, 'CLIENT ' || :I, 'ADRESSE'); I = I + 1; END END"));
    c.Commit();
    if (filled) {
        QElapsedTimer t;
        t.start();
        c.ExecuteImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN "
                           "WHILE (I <= %1) DO BEGIN D = DATEADD(MOD(:I, 360) DAY TO DATE '2026-01-01'); "
                           "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, "
                           "MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID) VALUES (:I, LPAD(:I, 6, '0'), :D, "
                           "MOD(:I, 5000) + 1, 0, 1, 100, 19, 0, 0, 0, 0, 0, -1, 'MANAGER'); "
                           "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                           "(:I, 1, MOD(:I, 1000) + 1, 1, 100, 19, 0, 1, '1'); "
                           "I = I + 1; END END")
                .arg(kInvoices));
        c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 2; BEGIN WHILE (N <= %1) DO BEGIN "
                                          "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, "
                                          "CTL) VALUES (%2, :N, MOD(:N, 1000) + 1, 1 + MOD(:N, 7), 10 + MOD(:N, 90), "
                                          "IIF(MOD(:N, 3) = 0, 9, 19), MOD(:N, 4) * 5, 1, '1'); N = N + 1; END END")
                               .arg(kBigLines)
                               .arg(kBigId));
        c.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_ID_FENT TO %1").arg(kInvoices));
        c.Commit();
        std::printf("  %d invoices, %d lines on invoice %lld: %.0f ms\n", kInvoices, kBigLines, kBigId, ms(t));
    }
    c.Close();
}

// The new-header save of the editor, repeated: the time of one save.
double newHeaderTime(const QString& path, int runs) {
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    const NumberingRule rule{QStringLiteral("FENT"), QStringLiteral("GEN_ID_FENT"), 6, false,
                             QStringLiteral("facture")};
    const QVariantMap values{{QStringLiteral("DFACT"), QDate(2026, 12, 11)},
                             {QStringLiteral("ID_CLIENT"), 1},
                             {QStringLiteral("MP"), 0},
                             {QStringLiteral("AVOIR"), 1}};
    return timeIt(runs, [&] {
        QString refusal;
        if (!InsertNumberedDocHeader(dm, rule, values, QDate(2026, 12, 11), &refusal))
            std::printf("  refused: %s\n", qPrintable(refusal));
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 50);
    QTemporaryDir dir;
    const QString full = dir.path() + QStringLiteral("/BENCH_NARDEX_2026.FDB");
    const QString empty = dir.path() + QStringLiteral("/EMPTY_NARDEX_2026.FDB");
    WorkingContext& wc = WC();
    wc.ExerciseYear = 2026;
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.IsSupervisor = true;
    wc.StampFormula = QStringLiteral("TTC*1/100");
    int messages = 0;
    SetMsgBoxResponder([&messages](const MsgBoxCall& call) {
        ++messages;
        std::printf("  message: %s\n", qPrintable(call.text));
        return int(mrOk);
    });

    try {
        std::printf("Dossier: %d invoices\n", kInvoices);
        createDossier(full, true);
        createDossier(empty, false);

        TDM dm(nullptr, false);
        dm.NARDEX.Open(full, WC().DbUser, WC().DbPassword);
        SetDM(&dm);

        // --- showing the 500-line invoice ---
        TFrmFact frm;
        frm.IdFact = kBigId;
        frm.show();
        const double tShow = timeIt(runs, [&] { frm.OpenDocument(kBigId); });
        // The line statement of the editor, run bare (its text is the production one).
        const QString linesSql = frm.Grid->queryModel()->sql();
        int rows = 0;
        auto readLines = [&] { rows = readEveryField(dm.NARDEX, linesSql, kBigId); };
        const double tShowBare = timeIt(runs, readLines);
        std::printf("Showing a %d-line invoice: %.2f ms, bare line statement %.2f ms (%d rows): x%.2f (target 1.5)\n",
                    frm.LineCount, tShow, tShowBare, rows, tShow / tShowBare);
        sameCount(QStringLiteral("the invoice's lines, editor and bare"), frm.LineCount, rows);
        verdict("showing an invoice / bare line statement", tShow / tShowBare, 1.5);
        std::printf("  total to pay %s\n", qPrintable(frm.lblTotAPayer->text()));

        // --- the after-change sequence ---
        // A line operation reads the lines again, then totals, header and payment row.
        const double tAfter = timeIt(runs, [&] { frm.AfterLinesChanged(); });
        const double tAfterBare = timeIt(runs, [&] {
            readLines();
            dm.WriteStep([&] {
                bareTotalsAndPaymentRow(dm, QStringLiteral("FENT"), kBigId, QStringLiteral("F%1").arg(kBigId), false);
            });
        });
        std::printf("After a change (totals, header, payment row): %.2f ms, bare %.2f ms: x%.2f (target 1.5)\n", tAfter,
                    tAfterBare, tAfter / tAfterBare);
        verdict("after-change sequence / bare", tAfter / tAfterBare, 1.5);
        // The bare side wrote the header behind the editor's back, as another
        // workstation would: the editor shows it again before writing it.
        frm.OpenDocument(kBigId);
        const double tLines = timeIt(runs, [&] { frm.ReloadLines(); });
        const double tTotals = timeIt(runs, [&] { frm.ComputeTotals(); });
        const double tWrites = timeIt(runs, [&] { frm.WriteTotalsAndPaymentRow(); });
        // The sequence keeps the window from repainting until it ends; the
        // repaint follows in the event loop.
        std::printf("  of which: lines %.2f ms, totals %.2f ms, header and payment row %.2f ms\n", tLines, tTotals,
                    tWrites);
        frm.hide();
        SetDM(nullptr);
        dm.NARDEX.Close();

        // --- a new header ---
        const double tNewFull = newHeaderTime(full, runs);
        const double tNewEmpty = newHeaderTime(empty, runs);
        std::printf("New header: %.2f ms on %d invoices, %.2f ms on an empty dossier: x%.2f (target 2)\n", tNewFull,
                    kInvoices, tNewEmpty, tNewFull / tNewEmpty);
        verdict("new header, full / empty dossier", tNewFull / tNewEmpty, 2);
        std::printf("Messages shown: %d\n", messages);
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
