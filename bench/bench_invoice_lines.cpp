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
// Then one line's quantity changed on invoices of 20, 500 and 2,000 lines, in
// that dossier and in the year's dossier (YearDossier.h).
//
// Targets: each within 1.5 times its bare statements; a line change at 500
// and 2,000 lines within 1.2 times the same change at 20 lines.
#include "BenchUtil.h"
#include "YearDossier.h"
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
constexpr qint64 kSmallId = 1001; // 20 lines
constexpr qint64 kHugeId = kInvoices + 1; // 2,000 lines


// Lines first..last of invoice `id`, of 1,000 articles and two VAT rates.
void addLines(fb::Connection& c, qint64 id, int first, int last) {
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = %1; BEGIN WHILE (N <= %2) DO BEGIN "
                                      "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, "
                                      "CTL) VALUES (%3, :N, MOD(:N, 1000) + 1, 1 + MOD(:N, 7), 10 + MOD(:N, 90), "
                                      "IIF(MOD(:N, 3) = 0, 9, 19), MOD(:N, 4) * 5, 1, '1'); N = N + 1; END END")
                           .arg(first)
                           .arg(last)
                           .arg(id));
}

// A new invoice `id` of `lines` lines, numbered and dated as the others.
void addInvoice(fb::Connection& c, qint64 id, int lines) {
    c.ExecuteImmediate(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                                      "MTREMISE, MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID) VALUES (%1, "
                                      "LPAD(%1, 6, '0'), DATE '2026-06-01', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1, "
                                      "'MANAGER')")
                           .arg(id));
    addLines(c, id, 1, lines);
}

void createDossier(const QString& path) {
    fb::Connection c;
    createBenchDossier(c, path);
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
    addLines(c, kSmallId, 2, 20);
    addInvoice(c, kHugeId, 2000);
    c.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_ID_FENT TO %1").arg(kHugeId));
    c.Commit();
    c.Close();
}

void exec(TDM& dm, const QString& sql) {
    fb::Query q(dm.NARDEX, sql);
    q.ExecSQL();
}

// The invoices of the line-change measures: 20, 500 and 2,000 lines.
struct ChangeInvoices {
    qint64 small = 0, big = 0, huge = 0;
};

