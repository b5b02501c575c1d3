// Timings of one scan in the counter sale: the barcode looked up, the line
// written, the totals and the header in one writing step and
// the grid read again, in a sale of 200 lines:
//   - on a catalogue of 100,000 articles, beside the bare statements doing the
//     same reads and writes on the same connection;
//   - on a catalogue of 1,000 articles (the scan must not grow with the
//     catalogue): both dossiers open at once, their scans taken in turns.
//
//   bench_counter_scan [runs]      (default 100 scans of each measure; medians)
//
// The bare statements are written here, independent of the program's, one
// transaction a scan as the window's. Each measure takes its two sides in
// turns, and a ratio is the median of the pairs' ratios, so that a machine
// whose load changes weighs on both sides alike. After the timings, on each
// dossier: the window's grid holds the sale's stored lines, the scanned line
// grew by one a scan, and the sale and the bare side's twin, scanned as often,
// hold the same lines and header, and no payment row before the tender.
//
// Targets: the scan within 1.5 times its bare statements, and within 10 ms
// beyond the disk's own flush (one row committed on the same dossier, in turns
// with the scans, printed); the scan on 100,000 articles within 1.5 times the
// scan on 1,000.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <firebird/Interface.h>
#include <functional>
#include <map>
#include <memory>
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

// The sale's lines as the grid reads them, and as the totals read them.
const QString kLinesSql = QStringLiteral(
    "SELECT ID_FACT, A.ID_ART, NUM, STK_AL, P_UNIT, A.TVA, REMISE, B.DESIG, REF, ID_DEPOT, ID_MARK, QTE, "
    "B.P_HA, UM, QT_ST, COND, EMBALLAGE, A.TX_HUILE, PV1, PV2, PV3, PV4, (QTE * P_UNIT) AS TOTAL FROM FDET A "
    "LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT%1 ORDER BY A.NUM, A.ID_ART");
const QString kTotalsLinesSql =
    QStringLiteral("SELECT QTE, P_UNIT, REMISE, TVA, TX_HUILE FROM FDET WHERE ID_FACT=:ID ORDER BY NUM");

// One dossier's counter sale open in its window, beside a twin of the sale
// that the bare statements scan, on the same connection. The window's sale
// and the twin are scanned as often; a measure takes their scans in turns,
// or in turns with another dossier's rig (each side made current by enter()).
class ScanRig {
public:
    ScanRig(const QString& path, qint64 sale, const QString& code) : m_sale(sale), m_twin(sale + 5), m_code(code) {
        m_dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
        SetDM(&m_dm);
        chooseDefaultDepot();
        writeTwin();
        m_window = std::make_unique<TfrmFact_V_Comptoir>();
        m_window->IdFact = sale;
        m_window->show();
        QApplication::processEvents();
        m_depot = counterDepot();
        m_lines = std::make_unique<UQueryModel>(m_dm.NARDEX, kLinesSql.arg(QString()));
    }
    ~ScanRig() {
        enter();
        m_window->CloseWindow(); // the unpaid sale put aside
        m_window.reset();
        SetDM(nullptr);
    }

    // This dossier's session made the current one.
    void enter() {
        SetDM(&m_dm);
        WC().DefaultDepotId = m_defaultDepot;
    }

    // The scan's time up to each stage of the line writer, from the scan's
    // start, and the whole scan, averaged over a few scans; then the window
    // reads again the sale those steps wrote behind it.
    void printStages(int runs) {
        enter();
        TfrmFact_V_Comptoir& w = *m_window;
        std::map<QString, double> at;
        QElapsedTimer t;
        doc::SetLineWriteHook([&](const QString& stage) { at[stage] += t.nsecsElapsed() / 1e6; });
        const int n = kStageScans;
        double total = 0;
        for (int i = 0; i < n; ++i) {
            t.start();
            w.edCode_B->setText(m_code);
            w.LookupCode();
            total += t.nsecsElapsed() / 1e6;
        }
        doc::SetLineWriteHook(nullptr);
        for (const auto& [stage, ms] : at) std::printf("  by stage %-8s %.2f\n", qPrintable(stage), ms / n);
        std::printf("  by stage end      %.2f\n", total / n);
        if (w.LineCount != kLines) std::printf("  lines: %d\n", w.LineCount);
        printParts(runs);
        // Those steps wrote the sale behind the window, as another
        // workstation would: the window reads it again before it scans on (a
        // step from an old screen writes nothing).
        w.ShowSale();
        // The lines as the window holds them, read once, for the least bare form.
        m_held = readTwinLines();
    }

