// Timings of the delivery-note editor on a dossier of 200,000 notes, each beside
// the bare statements doing the same reads and writes on the same connection:
//   - the after-change sequence of a 500-line note (lines read again, totals,
//     header totals in one step) against reading the lines and updating the
//     header bare; the header's HT is then shown beside the sum of the grid's
//     discounted line amounts (the two agree);
//   - deleting the first line of a 500-line note (the gap closed, then the
//     after-change sequence, one step) against the same statements bare;
//   - proposing the number and saving a new header (as "new" then "save" do)
//     against the same on an empty dossier.
//
//   bench_delivery_note_frame [runs]      (default 30 runs of each measure; medians)
//
// Targets: the after-change sequence and the delete within 1.5 times their
// bare statements; a new header within 2 times the empty dossier's.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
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
#include "salesdocs/UBL.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// 200,000 notes (a hundredth in the quick run)
const int kNotes = bench::sized(200000, 2000);
constexpr int kBigLines = 500;
const qint64 kBigId = kNotes / 2; // the 500-line note, in the middle of the table
const qint64 kBareId = kBigId + 1; // its twin, for the bare statements

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double timeIt(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    f();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(ms(t));
    }
    return median(times);
}

void createDossier(const QString& path, bool filled) {
    // filled with forced writes off, then set on as the program's dossiers
    fb::Connection c;
    bench::createBenchDossier(c, path, false);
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
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN "
                "WHILE (I <= %1) DO BEGIN D = DATEADD(-MOD(:I, 300) DAY TO CURRENT_DATE); "
                "INSERT INTO FENT_L (ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA, MT_TH, USERID) "
                "VALUES (:I, IIF(:I < 100000, LPAD(:I, 5, '0'), '' || :I), :D, MOD(:I, 5000) + 1, 100, 19, 0, "
                "'MANAGER'); "
                "INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                "(:I, 1, MOD(:I, 1000) + 1, 1, 100, 19, 0, 1, '1'); "
                "I = I + 1; END END")
                .arg(kNotes));
        for (const qint64 id : {kBigId, kBareId})
            c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 2; BEGIN WHILE (N <= %1) DO BEGIN "
                                              "INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, "
                                              "AVOIR, CTL) VALUES (%2, :N, MOD(:N, 1000) + 1, 1 + MOD(:N, 7), "
                                              "10 + MOD(:N, 90), IIF(MOD(:N, 3) = 0, 9, 19), MOD(:N, 4) * 5, 1, '1'); "
                                              "N = N + 1; END END")
                                   .arg(kBigLines)
                                   .arg(id));
        c.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_ID_FENT_L TO %1").arg(kNotes));
        c.Commit();
        std::printf("  %d notes, %d lines on notes %lld and %lld: %.0f ms\n", kNotes, kBigLines, kBigId, kBareId,
                    ms(t));
    }
    bench::finishFill(c, path);
    bench::check(QStringLiteral("forced writes"), bench::forcedWritesOn(c));
    c.Close();
}

