// Timing of the purchase editor's import of 20 purchase orders of 25 lines
// each ("Importer des B.Cs"): the import of the chosen orders (the lines, then
// the after-change sequence: lines read again, totals, header and payment row,
// all in one writing step) beside the bare statements, that is reading the
// orders' lines and writing the same rows on the same connection in one
// transaction; before the timings, both sides' lines are compared (every
// column, a count and a fingerprint). Also shown: the import's statements
// alone and the whole command with its order picker window.
//   - separated into an empty purchase: 520 lines (a blank line before each order)
//   - merged into an empty purchase: 500 new lines
//   - merged into that purchase again: 500 quantities added to their lines
//
// The import ends in the editor's after-change sequence, which any change of
// lines runs: its grid reads the purchase's lines again (with their articles'
// columns) and the totals, the header and the payment row are written. That
// is the editor's own work, which no import statement changes, and on 520
// lines it weighs half the bare statements. It is measured in the same turns:
// the same editor reading the purchase the import left again and saving it,
// without an import (its lines and total checked against the import's); the
// import is judged beyond it.
//
//   bench_purchase_import [runs]      (default 20 runs of each measure; medians)
//
// Target: the import, beyond the editor's own work, within 1.5 times the bare
// statements (the whole import's ratio is printed beside it).
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "purchasing/UHA.h"
#include "purchasing/UHA_ImportBC.h"
#include "documents/DocValues.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

using bench::median;
using bench::ms;

