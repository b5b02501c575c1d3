// Two workstations (two processes through a Firebird server) writing purchase
// lines and invoice lines of the same article at the same moment: each line's
// step meets the other workstation's update of the article (its sale price,
// its stock through the triggers) and is run again instead of failing, so
// every line is written once and the stock counts each of them.
#include <gtest/gtest.h>
#include <optional>
#include "documents/DocKinds.h"
#include "documents/LineWriter.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"

namespace {

constexpr int kLinesPerWorkstation = 80;
constexpr qint64 kArticle = 1;

doc::LineWrite purchaseLine(qint64 idFact, int i) {
    doc::LineWrite w;
    w.kind = doc::KindPurchase;
    w.table = QStringLiteral("FDET_H");
    w.idFact = idFact;
    w.idArt = kArticle;
    w.qte = Money(3);
    w.pUnit = Money(10);
    w.salePrice = Money(15 + i % 7); // UPDATE FART SET P_VENTE
    w.purchasePrice = Money(10);
    return w;
}

doc::LineWrite saleLine(qint64 idFact) {
    doc::LineWrite w;
    w.kind = doc::KindSale;
    w.table = QStringLiteral("FDET");
    w.idFact = idFact;
    w.idArt = kArticle;
    w.qte = Money(1);
    w.pUnit = Money(20);
    w.desig = QStringLiteral("ARTICLE UN");
    return w;
}

} // namespace

// Run by the test below as a workstation of its own.
TEST(LineConflictsChild, WritesLinesOfOneArticleThroughTheServer) {
    const Workstation station;
    if (!station.isChild()) GTEST_SKIP() << "only as a child process of the two-workstation test";
    MsgBoxScript box;
    std::optional<WorkstationSession> session(std::in_place, station);
    // Each workstation writes into a purchase and an invoice of its own.
    const qint64 purchase = 100 + station.number, invoice = 200 + station.number;
    station.waitForGo();
    int failed = 0;
    QStringList errors;
    for (int i = 0; i < kLinesPerWorkstation; ++i) {
        for (const doc::LineWrite& w : {purchaseLine(purchase, i), saleLine(invoice)}) {
            try {
                if (!doc::WriteLine(w).ok) ++failed;
            } catch (const std::exception& e) {
                ++failed;
                errors << QString::fromUtf8(e.what());
            }
        }
    }
    session.reset();
    Workstation::report("FAILED", failed);
    EXPECT_TRUE(errors.isEmpty()) << errors.first().toStdString();
    EXPECT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
}

TEST(LineConflicts, TwoWorkstationsWritingTheSameArticlesLinesRetryInsteadOfFailing) {
    Workstations ws(QStringLiteral("line-conflicts.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString& sql :
         {QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (1, 'CLIENT UN', 'ALGER')"),
          QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ADR) VALUES (1, 'FOURNISSEUR UN', 'BLIDA')"),
          QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_VENTE, P_HA, TVA, QT_ST, VISIBLE) "
                         "VALUES (1, 'ARTICLE UN', 15, 10, 0, 1000, 1)"),
          QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR) VALUES "
                         "(101, '00001', '%1', 1, 2, 1)")
              .arg(today),
          QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR) VALUES "
                         "(102, '00002', '%1', 1, 2, 1)")
              .arg(today),
          QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR) VALUES "
                         "(201, '000001', '%1', 1, 2, 1)")
              .arg(today),
          QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR) VALUES "
                         "(202, '000002', '%1', 1, 2, 1)")
              .arg(today)})
        ws.exec(sql);
    ASSERT_TRUE(ws.start(QStringLiteral("LineConflictsChild.WritesLinesOfOneArticleThroughTheServer")));
    ws.go();
    ASSERT_TRUE(ws.finish(240000));
    EXPECT_EQ(ws.total("FAILED"), 0);
    const qint64 lines = 2 * kLinesPerWorkstation;
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H")), lines);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), lines);
    // Every line moved the stock once: 3 in per purchase line, 1 out per sale line.
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT CAST(QT_ST AS INTEGER) FROM FART WHERE ID_ART=1")),
              1000 + 3 * lines - lines);
}