// One line's quantity stepped by the numeric pad (up, then down) in the
// middle of invoice `id`, with its after-change sequence; the same statements
// bare: the line and the customer's quota updated, the line read back, the
// header's totals and the payment row; and the former sequence, reading every
// line again.
// The bare statements work on a twin of the invoice (the same header and
// lines under another id and number): the editor claims its own header by its
// change stamp, which a bare write of the same header would make old.
qint64 twinInvoice(TDM& dm, qint64 id) {
    static qint64 next = 0;
    const qint64 twin = 900000 + (++next);
    auto columns = [&](const char* table) {
        QStringList cols;
        fb::Query q(dm.NARDEX,
                    QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME=:T ORDER BY RDB$FIELD_POSITION"));
        q.ParamByName(QStringLiteral("T")).AsString(QLatin1String(table));
        for (q.Open(); !q.Eof(); q.Next()) cols << q.FieldByIndex(0).AsString().trimmed();
        return cols;
    };
    dm.WriteStep([&] {
        for (const char* table : {"FENT", "FDET"}) {
            const QStringList cols = columns(table);
            QStringList values;
            for (const QString& c : cols)
                values << (c == QLatin1String("ID_FACT")       ? QStringLiteral(":TWIN")
                               : c == QLatin1String("NOFACT")  ? QStringLiteral("CAST(:TWIN AS VARCHAR(6))")
                               : c == QLatin1String("NOFACT1") ? QStringLiteral("NULL")
                                                               : c);
            fb::Query q(
                dm.NARDEX,
                QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE ID_FACT=:ID")
                    .arg(QLatin1String(table), cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
            q.ParamByName(QStringLiteral("TWIN")).AsInteger(twin);
            q.ParamByName(QStringLiteral("ID")).AsInteger(id);
            q.ExecSQL();
        }
    });
    return twin;
}

class LineChange {
public:
    LineChange(TDM& dm, qint64 id) : m_dm(dm), m_id(id), m_bareId(twinInvoice(dm, id)) {
        frm.IdFact = id;
        frm.show();
        m_num = frm.LineCount / 2 + 1;
        m_rangeSql = frm.Grid->queryModel()->sql().replace(QStringLiteral(" WHERE A.ID_FACT=:ID_FACT ORDER BY "),
                                                           QStringLiteral(" WHERE A.ID_FACT=:ID_FACT AND A.NUM BETWEEN "
                                                                          ":NUM_FIRST AND :NUM_LAST ORDER BY "));
        m_rowId = QStringLiteral("F") + frm.LoadedNoFact;
        m_bareRowId = QStringLiteral("F%1").arg(m_bareId);
        m_client = frm.headerValue(QStringLiteral("ID_CLIENT")).toLongLong();
    }
    // The change to the line shown: what the frame leaves to paint is painted
    // within its time, not within the next measure's commit.
    void editor() {
        frm.LocateLine(m_num);
        frm.StepLineQuantity(m_step);
        m_step = -m_step;
        QApplication::processEvents();
    }
    void bare() {
        m_dm.WriteStep([&] {
            fb::Query u(m_dm.NARDEX,
                        QStringLiteral("UPDATE FDET SET QTE=QTE+:S WHERE ID_FACT=:ID AND NUM=:NUM "
                                       "RETURNING ID_ART"));
            u.Bind({{"S", m_bareStep}, {"ID", m_bareId}, {"NUM", m_num}});
            u.ExecSQL();
            const qint64 art = u.FieldByIndex(0).AsInteger();
            fb::Query q(m_dm.NARDEX,
                        QStringLiteral("UPDATE T_QUOTA_CLT SET QTE_P=COALESCE(QTE_P, 0) + :S "
                                       "WHERE ID_ART=:ART AND ID_CLIENT=:CLIENT"));
            q.Bind({{"S", m_bareStep}, {"ART", art}, {"CLIENT", m_client}});
            q.ExecSQL();
            fb::Query r(m_dm.NARDEX, m_rangeSql);
            r.Bind({{"ID_FACT", m_bareId}, {"NUM_FIRST", m_num}, {"NUM_LAST", m_num}});
            for (r.Open(); !r.Eof(); r.Next())
                for (int i = 0; i < r.FieldCount(); ++i) r.FieldByIndex(i).AsVariant();
            bareTotalsAndPaymentRow(m_dm, QStringLiteral("FENT"), m_bareId, m_bareRowId, false);
        });
        m_bareStep = -m_bareStep;
    }
    void former() {
        frm.RunLineStep([&] {
            fb::Query u(m_dm.NARDEX, QStringLiteral("UPDATE FDET SET QTE=QTE+:S WHERE ID_FACT=:ID AND NUM=:NUM"));
            u.Bind({{"S", m_oldStep}, {"ID", m_id}, {"NUM", m_num}});
            u.ExecSQL();
        });
        m_oldStep = -m_oldStep;
    }
    TFrmFact frm;

private:
    TDM& m_dm;
    qint64 m_id;
    qint64 m_bareId;
    int m_num = 1;
    QString m_rangeSql, m_rowId, m_bareRowId;
    qint64 m_client = 0;
    int m_step = 1, m_bareStep = 1, m_oldStep = 1;
};

// The line change at 20, 500 and 2,000 lines: each against its bare
// statements, and the larger ones against the 20-line invoice, in turns.
void lineChanges(TDM& dm, const ChangeInvoices& ids, int runs, const char* where) {
    LineChange s(dm, ids.small), b(dm, ids.big), h(dm, ids.huge);
    std::printf("%s: a line's quantity changed\n", where);
    for (LineChange* c : {&s, &b, &h}) {
        const PairTimes t = timeAlternating(
            runs, [c] { c->editor(); }, [c] { c->bare(); });
        const double before = timeIt(runs, [c] { c->former(); });
        std::printf("  %4d lines: %.2f ms, bare %.2f ms (x%.2f); reading every line again (before) %.2f ms\n",
                    c->frm.LineCount, t.a, t.b, t.ratio(), before);
        verdict("line change against its bare statements", t.ratio(), 1.5);
    }
    const PairTimes bs = timeAlternating(
        runs, [&] { b.editor(); }, [&] { s.editor(); });
    const PairTimes hs = timeAlternating(
        runs, [&] { h.editor(); }, [&] { s.editor(); });
    std::printf("  in turns: 500 lines %.2f ms, 20 lines %.2f ms; 2,000 lines %.2f ms, 20 lines %.2f ms\n", bs.a, bs.b,
                hs.a, hs.b);
    verdict("500 lines against the same change at 20 lines", bs.ratio(), 1.2);
    verdict("2,000 lines against the same change at 20 lines", hs.ratio(), 1.2);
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
    wc.StockShortageAction = 0; // the pad's + never stops at the stock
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
        // The bare side wrote the header behind the editor's back, as another
        // workstation would: the editor shows it again before it writes.
        frm.OpenDocument(kBigId);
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
        // The bare side wrote the header behind the editor's back, as another
        // workstation would: the editor shows it again before it writes.
        frm.OpenDocument(kBigId);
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
        // The bare side wrote the header behind the editor's back, as another
        // workstation would: the editor shows it again before it writes.
        frm.OpenDocument(kBigId);
        std::printf("Sort renumbering %d lines: %.2f ms, bare %.2f ms: x%.2f (target 1.5)\n", kBigLines, tSort,
                    tSortBare, tSort / tSortBare);
        // Where the time goes: the sequence alone, in the editor and bare.
        const double tAfter = timeIt(runs, [&] { frm.AfterLinesChanged(); });
        const double tAfterBare = timeIt(runs, [&] { dm.WriteStep(bareAfterChange); });
        frm.OpenDocument(kBigId);
        const double tReload = timeIt(runs, [&] { frm.ReloadLines(); });
        const double tTotals = timeIt(runs, [&] { frm.ComputeTotals(); });
        std::printf("  after-change sequence alone: %.2f ms, bare %.2f ms (lines read %.2f ms, totals %.2f ms)\n",
                    tAfter, tAfterBare, tReload, tTotals);
        std::printf("  lines %d, total to pay %s, messages shown: %d\n", frm.LineCount,
                    qPrintable(frm.lblTotAPayer->text()), messages);
        frm.hide();
        lineChanges(dm, {kSmallId, kBigId, kHugeId}, runs, "Small dossier");
        SetDM(nullptr);
        dm.NARDEX.Close();

        // The same line changes in a copy of the year's dossier, on invoices
        // added after its own.
        const QString year = yearDossierCopy(dir.path());
        const qint64 first = YearSizes().invoices + 1;
        {
            fb::Connection c;
            c.Open(year, WC().DbUser, WC().DbPassword);
            addInvoice(c, first, 20);
            addInvoice(c, first + 1, 500);
            addInvoice(c, first + 2, 2000);
            c.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_ID_FENT TO %1").arg(first + 2));
            c.Commit();
        }
        TDM ydm(nullptr, false);
        ydm.NARDEX.Open(year, WC().DbUser, WC().DbPassword);
        SetDM(&ydm);
        lineChanges(ydm, {first, first + 1, first + 2}, runs, "Year's dossier");
        SetDM(nullptr);
        ydm.NARDEX.Close();
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
