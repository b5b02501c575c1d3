// The article list's first screen on 1,000 and on 100,000 articles (it must not
// grow with the table), and a search per keystroke (a designation's beginning)
// beside the best statements a careful engineer would write for the same rows
// (written here, independent of the program's: the list's columns, the
// designations found in capitals through their index and sorted, or read down
// the designations' index between the text's case forms; both timed, the
// faster the reference), their first screen read (target: within 1.3 times);
// the same keystrokes again with the window shown and its grid painted
// (offscreen), each within one frame at 60 Hz.
// A text typed to be found anywhere in the designation: how long the window's thread is held (on 100,000
// articles nothing but starting the scan aside; on 1,000 the whole search,
// scanned at once in place), and the time until its rows show beside the best
// statements for them (CONTAINING, through the engine's plan or a scan in
// storage order sorted; the faster), their first screen read (target: within
// 1.3 times; the bare CONTAINING scan of the ids is printed too). Last, the
// document article picker on the year's dossier: a designation typed from the
// beginning one key at a time, then shortened back, each keystroke beside the
// best statements for the picker's rows (its visible articles), alternated.
// Every first screen shown is checked against each form's (count, never zero
// over the texts, and fingerprint), and the picker's also against a picker
// given that text at once.
//
// A keystroke is also the window's own work, which no statement changes: the
// grid's model reset and filled, the row stood on, the captions and commands.
// It is measured first on a dossier of one screen of articles (the same
// window, the same texts, the best statements' time on them taken off) and
// printed: it comes out at nothing (the list's statements, kept prepared,
// gain what the window spends), so the keystrokes are judged on their whole
// time; the choice of the plan (when the last keystroke does not tell, the
// first rows read down the designations in capitals, shown when they are the
// list's, or else a count) is part of it.
//
//   bench_article_list [runs] [picker]   (default 30 runs of each measure; medians;
//                                        "picker": the picker alone)
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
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
#include "ui/UDBGrid.h"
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

// The article list's rows as a careful engineer would read them, written
// here: its columns in its order, the designations' order.
const QString kListColumns = QStringLiteral(
    "SELECT ID_ART, DESIG, QT_ST, P_VENTE, CODE_B, REF, UM, P_HA, EMBALLAGE, COND, STK_AL, RAYON, TVA, PV1, PV2, PV3, "
    "PV4, IIF(COALESCE(ROUND(COND, 0), 0) = 0, 0, TRUNC(ROUND(QT_ST, 0) / ROUND(COND, 0))), VISIBLE, TO_EXPORT, "
    "FAVORIS FROM FART");
// The document article picker's: the visible articles.
const QString kPickerColumns = QStringLiteral(
    "SELECT ID_ART, DESIG, QT_ST, P_VENTE, IIF(COND > 0, TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM "
    "CAST(CAST(QT_ST AS NUMERIC(18, 4)) / COND AS VARCHAR(40)))) || ' ' || COALESCE(TRIM(EMBALLAGE), ''), ''), "
    "CODE_B, UM, COND, EMBALLAGE, P_HA, RAYON, REF, STK_AL, TVA, IS_PERISSABLE, PV1, PV2, PV3, PV4, TX_HUILE FROM "
    "FART");

// One form of the best statements: its text and parameters.
struct Form {
    QString sql;
    std::vector<fb::Binding> binds;
};

// The articles whose designation begins with `typed`, whatever the case,
// in the designations' order (`visible`: the visible ones only): found
// through the index of the designations in capitals, then sorted (a few
// articles; the plan written out, else the engine reads the designations'
// whole index in order, marking the few); and read down the designations' index between the lowest and
// the highest case form of the text, each checked (many articles: the first
// screen comes at once; a plain ASCII text: in the designations' order every
// case form of it lies between the text in capitals and the text in small
// letters followed by the highest character). The faster is the reference.
std::vector<Form> beginsForms(const QString& columns, const QString& typed, bool visible) {
    const QString where = QStringLiteral(" WHERE UPPER(DESIG) STARTING WITH :U") +
        (visible ? QStringLiteral(" AND VISIBLE = 1") : QString());
    const std::vector<fb::Binding> binds{{QStringLiteral("U"), typed.toUpper()}};
    const std::vector<fb::Binding> bounded{{QStringLiteral("U"), typed.toUpper()},
                                           {QStringLiteral("HIGH"), typed.toLower() + QChar(0xFF)}};
    return {{columns + where + QStringLiteral(" PLAN SORT (FART INDEX (IDX_FART_DESIG_UPPER)) ORDER BY DESIG"), binds},
            {columns + where +
                 QStringLiteral(" AND DESIG >= :U AND DESIG <= :HIGH PLAN (FART ORDER IDX_DESIG) ORDER BY DESIG"),
             bounded}};
}

