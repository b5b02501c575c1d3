// The article list's first screen on 1,000 and on 100,000 articles (it must not
// grow with the table), and a search per keystroke beside its own statement run
// bare on the same connection (target: within 1.3 times). A text typed to be
// found anywhere in the designation: how long the window's thread is held
// (on 100,000 articles nothing but starting the scan aside; on 1,000 the
// whole search, scanned at once in place), and the time until its rows show
// beside the same rows read bare: the CONTAINING scan of the ids, then the
// list's statement on them, its first screen read (target: within 1.3 times;
// the scan of the ids alone is printed too). Last, the document article
// picker on the year's dossier: a designation typed from the beginning one
// key at a time, then shortened back, each keystroke beside the picker's own
// statement run bare (its first screen read), alternated, with the rows each
// keystroke shows checked against a picker given that text at once.
//
//   bench_article_list [runs] [picker]   (default 30 runs of each measure; medians;
//                                        "picker": the picker alone)
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "documents/UTotFact.h"
#include "masterdata/UListArticle.h"
#include "sales/UAddArt.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {


void fill(fb::Connection& c, int n) {
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                      "WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, TVA, QT_ST, COND, "
                                      "ID_FAM, VISIBLE) VALUES (:I, '613' || LPAD(:I, 9, '0'), 'ARTICLE ' || "
                                      "LPAD(MOD(:I * 7919, 100003), 6, '0'), 'R' || :I, 100 + MOD(:I, 900) + 0.25, "
                                      "80 + MOD(:I, 700), 19, MOD(:I, 40), 6, MOD(:I, 50), 1); "
                                      "I = I + 1; END END")
                           .arg(n));
    c.Commit();
}

struct Figures {
    double firstScreen = 0, search = 0, bare = 0, held = 0, contains = 0, containsBare = 0, formerHeld = 0;
    // The rows shown again, beside the scan and the list's statement reading
    // them bare (the same rows, every column, its first screen).
    double containsShown = 0, containsRows = 0;
    // The window's scan statement run on the window's connection, beside the bare scan.
    double scanStatement = 0, scanStatementBare = 0;
    // The same statement on a connection of its own in a thread of its own (as
    // the window's worker reads), beside the bare scan on the window's.
    double scanThread = 0, scanThreadBare = 0;
    // The same on that connection from the window's thread.
    double scanConn = 0, scanConnBare = 0;
    // Each text searched from the beginning: its median and that of its bare statement.
    std::vector<std::pair<QString, std::pair<double, double>>> perKey;
};

