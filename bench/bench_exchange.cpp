// Timing of the exchange files on a copy of the year's dossier: the sales
// invoices of a month (and of a tenth of it, to show growth) exported to an
// exchange file and imported back, each beside the best statements giving the
// same result on the same connection, taken in turns:
// - the export against reading the month's headers and lines (every field,
//   with the article and its family) in one statement;
// - the import against INSERT ... SELECT of the same headers, payment rows and
//   lines (through the same triggers) under new ids and numbers, in one
//   transaction.
//
//   bench_exchange [runs] [export|import]   (default 3 runs of each measure;
//                                           medians; "export": the export
//                                           alone; "import": the import alone,
//                                           without its statements, to profile)
//
// Target: the export within 1.5 times its statements, the import within 1.3.
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/USchemaUpgrade.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "maintenance/ExchangeKinds.h"
#include "maintenance/ExchangeRecords.h"
#include "maintenance/UExpToNardex.h"
#include "maintenance/UImpFromNardex.h"
#include "ui/UMsgBox.h"

using namespace bench;

namespace {

void readAll(fb::Query& q) {
    for (q.Open(); !q.Eof(); q.Next())
        for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
    q.Close();
}

// A digest of every column of the rows `sql` reads, in its order (NULL told
// from the empty text), but the columns of `skip`; with the count of rows.
QString digest(fb::Connection& c, const QString& sql, const QStringList& skip = {}) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    fb::Query q(c, sql);
    qint64 rows = 0;
    for (q.Open(); !q.Eof(); q.Next(), ++rows)
        for (int f = 0; f < q.FieldCount(); ++f) {
            if (skip.contains(q.FieldByIndex(f).Name())) continue;
            h.addData(q.FieldByIndex(f).IsNull() ? QByteArray("\x02") : q.FieldByIndex(f).AsString().toUtf8());
            h.addData(QByteArray("\x01"));
        }
    c.Commit();
    return QString::number(rows) + QLatin1Char(':') + QString::fromLatin1(h.result().toHex().left(16));
}

