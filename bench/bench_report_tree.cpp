// The report catalogue's tree for a user with 500 rights rows, on a year's
// dossier (bench/YearDossier.h).
//
//   bench_report_tree [runs]     (default 9)
//
// Building the tree (the rows of RAPPORT, the user's report rights, the nodes)
// beside its two bare queries: the catalogue's rows and the user's rights rows,
// every field read. The rows the tree reads are timed apart too.
#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "reports/UPrint.h"

using namespace bench;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 9);
    SetLocaleFormats();
    QTemporaryDir dir;
    const QString path = yearDossierCopy(dir.path());
    managerSession();
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;

    // a user with 500 rights rows: one per report (refused, read only or
    // granted in turn), the rest on menu items
    constexpr int kUser = 77;
    constexpr int kRights = 500;
    QList<qint64> reports;
    {
        fb::Query q(c, QStringLiteral("SELECT ID_RAPPORT FROM RAPPORT ORDER BY ID_RAPPORT"));
        for (q.Open(); !q.Eof(); q.Next()) reports << q.FieldByIndex(0).AsInteger();
    }
    {
        fb::Query ins(c,
                      QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, "
                                     "OBJECT_TYPE) VALUES (:U, :O, :T, 0, 0, 0)"));
        for (int i = 0; i < kRights; ++i) {
            const bool report = i < reports.size();
            ins.ParamByName(QStringLiteral("U")).AsInteger(kUser);
            ins.ParamByName(QStringLiteral("O"))
                .AsString(report ? QStringLiteral("REPORT_") + QString::number(reports[i])
                                 : QStringLiteral("MNBENCH%1").arg(i, 4, 10, QLatin1Char('0')));
            ins.ParamByName(QStringLiteral("T")).AsInteger(report ? i % 3 : 2);
            ins.ExecSQL();
        }
        c.Commit();
    }
    WC().IsSupervisor = false;
    WC().CurrentUserId = kUser;

    // each measure repeats its work, the tree being built in a few milliseconds
    constexpr int kRepeat = 20;
    TfrmPrint w;
    int nodes = 0;
    const PairTimes tree = timeAlternating(
        runs,
        [&] {
            for (int i = 0; i < kRepeat; ++i) w.BuildReportTree();
        },
        [&] {
            for (int i = 0; i < kRepeat; ++i) {
                fb::Query rows(c, QStringLiteral("SELECT * FROM RAPPORT WHERE VISIBLE<>0 ORDER BY GROUPE_ID, CODE"));
                for (rows.Open(); !rows.Eof(); rows.Next())
                    for (int f = 0; f < rows.FieldCount(); ++f) (void)rows.FieldByIndex(f).AsVariant();
                fb::Query rights(c, QStringLiteral("SELECT * FROM T_SECUR WHERE ID_USER=:ID_USER"));
                rights.ParamByName(QStringLiteral("ID_USER")).AsInteger(kUser);
                for (rights.Open(); !rights.Eof(); rights.Next())
                    for (int f = 0; f < rights.FieldCount(); ++f) (void)rights.FieldByIndex(f).AsVariant();
            }
        });
    const double readOnly = timeIt(runs, [&] {
        for (int i = 0; i < kRepeat; ++i) (void)ReadReportTree(dm, kUser);
    });
    for (int i = 0; i < w.TVReport->topLevelItemCount(); ++i) nodes += w.TVReport->topLevelItem(i)->childCount();

    std::printf("report tree: %lld catalogue rows, %d rights rows, %d reports shown (%d builds per measure)\n",
                qint64(reports.size()), kRights, nodes, kRepeat);
    std::printf("  building the tree             %9.2f ms\n", tree.a / kRepeat);
    std::printf("  the two bare queries          %9.2f ms\n", tree.b / kRepeat);
    std::printf("  (reading the tree's rows      %9.2f ms)\n", readOnly / kRepeat);
    verdict("tree / two bare queries", tree.ratio(), 1.3);
    SetDM(nullptr);
    return bench::exitCode();
}