    // Where the time goes in the window's part.
    void printParts(int runs) {
        TfrmFact_V_Comptoir& w = *m_window;
        fb::Connection& c = m_dm.NARDEX;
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
                        FindScannedArticle(c, m_code, &a);
                    }));
        std::printf("  depot %.2f\n", timeIt(runs, [&] { CounterDepot(c); }));
        std::printf("  counter client %.2f\n", timeIt(runs, [&] { CounterClientId(c); }));
        std::printf("  sale totals %.2f\n", timeIt(runs, [&] { CounterTotals(c, m_sale); }));
        std::printf("  follow-up step %.2f\n", timeIt(runs, [&] {
                        m_dm.WriteStep([&] {
                            CounterSaleRef r{m_sale, number(m_sale), QString(), QDate::currentDate(), kClient, QTime()};
                            WriteCounterFollowUp(m_dm, r);
                        });
                    }));
    }

    // The scan to the line shown: what the window leaves to paint is painted
    // within its time, not within the next measure's. The scan's own steps
    // and the painting that follows are summed apart.
    void scan() {
        TfrmFact_V_Comptoir& w = *m_window;
        QElapsedTimer t;
        t.start();
        w.edCode_B->setText(m_code);
        w.LookupCode();
        m_stepsMs += ms(t);
        t.start();
        QApplication::processEvents();
        m_paintMs += ms(t);
        ++m_windowScans;
    }

    // Between two scans the designation panel goes as its timer takes it
    // away, 50 ms after a scan: each scan shows it anew.
    void panelGone() {
        m_window->pnlDesig->hide();
        QApplication::processEvents();
    }

    // The former baseline, bare: the sale's lines read whole for the totals
    // and again for the grid.
    void wholeBare() {
        const Article art = bareLookup();
        m_dm.WriteStep([&] {
            bareLineWrite(art);
            bareFollowUp(readTwinLines());
        });
        m_lines->ParamByName(QStringLiteral("ID_FACT")).AsInteger(m_twin);
        m_lines->open();
        m_lines->fetchAll();
        ++m_bareScans;
    }

    // The least bare form: the line written read back with the grid's
    // columns, its figures into the lines held (as the window holds its
    // grid), the totals from them.
    void leastBare() {
        const Article art = bareLookup();
        fb::Connection& c = m_dm.NARDEX;
        m_dm.WriteStep([&] {
            const int num = bareLineWrite(art);
            fb::Query r(c, kLinesSql.arg(QStringLiteral(" AND A.NUM=:NUM")));
            r.ParamByName(QStringLiteral("ID_FACT")).AsInteger(m_twin);
            r.ParamByName(QStringLiteral("NUM")).AsInteger(num);
            r.Open();
            std::vector<QVariant> row;
            for (int i = 0; i < r.FieldCount(); ++i) row.push_back(r.FieldByIndex(i).AsVariant());
            TotalsLine& l = m_held[size_t(num - 1)];
            l.qte = r.FieldByName(QStringLiteral("QTE")).AsDecimal();
            l.pUnit = r.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
            r.Close();
            bareFollowUp(m_held);
        });
        ++m_bareScans;
    }

    // The disk's own share: the least write a scan can make durable (one
    // row of the twin changed and committed, forced writes on), which no
    // program goes under.
    void flush() {
        fb::Connection& c = m_dm.NARDEX;
        c.ExecuteImmediate(
            QStringLiteral("UPDATE FENT SET MT_VERSE = %1 WHERE ID_FACT = %2").arg(++m_flushes % 2).arg(m_twin));
        c.Commit();
    }

    // The scan's own steps and the painting after them, means since the last call.
    void printStepsAndPaint() {
        const int scans = std::max(1, m_windowScans - m_scansAtMark);
        std::printf("  the scan's own steps %.2f ms, the window painted after them %.2f ms (means)\n",
                    m_stepsMs / scans, m_paintMs / scans);
        m_stepsMs = m_paintMs = 0;
        m_scansAtMark = m_windowScans;
    }

    // What both sides wrote: the window's grid shows the sale's stored lines
    // after its last scan (the bare side's scans move the stock the grid
    // shows), the twin scanned as often as the sale, both hold the same
    // lines, header and payment row.
    void checkWritten() {
        enter();
        fb::Connection& c = m_dm.NARDEX;
        if (m_flushes % 2) flush(); // the twin's MT_VERSE back to 0
        const QString where = QStringLiteral(" (%1)").arg(m_code);
        const QString storedLines = QStringLiteral(
            "SELECT A.NUM, A.ID_ART, A.QTE, A.P_UNIT, A.TVA, A.REMISE, A.TX_HUILE, B.DESIG, B.QT_ST FROM FDET A "
            "LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE A.ID_FACT=:ID");
        scan();
        {
            TfrmFact_V_Comptoir& w = *m_window;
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
                     fingerprintOf(c, storedLines, {{"ID", m_sale}}));
        }
        while (m_bareScans < m_windowScans) leastBare();
        {
            fb::Query q(c,
                        QStringLiteral("SELECT FIRST 1 A.QTE FROM FDET A JOIN FART B ON B.ID_ART=A.ID_ART WHERE "
                                       "A.ID_FACT=:ID AND B.CODE_B=:CODE ORDER BY A.NUM"));
            q.Bind({{"ID", m_sale}, {"CODE", m_code}});
            q.Open();
            const Money qte = q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
            check(QStringLiteral("the scanned line's quantity") + where, qte == Money(1 + m_windowScans),
                  QStringLiteral("%1 for %2 scans").arg(qte.toString()).arg(m_windowScans));
        }
        sameRows(QStringLiteral("the sale's lines against its twin's") + where,
                 fingerprintOf(c, storedLines, {{"ID", m_sale}}), fingerprintOf(c, storedLines, {{"ID", m_twin}}));
        const QString header = QStringLiteral(
            "SELECT ID_CLIENT, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, MT_VERSE FROM FENT WHERE ID_FACT=:ID");
        sameRows(QStringLiteral("the sale's header against its twin's") + where,
                 fingerprintOf(c, header, {{"ID", m_sale}}), fingerprintOf(c, header, {{"ID", m_twin}}));
        // Neither is paid yet: no payment row (the tender writes it).
        fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM FVCR WHERE ID IN (:SALE, :TWIN)"));
        q.Bind({{"SALE", QStringLiteral("F") + number(m_sale)}, {"TWIN", QStringLiteral("F") + number(m_twin)}});
        q.Open();
        const qint64 rows = q.FieldByIndex(0).AsInteger();
        q.Close();
        check(QStringLiteral("no payment row before the tender") + where, rows == 0,
              QStringLiteral("%1 rows").arg(rows));
    }

