// Listing machinery timings on a year's dossier (bench/YearDossier.h).
//
//   bench_listing [runs]     (default 3)
//
// A party's payment listing of some 20,000 rows to PDF, beside the time of its
//    query (every row read) plus painting the same pages straight to PDF.
// A 200,000-row fill of a work table through the fill routine (rows the
//    program computed, sent from the client), beside the same rows sent by
//    the leanest client road the engine offers, written here: the table
//    emptied, then one prepared EXECUTE BLOCK of many rows a call, each value
//    bound by its type (the floor of a client-fed fill); the rows each side
//    wrote are checked alike (count and fingerprint). The engine's own copy
//    (one INSERT ... SELECT from the payments) is printed beside them: it reads
//    and sorts the payments, so it is no floor for rows the client holds.
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "report/Outputs.h"
#include "reports/URptListVrsD.h"
#include "reports/WorkTable.h"

using namespace bench;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    SetLocaleFormats();
    QTemporaryDir dir;
    const QString path = yearDossierCopy(dir.path());
    WC().ExerciseYear = 2024;
    WC().CompanyStatut = QStringLiteral("SARL BENCH");
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;
    // one customer with 20,000 of the year's payments
    c.ExecuteImmediate(QStringLiteral("UPDATE FVCR SET ID_CLIENT = 1 WHERE ID_VCR <= %1").arg(sized(20000)));
    c.Commit();
    const qint64 rows = [&] {
        fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM FVCR WHERE ID_CLIENT = 1"));
        q.Open();
        return q.FieldByIndex(0).AsInteger();
    }();

    // the period of the year's payments
    QDate first, last;
    {
        fb::Query q(c, QStringLiteral("SELECT MIN(DATE_VCR), MAX(DATE_VCR) FROM FVCR WHERE ID_CLIENT = 1"));
        q.Open();
        first = q.FieldByIndex(0).AsDate();
        last = q.FieldByIndex(1).AsDate();
    }
    WC().ExerciseYear = first.year();
    const ListVrsDCriteria criteria{.side = QStringLiteral("C"),
                                    .idParty = 1,
                                    .partyName = QStringLiteral("CLIENT 1"),
                                    .dateD = first,
                                    .dateF = last};
    int pages = 0;
    report::ReportPages model;
    {
        TfrmRptListVrsD l;
        l.SetCriteria(criteria);
        model = l.Pages();
        pages = model.count();
    }
    const PairTimes listing = timeAlternating(
        runs,
        [&] {
            TfrmRptListVrsD l;
            l.SetCriteria(criteria);
            l.WritePdf(dir.filePath(QStringLiteral("listing.pdf")));
        },
        [&] {
            fb::Query q(
                c,
                QStringLiteral("SELECT A.DATE_VCR AS DATE_VRS, A.MONTANT, A.LIBELLE, A.ID, B.NOM FROM FVCR A "
                               "LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT WHERE A.DATE_VCR >= :D AND "
                               "A.DATE_VCR <= :F AND A.ID_CLIENT = :ID ORDER BY A.DATE_VCR, A.TIME_VCR, A.ID_VCR"));
            q.ParamByName(QStringLiteral("D")).AsDate(criteria.dateD);
            q.ParamByName(QStringLiteral("F")).AsDate(criteria.dateF);
            q.ParamByName(QStringLiteral("ID")).AsInteger(1);
            for (q.Open(); !q.Eof(); q.Next())
                for (int i = 0; i < q.FieldCount(); ++i) (void)q.FieldByIndex(i).AsVariant();
            q.Close();
            report::WritePdf(model, dir.filePath(QStringLiteral("straight.pdf")));
        });

    // the fill: 200,000 rows of the statement's table, read from the payments
    const int kFillRows = sized(200000);
    std::vector<QVariantList> values;
    values.reserve(kFillRows);
    {
        fb::Query q(
            c,
            QStringLiteral("SELECT FIRST %1 ID_VCR, DATE_VCR, TIME_VCR, LIBELLE, MONTANT FROM FVCR ORDER BY ID_VCR")
                .arg(kFillRows));
        int n = 0;
        for (q.Open(); !q.Eof(); q.Next())
            values.push_back({q.FieldByIndex(0).AsInteger(), ++n, q.FieldByIndex(1).AsDate(),
                              q.FieldByIndex(2).AsTime(), QStringLiteral("V"), q.FieldByIndex(3).AsString(),
                              QVariant::fromValue(q.FieldByIndex(4).AsDecimal()), QVariant::fromValue(Money()),
                              QVariant::fromValue(Money())});
    }
    FillOptions options;
    options.message = QStringLiteral("Versements, patientez ...");
    options.expectedRows = kFillRows;
    options.cancellable = true;
    options.donePauseMs = 0;
    // The bare client-fed fill: blocks of 64 rows (a call has its own cost in
    // the engine, a far larger message is handled slower; smaller where the
    // engine's message limit asks), the rest one row a call.
    const QString head = QStringLiteral(
        "INSERT INTO W_SIT_TIERS (ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, MT_DB, MT_CR, MT_SLD) ");
    auto bareFill = [&] {
        fb::Query del(c, QStringLiteral("DELETE FROM W_SIT_TIERS"));
        del.ExecSQL();
        auto blockOf = [&](int rows) {
            QStringList params, inserts;
            for (int r = 0; r < rows; ++r) {
                params << QStringLiteral(
                              "A%1 INTEGER = ?, B%1 INTEGER = ?, C%1 DATE = ?, D%1 TIME = ?, E%1 VARCHAR(60) "
                              "= ?, F%1 DECIMAL(15,2) = ?")
                              .arg(r);
                inserts << head + QStringLiteral("VALUES (:A%1, :B%1, :C%1, :D%1, 'V', :E%1, :F%1, 0, 0);").arg(r);
            }
            return QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", ")) +
                QStringLiteral(") AS BEGIN ") + inserts.join(QLatin1Char(' ')) + QStringLiteral(" END");
        };
        std::unique_ptr<fb::Query> block;
        int perBlock = 0;
        for (int rows : {64, 32, 16}) {
            auto q = std::make_unique<fb::Query>(c, blockOf(rows));
            try {
                q->Prepare();
            } catch (const fb::Error&) {
                continue;
            }
            block = std::move(q);
            perBlock = rows;
            break;
        }
        auto bind = [](fb::Query& q, int at, const QVariantList& v) {
            q.ParamByIndex(at).AsInteger(v[0].toLongLong());
            q.ParamByIndex(at + 1).AsInteger(v[1].toLongLong());
            q.ParamByIndex(at + 2).AsDate(v[2].toDate());
            q.ParamByIndex(at + 3).AsTime(v[3].toTime());
            q.ParamByIndex(at + 4).AsString(v[5].toString());
            q.ParamByIndex(at + 5).AsDecimal(v[6].value<Money>());
        };
        size_t i = 0;
        if (block)
            for (; i + size_t(perBlock) <= values.size(); i += size_t(perBlock)) {
                for (int r = 0; r < perBlock; ++r) bind(*block, r * 6, values[i + size_t(r)]);
                block->ExecSQL();
            }
        fb::Query one(c,
                      QStringLiteral("EXECUTE BLOCK (A0 INTEGER = ?, B0 INTEGER = ?, C0 DATE = ?, D0 TIME = ?, "
                                     "E0 VARCHAR(60) = ?, F0 DECIMAL(15,2) = ?) AS BEGIN ") +
                          head + QStringLiteral("VALUES (:A0, :B0, :C0, :D0, 'V', :E0, :F0, 0, 0); END"));
        for (; i < values.size(); ++i) {
            bind(one, 0, values[i]);
            one.ExecSQL();
        }
        c.Commit();
    };
    const PairTimes fill = timeAlternating(
        runs,
        [&] {
            FillWorkTable(c, StatementTable(), options, [&](WorkTableFill& f) {
                for (const QVariantList& v : values) f.add(v);
            });
        },
        bareFill);
    const PairTimes copy = timeAlternating(
        runs,
        [&] {
            FillWorkTable(c, StatementTable(), options, [&](WorkTableFill& f) {
                for (const QVariantList& v : values) f.add(v);
            });
        },
        [&] {
            fb::Query del(c, QStringLiteral("DELETE FROM W_SIT_TIERS"));
            del.ExecSQL();
            fb::Query ins(c,
                          QStringLiteral("INSERT INTO W_SIT_TIERS (ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, "
                                         "LIBELLE, MT_DB, MT_CR, MT_SLD) SELECT ID_VCR, ROW_NUMBER() OVER "
                                         "(ORDER BY ID_VCR), DATE_VCR, TIME_VCR, 'V', LIBELLE, MONTANT, 0, 0 "
                                         "FROM (SELECT FIRST %1 ID_VCR, DATE_VCR, TIME_VCR, LIBELLE, MONTANT "
                                         "FROM FVCR ORDER BY ID_VCR)")
                              .arg(kFillRows));
            ins.ExecSQL();
            c.Commit();
        });
    // What each side wrote: the same rows.
    const QString written = QStringLiteral(
        "SELECT ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, MT_DB, MT_CR, MT_SLD FROM W_SIT_TIERS");
    const Fingerprint setBased = fingerprintOf(c, written);
    bareFill();
    const Fingerprint bare = fingerprintOf(c, written);
    FillWorkTable(c, StatementTable(), options, [&](WorkTableFill& f) {
        for (const QVariantList& v : values) f.add(v);
    });
    if (c.InTransaction()) c.Commit();
    const Fingerprint program = fingerprintOf(c, written);
    sameRows(QStringLiteral("work-table fill against the bare client-fed fill"), program, bare);
    sameRows(QStringLiteral("work-table fill against the set-based copy"), program, setBased);
    measuredRows(QStringLiteral("the listing's payments"), rows);
    measuredRows(QStringLiteral("the listing's pages"), pages);
    measuredRows(QStringLiteral("the listing's PDF"), QFileInfo(dir.filePath(QStringLiteral("listing.pdf"))).size());

    std::printf("payment listing: %lld rows, %d pages\n", rows, pages);
    std::printf("  listing to PDF                %9.1f ms\n", listing.a);
    std::printf("  query + pages straight to PDF %9.1f ms\n", listing.b);
    verdict("listing / (query + painting)", listing.ratio(), 1.3);
    std::printf("work-table fill: %d rows\n", kFillRows);
    std::printf("  fill routine                  %9.1f ms\n", fill.a);
    std::printf("  bare client-fed blocks        %9.1f ms\n", fill.b);
    std::printf("  (engine's own copy: fill %.1f ms, one set-based INSERT ... SELECT %.1f ms)\n", copy.a, copy.b);
    verdict("fill / bare client-fed fill", fill.ratio(), 1.3);
    SetDM(nullptr);
    return bench::exitCode();
}
