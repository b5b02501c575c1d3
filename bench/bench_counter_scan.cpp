// Timings of one scan in the counter sale: the barcode looked up, the line
// written, the totals and the header in one writing step and
// the grid read again, in a sale of 200 lines:
//   - on a catalogue of 100,000 articles, beside the bare statements doing the
//     same reads and writes on the same connection;
//   - on a catalogue of 1,000 articles (the scan must not grow with the
//     catalogue).
//
//   bench_counter_scan [runs]      (default 100 scans of each measure; medians)
//
// The bare statements are written here, independent of the program's, one
// transaction a scan as the window's. After the timings, on each dossier: the
// window's grid holds the sale's stored lines, the scanned line grew by one a
// scan, and the sale and the bare side's twin, scanned as often, hold the
// same lines and header, and no payment row before the tender.
//
// Targets: the scan within 1.5 times its bare statements, and within 10 ms
// beyond the disk's own flush (one row committed on the same dossier, printed);
// the scan on 100,000 articles within 1.5 times the scan on 1,000.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <firebird/Interface.h>
#include <functional>
#include <map>
#include <ibase.h>
#include <vector>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/Settings.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USchemaUpgrade.h"
#include "core/WorkingContext.h"
#include "documents/LineWriter.h"
#include "documents/PaymentRow.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "sales/CounterSale.h"
#include "sales/UFact_V_Comptoir.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

constexpr int kLines = 200;
constexpr int kStageScans = 20; // the scans timed stage by stage
constexpr qint64 kSale = 1;
constexpr qint64 kClient = 1;


// A dossier of `articles` articles (barcode "B" + id, one in a hundred with a
// quantity bracket) and
// one counter sale of 200 lines with its payment row.
void createDossier(const QString& path, int articles) {
    // filled with forced writes off, then set on as the program's dossiers
    fb::Connection c;
    createBenchDossier(c, path, false);
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO FART (ID_ART, CODE_B, REF, DESIG, P_VENTE, P_HA, TVA, QT_ST, VISIBLE) VALUES (:I, "
                       "'B' || :I, 'R' || :I, 'ARTICLE ' || :I, 10 + MOD(:I, 90), 5, IIF(MOD(:I, 3) = 0, 9, 19), "
                       "100000, 1); IF (MOD(:I, 100) = 0) THEN INSERT INTO T_OTHER_PRICE (ID_PRICE, ID_ART, QTE_MIN, "
                       "QTE_MAX, PRIX) VALUES (:I, :I, 10, 100000, 8); I = I + 1; END END")
            .arg(articles));
    c.ExecuteImmediate(QStringLiteral("DELETE FROM FCL"));
    c.ExecuteImmediate(
        QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ID_CAT) VALUES (%1, 'VENTE AU COMPTOIR', -1)").arg(kClient));
    c.ExecuteImmediate(
        QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, NOFACT1, DFACT, ID_CLIENT, MP, AVOIR, MTHT, "
                       "MTTVA, MTREMISE, MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID, PRIX_TTC) VALUES (%1, "
                       "'000001', '0101001', CURRENT_DATE, %2, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1, 'MANAGER', 1)")
            .arg(kSale)
            .arg(kClient));
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= %1) DO BEGIN "
                                      "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, "
                                      "AVOIR, CTL, P_HA, ID_DEPOT, TX_HUILE) VALUES (%2, :N, :N, 1, 'ARTICLE ' || :N, "
                                      "11.90, IIF(MOD(:N, 3) = 0, 9, 19), 0, 1, '1', 5, -1, 0); N = N + 1; END END")
                           .arg(kLines)
                           .arg(kSale));
    c.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_ID_FENT TO 10"));
    c.Commit();
    finishFill(c, path);
    check(QStringLiteral("forced writes"), forcedWritesOn(c));
    c.Close();
}

// The scan and its least bare statements, then the scan and the former
// baseline (the sale's lines read whole for the totals and the grid), each
// pair measured in turns.
struct ScanFigures {
    double scan = 0, bare = 0;
    double scanWhole = 0, bareWhole = 0;
};