private:
    struct Article {
        qint64 id = -1;
        Money pVente, tva, price;
        bool own = false; // the customer's own price
    };

    static QString number(qint64 id) { return QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')); }

    // A shop with several depots sells at the counter from its default depot
    // (without one the counter refuses the sale): the first one here. The
    // settings row, which the counter reads at each sale, made as a first
    // session makes it when the dossier has none yet.
    void chooseDefaultDepot() {
        fb::Query q(m_dm.NARDEX, QStringLiteral("SELECT MIN(ID_DEPOT) FROM FDEPOT"));
        q.Open();
        const int first = q.Eof() || q.FieldByIndex(0).IsNull() ? -1 : int(q.FieldByIndex(0).AsInteger());
        q.Close();
        if (first < 0) return;
        DossierSettings::SeedValues(QDate::currentDate()).SeedParams(m_dm.NARDEX);
        fb::Query u(m_dm.NARDEX, QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF = :D"));
        u.Bind({{"D", first}});
        u.ExecSQL();
        m_dm.NARDEX.Commit();
        m_defaultDepot = first;
        WC().DefaultDepotId = first;
    }

    // The bare statements work on a twin of the sale: written by them, the
    // window's own sale would be a sale another workstation writes, whose
    // lines the window reads again at each scan.
    void writeTwin() {
        fb::Query h(
            m_dm.NARDEX,
            QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                           "MTREMISE, MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID, PRIX_TTC) SELECT :TWIN, "
                           ":NUMBER, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, REMISE, "
                           "MT_VERSE, ID_CHAUF, USERID, PRIX_TTC FROM FENT WHERE ID_FACT = :SALE"));
        h.Bind({{"TWIN", m_twin}, {"NUMBER", number(m_twin)}, {"SALE", m_sale}});
        h.ExecSQL();
        fb::Query l(
            m_dm.NARDEX,
            QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, "
                           "CTL, P_HA, ID_DEPOT, TX_HUILE) SELECT :TWIN, NUM, ID_ART, QTE, DESIG, P_UNIT, "
                           "TVA, REMISE, AVOIR, CTL, P_HA, ID_DEPOT, TX_HUILE FROM FDET WHERE ID_FACT = :SALE"));
        l.Bind({{"TWIN", m_twin}, {"SALE", m_sale}});
        l.ExecSQL();
        m_dm.NARDEX.Commit();
    }

    // The depot a counter sale moves: the dossier's one depot, else the
    // default one when it exists.
    int counterDepot() {
        fb::Query q(m_dm.NARDEX, QStringLiteral("SELECT ID_DEPOT FROM FDEPOT"));
        QList<int> ids;
        for (q.Open(); !q.Eof(); q.Next()) ids << int(q.FieldByIndex(0).AsInteger());
        return ids.size() == 1 ? ids.first() : ids.contains(WC().DefaultDepotId) ? WC().DefaultDepotId : -1;
    }

    // The article of the code and its price for the counter's customer.
    Article bareLookup() {
        fb::Connection& c = m_dm.NARDEX;
        Article a;
        fb::Query q(c, QStringLiteral("SELECT FIRST 1 ID_ART, P_VENTE, TVA FROM FART WHERE CODE_B=:CODE"));
        q.ParamByName(QStringLiteral("CODE")).AsString(m_code);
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
    }

    // The price the counter's rule gives at a quantity: the customer's own,
    // else the bracket's, else the sale price, tax included.
    Money rulePrice(const Article& art, Money qte) {
        Money m = art.price;
        if (!art.own) {
            fb::Query b(m_dm.NARDEX,
                        QStringLiteral("SELECT FIRST 1 PRIX FROM T_OTHER_PRICE WHERE ID_ART=:A AND "
                                       "QTE_MIN<=:Q AND QTE_MAX>=:Q ORDER BY QTE_MIN DESC, ID_PRICE"));
            b.Bind({{"A", art.id}, {"Q", qte}});
            b.Open();
            if (!b.Eof() && !b.FieldByIndex(0).AsDecimal().isZero()) m = b.FieldByIndex(0).AsDecimal();
        }
        return TaxInclusiveUnitPrice(m, art.tva);
    }

    // The twin's header row taken (the lock the window takes, so that a
    // second workstation writing the same sale waits), the depot's stock row
    // made sure of, the first line of the article grown by one and repriced
    // by the bracket of its new quantity while it holds the rule's price:
    // its number.
    int bareLineWrite(const Article& art) {
        fb::Connection& c = m_dm.NARDEX;
        fb::Query lock(c, QStringLiteral("SELECT ID_FACT FROM FENT WHERE ID_FACT=:ID_FACT WITH LOCK"));
        lock.ParamByName(QStringLiteral("ID_FACT")).AsInteger(m_twin);
        lock.Open();
        lock.Close();
        if (m_depot > 0) {
            fb::Query d(c,
                        QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) SELECT :D, :A, 0 FROM "
                                       "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM QTE_IN_DEPOT WHERE "
                                       "ID_ART=:A AND ID_DEPOT=:D)"));
            d.Bind({{"D", m_depot}, {"A", art.id}});
            d.ExecSQL();
        }
        fb::Query q(c,
                    QStringLiteral("SELECT FIRST 1 NUM, QTE, P_UNIT, TVA FROM FDET WHERE "
                                   "ID_FACT=:ID_FACT AND ID_ART=:ID_ART ORDER BY NUM"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(m_twin);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(art.id);
        q.Open();
        const int num = int(q.FieldByIndex(0).AsInteger());
        const Money qte = q.FieldByIndex(1).AsDecimal() + Money(1);
        Money price = q.FieldByIndex(2).AsDecimal();
        q.Close();
        if (price == rulePrice(art, qte - Money(1))) price = rulePrice(art, qte);
        fb::Query u(c,
                    QStringLiteral("UPDATE FDET SET QTE=:QTE, P_UNIT=:P_UNIT WHERE ID_FACT=:ID_FACT AND "
                                   "NUM=:NUM"));
        u.Bind({{"QTE", qte}, {"P_UNIT", price}, {"ID_FACT", m_twin}, {"NUM", num}});
        u.ExecSQL();
        return num;
    }

    // The header's totals written again (the sale is paid at the tender: a
    // scan writes no payment row).
    void bareFollowUp(std::vector<TotalsLine> held) {
        TotalsInput in;
        in.strategy = CounterTotalsStrategy();
        in.paymentMode = 0;
        in.stamp = WC().Stamp();
        in.lines = std::move(held);
        const DocTotalsValue t = DocTotals(in);
        fb::Query h(m_dm.NARDEX,
                    QStringLiteral("UPDATE FENT SET MTHT=:MTHT, MTTVA=:MTTVA, MTREMISE=:MTREMISE, "
                                   "MTTMB=:MTTMB, MT_TH=:MT_TH WHERE ID_FACT=:ID_FACT"));
        h.Bind({{"MTHT", t.amountHT},
                {"MTTVA", t.amountTVA},
                {"MTREMISE", t.discount},
                {"MTTMB", t.stampDuty},
                {"MT_TH", t.oilTax},
                {"ID_FACT", m_twin}});
        h.ExecSQL();
    }

    std::vector<TotalsLine> readTwinLines() {
        fb::Query q(m_dm.NARDEX, kTotalsLinesSql);
        std::vector<TotalsLine> read;
        q.ParamByName(QStringLiteral("ID")).AsInteger(m_twin);
        for (q.Open(); !q.Eof(); q.Next())
            read.push_back(TotalsLine{q.FieldByIndex(0).AsDecimal(), q.FieldByIndex(1).AsDecimal(),
                                      q.FieldByIndex(2).AsDecimal(), q.FieldByIndex(3).AsDecimal(),
                                      q.FieldByIndex(4).AsDecimal()});
        q.Close();
        return read;
    }

    TDM m_dm{nullptr, false};
    const qint64 m_sale, m_twin;
    const QString m_code;
    std::unique_ptr<UQueryModel> m_lines;
    std::unique_ptr<TfrmFact_V_Comptoir> m_window;
    int m_defaultDepot = -1, m_depot = -1;
    std::vector<TotalsLine> m_held;
    int m_windowScans = kStageScans, m_bareScans = 0, m_scansAtMark = kStageScans, m_flushes = 0;
    double m_stepsMs = 0, m_paintMs = 0;
};

