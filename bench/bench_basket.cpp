// The basket's two heavy commands:
// - the copy of marked articles into another dossier: 1,000 then 10,000 rows,
//   then 1,000 again into the now larger target; the time per row must not
//   grow with the rows already in the target;
// - "Ajouter tout" over a filter of 100,000 articles beside its bare UPDATE
//   (target: within 1.3 times).
//
//   bench_basket [runs]      (default 5 runs of "Ajouter tout"; medians)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "masterdata/ArticleBasket.h"
#include "masterdata/UListArticle.h"
#include "ui/UMsgBox.h"

using namespace bench;

namespace {


void create(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    fb::Connection c;
    // the schema written with forced writes off, then on as the program's dossiers
    bench::createBenchDossier(c, path);
    c.Close();
}

// n articles from id `first`, marked or not, created on days spread over the year.
void fill(fb::Connection& c, int first, int n, int mark) {
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN "
                                      "WHILE (I < %1 + %2) DO BEGIN "
                                      "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, TVA, QT_ST, COND, "
                                      "ID_FAM, VISIBLE, TO_EXPORT, DATEC) VALUES (:I, '613' || LPAD(:I, 9, '0'), "
                                      "'ARTICLE ' || LPAD(MOD(:I * 7919, 100003), 6, '0'), 'R' || :I, "
                                      "100 + MOD(:I, 900) + 0.25, 80 + MOD(:I, 700), 19, MOD(:I, 40), 6, MOD(:I, 50), "
                                      "1, %3, DATEADD(MOD(:I, 360) DAY TO DATE '2026-01-01')); "
                                      "I = I + 1; END END")
                           .arg(first)
                           .arg(n)
                           .arg(mark));
    c.Commit();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 5);
    QTemporaryDir dir;
    WorkingContext& wc = WC();
    wc.ExerciseYear = 2026;
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.AppDir = dir.path() + QStringLiteral("/");
    wc.DataPath = wc.AppDir;
    wc.DossierCode = QStringLiteral("D01");
    wc.DossierSettingsDir = wc.AppDir + QStringLiteral("D01/");
    SetMsgBoxResponder([](const MsgBoxCall&) { return mrYes; });
    try {
        // ---- copy into another dossier
        const QString source = TDM::DossierDatabasePath(QStringLiteral("D01"));
        const QString target = TDM::DossierDatabasePath(QStringLiteral("D02"));
        create(source);
        create(target);
        auto dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(source, wc.DbUser, wc.DbPassword);
        SetDM(dm.get());
        int nextId = 1;
        // into an empty target, into 1,000 rows, into 11,000 rows (a hundredth in the quick run)
        int inTarget = 0;
        for (const int n : {sized(1000, 10), sized(10000, 100), sized(1000, 10)}) {
            const QString what = QStringLiteral("into %1 rows").arg(inTarget);
            inTarget += n;
            dm->NARDEX.ExecuteImmediate(QStringLiteral("DELETE FROM FART"));
            dm->NARDEX.Commit();
            fill(dm->NARDEX, nextId, n, 1);
            nextId += n;
            const double ms = timeMs([&] {
                DM()->ExportToDossier(QStringLiteral("D02"), QStringLiteral("FART"), QStringLiteral("GEN_ID_ART"),
                                      QStringLiteral("ID_ART"));
            });
            std::printf("copy of %5d marked articles %-18s %8.1f ms, %.3f ms per row\n", n, qPrintable(what), ms,
                        ms / n);
        }
        SetDM(nullptr);
        dm.reset();

        // ---- "Ajouter tout" over 100,000 articles
        const QString big = dir.path() + QStringLiteral("/BIG.FDB");
        create(big);
        dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(big, wc.DbUser, wc.DbPassword);
        SetDM(dm.get());
        const int articles = sized(100000, 1000);
        fill(dm->NARDEX, 1, articles, 0);
        TfrmListArticle l;
        l.Prepare();
        l.DateFrom = QStringLiteral("01/01/2026");
        l.DateTo = QStringLiteral("31/12/2026");
        l.ApplyFilter();
        std::vector<double> command, bare;
        int marked = 0;
        auto reset = [&] {
            dm->NARDEX.ExecuteImmediate(QStringLiteral("UPDATE FART SET TO_EXPORT=0"));
            dm->NARDEX.Commit();
            l.Basket->Count = 0; // the window's count follows the reset
        };
        for (int r = 0; r < runs; ++r) {
            reset();
            command.push_back(timeMs([&] { l.Basket->AddAll(); }));
            marked = l.Basket->Count;
            reset();
            bare.push_back(timeMs([&] {
                fb::Query q(dm->NARDEX,
                            QStringLiteral("UPDATE FART SET TO_EXPORT=1 WHERE (DATEC >= :DATE_D) AND "
                                           "(DATEC <= :DATE_F)"));
                q.ParamByName(QStringLiteral("DATE_D")).AsDate(QDate(2026, 1, 1));
                q.ParamByName(QStringLiteral("DATE_F")).AsDate(QDate(2026, 12, 31));
                q.ExecSQL();
                dm->NARDEX.Commit();
            }));
        }
        const double c = median(command), b = median(bare);
        std::printf("\"Ajouter tout\" over %d articles: %.1f ms, bare UPDATE %.1f ms, %d marked\n", articles, c, b,
                    marked);
        // every article was made within the filter's dates
        bench::sameCount(QStringLiteral("articles marked by \"Ajouter tout\""), marked, articles);
        bench::verdict("\"Ajouter tout\" / bare UPDATE", b > 0 ? c / b : 0.0, 1.3);
        SetDM(nullptr);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