Figures measure(const QString& path, int runs) {
    Figures out;
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(dm.get());
    std::vector<double> first, search, bare;
    for (int r = 0; r < runs; ++r)
        first.push_back(timeMs([] {
            TfrmListArticle l;
            l.Prepare();
        }));
    TfrmListArticle l;
    l.Prepare();
    l.SetSearchField(QStringLiteral("DESIG"));
    l.SetMatchMode(TfrmListArticle::Begin);
    // From one letter (every article) to a text a few articles begin with.
    const QStringList keys = {
        QStringLiteral("a"),           QStringLiteral("ar"),           QStringLiteral("art"),
        QStringLiteral("arti"),        QStringLiteral("article 0"),    QStringLiteral("article 01"),
        QStringLiteral("article 012"), QStringLiteral("article 0123"), QStringLiteral("article 01234")};
    const int batch = UQueryModel().firstBatch();
    std::vector<std::vector<double>> keySearch(size_t(keys.size())), keyBare(size_t(keys.size()));
    for (int r = 0; r < runs; ++r)
        for (int ki = 0; ki < keys.size(); ++ki) {
            const QString& k = keys[ki];
            search.push_back(timeMs([&] { l.SetSearchText(k); }));
            keySearch[size_t(ki)].push_back(search.back());
            // The same statement, bound the same way, its first screen of rows read.
            const QString sql = l.List->currentSql();
            const auto terms = l.List->filter();
            bare.push_back(timeMs([&] {
                fb::Query q(dm->NARDEX, sql);
                for (const auto& t : terms)
                    for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
                q.Open();
                for (int i = 0; i < batch && !q.Eof(); ++i, q.Next())
                    for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
            }));
            keyBare[size_t(ki)].push_back(bare.back());
        }
    for (int ki = 0; ki < keys.size(); ++ki)
        out.perKey.push_back({keys[ki], {median(keySearch[size_t(ki)]), median(keyBare[size_t(ki)])}});
    // Found anywhere: rare texts (a few articles each).
    l.SetMatchMode(TfrmListArticle::Has);
    std::vector<double> held, shown, scan, shownAgain, rowsRead, former, own, ownBare, apart, apartBare, otherConn,
        otherConnBare;
    fb::Connection worker;
    worker.Open(path, WC().DbUser, WC().DbPassword);
    for (const QString& k : {QStringLiteral("12345"), QStringLiteral("99990"), QStringLiteral("04242")}) {
        const PairTimes t = timeAlternating(
            runs,
            [&] {
                held.push_back(timeMs([&] { l.TypeSearchText(k); }));
                // The window's thread sleeps until the scan's end arrives, as
                // in the program's event loop (the overload with a time limit
                // never waits: it spun, taking a core from the scan).
                while (l.ScanPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            },
            [&] {
                fb::Query q(dm->NARDEX, QStringLiteral("SELECT ID_ART FROM FART WHERE DESIG CONTAINING :T"));
                q.ParamByName(QStringLiteral("T")).AsString(k);
                for (q.Open(); !q.Eof(); q.Next()) q.FieldByIndex(0).AsVariant();
            },
            [&] { l.SetSearchText(QString()); });
        shown.push_back(t.a);
        scan.push_back(t.b);
        // The rows the list shows, read bare: the CONTAINING scan of the ids
        // (kept prepared, as the window's worker keeps its own), then the
        // list's own statement on those ids, its first screen of rows read
        // with every column. (One statement with the CONTAINING term in the
        // list's statement gives the same rows, but its plan reads every
        // article with its joins: 474 ms on 100,000 articles.)
        l.TypeSearchText(k);
        while (l.ScanPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const int listed = l.List->rowCount();
        const auto listTerms = l.List->filter();
        const QString rowsSql = l.List->currentSql();
        l.SetSearchText(QString());
        int bareRows = 0;
        auto rowsBare = [&] {
            fb::Query& scan = dm->NARDEX.Kept(QStringLiteral("SELECT ID_ART FROM FART WHERE DESIG CONTAINING :T"));
            scan.ParamByName(QStringLiteral("T")).AsString(k);
            std::vector<qint64> ids;
            for (scan.Open(); !scan.Eof(); scan.Next()) ids.push_back(scan.FieldByIndex(0).AsInteger());
            scan.Close();
            bareRows = 0;
            if (ids.empty()) return; // the list reads no row either ("1=0")
            fb::Query q(dm->NARDEX, rowsSql);
            for (const auto& term : listTerms)
                for (const auto& [name, value] : term.binds) {
                    if (name.startsWith(QLatin1String("SCAN_"))) {
                        const size_t i = size_t(name.mid(5).toInt());
                        q.ParamByName(name).AsVariant(i < ids.size() ? QVariant(ids[i]) : value);
                    } else {
                        q.ParamByName(name).AsVariant(value);
                    }
                }
            for (q.Open(); !q.Eof() && bareRows < batch; q.Next(), ++bareRows)
                for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
        };
        const PairTimes h = timeAlternating(
            runs,
            [&] {
                l.TypeSearchText(k);
                while (l.ScanPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            },
            rowsBare, [&] { l.SetSearchText(QString()); });
        if (bareRows != qMin(listed, batch))
            std::printf("  \"%s\": the list shows %d rows, its bare statements %d\n", qPrintable(k), listed, bareRows);
        else
            std::printf("  \"%s\": %d rows shown, the same read bare\n", qPrintable(k), listed);
        shownAgain.push_back(h.a);
        rowsRead.push_back(h.b);
        const PairTimes s = timeAlternating(
            runs,
            [&] {
                fb::Query q(dm->NARDEX,
                            QStringLiteral("SELECT FIRST 501 ID_ART FROM FART WHERE (DESIG CONTAINING "
                                           "CAST(:S_SCAN AS VARCHAR(%1) CHARACTER SET WIN1252))")
                                .arg(k.size()));
                q.ParamByName(QStringLiteral("S_SCAN")).AsString(k);
                for (q.Open(); !q.Eof(); q.Next()) q.FieldByIndex(0).AsVariant();
            },
            [&] {
                fb::Query q(dm->NARDEX, QStringLiteral("SELECT ID_ART FROM FART WHERE DESIG CONTAINING :T"));
                q.ParamByName(QStringLiteral("T")).AsString(k);
                for (q.Open(); !q.Eof(); q.Next()) q.FieldByIndex(0).AsVariant();
            },
            [] {});
        own.push_back(s.a);
        ownBare.push_back(s.b);
        auto scanApart = [&] {
            fb::Query q(worker,
                        QStringLiteral("SELECT FIRST 501 ID_ART FROM FART WHERE (DESIG CONTAINING "
                                       "CAST(:S_SCAN AS VARCHAR(%1) CHARACTER SET WIN1252))")
                            .arg(k.size()));
            q.ParamByName(QStringLiteral("S_SCAN")).AsString(k);
            for (q.Open(); !q.Eof(); q.Next()) q.FieldByIndex(0).AsVariant();
        };
        auto bareScan = [&] {
            fb::Query q(dm->NARDEX, QStringLiteral("SELECT ID_ART FROM FART WHERE DESIG CONTAINING :T"));
            q.ParamByName(QStringLiteral("T")).AsString(k);
            for (q.Open(); !q.Eof(); q.Next()) q.FieldByIndex(0).AsVariant();
        };
        const PairTimes w = timeAlternating(
            runs,
            [&] {
                std::thread th(scanApart);
                th.join();
            },
            bareScan, [] {});
        apart.push_back(w.a);
        apartBare.push_back(w.b);
        const PairTimes o = timeAlternating(runs, scanApart, bareScan, [] {});
        otherConn.push_back(o.a);
        otherConnBare.push_back(o.b);
        // Formerly the search ran on the window's thread, held for the whole scan.
        former.push_back(timeIt(
            runs, [&] { l.SetSearchText(k); }, [&] { l.SetSearchText(QString()); }));
    }
    out.formerHeld = median(former);
    out.held = median(held);
    out.contains = median(shown);
    out.containsBare = median(scan);
    out.containsShown = median(shownAgain);
    out.containsRows = median(rowsRead);
    out.scanStatement = median(own);
    out.scanStatementBare = median(ownBare);
    out.scanThread = median(apart);
    out.scanThreadBare = median(apartBare);
    out.scanConn = median(otherConn);
    out.scanConnBare = median(otherConnBare);
    worker.Commit();
    worker.Close();
    out.firstScreen = median(first);
    out.search = median(search);
    out.bare = median(bare);
    SetDM(nullptr);
    return out;
}

// The first screen of ids the picker shows.
QList<qint64> shownIds(TfrmAddArt& p) {
    QList<qint64> ids;
    for (int r = 0; r < p.List->rowCount(); ++r) ids << p.List->value(r, QStringLiteral("ID_ART")).toLongLong();
    return ids;
}

TfrmAddArt* newPicker() {
    auto* p = new TfrmAddArt;
    p->DocKind = QStringLiteral("V");
    p->DetailTable = QStringLiteral("FDET");
    p->Prepare();
    p->SetSearchField(QStringLiteral("DESIG"));
    p->SetMatchMode(TfrmAddArt::Begin);
    return p;
}

// The document article picker on the year's dossier, per keystroke.
bool measurePicker(const QString& dir, int runs) {
    const QString path = yearDossierCopy(dir);
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(dm.get());
    std::unique_ptr<TfrmAddArt> p(newPicker());
    // Typed on key by key, then shortened back to its first letter.
    const QString word = QStringLiteral("sucre article 12345");
    QStringList keys;
    for (int i = 1; i <= word.size(); ++i) keys << word.left(i);
    for (int i = word.size() - 1; i >= 1; --i) keys << word.left(i);
    const int batch = UQueryModel().firstBatch();
    std::vector<double> typedOn, typedOnBare, shortened, shortenedBare, whole, wholeBare;
    bool same = true;
    for (int r = 0; r < runs + 1; ++r) {
        p->SetSearchText(QString());
        double sum = 0, sumBare = 0;
        for (int ki = 0; ki < keys.size(); ++ki) {
            const QString& k = keys[ki];
            const double t = timeMs([&] { p->SetSearchText(k); });
            const QString sql = p->List->currentSql();
            const auto terms = p->List->filter();
            const double b = timeMs([&] {
                fb::Query q(dm->NARDEX, sql);
                for (const auto& term : terms)
                    for (const auto& [name, value] : term.binds) q.ParamByName(name).AsVariant(value);
                q.Open();
                for (int i = 0; i < batch && !q.Eof(); ++i, q.Next())
                    for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
            });
            if (r == 0) {
                // The first round warms the caches, and checks the rows.
                std::unique_ptr<TfrmAddArt> fresh(newPicker());
                fresh->SetSearchText(k);
                if (shownIds(*fresh) != shownIds(*p)) {
                    std::printf("  picker: \"%s\" typed on or shortened shows other rows than typed at once\n",
                                qPrintable(k));
                    same = false;
                }
                continue;
            }
            sum += t;
            sumBare += b;
            (ki < word.size() ? typedOn : shortened).push_back(t);
            (ki < word.size() ? typedOnBare : shortenedBare).push_back(b);
        }
        if (r > 0) {
            whole.push_back(sum);
            wholeBare.push_back(sumBare);
        }
    }
    std::printf("100000 articles of the year, document article picker (load %s):\n", qPrintable(machineLoad()));
    std::printf("  typed on, per keystroke %.2f ms, bare SQL %.2f ms (ratio %.2f)\n", median(typedOn),
                median(typedOnBare), median(typedOnBare) > 0 ? median(typedOn) / median(typedOnBare) : 0.0);
    std::printf("  shortened, per keystroke %.2f ms, bare SQL %.2f ms (ratio %.2f)\n", median(shortened),
                median(shortenedBare), median(shortenedBare) > 0 ? median(shortened) / median(shortenedBare) : 0.0);
    std::printf("  the whole word typed and shortened (%d keystrokes) %.2f ms, bare SQL %.2f ms\n", int(keys.size()),
                median(whole), median(wholeBare));
    std::printf("  rows shown %s\n", same ? "the same as the text typed at once" : "DIFFER");
    std::vector<double> all = typedOn, allBare = typedOnBare;
    all.insert(all.end(), shortened.begin(), shortened.end());
    allBare.insert(allBare.end(), shortenedBare.begin(), shortenedBare.end());
    const bool met =
        verdict("picker, per keystroke / bare SQL", median(allBare) > 0 ? median(all) / median(allBare) : 0, 1.3);
    p.reset();
    FreeRunningTotal();
    SetDM(nullptr);
    return met && same;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 30);
    QTemporaryDir dir;
    WC().ExerciseYear = 2026;
    WC().CurrentUserName = QStringLiteral("MANAGER");
    WC().DossierSettingsDir = dir.path() + QStringLiteral("/");
    WC().ShowRunningTotalOn = false;
    const bool pickerOnly = argc > 2 && QByteArray(argv[2]) == "picker";
    try {
        if (pickerOnly) return bench::exitCode(measurePicker(dir.path(), runs));
        // In the quick run the large list is just large enough to be scanned aside.
        for (int n : {1000, quickMode() ? 2 * TfrmListArticle::kScanInPlaceMax : 100000}) {
            const QString path = dir.path() + QStringLiteral("/ART_%1.FDB").arg(n);
            {
                // filled with forced writes off, then set on as the program's dossiers
                fb::Connection c;
                createBenchDossier(c, path, false);
                fill(c, n);
                finishFill(c, path);
                check(QStringLiteral("forced writes"), forcedWritesOn(c));
                c.Close();
            }
            const Figures f = measure(path, runs);
            std::printf(
                "%6d articles: first screen %.2f ms; search per keystroke %.2f ms, bare SQL %.2f ms "
                "(ratio %.2f)\n",
                n, f.firstScreen, f.search, f.bare, f.bare > 0 ? f.search / f.bare : 0.0);
            double slowest = 0, slowestBare = 0;
            for (const auto& [key, t] : f.perKey) {
                std::printf("    begins with \"%s\": %.2f ms (bare %.2f ms)\n", qPrintable(key), t.first, t.second);
                if (t.first > slowest) {
                    slowest = t.first;
                    slowestBare = t.second;
                }
            }
            // 2 ms, unless the same statement run bare on this machine, its
            // first screen read, already takes more than 2 / 1.3 ms: the
            // engine's floor then sets the target at 1.3 times it.
            const double target = std::max(2.0, 1.3 * slowestBare);
            if (target > 2.0)
                std::printf("    (the slowest text's statement alone takes %.2f ms here: target %.2f ms)\n",
                            slowestBare, target);
            verdict("  begins with, slowest text (ms)", slowest, target, " ms");
            std::printf(
                "  found anywhere (scanned %s): window's thread held %.2f ms (formerly %.2f ms); rows shown after "
                "%.2f ms, bare CONTAINING scan %.2f ms\n",
                n <= TfrmListArticle::kScanInPlaceMax ? "in place" : "aside", f.held, f.formerHeld, f.contains,
                f.containsBare);
            std::printf("  found anywhere: the window's scan statement alone %.2f ms, bare CONTAINING scan %.2f ms\n",
                        f.scanStatement, f.scanStatementBare);
            std::printf(
                "  found anywhere: the scan statement on a connection and thread of its own %.2f ms, bare "
                "CONTAINING scan %.2f ms\n",
                f.scanThread, f.scanThreadBare);
            std::printf(
                "  found anywhere: the same on that connection from the window's thread %.2f ms, bare %.2f ms\n",
                f.scanConn, f.scanConnBare);
            std::printf("  found anywhere, rows shown / bare CONTAINING scan of the ids alone: %.2fx\n",
                        f.containsBare > 0 ? f.contains / f.containsBare : 0);
            std::printf("  found anywhere: rows shown after %.2f ms, the scan and the same rows read bare %.2f ms\n",
                        f.containsShown, f.containsRows);
            verdict("  found anywhere, rows shown / the same rows read bare",
                    f.containsRows > 0 ? f.containsShown / f.containsRows : 0, 1.3);
        }
        measurePicker(dir.path(), runs);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
