// A workstation killed while it saves a new document, through a Firebird
// server: killed before the header's commit it leaves nothing (its number is
// the next document's); killed after, it leaves the saved document without
// lines, as a document saved before its first line always is: complete, with
// its number, nothing paid nor moved, listed and filled in later as any other.
// The next document takes the next number.
#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "masterdata/UTransfert.h"
#include "purchasing/UHA.h"
#include "support/StopPoint.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"
#include "ui/URecordFrame.h"

namespace {

const char kDocument[] = "NARDEX_TEST_KILLED_DOCUMENT";

} // namespace

// Run by the test below as a workstation of its own: saves one new purchase or
// one new transfer, as its window saves it.
TEST(KilledWorkstationChild, SavesANewDocument) {
    const Workstation station;
    if (!station.isChild()) GTEST_SKIP() << "only as a child process of the killed-workstation test";
    MsgBoxScript box({}, mrYes);
    const WorkstationSession session(station, true);
    WC().DefaultSupplierId = 1;
    WC().MultiDepot = true;
    if (qEnvironmentVariable(kDocument) == QLatin1String("purchase")) {
        TFrmHA w;
        w.MayWrite = true;
        w.btnNewClick();
        ASSERT_TRUE(w.btnSaveClick()) << box.texts().join('|').toStdString();
        ASSERT_GT(w.IdFact, 0);
    } else {
        TfrmTransfert t;
        t.Prepare();
        clickButton(&t, QStringLiteral("btnNew"));
        t.cbDepotSrc->setCurrentIndex(t.cbDepotSrc->findText(QStringLiteral("DEPOT A")));
        t.cbDepotDst->setCurrentIndex(t.cbDepotDst->findText(QStringLiteral("DEPOT B")));
        clickButton(&t, QStringLiteral("btnSave"));
        ASSERT_GT(t.IdFact, 0) << box.texts().join('|').toStdString();
    }
}

TEST(KilledWorkstation, ASavedHeaderStaysAnEmptyDocumentAndAnUnsavedOneLeavesNothing) {
    Workstations ws(QStringLiteral("killed.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    ws.exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (1, 'FOURNISSEUR UN')"));
    ws.exec(QStringLiteral("DELETE FROM FDEPOT"));
    ws.exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'DEPOT A')"));
    ws.exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'DEPOT B')"));
    ws.exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST, VISIBLE) VALUES (1, 'EAU', 0, 1)"));
    ws.exec(QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, QTE, P_UNIT, ID_DEPOT) VALUES (1, 10, 1, 1)"));
    struct Case {
        const char* name;
        const char* document;
        const char* point;
        const char* headers; // the header table
        const char* lines; // its line table
        int kept; // headers the kill leaves
    };
    const Case cases[] = {
        {"purchase killed before its commit", "purchase", "document-header-written", "FENT_H", "FDET_H", 0},
        {"purchase killed once saved", "purchase", "document-header-saved", "FENT_H", "FDET_H", 1},
        {"transfer killed before its commit", "transfer", "stock-document-header-written", "FENT_TR", "FDET_TR", 0},
        {"transfer killed once saved", "transfer", "stock-document-header-saved", "FENT_TR", "FDET_TR", 1},
    };
    const QString stock =
        QStringLiteral("SELECT CAST(SUM(QT_ST * ID_DEPOT) AS INTEGER) FROM QTE_IN_DEPOT WHERE ID_ART=1");
    const qint64 stockBefore = ws.scalar(stock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString headers = QLatin1String(c.headers);
        const qint64 before = ws.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + headers);
        QProcessEnvironment env = ws.childEnvironment();
        env.insert(QLatin1String(kDocument), QLatin1String(c.document));
        const QString failure = KillChildAtStopPoint(QStringLiteral("KilledWorkstationChild.SavesANewDocument"),
                                                     QLatin1String(c.point), env);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + headers), before + c.kept);
        // What is kept is whole: its number, its date, its party or depots.
        EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOFACT IS NULL OR TRIM(NOFACT)='' OR DFACT "
                                           "IS NULL")
                                .arg(headers)),
                  0);
        EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(c.lines)), 0);
        EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FVFR WHERE MONTANT<>0")), 0);
        EXPECT_EQ(ws.scalar(stock), stockBefore);
    }
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_H WHERE ID_FOUR=1 AND COALESCE(MTHT, 0)=0")), 1);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR WHERE ID_DEPOT_SRC=1 AND ID_DEPOT_DST=2")), 1);

    // The next purchase and transfer, saved whole, take the next numbers.
    for (const char* document : {"purchase", "transfer"}) {
        QProcessEnvironment env = ws.childEnvironment();
        env.insert(QLatin1String(kDocument), QLatin1String(document));
        env.insert(QStringLiteral("NARDEX_TEST_STOP_AT"), QStringLiteral("none"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=KilledWorkstationChild.SavesANewDocument")});
        ASSERT_TRUE(child.waitForFinished(180000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
    for (const char* headers : {"FENT_H", "FENT_TR"}) {
        SCOPED_TRACE(headers);
        const QString numbers =
            QStringLiteral("SELECT %2(CAST(NOFACT AS INTEGER)) FROM %1").arg(QLatin1String(headers));
        EXPECT_EQ(ws.scalar(numbers.arg(QStringLiteral("COUNT"))), 2);
        EXPECT_EQ(ws.scalar(numbers.arg(QStringLiteral("MIN"))), 1);
        EXPECT_EQ(ws.scalar(numbers.arg(QStringLiteral("MAX"))), 2);
    }
}