namespace {

constexpr int kOrders = 20;
constexpr int kLines = 25;
constexpr qint64 kPurchase = 1;

void createDossier(const QString& path) {
    fb::Connection c;
    // the schema written with forced writes off, then on as the program's dossiers
    bench::createBenchDossier(c, path);
    c.Close();
    c.Open(path, WC().DbUser, WC().DbPassword);
    c.ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N INTEGER; BEGIN "
        "WHILE (I <= 1000) DO BEGIN INSERT INTO FART (ID_ART, DESIG, P_VENTE, TVA, QT_ST) VALUES (:I, "
        "'ARTICLE ' || :I, 100, 19, 1000); I = I + 1; END "
        "INSERT INTO FFR (ID_FOUR, NOM, ADR) VALUES (1, 'FOURNISSEUR', 'ADRESSE'); "
        "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'DEPOT'); "
        "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, "
        "REMISE, MT_VERSE, ID_CHAUF, USERID) VALUES (1, '00001', CURRENT_DATE, '10:00:00', 1, 0, 1, 0, 0, 0, 0, 0, 0, "
        "0, -1, 'MANAGER'); "
        "I = 1; WHILE (I <= 20) DO BEGIN "
        "INSERT INTO FENT_C (ID_FACT, NOFACT, DFACT, ID_FOUR, NB, USERID, ID_CHAUF) VALUES (:I, LPAD(:I, 5, '0'), "
        "CURRENT_DATE, 1, '', 'MANAGER', -1); N = 1; WHILE (N <= 25) DO BEGIN INSERT INTO FDET_C (ID_FACT, NUM, "
        "ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, TX_HUILE) VALUES (:I, :N, (:I - 1) * 25 + :N, 1 + MOD(:N, 5), "
        "10 + MOD(:N, 90), 19, 0, 1, '1', 0); N = N + 1; END I = I + 1; END END"));
    c.Commit();
    c.Close();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = bench::runsArg(argc, argv, 20);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/IMPORT_NARDEX_2026.FDB");
    bench::managerSession();
    WC().DefaultDepotId = 1;
    const QList<int> ids = bench::firstIds(kOrders);
    bool separate = true;
    bench::answerImportCommand(ids, separate);

    try {
        createDossier(path);
        TDM dm(nullptr, false);
        dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
        SetDM(&dm);
        bench::requireForcedWrites(dm.NARDEX);
        TFrmHA frm;
        frm.IdFact = kPurchase;
        frm.show();
        auto reset = [&] {
            dm.WriteStep([&] {
                fb::Query q(dm.NARDEX, QStringLiteral("DELETE FROM FDET_H WHERE ID_FACT=1"));
                q.ExecSQL();
            });
            frm.OpenDocument(kPurchase);
        };
        // The median of `run` over the runs, the purchase emptied before each
        // run when `fromEmpty`; the first run warms up.
        auto timed = [&](bool fromEmpty, const std::function<void()>& run) {
            std::vector<double> times;
            for (int r = 0; r <= runs; ++r) {
                if (fromEmpty) reset();
                QElapsedTimer t;
                t.start();
                run();
                if (r > 0) times.push_back(ms(t));
            }
            return median(times);
        };
        // Every order's lines written (and a title per order when separated), none lost.
        auto check = [](int written, bool sep) {
            const int expected = sep ? kOrders * (kLines + 1) : kOrders * kLines;
            bench::check(QStringLiteral("purchase lines written"), written == expected,
                         QStringLiteral("%1, %2 expected").arg(written).arg(expected));
        };
        // The same rows read and written bare, in one transaction.
        auto bare = [&](bool sep, bool fromEmpty) {
            dm.WriteStep([&] {
                fb::Query src(dm.NARDEX,
                              QStringLiteral("SELECT A.ID_FACT, A.ID_ART, A.P_UNIT, A.TVA, A.QTE FROM FDET_C A "
                                             "WHERE A.CTL='1' AND A.ID_FACT BETWEEN 1 AND 20 ORDER BY ") +
                                  (sep ? QStringLiteral("A.ID_FACT, A.ID_ART, A.NUM")
                                       : QStringLiteral("A.ID_ART, A.P_UNIT, A.TVA")));
                fb::Query ins(dm.NARDEX,
                              QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, "
                                             "AVOIR, CTL, ID_DEPOT, TX_HUILE) VALUES (1, :NUM, :ID_ART, :QTE, "
                                             ":P_UNIT, :TVA, 0, 1, :CTL, :ID_DEPOT, 0)"));
                fb::Query add(dm.NARDEX, QStringLiteral("UPDATE FDET_H SET QTE=QTE+:QTE WHERE ID_FACT=1 AND NUM=:NUM"));
                int num = 1;
                qint64 doc = -1;
                for (src.Open(); !src.Eof(); src.Next()) {
                    const qint64 id = src.FieldByIndex(0).AsInteger();
                    if (!fromEmpty) {
                        add.ParamByName(QStringLiteral("QTE")).AsDecimal(src.FieldByIndex(4).AsDecimal());
                        add.ParamByName(QStringLiteral("NUM")).AsInteger(num++);
                        add.ExecSQL();
                        continue;
                    }
                    if (sep && id != doc) {
                        ins.ParamByName(QStringLiteral("NUM")).AsInteger(num++);
                        ins.ParamByName(QStringLiteral("ID_ART")).AsInteger(-1);
                        ins.ParamByName(QStringLiteral("QTE")).AsDecimal(Money(0));
                        ins.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(Money(0));
                        ins.ParamByName(QStringLiteral("TVA")).AsDecimal(Money(0));
                        ins.ParamByName(QStringLiteral("CTL")).AsString(QString());
                        ins.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(-1);
                        ins.ExecSQL();
                        doc = id;
                    }
                    ins.ParamByName(QStringLiteral("NUM")).AsInteger(num++);
                    ins.ParamByName(QStringLiteral("ID_ART")).AsInteger(src.FieldByIndex(1).AsInteger());
                    ins.ParamByName(QStringLiteral("QTE")).AsDecimal(src.FieldByIndex(4).AsDecimal());
                    ins.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(src.FieldByIndex(2).AsDecimal());
                    ins.ParamByName(QStringLiteral("TVA")).AsDecimal(src.FieldByIndex(3).AsDecimal());
                    ins.ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("1"));
                    ins.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(1);
                    ins.ExecSQL();
                }
            });
        };
        // The medians of the import, of the editor's own work on the purchase
        // the import left (`own`, run after it) and of the bare
        // statements, in turns, so that the load of the machine weighs on all
        // alike.
        auto inTurns = [&](bool fromEmpty, const std::function<void()>& import, const std::function<void()>& own,
                           const std::function<void()>& b) {
            // Each side starts from a purchase read again (untimed): the
            // versions the other side left are cleared away by that reading,
            // not charged to the side that follows.
            auto before = [&] {
                if (fromEmpty)
                    reset();
                else
                    frm.OpenDocument(kPurchase);
            };
            std::vector<double> ti, to, tb;
            for (int r = 0; r <= runs; ++r) {
                before();
                QElapsedTimer t;
                t.start();
                import();
                const double a = ms(t);
                // The first reading after the import's commit also clears
                // away the versions of the rows it changed (the articles'
                // stock): work of the engine's that the import's own reading,
                // inside its transaction, never met. Run once first, so that
                // what is timed is the editor's own work alone.
                own();
                t.restart();
                own();
                const double o = ms(t);
                before();
                t.restart();
                b();
                const double c = ms(t);
                if (r > 0) {
                    ti.push_back(a);
                    to.push_back(o);
                    tb.push_back(c);
                }
            }
            return std::array<double, 3>{median(ti), median(to), median(tb)};
        };
        // The purchase's lines as a run leaves them, every column, each
        // quantity as what the run added to it (`before`: the quantities the
        // lines held before the run, by number).
        auto quantities = [&] {
            std::map<qint64, Money> q;
            fb::Query r(dm.NARDEX, QStringLiteral("SELECT NUM, QTE FROM FDET_H WHERE ID_FACT=1"));
            for (r.Open(); !r.Eof(); r.Next()) q[r.FieldByIndex(0).AsInteger()] = r.FieldByIndex(1).AsDecimal();
            dm.NARDEX.Commit();
            return q;
        };
        auto linesWritten = [&](const std::map<qint64, Money>& before) {
            bench::Fingerprint f;
            fb::Query r(dm.NARDEX,
                        QStringLiteral("SELECT NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT, "
                                       "TX_HUILE, DESIG, P_HA, DLC FROM FDET_H WHERE ID_FACT=1"));
            for (r.Open(); !r.Eof(); r.Next()) {
                QVariantList row;
                for (int i = 0; i < r.FieldCount(); ++i) row << r.FieldByIndex(i).AsVariant();
                const auto held = before.find(r.FieldByIndex(0).AsInteger());
                row[2] = QVariant::fromValue(r.FieldByIndex(2).AsDecimal() -
                                             (held == before.end() ? Money() : held->second));
                f.addRow(row);
            }
            dm.NARDEX.Commit();
            return f;
        };
        // The import and the bare statements write the same lines, each from
        // the state the measure starts from.
        auto sameLines = [&](const char* name, bool sep, bool fromEmpty) {
            if (fromEmpty) reset();
            std::map<qint64, Money> before = fromEmpty ? std::map<qint64, Money>() : quantities();
            frm.ImportOrders(ids, sep);
            const bench::Fingerprint program = linesWritten(before);
            if (fromEmpty) reset();
            before = fromEmpty ? std::map<qint64, Money>() : quantities();
            bare(sep, fromEmpty);
            bench::sameRows(QString::fromUtf8(name) + QStringLiteral(": the purchase's lines written"), program,
                            linesWritten(before));
        };
        struct Measure {
            const char* name;
            bool sep, fromEmpty;
        };
        const Measure measures[] = {{"Separated into an empty purchase", true, true},
                                    {"Merged into an empty purchase", false, true},
                                    {"Merged into the filled purchase (quantities added)", false, false}};
        for (const Measure& m : measures) {
            separate = m.sep;
            sameLines(m.name, m.sep, m.fromEmpty);
            // The command as the user runs it: the picker's window, the
            // questions, then the import.
            const double tCommand = timed(m.fromEmpty, [&] { check(frm.mnImportBCClick(), m.sep); });
            // The import of the chosen orders: the lines, then lines read
            // again, totals, header and payment row, in one writing step; the
            // editor's own work on the purchase it left, without an import;
            // the bare statements.
            int lines = 0, ownLines = 0;
            QString total, ownTotal;
            const auto [tImport, tOwn, tBare] = inTurns(
                m.fromEmpty,
                [&] {
                    check(frm.ImportOrders(ids, m.sep), m.sep);
                    lines = frm.LineCount;
                    total = frm.lblTotAPayer->text();
                },
                [&] {
                    frm.AfterLinesChanged();
                    ownLines = frm.LineCount;
                    ownTotal = frm.lblTotAPayer->text();
                },
                [&] { bare(m.sep, m.fromEmpty); });
            // Its statements alone, in their writing step.
            const double tStatements = timed(m.fromEmpty, [&] {
                OrderImport in;
                in.idFact = kPurchase;
                in.orderIds = ids;
                in.separated = m.sep;
                in.depotId = 1;
                dm.WriteStep([&] { ImportOrderLines(dm, in); });
            });
            const double beyond = tImport - tOwn;
            std::printf(
                "%s, %d orders of %d lines (%d purchase lines, total %s):\n"
                "  import %.2f ms, bare statements %.2f ms: x%.2f whole\n"
                "  the editor's own work (the purchase read again and saved, no import) %.2f ms: the import beyond "
                "it %.2f ms, x%.2f\n"
                "  its statements alone %.2f ms\n"
                "  the whole command (order picker window, questions, import) %.2f ms\n",
                m.name, kOrders, kLines, lines, qPrintable(total), tImport, tBare, tImport / tBare, tOwn, beyond,
                beyond / tBare, tStatements, tCommand);
            // The editor's own work went over the same purchase: every line, the same total.
            bench::check(QStringLiteral("the editor's own work: the lines it read and its total"),
                         ownLines == lines && ownTotal == total && tOwn > 0,
                         QStringLiteral("%1 lines, total %2; the import's %3 lines, total %4")
                             .arg(ownLines)
                             .arg(ownTotal, QString::number(lines), total));
            check(lines, m.sep);
            bench::check(QStringLiteral("the purchase's lines in the database"),
                         bench::countOf(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM FDET_H WHERE ID_FACT=1")) >=
                             (m.sep ? kOrders * (kLines + 1) : kOrders * kLines));
            bench::verdictBeyond(qPrintable(QString::fromUtf8(m.name) +
                                            QStringLiteral(": import beyond the editor's own work / bare statements")),
                                 tImport, tOwn, tBare, 1.5);
        }
        SetDM(nullptr);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
