// The statement of one customer over the year, the follow-up's figures after a
// move to another party, and the loan recap, each beside the bare SQL reading
// the same rows on the same connection (target: within 1.3 times each), with
// the machine's load.
//
// On a copy of the year's dossier: 10,000 invoices and 10,000 payments are
// given to a customer without till tickets (a statement of 20,000 rows); 2,000 loan parties with
// 20 movements each are added.
//
//   bench_statement [runs] [statement]   ("statement": that alone; default 9 runs of each measure, a third of them for the
//                               500-move follow-up; medians)
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>
#include <cstdio>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Background.h"
#include "fb/Query.h"
#include "finance/USitClient.h"
#include "money/DocTotalSql.h"
#include "money/FollowUp.h"
#include "money/Loans.h"
#include "money/Statement.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "report/PageModel.h"
#include "reports/URptRecapPret.h"
#include "reports/URptSitClient.h"
#include "reports/WorkTable.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

void readAll(fb::Query& q) {
    q.Open();
    while (!q.Eof()) {
        for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
        q.Next();
    }
}

void loadLine() { std::printf("  (load: %s)\n", qPrintable(machineLoad())); }

void exec(const QString& sql) {
    fb::Query q(DM()->NARDEX, sql);
    q.ExecSQL();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 9);
    // "statement" after the runs: the statement alone.
    const bool statementOnly = argc > 2 && QByteArray(argv[2]) == "statement";
    managerSession();
    QTemporaryDir dir;
    WC().AppDir = dir.path() + QLatin1Char('/');
    SetMsgBoxResponder([](const MsgBoxCall&) { return mrOk; });
    const QString path = yearDossierCopy(dir.path());
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(dm.get());
    fb::Connection& c = dm->NARDEX;

    // The customer: one without till tickets (the counter customer has the
    // year's tickets, a statement of another size), given the invoices and
    // payments.
    qint64 party = 0;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT MIN(C.ID_CLIENT) FROM FCL C WHERE C.ID_CLIENT > 1 AND NOT EXISTS (SELECT 1 "
                                   "FROM FENT_CS S WHERE S.ID_CLIENT = CAST(C.ID_CLIENT AS VARCHAR(20)))"));
        q.Open();
        party = q.FieldByIndex(0).AsInteger();
        c.Commit();
    }
    const QString partyText = QString::number(party);
    exec(QStringLiteral("UPDATE FENT SET ID_CLIENT=%1 WHERE ID_FACT<=10000").arg(party));
    exec(QStringLiteral("UPDATE FVCR SET ID_CLIENT=%1 WHERE ID_VCR<=10000").arg(party));
    {
        fb::Query t(c, QStringLiteral("INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (:I, :NOM)"));
        fb::Query m(c,
                    QStringLiteral("INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, TIME_P, "
                                   "MONTANT) VALUES (:ID, :I, :S, :T, :D, :H, :M)"));
        for (int i = 1; i <= 2000; ++i) {
            t.Bind({{"I", i}, {"NOM", QStringLiteral("TIERS %1").arg(i)}});
            t.ExecSQL();
            for (int j = 1; j <= 20; ++j) {
                m.Bind({{"ID", i * 100 + j},
                        {"I", i},
                        {"S", j % 2},
                        {"T", (j / 2) % 2},
                        {"D", QDate(2026, 1, 1).addDays(j)},
                        {"H", QTime(10, 0)},
                        {"M", Money(j * 10 + i % 7)}});
                m.ExecSQL();
            }
        }
    }
    c.Commit();

    bool ok = true;
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    // The statement: built into the work table as the window does, against reading its rows bare.
    // The bare statements find the customer's invoices and payments through
    // his index alone (the date written "+ 0"): with the date's index too the
    // engine walks every date of the year for them.
    {
        const auto bare = [&] {
            fb::Query d(c,
                        QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, HFACT, AVOIR, %1 AS TOT FROM FENT "
                                       "WHERE ID_CLIENT=:ID AND DFACT+0>=:D AND DFACT+0<=:F")
                            .arg(DocTotalSqlOf(QStringLiteral("FENT"))));
            d.Bind({{"ID", party}, {"D", from}, {"F", to}});
            readAll(d);
            fb::Query p(c,
                        QStringLiteral("SELECT DATE_VCR, TIME_VCR, LIBELLE, MONTANT, ID FROM FVCR "
                                       "WHERE ID_CLIENT=:ID AND DATE_VCR+0>=:D AND DATE_VCR+0<=:F"));
            p.Bind({{"ID", party}, {"D", from}, {"F", to}});
            readAll(p);
            // Its till tickets (none for this customer): the same rows as the
            // statement, read as it reads them, when the customer has any.
            fb::Query any(c, QStringLiteral("SELECT FIRST 1 1 FROM FENT_CS WHERE ID_CLIENT=:ID"));
            any.Bind({{"ID", partyText}});
            any.Open();
            if (any.Eof()) return;
            fb::Query s(c,
                        QStringLiteral("SELECT ID_FACT, DFACT, HFACT, MT_CHQ, MT_ESP, MT_REM FROM FENT_CS "
                                       "WHERE ID_CLIENT=:ID AND DFACT+0>=:D AND DFACT+0<=:F"));
            s.Bind({{"ID", partyText}, {"D", from}, {"F", to}});
            readAll(s);
        };
        // The same rows in the statement's order: its sources in one reading
        // sorted on the moment, the kind and the id (a payment two minutes
        // after its time, as the statement shows it), with the labels and the
        // amounts it shows; numbers and balances then cost a sum per row.
        // The statement's sources with the labels and amounts it shows, its
        // order's keys first (D, T, K, I).
        const QString sources =
            QStringLiteral(
                "SELECT DFACT AS D, HFACT AS T, 'F' AS K, ID_FACT AS I, CAST(IIF(AVOIR = -1, 'AVOIR N° ', "
                "'FACTURE N° ') || TRIM(NOFACT) AS VARCHAR(60)) AS L, %1 AS M FROM FENT WHERE "
                "ID_CLIENT = :ID AND DFACT + 0 >= :D AND DFACT + 0 <= :F UNION ALL SELECT DATE_VCR, "
                "COALESCE(TIME_VCR, TIME '00:00') + 127.059, 'V', ID_VCR, LIBELLE, MONTANT FROM FVCR "
                "WHERE ID_CLIENT = :ID AND DATE_VCR + 0 >= :D AND DATE_VCR + 0 <= :F")
                .arg(DocTotalSqlOf(QStringLiteral("FENT")));
        const auto sortedBare = [&] {
            fb::Query u(c, QStringLiteral("SELECT D, T, K, I, L, M FROM (%1) ORDER BY D, T, K, I").arg(sources));
            u.Bind({{"ID", party}, {"D", from}, {"F", to}});
            Money balance;
            u.Open();
            while (!u.Eof()) {
                for (int f = 0; f < u.FieldCount() - 1; ++f) u.FieldByIndex(f).AsVariant();
                balance += u.FieldByIndex(u.FieldCount() - 1).AsDecimal();
                u.Next();
            }
        };
        // The statement built into its work table (for the print and the
        // sorts), against the same rows written there bare: the table
        // emptied, the rows written, committed, as a careful engineer fills a
        // work table on a dossier whose writes reach the disk.
        const QString workTable = StatementTable().name;
        const QString columns =
            QStringLiteral("%1 (ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, MT_DB, MT_CR, MT_SLD)")
                .arg(workTable);
        const auto writeBare = [&](const QString& sql) {
            exec(QStringLiteral("DELETE FROM ") + workTable);
            fb::Query w(c, sql);
            w.Bind({{"ID", party}, {"D", from}, {"F", to}});
            w.ExecSQL();
            c.Commit();
        };
        // In one INSERT ... SELECT, numbered and balanced by the engine.
        const QString windowsSql =
            QStringLiteral(
                "INSERT INTO %1 SELECT I, ROW_NUMBER() OVER (ORDER BY D, T, K, I), D, T, K, L, "
                "IIF(K = 'F', M, 0), IIF(K = 'V', M, 0), SUM(IIF(K = 'F', M, -M)) OVER (ORDER BY D, T, K, "
                "I) FROM (%2)")
                .arg(columns, sources);
        // By a block of the bench's own: the sources read once in the
        // statement's order, each row numbered and balanced as it comes (the
        // engine sorts once; the window functions sort for each of them).
        QString blockSources = sources;
        blockSources.replace(QStringLiteral(":D "), QStringLiteral(":DD "))
            .replace(QStringLiteral(":F"), QStringLiteral(":DF"));
        const QString blockSql =
            QStringLiteral(
                "EXECUTE BLOCK (ID INTEGER = :ID, DD DATE = :D, DF DATE = :F) AS DECLARE N INTEGER = 0; "
                "DECLARE B NUMERIC(18, 2) = 0; DECLARE XD DATE; DECLARE XT TIME; DECLARE XK CHAR(1); "
                "DECLARE XI INTEGER; DECLARE XL VARCHAR(60); DECLARE XM NUMERIC(18, 2); BEGIN FOR SELECT "
                "D, T, K, I, L, M FROM (%2) ORDER BY D, T, K, I INTO :XD, :XT, :XK, :XI, :XL, :XM DO "
                "BEGIN N = N + 1; B = B + IIF(XK = 'F', XM, -XM); INSERT INTO %1 VALUES (:XI, :N, :XD, "
                ":XT, :XK, :XL, IIF(:XK = 'F', :XM, 0), IIF(:XK = 'V', :XM, 0), :B); END END")
                .arg(columns, blockSources);
        const auto sortedBareWritten = [&] { writeBare(windowsSql); };
        const auto blockBareWritten = [&] { writeBare(blockSql); };
        // Both sides write the statement's rows (the program's opening and
        // totals rows beside them).
        const auto rowsWritten = [&] {
            fb::Query n(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_FACT IS NOT NULL").arg(workTable));
            n.Open();
            const qint64 rows = n.FieldByIndex(0).AsInteger();
            c.Commit();
            return rows;
        };
        FillStatementTable(c, CustomerStatementRules(false), party, from, to, 2026);
        const qint64 programRows = rowsWritten();
        sortedBareWritten();
        sameCount(QStringLiteral("statement rows written into the work table (one statement)"), programRows,
                  rowsWritten());
        blockBareWritten();
        sameCount(QStringLiteral("statement rows written into the work table (a block)"), programRows, rowsWritten());
        // the faster of the two written forms is the reference
        const PairTimes byStatement = timeAlternating(
            runs, [&] { FillStatementTable(c, CustomerStatementRules(false), party, from, to, 2026); },
            sortedBareWritten);
        const PairTimes byBlock = timeAlternating(
            runs, [&] { FillStatementTable(c, CustomerStatementRules(false), party, from, to, 2026); },
            blockBareWritten);
        const PairTimes& t = byBlock.b <= byStatement.b ? byBlock : byStatement;
        std::printf("  (written bare: in one statement %.1f ms, by a block %.1f ms)\n", byStatement.b, byBlock.b);
        const PairTimes readOnly = timeAlternating(
            runs, [&] { FillStatementTable(c, CustomerStatementRules(false), party, from, to, 2026); }, sortedBare);
        const PairTimes unsorted = timeAlternating(
            runs, [&] { FillStatementTable(c, CustomerStatementRules(false), party, from, to, 2026); }, bare);
        // The window's display: the block's rows read into the grid, its totals and labels.
        TfrmSitClient window;
        window.IdParty = party;
        window.edCode->setText(partyText);
        window.DateDeb->setText(QStringLiteral("01/01/2026"));
        window.DateFin->setText(QStringLiteral("31/12/2026"));
        window.Prepare();
        const PairTimes win = timeAlternating(
            runs, [&] { window.Display(); }, sortedBare);
        const int rows = window.grdSit->rowCount();
        c.Commit();
        // The output against the former one: the grid's rows and totals
        // against the work table the engine fills, read in the grid's order,
        // for this customer and the counter customer (the year's tickets,
        // without a time); the print after the display against the print of
        // the engine's work table.
        for (const qint64 id : {party, qint64(1)}) {
            window.IdParty = id;
            window.edCode->setText(QString::number(id));
            window.Display();
            QStringList printedNow;
            SetLayoutRunner([&](TRptLayout& l, QWidget*) {
                for (const report::Page& p : l.Pages().pages) printedNow << p.texts();
            });
            if (id == party) window.grdSit->trigger(window.mnPrintSit);
            const Statement st = FillStatementTable(c, CustomerStatementRules(false), id, from, to, 2026);
            fb::Query q(c,
                        QStringLiteral("SELECT ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, MT_DB, MT_CR, "
                                       "MT_SLD FROM W_SIT_TIERS ORDER BY DATE_SIT, TIME_SIT, TYPE_REC, NUM"));
            // The counter customer's rows come as the grid scrolls, his
            // totals from the background: scrolled to the end, totals shown.
            UQueryModel* m = window.grdSit->model();
            while (m->canFetchMore()) m->fetchMore();
            while (fb::BackgroundWork::Pending() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            int n = 0, differ = 0;
            for (q.Open(); !q.Eof(); q.Next(), ++n)
                for (int f = 0; f < q.FieldCount(); ++f)
                    if (n >= m->rowCount() ||
                        q.FieldByIndex(f).AsVariant() != m->cell(n, m->fieldIndex(q.FieldByIndex(f).Name())))
                        ++differ;
            const bool same = n == m->rowCount() && differ == 0 && st.debit == window.LastStatement().debit &&
                st.credit == window.LastStatement().credit;
            bool printSame = true;
            if (id == party) {
                QStringList printedBefore;
                TfrmRptSitClient rpt;
                rpt.LastDisplay = true;
                rpt.ClosingBalance = st.closing();
                rpt.IdParty = id;
                rpt.DateD = from;
                rpt.DateF = to;
                rpt.PartyCaption = QStringLiteral("Client : ") + QString::number(id) + QStringLiteral(" - ");
                window.lName->setText(QString());
                SetLayoutRunner([&](TRptLayout& l, QWidget*) {
                    for (const report::Page& p : l.Pages().pages) printedBefore << p.texts();
                });
                RunListing(rpt, nullptr);
                printSame = !printedNow.isEmpty() && printedNow == printedBefore;
                std::printf(
                    "  (customer %lld: %d rows, the grid against the engine's work table: %s; the print "
                    "after the display against the print of the engine's table, %lld texts: %s)\n",
                    id, n, same ? "same" : "DIFFERENT", qlonglong(printedNow.size()), printSame ? "same" : "DIFFERENT");
            } else {
                std::printf("  (customer %lld: %d rows, the grid against the engine's work table: %s)\n", id, n,
                            same ? "same" : "DIFFERENT");
            }
            SetLayoutRunner(nullptr);
            c.Commit();
            ok = same && printSame && ok;
        }
        window.IdParty = party;
        window.edCode->setText(partyText);
        // For comparison: the same rows read by the client (BuildStatement), and
        // the engine copying as many rows into the work table, emptied first.
        const PairTimes g = timeAlternating(
            runs, [&] { BuildStatement(c, CustomerStatementRules(false), party, from, to, 2026); },
            [&] {
                exec(QStringLiteral("DELETE FROM W_SIT_TIERS"));
                exec(QStringLiteral("INSERT INTO W_SIT_TIERS (ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, "
                                    "MT_DB, MT_CR, MT_SLD) SELECT ID_FACT, ID_FACT, DFACT, HFACT, 'F', NOFACT, 1, 2, 3 "
                                    "FROM FENT WHERE ID_CLIENT=%1 UNION ALL SELECT 1, ID_VCR, DATE_VCR, TIME_VCR, 'V', "
                                    "LIBELLE, 1, 2, 3 FROM FVCR WHERE ID_CLIENT=%1")
                         .arg(party));
                c.Commit();
            });
        // Where the window's display goes, step by step: the opening balance,
        // the emptying of the work table, the engine block writing the rows,
        // the commit, the grid's first rows read back from the table; beside
        // them, the same block handing its rows to the client unwritten.
        const QString table = StatementTable().name;
        std::vector<double> tOpen, tEmpty, tWrite, tCommit, tReadBack, tRowsOnly;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer w;
            w.start();
            const StatementBlock b(c, CustomerStatementRules(false), party, from, to, 2026);
            tOpen.push_back(ms(w));
            w.restart();
            exec(QStringLiteral("DELETE FROM ") + table);
            tEmpty.push_back(ms(w));
            w.restart();
            {
                fb::Query fill(c, b.sql(table));
                b.bind(fill);
                fill.Open();
            }
            tWrite.push_back(ms(w));
            w.restart();
            c.Commit();
            tCommit.push_back(ms(w));
            w.restart();
            {
                fb::Query q(c,
                            QStringLiteral("SELECT FIRST 100 * FROM ") + table +
                                QStringLiteral(" ORDER BY DATE_SIT, TIME_SIT, TYPE_REC, NUM"));
                readAll(q);
            }
            tReadBack.push_back(ms(w));
            w.restart();
            {
                fb::Query q(c, b.sql());
                b.bind(q);
                readAll(q);
            }
            tRowsOnly.push_back(ms(w));
            c.Commit();
        }
        // The display as it is now made: the block's rows read into the
        // grid's model (the opening balance included), the totals summed from
        // the model's rows; and what a print then adds, the model's rows
        // written into the work table.
        std::vector<double> tHand, tSum, tPrintWrite;
        for (int i = 0; i < runs; ++i) {
            UQueryModel m;
            m.setFirstBatch(std::numeric_limits<int>::max());
            QElapsedTimer w;
            w.start();
            {
                const StatementBlock b(c, CustomerStatementRules(false), party, from, to, 2026);
                auto q = std::make_unique<fb::Query>(c, b.sql());
                b.bind(*q);
                q->Open();
                m.setQuery(std::move(q));
            }
            tHand.push_back(ms(w));
            w.restart();
            Money debit, credit;
            const int db = m.fieldIndex(QStringLiteral("MT_DB")), cr = m.fieldIndex(QStringLiteral("MT_CR"));
            for (int r = 0; r < m.rowCount(); ++r) {
                debit += m.peek(r, db).value<Money>();
                credit += m.peek(r, cr).value<Money>();
            }
            tSum.push_back(ms(w));
            w.restart();
            FillOptions o;
            o.quiet = true;
            FillWorkTable(c, StatementTable(), o, [&](WorkTableFill& f) {
                QVariantList values(m.columnCount());
                for (int r = 0; r < m.rowCount(); ++r) {
                    for (int k = 0; k < m.columnCount(); ++k) values[k] = m.cell(r, k);
                    f.add(values);
                }
            });
            tPrintWrite.push_back(ms(w));
        }
        std::printf("Statement of customer %lld over the year: %d rows\n", party, rows);
        std::printf(
            "  (display: the block's rows read into the grid's model %.1f ms, the totals summed from the model "
            "%.1f ms; a print then writes them into the work table %.1f ms)\n",
            median(tHand), median(tSum), median(tPrintWrite));
        std::printf(
            "  (steps: opening balance %.1f ms, emptying %.1f ms, block writing the rows %.1f ms, commit %.1f ms, "
            "grid's first rows read back %.1f ms; the block handing its rows to the client unwritten %.1f ms)\n",
            median(tOpen), median(tEmpty), median(tWrite), median(tCommit), median(tReadBack), median(tRowsOnly));
        // The opening balance on 31 December, the rows found through the party's
        // index alone (as every balance was read before) or the date's too.
        const auto openingBy = [&](bool throughDate) {
            fb::Query q(c, PartyBalanceSql(PartySide::Customer, true, throughDate));
            q.Bind({{"ID", party}, {"D", from.addDays(-1)}});
            readAll(q);
        };
        const PairTimes o = timeAlternating(
            runs, [&] { openingBy(false); }, [&] { openingBy(true); });
        std::printf("  (opening balance through the party's index %.1f ms, through the date's %.1f ms)\n", o.a, o.b);
        std::printf("  (rows read by the client %.1f ms, plain engine copy %.1f ms)\n", g.a, g.b);
        // The sort's share of the block: the same block writing its rows in
        // the order they come (wrong numbers and balances, for the measure only).
        {
            const StatementBlock b(c, CustomerStatementRules(false), party, from, to, 2026);
            const QString sorted = b.sql(table);
            QString unsorted = sorted;
            unsorted.replace(QRegularExpression(QStringLiteral(" ORDER BY .*? INTO ")), QStringLiteral(" INTO "));
            const auto write = [&](const QString& sql) {
                exec(QStringLiteral("DELETE FROM ") + table);
                fb::Query q(c, sql);
                b.bind(q);
                q.Open();
                c.Commit();
            };
            const PairTimes u = timeAlternating(
                runs, [&] { write(sorted); }, [&] { write(unsorted); });
            std::printf("  (the block writing its rows %.1f ms, the same unsorted %.1f ms)\n", u.a, u.b);
        }
        std::printf("  (statement %.1f ms, its sources read unsorted %.1f ms: %.2fx)\n", unsorted.a, unsorted.b,
                    unsorted.ratio());
        std::printf("  (statement %.1f ms, its rows read bare in its order %.1f ms, unwritten: %.2fx)\n", readOnly.a,
                    readOnly.b, readOnly.ratio());
        std::printf("  statement %.1f ms, written bare in its order %.1f ms\n", t.a, t.b);
        ok = verdict("statement / written bare in its order", t.ratio(), 1.3) && ok;
        std::printf("  window's display %.1f ms, bare SQL in its order %.1f ms\n", win.a, win.b);
        ok = verdict("window's display / bare SQL in its order", win.ratio(), 1.3) && ok;
        loadLine();
    }
    // The follow-up: the figures of 50, then 500 parties one after the other
    // (a move each), beside bare SQL written here that reads each party's rows
    // of every table the figures stand on once: the party, its invoices, its
    // till tickets (which name it as text), its payments and its financial
    // credit notes up to the day. The invoices counted and the turnover
    // summed must agree, and hold some.
    // The parties: from the 2,000th customer on (the quick run's year holds
    // fewer: every one of them).
    std::vector<qint64> followed;
    {
        fb::Query q(c, QStringLiteral("SELECT ID_CLIENT FROM FCL WHERE ID_CLIENT > 1 ORDER BY ID_CLIENT"));
        for (q.Open(); !q.Eof(); q.Next()) followed.push_back(q.FieldByIndex(0).AsInteger());
        c.Commit();
    }
    for (const int asked : {50, 500}) {
        if (statementOnly) break;
        const size_t start = std::min<size_t>(1998, followed.size() - std::min<size_t>(followed.size(), asked));
        const std::vector<qint64> parties(followed.begin() + qptrdiff(start),
                                          followed.begin() + qptrdiff(std::min(followed.size(), start + asked)));
        const int moves = int(parties.size());
        FollowUp f(c, PartySide::Customer, 2026);
        fb::Query party(c, QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = :ID"));
        fb::Query invoices(c,
                           QStringLiteral("SELECT COUNT(*), MAX(DFACT), SUM(COALESCE(MTHT, 0) + COALESCE(MTTVA, 0) "
                                          "+ COALESCE(MT_TH, 0) + COALESCE(MTTMB, 0) - COALESCE(MTREMISE, 0)) "
                                          "FROM FENT WHERE ID_CLIENT = :ID AND DFACT + 0 <= :D"));
        fb::Query tickets(c,
                          QStringLiteral("SELECT SUM(COALESCE(MT_CHQ, 0) + COALESCE(MT_ESP, 0) - "
                                         "COALESCE(MT_REM, 0)) FROM FENT_CS WHERE ID_CLIENT = :ID_TEXT AND "
                                         "DFACT + 0 <= :D"));
        fb::Query paid(c, QStringLiteral("SELECT SUM(MONTANT) FROM FVCR WHERE ID_CLIENT = :ID AND DATE_VCR + 0 <= :D"));
        fb::Query notes(c,
                        QStringLiteral("SELECT SUM(COALESCE(MTHT, 0) + COALESCE(MTTVA, 0) + COALESCE(MT_TH, 0) + "
                                       "COALESCE(MTTMB, 0) - COALESCE(MTREMISE, 0)) FROM FENT_AF WHERE "
                                       "ID_CLIENT = :ID AND DFACT + 0 <= :D"));
        qint64 programDocs = 0, bareDocs = 0;
        Money programTurnover, bareTurnover;
        const PairTimes t = timeAlternating(
            moves > 50 ? std::max(3, runs / 3) : runs,
            [&] {
                programDocs = 0;
                programTurnover = Money();
                for (const qint64 id : parties) {
                    const FollowUpFigures figures = f.At(id, to);
                    programDocs += figures.documents;
                    programTurnover += figures.turnover;
                }
            },
            [&] {
                bareDocs = 0;
                bareTurnover = Money();
                for (const qint64 id : parties) {
                    for (fb::Query* q : {&party, &invoices, &tickets, &paid, &notes}) {
                        if (q == &tickets)
                            q->Bind({{"ID_TEXT", QString::number(id)}, {"D", to}});
                        else if (q == &party)
                            q->Bind({{"ID", id}});
                        else
                            q->Bind({{"ID", id}, {"D", to}});
                        q->Open();
                        for (int i = 0; i < q->FieldCount(); ++i) q->FieldByIndex(i).AsVariant();
                        if (q == &invoices) bareDocs += q->FieldByIndex(0).AsInteger();
                        if (q == &invoices || q == &tickets || q == &notes)
                            bareTurnover += q->FieldByIndex(q == &invoices ? 2 : 0).AsDecimal();
                        q->Close();
                    }
                }
            });
        std::printf("Follow-up, %d moves among %zu customers (%lld invoices, turnover %s)\n", moves, followed.size(),
                    programDocs, qPrintable(programTurnover.toString()));
        sameCount(QStringLiteral("follow-up of %1 parties: invoices counted / read bare").arg(moves), programDocs,
                  bareDocs);
        check(QStringLiteral("follow-up of %1 parties: turnover / bare sums").arg(moves),
              programTurnover == bareTurnover,
              QStringLiteral("the program %1, the bare sums %2")
                  .arg(programTurnover.toString(), bareTurnover.toString()));
        std::printf("  figures %.2f ms per move, bare reading %.2f ms\n", t.a / moves, t.b / moves);
        ok = verdict("follow-up / bare reading", t.ratio(), 1.3) && ok;
    }
    // The loan recap over 2,000 parties: written into its work table, beside
    // bare SQL written here that reads each party's balance of its loans (a
    // loan adds, a repayment takes off) with the party's name. The rows
    // written and the rows read must agree, and hold some.
    if (!statementOnly) {
        qint64 bareRows = 0;
        const PairTimes t = timeAlternating(
            runs, [&] { FillLoanRecapTable(c, 0, to); },
            [&] {
                fb::Query q(c,
                            QStringLiteral("SELECT P.ID_TIERS, P.NOM, L.AMOUNT FROM (SELECT ID_TIERS, "
                                           "SUM(IIF(TYPE_PRET = 0, MONTANT, -MONTANT)) AS AMOUNT FROM T_PRET "
                                           "WHERE PRET_EMPRUNT = :SIDE AND DATE_P <= :D GROUP BY ID_TIERS) L "
                                           "JOIN T_TIERS P ON P.ID_TIERS = L.ID_TIERS WHERE L.AMOUNT <> 0 "
                                           "ORDER BY P.NOM, P.ID_TIERS"));
                q.Bind({{"SIDE", 0}, {"D", to}});
                bareRows = 0;
                for (q.Open(); !q.Eof(); q.Next()) {
                    for (int i = 0; i < q.FieldCount(); ++i) q.FieldByIndex(i).AsVariant();
                    ++bareRows;
                }
            });
        const qint64 written = countOf(c, QStringLiteral("SELECT COUNT(*) FROM ") + LoanRecapTable().name);
        c.Commit();
        std::printf("Loan recap over 2,000 parties: %lld rows written (%lld read bare)\n", written, bareRows);
        sameCount(QStringLiteral("loan recap: rows written / read bare"), written, bareRows);
        std::printf("  recap %.1f ms, bare grouped query %.1f ms\n", t.a, t.b);
        ok = verdict("recap / bare grouped query", t.ratio(), 1.3) && ok;
    }
    SetDM(nullptr);
    return bench::exitCode(ok);
}