// "New" then "save" in the editor, repeated: the time of one proposal and save.
double newHeaderTime(const QString& path, int runs) {
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    double t = 0;
    {
        TFrmBL frm;
        frm.show();
        std::vector<double> news, saves;
        t = timeIt(runs, [&] {
            QElapsedTimer n;
            n.start();
            frm.btnNewClick();
            news.push_back(ms(n));
            frm.edCdClient->setText(QStringLiteral("1"));
            QElapsedTimer s;
            s.start();
            if (!frm.btnSaveClick()) std::printf("  not saved\n");
            saves.push_back(ms(s));
        });
        std::printf("  new %.2f ms, save %.2f ms\n", median(news), median(saves));
    }
    // Its parts, bare: the proposal, the two checks of the save, the insert.
    const NumberingRule rule{QStringLiteral("FENT_L"), QStringLiteral("GEN_ID_FENT_L"), 5, false, QStringLiteral("BL")};
    QString next;
    const double tNext = timeIt(runs, [&] { next = NextDocNumberText(dm, rule); });
    const double tTaken = timeIt(runs, [&] {
        fb::Query q(dm.NARDEX, QStringLiteral("SELECT FIRST 1 ID_FACT FROM FENT_L WHERE ID_FACT<>-1 AND NOFACT=:NO"));
        q.ParamByName(QStringLiteral("NO")).AsString(next);
        q.Open();
    });
    const double tOrder = timeIt(runs, [&] {
        fb::Query q(dm.NARDEX,
                    QStringLiteral("SELECT FIRST 1 NOFACT, DFACT FROM FENT_L WHERE DFACT>:DFACT AND "
                                   "NOFACT || '' < :NOFACT"));
        q.ParamByName(QStringLiteral("NOFACT")).AsString(next);
        q.ParamByName(QStringLiteral("DFACT")).AsDate(QDate::currentDate());
        q.Open();
    });
    const double tInsert = timeIt(runs, [&] {
        QString refusal;
        InsertNumberedDocHeader(dm, rule,
                                {{QStringLiteral("DFACT"), QDate::currentDate()}, {QStringLiteral("ID_CLIENT"), 1}},
                                QDate::currentDate(), &refusal);
    });
    std::printf("  parts: proposal %.2f ms, number check %.2f ms, date check %.2f ms, insert %.2f ms\n", tNext, tTaken,
                tOrder, tInsert);
    SetDM(nullptr);
    dm.NARDEX.Close();
    return t;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = bench::runsArg(argc, argv, 30);
    QTemporaryDir dir;
    const QString full = dir.path() + QStringLiteral("/BENCH_NARDEX_2026.FDB");
    const QString empty = dir.path() + QStringLiteral("/EMPTY_NARDEX_2026.FDB");
    WorkingContext& wc = WC();
    wc.ExerciseYear = QDate::currentDate().year();
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.IsSupervisor = true;
    int messages = 0;
    // Questions answered Yes; the customer picker of "new" cancelled.
    SetMsgBoxResponder([&messages](const MsgBoxCall& call) {
        if (call.buttons == mbYesNo) return int(mrYes);
        ++messages;
        std::printf("  message: %s\n", qPrintable(call.text));
        return int(mrOk);
    });
    SetModalResponder([](QDialog*) { return int(QDialog::Rejected); });

    try {
        std::printf("Dossier: %d delivery notes\n", kNotes);
        createDossier(full, true);
        createDossier(empty, false);

        TDM dm(nullptr, false);
        dm.NARDEX.Open(full, WC().DbUser, WC().DbPassword);
        SetDM(&dm);
        const QString linesSql = [&] {
            TFrmBL probe;
            probe.IdFact = kBareId;
            probe.show();
            return probe.Grid->queryModel()->sql();
        }();
        int rows = 0;
        auto readLines = [&](qint64 id) {
            fb::Query q(dm.NARDEX, linesSql);
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
            rows = 0;
            for (q.Open(); !q.Eof(); q.Next()) {
                for (int i = 0; i < q.FieldCount(); ++i) q.FieldByIndex(i).AsVariant();
                ++rows;
            }
        };
        auto writeTotals = [&](qint64 id) {
            fb::Query u(
                dm.NARDEX,
                QStringLiteral("UPDATE FENT_L SET MTHT=:MTHT, MTTVA=:MTTVA, MT_TH=:MT_TH WHERE ID_FACT=:ID_FACT"));
            u.Bind({{"MTHT", Money(1)}, {"MTTVA", Money(1)}, {"MT_TH", Money(0)}, {"ID_FACT", id}});
            u.ExecSQL();
        };

        TFrmBL frm;
        frm.IdFact = kBigId;
        frm.show();
        std::printf("Note %lld: %d lines, total to pay %s\n", kBigId, frm.LineCount,
                    qPrintable(frm.lblTotAPayer->text()));

        // --- the after-change sequence ---
        // (each pair in turns, so that the machine's load falls on both alike;
        // the ratio is the median of the pairs')
        const bench::PairTimes after = bench::timeAlternating(
            runs, [&] { frm.AfterLinesChanged(); },
            [&] {
                readLines(kBareId);
                dm.WriteStep([&] { writeTotals(kBareId); });
            });
        std::printf("After a change (lines, totals, header): %.2f ms, bare %.2f ms (%d rows): x%.2f (target 1.5)\n",
                    after.a, after.b, rows, after.ratio());
        bench::sameCount(QStringLiteral("the note's lines, editor and bare"), frm.LineCount, rows);
        bench::verdict("after-change sequence / bare", after.ratio(), 1.5);
        {
            // The header's HT is the sum of the grid's discounted line amounts.
            fb::Query q(
                dm.NARDEX,
                QStringLiteral("SELECT E.MTHT, (SELECT SUM(TRUNC(D.QTE * D.P_UNIT * (100 - D.REMISE) / 100, 2)) "
                               "FROM FDET_L D WHERE D.ID_FACT=E.ID_FACT AND D.CTL='1') FROM FENT_L E "
                               "WHERE E.ID_FACT=:ID"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(kBigId);
            q.Open();
            const QString ht = q.FieldByIndex(0).AsDecimal().toString(2);
            const QString lines = q.FieldByIndex(1).AsDecimal().toString(2);
            std::printf("  header HT %s, the grid's line amounts add up to %s\n", qPrintable(ht), qPrintable(lines));
            bench::check(QStringLiteral("the header's HT is its lines' sum"), ht == lines);
        }

        // --- deleting the first line ---
        const bench::PairTimes deleted = bench::timeAlternating(
            runs,
            [&] {
                frm.Grid->setCurrentRowIndex(0);
                frm.btnDelLineClick();
            },
            [&] {
                dm.WriteStep([&] {
                    fb::Query del(dm.NARDEX, QStringLiteral("DELETE FROM FDET_L WHERE ID_FACT=:ID AND NUM=1"));
                    del.ParamByName(QStringLiteral("ID")).AsInteger(kBareId);
                    del.ExecSQL();
                    fb::Query gap(dm.NARDEX, QStringLiteral("UPDATE FDET_L SET NUM=NUM-1 WHERE ID_FACT=:ID AND NUM>1"));
                    gap.ParamByName(QStringLiteral("ID")).AsInteger(kBareId);
                    gap.ExecSQL();
                    readLines(kBareId);
                    writeTotals(kBareId);
                });
            });
        std::printf("Deleting the first line: %.2f ms, bare %.2f ms: x%.2f (target 1.5); %d lines left\n", deleted.a,
                    deleted.b, deleted.ratio(), frm.LineCount);
        bench::verdict("delete of a line / bare", deleted.ratio(), 1.5);
        frm.hide();
        SetDM(nullptr);
        dm.NARDEX.Close();

        // --- proposing the number and saving a new header ---
        const double tNewFull = newHeaderTime(full, runs);
        const double tNewEmpty = newHeaderTime(empty, runs);
        std::printf(
            "New note (proposal and save): %.2f ms on %d notes, %.2f ms on an empty dossier: x%.2f (target "
            "2)\n",
            tNewFull, kNotes, tNewEmpty, tNewFull / tNewEmpty);
        bench::verdict("new note, full / empty dossier", tNewFull / tNewEmpty, 2);
        std::printf("Messages shown: %d\n", messages);
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