void loadLine() { std::printf("  (load: %s)\n", qPrintable(machineLoad())); }

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    // "export" after the runs: the export alone.
    const bool exportOnly = argc > 2 && QByteArray(argv[2]) == "export";
    const bool importOnly = argc > 2 && QByteArray(argv[2]) == "import";
    managerSession();
    QTemporaryDir dir;
    WC().AppDir = dir.path() + QLatin1Char('/');
    SetMsgBoxResponder([](const MsgBoxCall& call) {
        std::printf("  message: %s\n", qPrintable(call.text));
        return mrOk;
    });
    const QString path = yearDossierCopy(dir.path());
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(dm.get());
    fb::Connection& c = dm->NARDEX;
    // The shop's today: the dossier's last day.
    WC().WorkstationDayOffset = lastDayOffset(c, QStringLiteral("FENT"));
    c.Commit();
    const exch::ExchangeKind& kind = *exch::ExchangeKindOf(QStringLiteral("V"));
    bool ok = true;
    int fails = 0;
    const QDate first(2026, 3, 1), last(2026, 3, 31);
    for (const int tenth : {10, 1}) {
        std::vector<qint64> ids;
        {
            fb::Query q(c, QStringLiteral("SELECT ID_FACT FROM FENT WHERE DFACT BETWEEN :D AND :F ORDER BY ID_FACT"));
            q.Bind({{"D", first}, {"F", last}});
            for (q.Open(); !q.Eof(); q.Next()) ids.push_back(q.FieldByIndex(0).AsInteger());
            c.Commit();
        }
        ids.resize(ids.size() * tenth / 10);
        const qint64 lo = ids.front(), hi = ids.back();
        qint64 lines = 0;
        {
            fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT BETWEEN :A AND :B"));
            q.Bind({{"A", lo}, {"B", hi}});
            q.Open();
            lines = q.FieldByIndex(0).AsInteger();
            c.Commit();
        }
        qint64 inRange = 0;
        {
            fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT BETWEEN :A AND :B"));
            q.Bind({{"A", lo}, {"B", hi}});
            q.Open();
            inRange = q.FieldByIndex(0).AsInteger();
            c.Commit();
        }
        std::printf("%s: %zu invoices, %lld lines\n", tenth == 10 ? "A month" : "A tenth of the month", ids.size(),
                    lines);
        // The statements read the ids' range: the same documents only when
        // the range holds no other.
        if (inRange != qint64(ids.size()))
            std::printf("  (the range of ids holds %lld invoices: the comparison is not of the same rows)\n", inRange);
        const QString file = dir.filePath(QStringLiteral("month.ndx"));

        // The export, against its reading in one statement.
        if (!importOnly) {
            const PairTimes ex = timeAlternating(
                runs,
                [&] {
                    exch::WriteExchangeFile(c, QStringLiteral("V"), ids, file, false);
                    c.Commit();
                },
                [&] {
                    fb::Query q(
                        c,
                        QStringLiteral(
                            "SELECT A.ID_FACT, A.NOFACT, A.DFACT, A.ID_CLIENT, B.NOM, B.TEL, A.MTHT, A.MTTVA, "
                            "A.MTTMB, A.MTREMISE, A.MT_TH, A.AVOIR, A.MT_VERSE, A.MP, A.BNQ, A.CHQ, L.ID_ART, "
                            "L.QTE, L.P_UNIT, L.TVA, L.CTL, L.AVOIR, L.DESIG, L.TX_HUILE, L.REMISE, L.ID_DEPOT, "
                            "R.ID_ART, R.UM, R.COND, R.EMBALLAGE, R.REF, R.DESIG, R.CODE_B, R.ID_FAM, R.P_HA, "
                            "R.P_VENTE, (SELECT FIRST 1 F.LIBELLE FROM FFAM F WHERE F.ID_FAM = R.ID_FAM) "
                            "FROM FENT A LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT LEFT JOIN FDET L ON "
                            "L.ID_FACT = A.ID_FACT LEFT JOIN FART R ON R.ID_ART = L.ID_ART "
                            "WHERE A.ID_FACT BETWEEN :A AND :B ORDER BY A.NOFACT DESC, L.NUM"));
                    q.Bind({{"A", lo}, {"B", hi}});
                    readAll(q);
                    c.Commit();
                });
            std::printf("  export %.0f ms, its reading in one statement %.0f ms\n", ex.a, ex.b);
            ok = verdict("exchange export / its reading", ex.ratio(), 1.5) && ok;
            loadLine();
        }

        if (exportOnly) continue;
        exch::WriteExchangeFile(c, QStringLiteral("V"), ids, file, false);
        c.Commit();
        std::vector<exch::TExchangeDocRec> recs;
        {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            QString err;
            if (!exch::ReadDocFile(f.readAll(), recs, &err)) {
                std::printf("failed: %s\n", qPrintable(err));
                return 1;
            }
        }
        // A dossier of several depots names its default one, as a shop does
        // before it imports: an imported line enters or leaves that depot.
        bench::nameDefaultDepot(c);
        // What each side added, taken away (not timed).
        qint64 mark = 0, payMark = 0;
        {
            fb::Query q(c,
                        QStringLiteral("SELECT (SELECT MAX(ID_FACT) FROM FENT), (SELECT MAX(ID_VCR) FROM FVCR) "
                                       "FROM RDB$DATABASE"));
            q.Open();
            mark = q.FieldByIndex(0).AsInteger();
            payMark = q.FieldByIndex(1).AsInteger();
            c.Commit();
        }
        const auto undo = [&] {
            dm->WriteStep([&] {
                fb::Query(c, QStringLiteral("DELETE FROM FDET WHERE ID_FACT > %1").arg(mark)).ExecSQL();
                fb::Query(c, QStringLiteral("DELETE FROM FENT WHERE ID_FACT > %1").arg(mark)).ExecSQL();
                fb::Query(c, QStringLiteral("DELETE FROM FVCR WHERE ID_VCR > %1").arg(payMark)).ExecSQL();
            });
        };
        // The same rows by INSERT ... SELECT: new ids past the generator and
        // new numbers past the greatest, dated the shop's today; the payment
        // rows as the import writes them (amount and text by the mode, none
        // for a zero amount, any row of the new number deleted first); the
        // lines; the counter sales' price flag.
        const auto setBased = [&] {
            dm->WriteStep([&] {
                qint64 base = 0, number = 0, payBase = 0;
                {
                    fb::Query q(
                        c,
                        QStringLiteral("SELECT GEN_ID(GEN_ID_FENT, %1), (SELECT MAX(CAST(NOFACT AS INTEGER)) FROM "
                                       "FENT), GEN_ID(GEN_ID_VCR, %1) FROM RDB$DATABASE")
                            .arg(ids.size()));
                    q.Open();
                    base = q.FieldByIndex(0).AsInteger() - qint64(ids.size()) - lo + 1;
                    number = q.FieldByIndex(1).AsInteger() - lo + 1;
                    payBase = q.FieldByIndex(2).AsInteger() - qint64(ids.size()) - lo + 1;
                }
                const QDate today = SessionToday();
                fb::Query h(c,
                            QStringLiteral(
                                "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, AVOIR, ID_CLIENT, NB, MTHT, MTTVA, "
                                "MTREMISE, MTTMB, MT_TH, MT_VERSE, MP, BNQ, CHQ, DATEM, USERID, PRIX_TTC) SELECT "
                                "ID_FACT + :BASE, LPAD(ID_FACT + :NO, 6, '0'), :TODAY, CURRENT_TIME, AVOIR, "
                                "ID_CLIENT, '', MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, MT_VERSE, MP, BNQ, CHQ, "
                                ":TODAY, 'MANAGER', 0 FROM FENT WHERE ID_FACT BETWEEN :A AND :B"));
                h.Bind({{"BASE", base}, {"NO", number}, {"TODAY", today}, {"A", lo}, {"B", hi}});
                h.ExecSQL();
                fb::Query d(c, QStringLiteral("DELETE FROM FVCR WHERE ID BETWEEN :F AND :L"));
                d.Bind({{"F", QStringLiteral("F%1").arg(lo + number, 6, 10, QLatin1Char('0'))},
                        {"L", QStringLiteral("F%1").arg(hi + number, 6, 10, QLatin1Char('0'))}});
                d.ExecSQL();
                fb::Query p(
                    c,
                    QStringLiteral(
                        "INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, DATE_VCR, TIME_VCR, LIBELLE, MONTANT, CHQ, USERID, "
                        "DATEM) SELECT ID_VCR, ID_CLIENT, ID, CAST(:TODAY AS DATE), CURRENT_TIME, LIBELLE, MONTANT, "
                        "CHQ, "
                        "'MANAGER', CAST(:TODAY AS DATE) FROM (SELECT ID_FACT + CAST(:PAY AS BIGINT) AS ID_VCR, "
                        "ID_CLIENT, 'F' || "
                        "LPAD(ID_FACT + CAST(:NO AS BIGINT), 6, '0') AS ID, CASE MP WHEN 2 THEN MT_VERSE ELSE MTHT + "
                        "MTTVA + MTTMB - "
                        "MTREMISE END AS MONTANT, CASE MP WHEN 2 THEN 'Espèces' WHEN 0 THEN 'Paiement du ' || "
                        "LPAD(EXTRACT(DAY FROM DFACT), 2, '0') || '/' || LPAD(EXTRACT(MONTH FROM DFACT), 2, '0') || "
                        "'/' || EXTRACT(YEAR FROM DFACT) WHEN 1 THEN LEFT(LEFT(LEFT('Chq ' || COALESCE(TRIM(BNQ), ''), "
                        "24) || ' N° "
                        "', "
                        "28) || COALESCE(TRIM(CHQ), ''), 48) WHEN 3 THEN LEFT(LEFT(LEFT('Vir. ' || COALESCE(TRIM(BNQ), "
                        "''), 25) || ' N° ', 29) || "
                        "COALESCE(TRIM(CHQ), ''), 49) ELSE '' END AS LIBELLE, IIF(MP = 1, 1, 0) AS CHQ FROM FENT WHERE "
                        "ID_FACT "
                        "BETWEEN :A AND :B) WHERE MONTANT <> 0"));
                p.Bind({{"PAY", payBase}, {"NO", number}, {"TODAY", today}, {"A", lo}, {"B", hi}});
                p.ExecSQL();
                fb::Query l(c,
                            QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, TX_HUILE, DESIG, P_UNIT, "
                                           "TVA, REMISE, AVOIR, CTL, ID_DEPOT) SELECT ID_FACT + :BASE, NUM, ID_ART, "
                                           "QTE, TX_HUILE, DESIG, P_UNIT, TVA, REMISE, AVOIR, CTL, IIF(CTL = '1', "
                                           "(SELECT ID_DEPOT FROM V_COUNTER_DEPOT), -1) FROM FDET "
                                           "WHERE ID_FACT BETWEEN :A AND :B"));
                l.Bind({{"BASE", base}, {"A", lo}, {"B", hi}});
                l.ExecSQL();
                fb::Query t(c,
                            QStringLiteral("UPDATE FENT SET PRIX_TTC = 1 WHERE ID_FACT BETWEEN :A AND :B AND %1 = 1")
                                .arg(CounterPricesOfStoredSale()));
                t.Bind({{"A", lo + base}, {"B", hi + base}});
                t.ExecSQL();
            });
        };
        // Each side once, untimed: what it added, in figures, must agree.
        const auto added = [&] {
            fb::Query q(
                c,
                QStringLiteral("SELECT (SELECT COUNT(*) || ' ' || SUM(MTHT) || ' ' || SUM(PRIX_TTC) || ' ' || "
                               "COUNT(DISTINCT NOFACT) FROM FENT WHERE ID_FACT > :M), (SELECT COUNT(*) || ' ' || "
                               "SUM(QTE) || ' ' || SUM(ID_ART) FROM FDET WHERE ID_FACT > :M), (SELECT COUNT(*) "
                               "|| ' ' || SUM(MONTANT) || ' ' || SUM(CHQ) || ' ' || COUNT(DISTINCT LIBELLE) "
                               "FROM FVCR WHERE ID_VCR > :P) FROM RDB$DATABASE"));
            q.Bind({{"M", mark}, {"P", payMark}});
            q.Open();
            const QString r = q.FieldByIndex(0).AsString() + QStringLiteral(" | ") + q.FieldByIndex(1).AsString() +
                QStringLiteral(" | ") + q.FieldByIndex(2).AsString();
            c.Commit();
            return r;
        };
        // The program's import of the month's records, each document counted.
        const auto importAll = [&] {
            exch::ImportOutcome out;
            exch::ImportDocuments(*dm, kind, recs, out);
            if (out.count != int(ids.size())) ++fails;
        };
        if (importOnly) {
            const double t = timeIt(runs, importAll, undo);
            std::printf("  import %.0f ms\n", t);
            loadLine();
            continue;
        }
        {
            importAll();
            const QString byImport = added();
            // Every column of what the import wrote (the times of day aside:
            // they are the clock's), and the stock it moved.
            std::printf(
                "  fingerprint: headers %s, lines %s, payments %s, articles %s, depots %s\n",
                qPrintable(digest(c, QStringLiteral("SELECT * FROM FENT WHERE ID_FACT > %1 ORDER BY ID_FACT").arg(mark),
                                  {QStringLiteral("HFACT")})),
                qPrintable(
                    digest(c, QStringLiteral("SELECT * FROM FDET WHERE ID_FACT > %1 ORDER BY ID_FACT, NUM").arg(mark))),
                qPrintable(digest(c,
                                  QStringLiteral("SELECT * FROM FVCR WHERE ID_VCR > %1 ORDER BY ID_VCR").arg(payMark),
                                  {QStringLiteral("TIME_VCR")})),
                qPrintable(digest(c, QStringLiteral("SELECT * FROM FART ORDER BY ID_ART"))),
                qPrintable(digest(c, QStringLiteral("SELECT * FROM QTE_IN_DEPOT ORDER BY ID_DEPOT, ID_ART"))));
            undo();
            setBased();
            const QString bySet = added();
            undo();
            std::printf("  rows added (headers | lines | payments): %s\n", qPrintable(byImport));
            if (bySet != byImport) {
                std::printf("  the statements added other rows: %s  MISSED\n", qPrintable(bySet));
                ok = false;
            }
        }
        const PairTimes im = timeAlternating(runs, importAll, setBased, undo);
        std::printf("  import %.0f ms, INSERT ... SELECT of the same rows %.0f ms\n", im.a, im.b);
        ok = verdict("exchange import / INSERT ... SELECT", im.ratio(), 1.3) && ok;
        loadLine();
    }
    if (fails) std::printf("  %d imports incomplete\n", fails);
    SetDM(nullptr);
    dm.reset();
    QFile::remove(path);
    return bench::exitCode(ok && !fails);
}