// The articles whose designation holds `typed` anywhere (CONTAINING: whatever
// the case), in the designations' order: the engine's plan, and every
// article read in storage order, the few found sorted.
std::vector<Form> containsForms(const QString& typed) {
    const std::vector<fb::Binding> binds{{QStringLiteral("T"), typed}};
    const QString where = kListColumns + QStringLiteral(" WHERE DESIG CONTAINING :T");
    return {{where + QStringLiteral(" ORDER BY DESIG"), binds},
            {where + QStringLiteral(" PLAN SORT (FART NATURAL) ORDER BY DESIG"), binds}};
}

// Three texts a few articles each hold somewhere in their designation: the
// last five characters of the designations of three articles spread over the
// catalogue (each text found, whatever the catalogue's size).
QStringList rareTexts(fb::Connection& c) {
    QStringList texts;
    fb::Query q(c,
                QStringLiteral("SELECT FIRST 3 RIGHT(TRIM(DESIG), 5) FROM FART WHERE MOD(ID_ART, 337) = 7 "
                               "ORDER BY ID_ART"));
    for (q.Open(); !q.Eof(); q.Next()) texts << q.FieldByIndex(0).AsString();
    q.Close();
    return texts;
}

struct Figures {
    double firstScreen = 0, search = 0, bare = 0, held = 0, contains = 0, containsBare = 0, formerHeld = 0;
    // The rows shown again, beside the best statements for them (the same
    // rows, every column, their first screen).
    double containsShown = 0, containsRows = 0;
    // The window's scan statement run on the window's connection, beside the bare scan.
    double scanStatement = 0, scanStatementBare = 0;
    // The same statement on a connection of its own in a thread of its own (as
    // the window's worker reads), beside the bare scan on the window's.
    double scanThread = 0, scanThreadBare = 0;
    // The same on that connection from the window's thread.
    double scanConn = 0, scanConnBare = 0;
    // Each text searched from the beginning: its median and that of the best statements.
    std::vector<std::pair<QString, std::pair<double, double>>> perKey;
    // Each text's keystroke over its limit in the same run (1.3 times the
    // best statements of that run, or 2 ms when they take less than 2 / 1.3
    // ms): the median of the runs' ratios, judged against 1.3.
    std::vector<double> perKeyPairs;
    // Every keystroke over the best statements of its run: the median.
    double searchPairs = 0;
    // The same keystrokes as the user sees them: the window shown and its grid
    // painted (offscreen) before the keystroke is done.
    std::vector<std::pair<QString, double>> perKeyPainted;
    double searchPainted = 0;
};

