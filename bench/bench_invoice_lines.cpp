// Timings of the document frame's line commands on a 500-line sales invoice
// (in a dossier of 2,000 invoices), each with its after-change sequence (lines
// read again, totals, header totals and payment row, one writing step),
// beside the bare statements doing the same writes and reads on the same
// connection:
//   - inserting a blank line at the top (every line moves down by one);
//   - moving the last line up (two lines exchange their numbers);
//   - a sort's renumbering (every line takes a new number).
//
//   bench_invoice_lines [runs]      (default 30 runs of each measure; medians)
//
// Target: each within 1.5 times its bare statements.
#include "BenchUtil.h"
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

#include "core/UDM.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "sales/UFact.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

constexpr int kInvoices = 2000;
constexpr int kBigLines = 500;
constexpr qint64 kBigId = 1000;


void createDossier(const QString& path) {
    fb::Connection c;
    createQuickDossier(c, path);
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                       "INSERT INTO FART (ID_ART, DESIG, P_VENTE, TVA, QT_ST) VALUES (:I, "
                       "'ARTICLE ' || :I, 100, 19, 1000); I = I + 1; END "
                       "I = 1; WHILE (I <= 500) DO BEGIN INSERT INTO FCL (ID_CLIENT, NOM, ADR) "
                       "VALUES (:I, 'CLIENT ' || :I, 'ADRESSE'); I = I + 1; END END"));
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                       "WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, "
                       "MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID) VALUES (:I, LPAD(:I, 6, '0'), "
                       "DATE '2026-06-01', MOD(:I, 500) + 1, 0, 1, 100, 19, 0, 0, 0, 0, 0, -1, 'MANAGER'); "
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
    c.Close();
}