// The scan and its least bare statements, then the scan and the former
// baseline (the sale's lines read whole for the totals and the grid), each
// pair measured in turns; the ratios are the medians of the pairs' ratios.
struct ScanFigures {
    double scan = 0, bare = 0, ratio = 0;
    double scanWhole = 0, bareWhole = 0, ratioWhole = 0;
};

ScanFigures measure(ScanRig& rig, int runs) {
    rig.enter();
    auto scan = [&] { rig.scan(); };
    auto panelGone = [&] { rig.panelGone(); };
    const PairTimes whole = timeAlternating(
        runs, scan, [&] { rig.wholeBare(); }, panelGone);
    rig.printStepsAndPaint();
    const PairTimes least = timeAlternating(
        runs, scan, [&] { rig.leastBare(); }, panelGone);
    rig.printStepsAndPaint();
    return {least.a, least.b, least.ratio(), whole.a, whole.b, whole.ratio()};
}

void showFigures(const char* where, const ScanFigures& f) {
    std::printf(
        "  %s: scan %.2f ms, bare statements %.2f ms, ratio %.2f; against the lines read whole: "
        "scan %.2f ms, bare %.2f ms, ratio %.2f (ratios: medians of the pairs')\n",
        where, f.scan, f.bare, f.ratio, f.scanWhole, f.bareWhole, f.ratioWhole);
}

