// Several workstations (processes through a Firebird server) saving inter-depot
// transfers, stock moves and purchase lines on the same articles and depots at
// the same moment, through the transfer and stock-move windows: a step that
// meets another workstation's write is run again instead of being refused, no
// transfer is left without its line, no workstation waits on another for the
// engine's deadlock detection, and every depot's stock is what its movements
// made it.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <optional>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocKinds.h"
#include "documents/LineWriter.h"
#include "masterdata/UMvtStk.h"
#include "masterdata/UTransfert.h"
#include "platform/Format.h"
#include "support/Rows.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"
#include "ui/URecordFrame.h"

namespace {

constexpr int kWorkstations = 3;
constexpr int kRounds = 30;
constexpr int kArticles = 2;
const char* const kDepots[] = {"DEPOT A", "DEPOT B", "DEPOT C"};
// A step that waited this long met a wait that only the engine's deadlock
// detection ended.
constexpr qint64 kStuckMs = 4000;

} // namespace

// Run by the test below as a workstation of its own.
TEST(StockDocsChild, SavesTransfersMovesAndPurchasesThroughTheServer) {
    const Workstation station;
    if (!station.isChild()) GTEST_SKIP() << "only as a child process of the several-workstations test";
    MsgBoxScript box({}, mrYes); // "Enregistrer l'entrée ?": Yes
    std::optional<WorkstationSession> session(std::in_place, station);
    const QString today = FormatDate(QDate::currentDate());
    TfrmTransfert t;
    t.Prepare();
    TfrmMvtStk m;
    m.Prepare();
    const qint64 purchase = 100 + station.number;
    station.waitForGo();

    int refused = 0, stuck = 0;
    QStringList errors;
    auto timed = [&](const std::function<bool()>& op) {
        QElapsedTimer clock;
        clock.start();
        bool ok = false;
        try {
            ok = op();
        } catch (const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        }
        if (!ok) ++refused;
        if (clock.elapsed() > kStuckMs) ++stuck;
    };
    for (int i = 0; i < kRounds; ++i) {
        const qint64 art = 1 + (i + station.number) % kArticles;
        // The workstations cross the depots both ways on the same articles.
        const int src = (i + station.number) % 3, dst = (src + 1 + station.number % 2) % 3;
        timed([&] {
            clickButton(&t, QStringLiteral("btnNew"));
            t.cbDepotSrc->setCurrentIndex(t.cbDepotSrc->findText(QLatin1String(kDepots[src])));
            t.cbDepotDst->setCurrentIndex(t.cbDepotDst->findText(QLatin1String(kDepots[dst])));
            return t.Record->saveAction();
        });
        if (t.State() != QStringLiteral("B") || t.IdFact < 1) {
            clickButton(&t, QStringLiteral("btnCancel"));
            continue;
        }
        timed([&] {
            t.EntryModifying = false;
            t.EntryArt = art;
            return t.SaveLine(Money(1 + i % 3));
        });
        timed([&] {
            clickButton(&m, QStringLiteral("btnNew"));
            m.edIdArt->setText(QString::number(art));
            m.edDate->setText(today);
            typeInto(&m, QStringLiteral("edQte"), i % 2 ? QStringLiteral("2") : QStringLiteral("-1"));
            typeInto(&m, QStringLiteral("edPUnit"), QStringLiteral("5"));
            typeInto(&m, QStringLiteral("edLibelle"), QStringLiteral("REGUL"));
            m.cbDepot->setCurrentIndex(m.cbDepot->findText(QLatin1String(kDepots[dst])));
            const bool saved = m.Record->saveAction();
            if (!saved) clickButton(&m, QStringLiteral("btnCancel"));
            return saved;
        });
        timed([&] {
            doc::LineWrite w;
            w.kind = doc::KindPurchase;
            w.table = QStringLiteral("FDET_H");
            w.idFact = purchase;
            w.idArt = art;
            w.idDepot = int(t.cbDepotSrc->itemData(t.cbDepotSrc->findText(QLatin1String(kDepots[src]))).toInt());
            w.ensureDepotRow = true;
            w.qte = Money(3);
            w.pUnit = Money(10);
            w.salePrice = Money(15 + i % 5);
            w.purchasePrice = Money(10);
            return doc::WriteLine(w).ok;
        });
    }
    QStringList messages;
    for (const QString& text : box.texts())
        if (text != QStringLiteral("Enregistrer l'entrée ?")) messages << text;
    t.close();
    m.close();
    session.reset();
    Workstation::report("REFUSED", refused);
    Workstation::report("STUCK", stuck);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST(StockDocs, WorkstationsSavingTransfersMovesAndPurchasesOnTheSameArticlesAreRetriedNotRefused) {
    Workstations ws(QStringLiteral("stock-docs.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    fb::Connection& c = ws.conn();
    int depots[3] = {};
    for (int d = 0; d < 3; ++d) depots[d] = rows::Depot(c, QLatin1String(kDepots[d]));
    rows::Supplier(c, 1, QStringLiteral("FOURNISSEUR UN"));
    for (int a = 1; a <= kArticles; ++a) {
        rows::Article(c, a, QStringLiteral("ARTICLE %1").arg(a),
                      {{QStringLiteral("CODE_B"), QStringLiteral("61300%1").arg(a)},
                       {QStringLiteral("P_VENTE"), 15},
                       {QStringLiteral("P_HA"), 10},
                       {QStringLiteral("VISIBLE"), 1}});
        // Each depot starts with its stock row and 100 units (the triggers move both figures).
        for (int d : depots)
            ws.exec(QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, QTE, P_UNIT, ID_DEPOT) VALUES (%1, 100, 1, %2)")
                        .arg(a)
                        .arg(d));
    }
    for (int n = 1; n <= kWorkstations; ++n)
        rows::Header(c, QStringLiteral("FENT_H"), 100 + n, QStringLiteral("0000%1").arg(n), QDate::currentDate(),
                     {{QStringLiteral("ID_FOUR"), 1}, {QStringLiteral("MP"), 2}, {QStringLiteral("AVOIR"), 1}});
    ASSERT_TRUE(
        ws.start(QStringLiteral("StockDocsChild.SavesTransfersMovesAndPurchasesThroughTheServer"), kWorkstations));
    ws.go();
    ASSERT_TRUE(ws.finish(240000));
    EXPECT_EQ(ws.total("REFUSED"), 0);
    EXPECT_EQ(ws.total("STUCK"), 0);
    const qint64 rounds = qint64(kWorkstations) * kRounds;
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR")), rounds);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR H WHERE NOT EXISTS "
                                       "(SELECT 1 FROM FDET_TR L WHERE L.ID_FACT = H.ID_FACT)")),
              0);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_TR")), rounds);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM MVT_STK")), rounds);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H")), rounds);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(DISTINCT NOFACT) FROM FENT_TR")), rounds);
    for (int a = 1; a <= kArticles; ++a) {
        // The article's stock: its opening stock, the moves and the purchases;
        // the transfers move none of it. Its depots hold it all between them.
        const qint64 expected = ws.scalar(QStringLiteral("SELECT CAST(300 + (SELECT COALESCE(SUM(QTE), 0) FROM "
                                                         "MVT_STK WHERE ID_ART=%1) + (SELECT COALESCE(SUM(QTE), 0) "
                                                         "FROM FDET_H WHERE ID_ART=%1) AS INTEGER) FROM RDB$DATABASE")
                                              .arg(a));
        EXPECT_EQ(ws.scalar(QStringLiteral("SELECT CAST(QT_ST AS INTEGER) FROM FART WHERE ID_ART=%1").arg(a)), expected)
            << "article " << a;
        EXPECT_EQ(
            ws.scalar(QStringLiteral("SELECT CAST(SUM(QT_ST) AS INTEGER) FROM QTE_IN_DEPOT WHERE ID_ART=%1").arg(a)),
            expected)
            << "article " << a;
        for (int d : depots) {
            // Each depot: its opening 100, the moves and purchases into it, the transfers in less those out.
            const QString sql = QStringLiteral(
                                    "SELECT CAST(100 + (SELECT COALESCE(SUM(QTE), 0) FROM MVT_STK WHERE ID_ART=%1 AND "
                                    "ID_DEPOT=%2) + (SELECT COALESCE(SUM(QTE), 0) FROM FDET_H WHERE ID_ART=%1 AND "
                                    "ID_DEPOT=%2) + (SELECT COALESCE(SUM(L.QTE), 0) FROM FDET_TR L JOIN FENT_TR H ON "
                                    "H.ID_FACT=L.ID_FACT WHERE L.ID_ART=%1 AND H.ID_DEPOT_DST=%2) - (SELECT "
                                    "COALESCE(SUM(L.QTE), 0) FROM FDET_TR L JOIN FENT_TR H ON H.ID_FACT=L.ID_FACT "
                                    "WHERE L.ID_ART=%1 AND H.ID_DEPOT_SRC=%2) AS INTEGER) FROM RDB$DATABASE")
                                    .arg(a)
                                    .arg(d);
            EXPECT_EQ(ws.scalar(QStringLiteral("SELECT CAST(QT_ST AS INTEGER) FROM QTE_IN_DEPOT WHERE ID_ART=%1 AND "
                                               "ID_DEPOT=%2")
                                    .arg(a)
                                    .arg(d)),
                      ws.scalar(sql))
                << "article " << a << ", depot " << d;
        }
    }
}
