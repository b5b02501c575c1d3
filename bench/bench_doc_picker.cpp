// The document article picker on 100,000 visible articles: its first screen
// (it must come at once), and a search per keystroke beside its own statement
// run bare on the same connection (target: within 1.3 times).
//
//   bench_doc_picker [runs]      (default 30 runs of each measure; medians)
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "documents/UTotFact.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "sales/UAddArt.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {


// Fills FART with n rows by one server-side block, so there is no round trip per row. The
// designation number is :I * 7919 modulo the prime 100003, which scatters the names against the
// ids without repeating any while n stays below 100003: id 1 gives 007919, id 13 gives 102947 -
// 100003 = 002944.
void fill(fb::Connection& c, int n) {
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                       "WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, TVA, QT_ST, COND, "
                       "EMBALLAGE, ID_FAM, VISIBLE) VALUES (:I, '613' || LPAD(:I, 9, '0'), 'ARTICLE ' || "
                       "LPAD(MOD(:I * 7919, 100003), 6, '0'), 'R' || :I, 100 + MOD(:I, 900) + 0.25, "
                       "80 + MOD(:I, 700), 19, MOD(:I, 40), 6, 'CARTON', MOD(:I, 50), 1); "
                       "I = I + 1; END END")
            .arg(n));
    // The rows are read later through another connection, which sees them only once committed.
    c.Commit();
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is built, so this must come first; a value already
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 30);
    // Declared outside the try, so the directory is removed only after the connections to the
    // database file in it are gone.
    QTemporaryDir dir;
    WC().ExerciseYear = 2026;
    WC().CurrentUserName = QStringLiteral("MANAGER");
    WC().DossierSettingsDir = dir.path() + QStringLiteral("/");
    WC().ShowRunningTotalOn = false;
    const int n = bench::sized(100000, 1000);
    try {
        const QString path = dir.path() + QStringLiteral("/ART.FDB");
        {
            fb::Connection c;
            // the schema written with forced writes off, then on as the program's dossiers
            bench::createBenchDossier(c, path);
            fill(c, n);
            c.Close();
        }
        auto dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
        SetDM(dm.get());
        std::vector<double> first, search, bare;
        // A new picker each run: construction, Prepare and destruction all fall inside the timed
        // call.
        for (int r = 0; r < runs; ++r)
            first.push_back(timeMs([] {
                TfrmAddArt p;
                p.DocKind = QStringLiteral("V");
                p.DetailTable = QStringLiteral("FDET");
                p.Prepare();
            }));
        // One picker serves every search, so its preparation stays out of the search times.
        TfrmAddArt p;
        p.DocKind = QStringLiteral("V");
        p.DetailTable = QStringLiteral("FDET");
        p.Prepare();
        p.SetSearchField(QStringLiteral("DESIG"));
        p.SetMatchMode(TfrmAddArt::Begin);
        // Each text narrows the one before. Case aside, with 100,000 articles "article 0" still
        // fits nearly all the designations, while "article 01" fits 10,000 (010000 to 019999).
        const QStringList keys = {QStringLiteral("a"),    QStringLiteral("ar"),        QStringLiteral("art"),
                                  QStringLiteral("arti"), QStringLiteral("article 0"), QStringLiteral("article 01")};
        const int batch = UQueryModel().firstBatch();
        for (int r = 0; r < runs; ++r)
            for (const QString& k : keys) {
                // The search runs first because the statement and binds taken below are those it
                // leaves in the list; copying them is not timed.
                search.push_back(timeMs([&] { p.SetSearchText(k); }));
                // The same statement, bound with the list's own values, its first screen of rows read.
                const QString sql = p.List->currentSql();
                const std::vector<TListFrame::FilterTerm> terms = p.List->filter();
                bare.push_back(timeMs([&] {
                    fb::Query q(dm->NARDEX, sql);
                    for (const TListFrame::FilterTerm& t : terms)
                        for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
                    q.Open();
                    // Stops at the batch size, or sooner when fewer rows match, so the bare side
                    // does not fetch the whole result.
                    for (int i = 0; i < batch && !q.Eof(); ++i, q.Next())
                        for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
                }));
            }
        // Medians over all keys and runs together: 30 runs of 6 keys give 180 times a side.
        const double s = median(search), b = median(bare);
        std::printf("%6d articles: first screen %.2f ms; search per keystroke %.2f ms, bare SQL %.2f ms (ratio %.2f)\n",
                    n, median(first), s, b, b > 0 ? s / b : 0.0);
        bench::verdict("picker search per keystroke / bare SQL", b > 0 ? s / b : 0.0, 1.3);
        FreeRunningTotal();
        SetDM(nullptr);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