// The scan on the large catalogue and on 1,000 articles, each against its
// bare statements, then in turns, the two dossiers' sessions taking turns.
void measureCatalogues(int runs, const QString& largePath, int many, const QString& smallPath) {
    ScanRig large(largePath, kSale, QStringLiteral("B100"));
    large.printStages(runs);
    ScanRig small(smallPath, kSale, QStringLiteral("B100"));
    small.printStages(runs);
    const ScanFigures big = measure(large, runs);
    const ScanFigures little = measure(small, runs);
    const PairTimes growth = timeAlternating(
        runs,
        [&] {
            large.enter();
            large.scan();
        },
        [&] {
            small.enter();
            small.scan();
        },
        [&] {
            large.panelGone();
            small.panelGone();
        });
    showFigures(qPrintable(QStringLiteral("%1 articles").arg(many)), big);
    showFigures("1,000 articles", little);
    std::printf("  in turns: scan on %d articles %.2f ms, on 1,000 articles %.2f ms\n", many, growth.a, growth.b);
    verdict("catalogue growth (scan on the large catalogue / on 1,000 articles)", growth.ratio(), 1.5);
    large.checkWritten();
    small.checkWritten();
}

// A copy of the year's dossier with a sale of 200 lines added after its
// 200,000 invoices, whose lines hold the articles 1 to 200: its path.
QString yearWithSale(const QString& dir, qint64 sale) {
    const QString path = yearDossierCopy(dir);
    fb::Connection c;
    c.Open(path, WC().DbUser, WC().DbPassword);
    // A cached dossier of an older schema gets what the program's adds.
    UpgradeSchemaWhenOlder(c);
    c.ExecuteImmediate(QStringLiteral("UPDATE FCL SET NOM = 'VENTE AU COMPTOIR' WHERE ID_CLIENT = %1").arg(kClient));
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
    c.Close();
    return path;
}