void exec(TDM& dm, const QString& sql) {
    fb::Query q(dm.NARDEX, sql);
    q.ExecSQL();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 30);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/BENCH_NARDEX_2026.FDB");
    WorkingContext& wc = WC();
    wc.ExerciseYear = 2026;
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.IsSupervisor = true;
    int messages = 0;
    SetMsgBoxResponder([&messages](const MsgBoxCall& call) {
        ++messages;
        std::printf("  message: %s\n", qPrintable(call.text));
        return int(mrOk);
    });

    try {
        createDossier(path);
        TDM dm(nullptr, false);
        dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
        SetDM(&dm);

        TFrmFact frm;
        frm.IdFact = kBigId;
        frm.show();
        const QString linesSql = frm.Grid->queryModel()->sql();
        const QString id = QStringLiteral("ID_FACT=%1").arg(kBigId);

        // The after-change sequence done bare: the lines read, the header's
        // totals, the payment row deleted and written again.
        auto bareAfterChange = [&] {
            readEveryField(dm.NARDEX, linesSql, kBigId);
            bareTotalsAndPaymentRow(dm, QStringLiteral("FENT"), kBigId, QStringLiteral("F001000"), false);
        };
        // Takes the blank line at the top away again (not timed).
        auto dropTop = [&] {
            dm.WriteStep([&] {
                exec(dm, QStringLiteral("DELETE FROM FDET WHERE %1 AND NUM=1").arg(id));
                exec(dm, QStringLiteral("UPDATE FDET SET NUM=-NUM WHERE %1").arg(id));
                exec(dm, QStringLiteral("UPDATE FDET SET NUM=-NUM-1 WHERE %1").arg(id));
            });
            frm.ReloadLines();
        };

        // --- a blank line inserted at the top ---
        const double tInsert = timeIt(
            runs,
            [&] {
                frm.Grid->setCurrentRowIndex(0);
                frm.InsertPseudoLine(DocumentEditor::PseudoKind::Blank);
            },
            dropTop);
        const double tInsertBare = timeIt(
            runs,
            [&] {
                dm.WriteStep([&] {
                    exec(dm, QStringLiteral("UPDATE FDET SET NUM=-NUM WHERE %1 AND NUM>=1").arg(id));
                    exec(dm, QStringLiteral("UPDATE FDET SET NUM=1-NUM WHERE %1 AND NUM<0").arg(id));
                    exec(dm,
                         QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, "
                                        "REMISE, AVOIR, CTL) VALUES (%1, 1, -1, '', 0, 0, 0, 0, 1, '')")
                             .arg(kBigId));
                    bareAfterChange();
                });
            },
            dropTop);
        std::printf("Blank line at the top of %d lines: %.2f ms, bare %.2f ms: x%.2f (target 1.5)\n", kBigLines,
                    tInsert, tInsertBare, tInsert / tInsertBare);

        // --- the last line moved up ---
        const double tMove = timeIt(runs, [&] {
            frm.Grid->setCurrentRowIndex(frm.LineCount - 1);
            frm.MoveLine(true);
        });
        const double tMoveBare = timeIt(runs, [&] {
            dm.WriteStep([&] {
                exec(dm, QStringLiteral("UPDATE FDET SET NUM=-%2 WHERE %1 AND NUM=%2").arg(id).arg(kBigLines - 1));
                exec(dm,
                     QStringLiteral("UPDATE FDET SET NUM=%2 WHERE %1 AND NUM=%3")
                         .arg(id)
                         .arg(kBigLines - 1)
                         .arg(kBigLines));
                exec(dm,
                     QStringLiteral("UPDATE FDET SET NUM=%2 WHERE %1 AND NUM=-%3")
                         .arg(id)
                         .arg(kBigLines)
                         .arg(kBigLines - 1));
                bareAfterChange();
            });
        });
        std::printf("Last line moved up: %.2f ms, bare %.2f ms: x%.2f (target 1.5)\n", tMove, tMoveBare,
                    tMove / tMoveBare);

        // --- a sort's renumbering (each click turns the order round) ---
        const double tSort = timeIt(runs, [&] { frm.SortLinesByField(QStringLiteral("LIB_QTE")); });
        // Bare: the lines out of the way below zero, then each takes its number.
        bool descending = false;
        const double tSortBare = timeIt(runs, [&] {
            dm.WriteStep([&] {
                std::vector<qint64> nums;
                fb::Query o(dm.NARDEX,
                            QStringLiteral("SELECT NUM FROM FDET WHERE ID_FACT=:ID ORDER BY QTE %1, NUM")
                                .arg(descending ? QStringLiteral("DESCENDING") : QString()));
                descending = !descending;
                o.ParamByName(QStringLiteral("ID")).AsInteger(kBigId);
                for (o.Open(); !o.Eof(); o.Next()) nums.push_back(o.FieldByName(QStringLiteral("NUM")).AsInteger());
                o.Close();
                exec(dm, QStringLiteral("UPDATE FDET SET NUM=NUM-%2 WHERE %1").arg(id).arg(kBigLines + 1));
                fb::Query u(dm.NARDEX, QStringLiteral("UPDATE FDET SET NUM=:NUM WHERE NUM=:OLD AND ID_FACT=:ID"));
                qint64 next = 1;
                for (qint64 old : nums) {
                    u.ParamByName(QStringLiteral("NUM")).AsInteger(next++);
                    u.ParamByName(QStringLiteral("OLD")).AsInteger(old - (kBigLines + 1));
                    u.ParamByName(QStringLiteral("ID")).AsInteger(kBigId);
                    u.ExecSQL();
                }
                bareAfterChange();
            });
        });
        std::printf("Sort renumbering %d lines: %.2f ms, bare %.2f ms: x%.2f (target 1.5)\n", kBigLines, tSort,
                    tSortBare, tSort / tSortBare);
        // Where the time goes: the sequence alone, in the editor and bare.
        const double tAfter = timeIt(runs, [&] { frm.AfterLinesChanged(); });
        const double tAfterBare = timeIt(runs, [&] { dm.WriteStep(bareAfterChange); });
        const double tReload = timeIt(runs, [&] { frm.ReloadLines(); });
        const double tTotals = timeIt(runs, [&] { frm.ComputeTotals(); });
        std::printf("  after-change sequence alone: %.2f ms, bare %.2f ms (lines read %.2f ms, totals %.2f ms)\n",
                    tAfter, tAfterBare, tReload, tTotals);
        std::printf("  lines %d, total to pay %s, messages shown: %d\n", frm.LineCount,
                    qPrintable(frm.lblTotAPayer->text()), messages);
        frm.hide();
        SetDM(nullptr);
        dm.NARDEX.Close();
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return 0;
}