// `beginsOnly`: the search from the beginning only (the one-screen dossier).
Figures measure(const QString& path, int runs, bool beginsOnly = false) {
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
    // Each text's first screen, the list's against each form's, over every
    // text (a text with no article adds nothing: the sum is checked).
    Fingerprint shownBegins, formBegins[2];
    for (const QString& k : keys) {
        l.SetSearchText(k);
        shownBegins.addRow({k});
        for (Fingerprint& f : formBegins) f.addRow({k});
        addModelRows(shownBegins, l.List->model(), batch);
        const std::vector<Form> forms = beginsForms(kListColumns, k, false);
        for (size_t i = 0; i < forms.size(); ++i)
            readFirstRows(dm->NARDEX, forms[i].sql, forms[i].binds, batch, &formBegins[i]);
    }
    for (int i = 0; i < 2; ++i)
        sameRows(
            QStringLiteral("begins with: the list's first screens against the best statements (form %1)").arg(i + 1),
            shownBegins, formBegins[i]);
    // keystroke, form 1, form 2 of each text, in turns
    std::vector<std::array<std::vector<double>, 3>> keyTimes(size_t(keys.size()));
    for (int r = 0; r < runs; ++r)
        for (int ki = 0; ki < keys.size(); ++ki) {
            const QString& k = keys[ki];
            const std::vector<Form> forms = beginsForms(kListColumns, k, false);
            auto& t = keyTimes[size_t(ki)];
            t[0].push_back(timeMs([&] { l.SetSearchText(k); }));
            for (size_t i = 0; i < forms.size(); ++i)
                t[i + 1].push_back(timeMs([&] { readFirstRows(dm->NARDEX, forms[i].sql, forms[i].binds, batch); }));
        }
    std::vector<double> everyPair;
    for (int ki = 0; ki < keys.size(); ++ki) {
        const auto& t = keyTimes[size_t(ki)];
        const double shown = median(t[0]), best = std::min(median(t[1]), median(t[2]));
        out.perKey.push_back({keys[ki], {shown, best}});
        search.push_back(shown);
        bare.push_back(best);
        // Each run's keystroke against the best statements of the same run:
        // the load that run met fell on both.
        std::vector<double> overLimit;
        for (size_t r = 0; r < t[0].size(); ++r) {
            const double runBest = std::min(t[1][r], t[2][r]);
            overLimit.push_back(t[0][r] / std::max(runBest, 2.0 / 1.3));
            if (runBest > 0) everyPair.push_back(t[0][r] / runBest);
        }
        out.perKeyPairs.push_back(median(overLimit));
    }
    out.searchPairs = median(everyPair);
    {
        // Shown, then each keystroke with the grid's rows painted.
        l.show();
        QCoreApplication::processEvents();
        QWidget* view = l.List->grid()->viewport();
        std::vector<std::vector<double>> painted(size_t(keys.size()));
        for (int r = 0; r < runs; ++r)
            for (int ki = 0; ki < keys.size(); ++ki)
                painted[size_t(ki)].push_back(timeMs([&] {
                    l.SetSearchText(keys[ki]);
                    view->repaint();
                }));
        std::vector<double> all;
        for (int ki = 0; ki < keys.size(); ++ki) {
            out.perKeyPainted.push_back({keys[ki], median(painted[size_t(ki)])});
            all.push_back(median(painted[size_t(ki)]));
        }
        out.searchPainted = median(all);
        l.hide();
    }
    out.firstScreen = median(first);
    out.search = median(search);
    out.bare = median(bare);
    if (beginsOnly) {
        SetDM(nullptr);
        return out;
    }
    // Found anywhere: rare texts (a few articles each).
    l.SetMatchMode(TfrmListArticle::Has);
    std::vector<double> held, shown, scan, shownAgain, rowsRead, former, own, ownBare, apart, apartBare, otherConn,
        otherConnBare;
    fb::Connection worker;
    worker.Open(path, WC().DbUser, WC().DbPassword);
    Fingerprint shownContains, formContains[2];
    for (const QString& k : rareTexts(dm->NARDEX)) {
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
        // The rows the list shows, beside the best statements for them: the
        // articles whose designation holds the text, their first screen
        // read with every column (two forms, the faster the reference).
        l.TypeSearchText(k);
        while (l.ScanPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const std::vector<Form> forms = containsForms(k);
        shownContains.addRow({k});
        for (Fingerprint& f : formContains) f.addRow({k});
        addModelRows(shownContains, l.List->model(), batch);
        for (size_t i = 0; i < forms.size(); ++i)
            readFirstRows(dm->NARDEX, forms[i].sql, forms[i].binds, batch, &formContains[i]);
        std::printf("  \"%s\": %d rows shown\n", qPrintable(k), l.List->rowCount());
        l.SetSearchText(QString());
        const std::vector<double> h =
            timeInTurns(runs,
                        {[&] {
                             l.TypeSearchText(k);
                             while (l.ScanPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                         },
                         [&] { readFirstRows(dm->NARDEX, forms[0].sql, forms[0].binds, batch); },
                         [&] { readFirstRows(dm->NARDEX, forms[1].sql, forms[1].binds, batch); }},
                        [&] { l.SetSearchText(QString()); });
        shownAgain.push_back(h[0]);
        rowsRead.push_back(fastestFrom(h));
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
    for (int i = 0; i < 2; ++i)
        sameRows(QStringLiteral("found anywhere: the list's rows against the best statements (form %1)").arg(i + 1),
                 shownContains, formContains[i]);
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
    // Per keystroke: the picker's, then each form of the best statements'.
    std::vector<std::array<std::vector<double>, 3>> times(size_t(keys.size()));
    bool same = true;
    Fingerprint shownRows, formRows[2];
    for (int r = 0; r < runs + 1; ++r) {
        p->SetSearchText(QString());
        for (int ki = 0; ki < keys.size(); ++ki) {
            const QString& k = keys[ki];
            const std::vector<Form> forms = beginsForms(kPickerColumns, k, true);
            const double t = timeMs([&] { p->SetSearchText(k); });
            double b[2] = {0, 0};
            for (size_t i = 0; i < forms.size(); ++i)
                b[i] = timeMs([&] { readFirstRows(dm->NARDEX, forms[i].sql, forms[i].binds, batch); });
            if (r == 0) {
                // The first round warms the caches, and checks the rows: the
                // picker's first screen against the best statements', and
                // against a picker given that text at once.
                shownRows.addRow({k});
                for (Fingerprint& f : formRows) f.addRow({k});
                addModelRows(shownRows, p->List->model(), batch);
                for (size_t i = 0; i < forms.size(); ++i)
                    readFirstRows(dm->NARDEX, forms[i].sql, forms[i].binds, batch, &formRows[i]);
                std::unique_ptr<TfrmAddArt> fresh(newPicker());
                fresh->SetSearchText(k);
                if (shownIds(*fresh) != shownIds(*p)) {
                    std::printf("  picker: \"%s\" typed on or shortened shows other rows than typed at once\n",
                                qPrintable(k));
                    same = false;
                }
                continue;
            }
            times[size_t(ki)][0].push_back(t);
            times[size_t(ki)][1].push_back(b[0]);
            times[size_t(ki)][2].push_back(b[1]);
        }
    }
    for (int i = 0; i < 2; ++i)
        sameRows(QStringLiteral("picker: its first screens against the best statements (form %1)").arg(i + 1),
                 shownRows, formRows[i]);
    // Each keystroke's median, and the faster form's median beside it.
    std::vector<double> typedOn, typedOnBare, shortened, shortenedBare;
    double whole = 0, wholeBare = 0;
    for (int ki = 0; ki < keys.size(); ++ki) {
        const auto& t = times[size_t(ki)];
        const double shown = median(t[0]), best = std::min(median(t[1]), median(t[2]));
        (ki < word.size() ? typedOn : shortened).push_back(shown);
        (ki < word.size() ? typedOnBare : shortenedBare).push_back(best);
        whole += shown;
        wholeBare += best;
    }
    std::printf("100000 articles of the year, document article picker (load %s):\n", qPrintable(machineLoad()));
    std::printf("  typed on, per keystroke %.2f ms, best statements %.2f ms (ratio %.2f)\n", median(typedOn),
                median(typedOnBare), median(typedOnBare) > 0 ? median(typedOn) / median(typedOnBare) : 0.0);
    std::printf("  shortened, per keystroke %.2f ms, best statements %.2f ms (ratio %.2f)\n", median(shortened),
                median(shortenedBare), median(shortenedBare) > 0 ? median(shortened) / median(shortenedBare) : 0.0);
    std::printf("  the whole word typed and shortened (%d keystrokes) %.2f ms, best statements %.2f ms\n",
                int(keys.size()), whole, wholeBare);
    std::printf("  rows shown %s\n", same ? "the same as the text typed at once" : "DIFFER");
    std::vector<double> all = typedOn, allBare = typedOnBare;
    all.insert(all.end(), shortened.begin(), shortened.end());
    allBare.insert(allBare.end(), shortenedBare.begin(), shortenedBare.end());
    const bool met = verdict("picker, per keystroke / best statements",
                             median(allBare) > 0 ? median(all) / median(allBare) : 0, 1.3);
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
        auto dossier = [&](int n) {
            const QString path = dir.path() + QStringLiteral("/ART_%1.FDB").arg(n);
            // filled with forced writes off, then set on as the program's dossiers
            fb::Connection c;
            createBenchDossier(c, path, false);
            fill(c, n);
            finishFill(c, path);
            check(QStringLiteral("forced writes"), forcedWritesOn(c));
            c.Close();
            return path;
        };
        // The window's own work per keystroke: the same texts on one screen
        // of articles, the best statements' time taken off.
        const int screen = UQueryModel().firstBatch();
        const Figures w = measure(dossier(screen), runs, true);
        const double own = std::max(0.0, w.search - w.bare);
        std::printf(
            "%6d articles, one screen (load %s): search per keystroke %.2f ms, best statements %.2f ms: the "
            "window's own work %.2f ms a keystroke\n",
            screen, qPrintable(machineLoad()), w.search, w.bare, own);
        // In the quick run the large list is just large enough to be scanned aside.
        for (int n : {1000, quickMode() ? 2 * TfrmListArticle::kScanInPlaceMax : 100000}) {
            const Figures f = measure(dossier(n), runs);
            std::printf(
                "%6d articles (load %s): first screen %.2f ms; search per keystroke %.2f ms, best statements "
                "%.2f ms (ratio %.2f; beyond the window's own work %.2f)\n",
                n, qPrintable(machineLoad()), f.firstScreen, f.search, f.bare, f.bare > 0 ? f.search / f.bare : 0.0,
                f.bare > 0 ? (f.search - own) / f.bare : 0.0);
            std::printf("    (a keystroke against the best statements of its run: %.2fx, median of the runs)\n",
                        f.searchPairs);
            verdict("  begins with, per keystroke / best statements", f.searchPairs, 1.3);
            // Each text against its own limit: 2 ms, unless the best
            // statements for its rows, their first screen read, already take
            // more than 2 / 1.3 ms on this machine: the engine's floor then
            // sets the limit at 1.3 times it. Judged run by run (each
            // keystroke against the limit its run's best statements set), as
            // the keystroke over the greater of its best statements and
            // 2 / 1.3 ms: within 1.3.
            for (size_t i = 0; i < f.perKey.size(); ++i) {
                const auto& [key, t] = f.perKey[i];
                const double limit = std::max(2.0, 1.3 * t.second);
                const double painted = i < f.perKeyPainted.size() ? f.perKeyPainted[i].second : 0;
                std::printf(
                    "    begins with \"%s\": %.2f ms, with its grid painted %.2f ms (best statements %.2f "
                    "ms, limit %.2f ms; medians)\n",
                    qPrintable(key), t.first, painted, t.second, limit);
                const QByteArray what =
                    QStringLiteral("  begins with \"%1\" / max(best statements, 2 / 1.3 ms)").arg(key).toUtf8();
                verdict(what.constData(), i < f.perKeyPairs.size() ? f.perKeyPairs[i] : 0, 1.3);
            }
            // What the user waits for: the rows painted. No statement paints, so
            // the limit is the screen's: the keystroke shown within one frame
            // at 60 Hz, the delay below which typing looks immediate.
            std::printf("  begins with, per keystroke with its grid painted: %.2f ms\n", f.searchPainted);
            for (const auto& [key, painted] : f.perKeyPainted) {
                const QByteArray what = QStringLiteral("  begins with \"%1\", grid painted (ms)").arg(key).toUtf8();
                verdict(what.constData(), painted, 1000.0 / 60, " ms");
            }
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
            std::printf("  found anywhere: rows shown after %.2f ms, the best statements for them %.2f ms\n",
                        f.containsShown, f.containsRows);
            verdict("  found anywhere, rows shown / best statements",
                    f.containsRows > 0 ? f.containsShown / f.containsRows : 0, 1.3);
        }
        measurePicker(dir.path(), runs);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