ScanFigures measure(const QString& path, int runs, qint64 sale = kSale, const QString& code = QStringLiteral("B100")) {
    ScanFigures f;
    const QString saleNumber = QStringLiteral("%1").arg(sale, 6, 10, QLatin1Char('0'));
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    // A shop with several depots sells at the counter from its default depot
    // (without one the counter refuses the sale): the first one here.
    {
        fb::Query q(dm.NARDEX, QStringLiteral("SELECT MIN(ID_DEPOT) FROM FDEPOT"));
        q.Open();
        const int first = q.Eof() || q.FieldByIndex(0).IsNull() ? -1 : int(q.FieldByIndex(0).AsInteger());
        q.Close();
        if (first >= 0) {
            // The settings row, which the counter reads at each sale, made
            // as a first session makes it when the dossier has none yet.
            DossierSettings::SeedValues(QDate::currentDate()).SeedParams(dm.NARDEX);
            fb::Query u(dm.NARDEX, QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF = :D"));
            u.Bind({{"D", first}});
            u.ExecSQL();
            dm.NARDEX.Commit();
            WC().DefaultDepotId = first;
        }
    }
    // The bare statements work on a twin of the sale: written by them, the
    // window's own sale would be a sale another workstation writes, whose
    // lines the window reads again at each scan.
    const qint64 twin = sale + 5;
    const QString twinNumber = QStringLiteral("%1").arg(twin, 6, 10, QLatin1Char('0'));
    {
        fb::Query h(
            dm.NARDEX,
            QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                           "MTREMISE, MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID, PRIX_TTC) SELECT :TWIN, "
                           ":NUMBER, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, REMISE, "
                           "MT_VERSE, ID_CHAUF, USERID, PRIX_TTC FROM FENT WHERE ID_FACT = :SALE"));
        h.Bind({{"TWIN", twin}, {"NUMBER", twinNumber}, {"SALE", sale}});
        h.ExecSQL();
        fb::Query l(
            dm.NARDEX,
            QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, "
                           "CTL, P_HA, ID_DEPOT, TX_HUILE) SELECT :TWIN, NUM, ID_ART, QTE, DESIG, P_UNIT, "
                           "TVA, REMISE, AVOIR, CTL, P_HA, ID_DEPOT, TX_HUILE FROM FDET WHERE ID_FACT = :SALE"));
        l.Bind({{"TWIN", twin}, {"SALE", sale}});
        l.ExecSQL();
        dm.NARDEX.Commit();
    }
    {
        TfrmFact_V_Comptoir w;
        w.IdFact = sale;
        w.show();
        QApplication::processEvents();
        // The rescan of an article in the middle of the catalogue: its line
        // grows and is repriced; the sale keeps its 200 lines.
        {
            // The scan's time up to each stage of the line writer, from the
            // scan's start, and the whole scan, averaged over a few scans.
            std::map<QString, double> at;
            QElapsedTimer t;
            doc::SetLineWriteHook([&](const QString& stage) { at[stage] += t.nsecsElapsed() / 1e6; });
            const int n = kStageScans;
            double total = 0;
            for (int i = 0; i < n; ++i) {
                t.start();
                w.edCode_B->setText(code);
                w.LookupCode();
                total += t.nsecsElapsed() / 1e6;
            }
            doc::SetLineWriteHook(nullptr);
            for (const auto& [stage, ms] : at) std::printf("  by stage %-8s %.2f\n", qPrintable(stage), ms / n);
            std::printf("  by stage end      %.2f\n", total / n);
        }
        if (w.LineCount != kLines) std::printf("  lines: %d\n", w.LineCount);
        {
            // Where the time goes in the window's part.
            std::printf("  grid open %.2f\n", timeIt(runs, [&] {
                            w.qDet->open();
                            w.qDet->fetchAll();
                        }));
            std::printf("  current row %.2f\n", timeIt(runs, [&] {
                            w.SetCurrentRow(50);
                            w.SetCurrentRow(99);
                        }));
            std::printf("  controls %.2f\n", timeIt(runs, [&] { w.UpdateControls(); }));
            std::printf("  totals %.2f\n", timeIt(runs, [&] { w.ComputeTotals(); }));
            std::printf("  lookup %.2f\n", timeIt(runs, [&] {
                            ScannedArticle a;
                            FindScannedArticle(dm.NARDEX, code, &a);
                        }));
            std::printf("  depot %.2f\n", timeIt(runs, [&] { CounterDepot(dm.NARDEX); }));
            std::printf("  counter client %.2f\n", timeIt(runs, [&] { CounterClientId(dm.NARDEX); }));
            std::printf("  sale totals %.2f\n", timeIt(runs, [&] { CounterTotals(dm.NARDEX, sale); }));
            std::printf("  follow-up step %.2f\n", timeIt(runs, [&] {
                            dm.WriteStep([&] {
                                CounterSaleRef r{sale, saleNumber, QString(), QDate::currentDate(), kClient, QTime()};
                                WriteCounterFollowUp(dm, r);
                            });
                        }));
            // Those steps wrote the sale behind the window, as another
            // workstation would: the window reads it again before it scans
            // on (a step from an old screen writes nothing).
            w.ShowSale();
        }

        // The same reads and writes, bare, written here, on the same
        // connection, each scan in one transaction (one commit, one flush
        // with forced writes on) as the window's. The former baseline reads
        // the sale's lines twice (the totals, the grid); the least one reads
        // back the line written and totals the lines it holds (as the window
        // holds its grid). Both take the lock of the sale's header row, which
        // the window takes so that a second workstation writing the same sale
        // waits.
        fb::Connection& c = dm.NARDEX;
        const QString linesSql = QStringLiteral(
            "SELECT ID_FACT, A.ID_ART, NUM, STK_AL, P_UNIT, A.TVA, REMISE, B.DESIG, REF, ID_DEPOT, ID_MARK, QTE, "
            "B.P_HA, UM, QT_ST, COND, EMBALLAGE, A.TX_HUILE, PV1, PV2, PV3, PV4, (QTE * P_UNIT) AS TOTAL FROM FDET A "
            "LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT%1 ORDER BY A.NUM, A.ID_ART");
        UQueryModel lines(c, linesSql.arg(QString()));
        // The depot a counter sale moves: the dossier's one depot, else the
        // default one when it exists; its stock row is made sure of.
        int depot = -1;
        {
            fb::Query q(c, QStringLiteral("SELECT ID_DEPOT FROM FDEPOT"));
            QList<int> ids;
            for (q.Open(); !q.Eof(); q.Next()) ids << int(q.FieldByIndex(0).AsInteger());
            depot = ids.size() == 1 ? ids.first() : ids.contains(WC().DefaultDepotId) ? WC().DefaultDepotId : -1;
        }
        struct Article {
            qint64 id = -1;
            Money pVente, tva, price;
            bool own = false; // the customer's own price
        };
        // The article of the code and its price for the counter's customer.
        auto bareLookup = [&] {
            Article a;
            fb::Query q(c, QStringLiteral("SELECT FIRST 1 ID_ART, P_VENTE, TVA FROM FART WHERE CODE_B=:CODE"));
            q.ParamByName(QStringLiteral("CODE")).AsString(code);
            q.Open();
            if (q.Eof()) return a;
            a.id = q.FieldByIndex(0).AsInteger();
            a.pVente = q.FieldByIndex(1).AsDecimal();
            a.tva = q.FieldByIndex(2).AsDecimal();
            q.Close();
            fb::Query p(c,
                        QStringLiteral("SELECT FIRST 1 P_VENTE FROM PV_CLT WHERE ID_CLIENT=:C AND ID_ART=:A AND "
                                       "P_VENTE<>0"));
            p.Bind({{"C", kClient}, {"A", a.id}});
            p.Open();
            a.own = !p.Eof();
            a.price = a.own ? p.FieldByIndex(0).AsDecimal() : a.pVente;
            return a;
        };
        // The sale's header row taken, the depot's stock row made sure of,
        // the first line of the article grown by one and repriced by the
        // bracket of its new quantity: its number.
        auto bareLineWrite = [&](const Article& art) {
            fb::Query lock(c, QStringLiteral("SELECT ID_FACT FROM FENT WHERE ID_FACT=:ID_FACT WITH LOCK"));
            lock.ParamByName(QStringLiteral("ID_FACT")).AsInteger(twin);
            lock.Open();
            lock.Close();
            if (depot > 0) {
                fb::Query d(c,
                            QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) SELECT :D, :A, 0 FROM "
                                           "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM QTE_IN_DEPOT WHERE "
                                           "ID_ART=:A AND ID_DEPOT=:D)"));
                d.Bind({{"D", depot}, {"A", art.id}});
                d.ExecSQL();
            }
            fb::Query q(c,
                        QStringLiteral("SELECT FIRST 1 NUM, QTE, P_UNIT, TVA FROM FDET WHERE "
                                       "ID_FACT=:ID_FACT AND ID_ART=:ID_ART ORDER BY NUM"));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(twin);
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(art.id);
            q.Open();
            const int num = int(q.FieldByIndex(0).AsInteger());
            const Money qte = q.FieldByIndex(1).AsDecimal() + Money(1);
            Money price = q.FieldByIndex(2).AsDecimal();
            q.Close();
            // The price the counter's rule gives at a quantity: the customer's
            // own, else the bracket's, else the sale price, tax included; the
            // line follows it while it holds the rule's price.
            auto rulePrice = [&](Money q) {
                Money m = art.price;
                if (!art.own) {
                    fb::Query b(c,
                                QStringLiteral("SELECT FIRST 1 PRIX FROM T_OTHER_PRICE WHERE ID_ART=:A AND "
                                               "QTE_MIN<=:Q AND QTE_MAX>=:Q ORDER BY QTE_MIN DESC, ID_PRICE"));
                    b.Bind({{"A", art.id}, {"Q", q}});
                    b.Open();
                    if (!b.Eof() && !b.FieldByIndex(0).AsDecimal().isZero()) m = b.FieldByIndex(0).AsDecimal();
                }
                return TaxInclusiveUnitPrice(m, art.tva);
            };
            if (price == rulePrice(qte - Money(1))) price = rulePrice(qte);
            fb::Query u(c,
                        QStringLiteral("UPDATE FDET SET QTE=:QTE, P_UNIT=:P_UNIT WHERE ID_FACT=:ID_FACT AND "
                                       "NUM=:NUM"));
            u.Bind({{"QTE", qte}, {"P_UNIT", price}, {"ID_FACT", twin}, {"NUM", num}});
            u.ExecSQL();
            return num;
        };
        // The header's totals written again (the sale is paid at the tender:
        // a scan writes no payment row).
        auto bareFollowUp = [&](std::vector<TotalsLine> held) {
            TotalsInput in;
            in.strategy = CounterTotalsStrategy();
            in.paymentMode = 0;
            in.stamp = WC().Stamp();
            in.lines = std::move(held);
            const DocTotalsValue t = DocTotals(in);
            fb::Query h(c,
                        QStringLiteral("UPDATE FENT SET MTHT=:MTHT, MTTVA=:MTTVA, MTREMISE=:MTREMISE, "
                                       "MTTMB=:MTTMB, MT_TH=:MT_TH WHERE ID_FACT=:ID_FACT"));
            h.Bind({{"MTHT", t.amountHT},
                    {"MTTVA", t.amountTVA},
                    {"MTREMISE", t.discount},
                    {"MTTMB", t.stampDuty},
                    {"MT_TH", t.oilTax},
                    {"ID_FACT", twin}});
            h.ExecSQL();
        };
        auto readLines = [&](fb::Query& q) {
            std::vector<TotalsLine> read;
            q.ParamByName(QStringLiteral("ID")).AsInteger(twin);
            for (q.Open(); !q.Eof(); q.Next())
                read.push_back(TotalsLine{q.FieldByIndex(0).AsDecimal(), q.FieldByIndex(1).AsDecimal(),
                                          q.FieldByIndex(2).AsDecimal(), q.FieldByIndex(3).AsDecimal(),
                                          q.FieldByIndex(4).AsDecimal()});
            q.Close();
            return read;
        };
        const QString totalsLinesSql =
            QStringLiteral("SELECT QTE, P_UNIT, REMISE, TVA, TX_HUILE FROM FDET WHERE ID_FACT=:ID ORDER BY NUM");
        int windowScans = kStageScans, bareScans = 0;
        auto wholeBare = [&] {
            const Article art = bareLookup();
            dm.WriteStep([&] {
                bareLineWrite(art);
                fb::Query q(c, totalsLinesSql);
                bareFollowUp(readLines(q));
            });
            lines.ParamByName(QStringLiteral("ID_FACT")).AsInteger(twin);
            lines.open();
            lines.fetchAll();
            ++bareScans;
        };
        // The lines as the window holds them, read once.
        std::vector<TotalsLine> held;
        {
            fb::Query q(c, totalsLinesSql);
            held = readLines(q);
        }
        const QString oneLineSql = linesSql.arg(QStringLiteral(" AND A.NUM=:NUM"));
        auto leastBare = [&] {
            const Article art = bareLookup();
            dm.WriteStep([&] {
                const int num = bareLineWrite(art);
                // The line read back with the grid's columns, its figures
                // into the lines held, the totals from them.
                fb::Query r(c, oneLineSql);
                r.ParamByName(QStringLiteral("ID_FACT")).AsInteger(twin);
                r.ParamByName(QStringLiteral("NUM")).AsInteger(num);
                r.Open();
                std::vector<QVariant> row;
                for (int i = 0; i < r.FieldCount(); ++i) row.push_back(r.FieldByIndex(i).AsVariant());
                TotalsLine& l = held[size_t(num - 1)];
                l.qte = r.FieldByName(QStringLiteral("QTE")).AsDecimal();
                l.pUnit = r.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
                r.Close();
                bareFollowUp(held);
            });
            ++bareScans;
        };
        // The scan to the line shown: what the window leaves to paint is
        // painted within its time, not within the next measure's.
        // The scan's own steps and the painting that follows, summed apart.
        double stepsMs = 0, paintMs = 0;
        auto scan = [&] {
            QElapsedTimer t;
            t.start();
            w.edCode_B->setText(code);
            w.LookupCode();
            stepsMs += ms(t);
            t.start();
            QApplication::processEvents();
            paintMs += ms(t);
            ++windowScans;
        };
        // Between two scans the designation panel goes as its timer takes it
        // away, 50 ms after a scan: each scan shows it anew.
        auto panelGone = [&] {
            w.pnlDesig->hide();
            QApplication::processEvents();
        };
        const PairTimes whole = timeAlternating(runs, scan, wholeBare, panelGone);
        const int scansBefore = windowScans;
        stepsMs = paintMs = 0;
        const PairTimes least = timeAlternating(runs, scan, leastBare, panelGone);
        const int scansTimed = std::max(1, windowScans - scansBefore);
        std::printf("  the scan's own steps %.2f ms, the window painted after them %.2f ms (means)\n",
                    stepsMs / scansTimed, paintMs / scansTimed);
        f.scan = least.a;
        f.bare = least.b;
        f.scanWhole = whole.a;
        f.bareWhole = whole.b;

        // What both sides wrote: the window's grid shows the sale's stored
        // lines after its last scan (the bare side's scans move the stock the
        // grid shows), the twin scanned as often as the sale, both hold the
        // same lines, header and payment row.
        const QString where = QStringLiteral(" (%1)").arg(code);
        const QString storedLines = QStringLiteral(
            "SELECT A.NUM, A.ID_ART, A.QTE, A.P_UNIT, A.TVA, A.REMISE, A.TX_HUILE, B.DESIG, B.QT_ST FROM FDET A "
            "LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE A.ID_FACT=:ID");
        scan();
        {
            Fingerprint grid;
            const QStringList shown{QStringLiteral("NUM"),      QStringLiteral("ID_ART"), QStringLiteral("QTE"),
                                    QStringLiteral("P_UNIT"),   QStringLiteral("TVA"),    QStringLiteral("REMISE"),
                                    QStringLiteral("TX_HUILE"), QStringLiteral("DESIG"),  QStringLiteral("QT_ST")};
            for (int r = 0; r < w.qDet->rowCount(); ++r) {
                QVariantList row;
                for (const QString& col : shown) row << w.qDet->cell(r, w.qDet->fieldIndex(col));
                grid.addRow(row);
            }
            sameRows(QStringLiteral("the window's grid against the sale's stored lines") + where, grid,
                     fingerprintOf(c, storedLines, {{"ID", sale}}));
        }
        while (bareScans < windowScans) leastBare();
        {
            fb::Query q(c,
                        QStringLiteral("SELECT FIRST 1 A.QTE FROM FDET A JOIN FART B ON B.ID_ART=A.ID_ART WHERE "
                                       "A.ID_FACT=:ID AND B.CODE_B=:CODE ORDER BY A.NUM"));
            q.Bind({{"ID", sale}, {"CODE", code}});
            q.Open();
            const Money qte = q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
            check(QStringLiteral("the scanned line's quantity") + where, qte == Money(1 + windowScans),
                  QStringLiteral("%1 for %2 scans").arg(qte.toString()).arg(windowScans));
        }
        sameRows(QStringLiteral("the sale's lines against its twin's") + where,
                 fingerprintOf(c, storedLines, {{"ID", sale}}), fingerprintOf(c, storedLines, {{"ID", twin}}));
        const QString header =
            QStringLiteral("SELECT ID_CLIENT, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH FROM FENT WHERE ID_FACT=:ID");
        sameRows(QStringLiteral("the sale's header against its twin's") + where,
                 fingerprintOf(c, header, {{"ID", sale}}), fingerprintOf(c, header, {{"ID", twin}}));
        // Neither is paid yet: no payment row (the tender writes it).
        {
            fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM FVCR WHERE ID IN (:SALE, :TWIN)"));
            q.Bind({{"SALE", QStringLiteral("F") + saleNumber}, {"TWIN", QStringLiteral("F") + twinNumber}});
            q.Open();
            const qint64 rows = q.FieldByIndex(0).AsInteger();
            q.Close();
            check(QStringLiteral("no payment row before the tender") + where, rows == 0,
                  QStringLiteral("%1 rows").arg(rows));
        }
        w.CloseWindow(); // the unpaid sale put aside
    }
    SetDM(nullptr);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = quickMode() ? 5 : argc > 1 ? std::max(5, atoi(argv[1])) : 100;
    WorkingContext& wc = WC();
    wc.CurrentUserId = 1;
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.IsSupervisor = true;
    wc.ExerciseYear = QDate::currentDate().year();
    wc.StampFormula = QStringLiteral("TTC*1/100");
    QTemporaryDir dir;
    wc.AppDir = dir.path() + QLatin1Char('/');
    QStringList messages;
    SetMsgBoxResponder([&](const MsgBoxCall& c) {
        // The sale built for the bench, unpaid, is taken up by the first scan;
        // leaving the window puts it aside.
        if (c.text != QLatin1String("Quitter ?") && !c.text.contains(QLatin1String("mettre en attente")) &&
            !c.text.contains(QStringLiteral("n'a pas été réglée")))
            messages << c.text;
        return mrYes;
    });
    std::printf("One scan in a sale of %d lines (median of %d)\n", kLines, runs);
    ScanFigures big, small;
    // 100,000 articles (a hundredth in the quick run) against 1,000
    const int many = sized(100000, 1000);
    for (const bool large : {true, false}) {
        const int articles = large ? many : 1000;
        const QString path = dir.filePath(QStringLiteral("counter_%1.fdb").arg(large ? "large" : "small"));
        QElapsedTimer t;
        t.start();
        createDossier(path, articles);
        std::printf("  dossier of %d articles: %.0f ms\n", articles, ms(t));
        (large ? big : small) = measure(path, runs);
    }
    // The same scan in a copy of the year's dossier: a sale of 200 lines added
    // after its 200,000 invoices, the code of article 100.
    ScanFigures year;
    double flush = 0;
    {
        const QString path = yearDossierCopy(dir.path());
        const qint64 sale = YearSizes().invoices + 1;
        fb::Connection c;
        c.Open(path, WC().DbUser, WC().DbPassword);
        // A cached dossier of an older schema gets what the program's adds.
        UpgradeSchemaWhenOlder(c);
        c.ExecuteImmediate(
            QStringLiteral("UPDATE FCL SET NOM = 'VENTE AU COMPTOIR' WHERE ID_CLIENT = %1").arg(kClient));
        c.ExecuteImmediate(
            QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, "
                           "MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID, PRIX_TTC) VALUES (%1, LPAD(%1, 6, '0'), "
                           "CURRENT_DATE, %2, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1, 'MANAGER', 1)")
                .arg(sale)
                .arg(kClient));
        c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= %1) DO BEGIN "
                                          "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, "
                                          "AVOIR, CTL, P_HA, ID_DEPOT, TX_HUILE) VALUES (%2, :N, :N, 1, 'ARTICLE', "
                                          "11.90, 19, 0, 1, '1', 5, -1, 0); N = N + 1; END END")
                               .arg(kLines)
                               .arg(sale));
        c.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_ID_FENT TO %1").arg(sale + 10));
        c.Commit();
        // The disk's own share: the least write a scan can make durable (one
        // row changed and committed, forced writes on), which no program
        // goes under; on a disk it is most of the 10 ms a scan is given.
        std::vector<double> flushes;
        for (int i = 0; i < std::max(5, runs / 4); ++i) {
            QElapsedTimer f;
            f.start();
            c.ExecuteImmediate(QStringLiteral("UPDATE FENT SET MT_VERSE = %1 WHERE ID_FACT = %2").arg(i % 2).arg(sale));
            c.Commit();
            flushes.push_back(ms(f));
        }
        flush = median(flushes);
        c.ExecuteImmediate(QStringLiteral("UPDATE FENT SET MT_VERSE = 0 WHERE ID_FACT = %1").arg(sale));
        c.Commit();
        c.Close();
        year = measure(path, runs, sale, QStringLiteral("613000000100"));
    }
    auto show = [](const char* where, const ScanFigures& f) {
        std::printf(
            "  %s: scan %.2f ms, bare statements %.2f ms, ratio %.2f; against the lines read whole: "
            "scan %.2f ms, bare %.2f ms, ratio %.2f\n",
            where, f.scan, f.bare, f.scan / f.bare, f.scanWhole, f.bareWhole, f.scanWhole / f.bareWhole);
    };
    show("year's dossier", year);
    verdict("year's dossier: scan against its bare statements", year.scan / year.bare, 1.5);
    std::printf("  the disk's flush (one row committed): %.2f ms; the scan beyond it %.2f ms\n", flush,
                year.scan - flush);
    if (check(QStringLiteral("year's dossier: scan time beyond the disk's flush"), year.scan - flush > 0 || quickMode(),
              QStringLiteral("the flush alone (%1 ms) measured as much as the scan (%2 ms) or more")
                  .arg(flush, 0, 'f', 2)
                  .arg(year.scan, 0, 'f', 2)))
        verdict("year's dossier: scan time beyond the disk's flush", year.scan - flush, 10, " ms");
    show(qPrintable(QStringLiteral("%1 articles").arg(many)), big);
    show("1,000 articles", small);
    verdict("catalogue growth (scan on the large catalogue / on 1,000 articles)",
            small.scan > 0 ? big.scan / small.scan : 0, 1.5);
    if (!messages.isEmpty()) std::printf("  messages: %s\n", qPrintable(messages.join(QLatin1Char('|'))));
    return bench::exitCode();
}