// The same scan in the year's dossier, against its bare statements, and
// beyond the disk's flush: the scan and the least durable write (one row
// committed on the same dossier; on a disk it is most of the 10 ms a scan is
// given) taken in turns, the median of the pairs' differences.
void measureYear(int runs, const QString& dir) {
    const qint64 sale = YearSizes().invoices + 1;
    ScanRig rig(yearWithSale(dir, sale), sale, QStringLiteral("613000000100"));
    rig.printStages(runs);
    const ScanFigures year = measure(rig, runs);
    std::vector<double> scans, flushes, beyond;
    for (int i = 0; i < runs; ++i) {
        scans.push_back(timeMs([&] { rig.scan(); }));
        rig.panelGone();
        flushes.push_back(timeMs([&] { rig.flush(); }));
        beyond.push_back(scans.back() - flushes.back());
    }
    rig.printStepsAndPaint();
    showFigures("year's dossier", year);
    verdict("year's dossier: scan against its bare statements", year.ratio, 1.5);
    const double flush = median(flushes), scan = median(scans), over = median(beyond);
    std::printf(
        "  in turns: the scan %.2f ms, the disk's flush (one row committed) %.2f ms; the scan beyond it %.2f "
        "ms (median of the pairs)\n",
        scan, flush, over);
    if (check(QStringLiteral("year's dossier: scan time beyond the disk's flush"), over > 0 || quickMode(),
              QStringLiteral("the flush alone (%1 ms) measured as much as the scan (%2 ms) or more")
                  .arg(flush, 0, 'f', 2)
                  .arg(scan, 0, 'f', 2)))
        verdict("year's dossier: scan time beyond the disk's flush", over, 10, " ms");
    rig.checkWritten();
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
    // 100,000 articles (a hundredth in the quick run) against 1,000
    const int many = sized(100000, 1000);
    QString paths[2];
    for (const bool large : {true, false}) {
        const int articles = large ? many : 1000;
        QString& path = paths[large ? 0 : 1];
        path = dir.filePath(QStringLiteral("counter_%1.fdb").arg(large ? "large" : "small"));
        QElapsedTimer t;
        t.start();
        createDossier(path, articles);
        std::printf("  dossier of %d articles: %.0f ms\n", articles, ms(t));
    }
    measureCatalogues(runs, paths[0], many, paths[1]);
    measureYear(runs, dir.path());
    if (!messages.isEmpty()) std::printf("  messages: %s\n", qPrintable(messages.join(QLatin1Char('|'))));
    return bench::exitCode();
}
