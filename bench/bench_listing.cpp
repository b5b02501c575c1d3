// Listing machinery timings on a year's dossier (bench/YearDossier.h).
//
//   bench_listing [runs]     (default 3)
//
// A party's payment listing of some 20,000 rows to PDF, beside the time of its
//    query (every row read) plus painting the same pages straight to PDF.
// A 200,000-row fill of a work table through the fill routine, beside the
//    same rows written by one set-based INSERT ... SELECT (the floor of any
//    fill); the rows each side wrote are checked alike (count and fingerprint).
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
    const PairTimes fill = timeAlternating(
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
    FillWorkTable(c, StatementTable(), options, [&](WorkTableFill& f) {
        for (const QVariantList& v : values) f.add(v);
    });
    if (c.InTransaction()) c.Commit();
    sameRows(QStringLiteral("work-table fill"), fingerprintOf(c, written), setBased);
    measuredRows(QStringLiteral("the listing's payments"), rows);
    measuredRows(QStringLiteral("the listing's pages"), pages);
    measuredRows(QStringLiteral("the listing's PDF"), QFileInfo(dir.filePath(QStringLiteral("listing.pdf"))).size());

    std::printf("payment listing: %lld rows, %d pages\n", rows, pages);
    std::printf("  listing to PDF                %9.1f ms\n", listing.a);
    std::printf("  query + pages straight to PDF %9.1f ms\n", listing.b);
    verdict("listing / (query + painting)", listing.ratio(), 1.3);
    std::printf("work-table fill: %d rows\n", kFillRows);
    std::printf("  fill routine                  %9.1f ms\n", fill.a);
    std::printf("  one set-based INSERT          %9.1f ms\n", fill.b);
    verdict("fill / set-based insert", fill.ratio(), 1.3);
    SetDM(nullptr);
    return bench::exitCode();
}
