// Two workstations (two processes, each with its data module and its counter
// window) selling over the counter at the same moment through a Firebird
// server: every sale gets a number of its own, and its payment row follows it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "sales/CounterSale.h"
#include "sales/UFact_V_Comptoir.h"
#include "support/FbServer.h"
#include "support/SqlHelpers.h"
#include "support/StartLine.h"
#include "support/TestEnv.h"

namespace {

const char kDb[] = "NARDEX_TEST_COUNTER_DB";
const char kUser[] = "NARDEX_TEST_COUNTER_USER";
const char kPassword[] = "NARDEX_TEST_COUNTER_PASSWORD";
const char kGo[] = "NARDEX_TEST_COUNTER_GO";
constexpr int kSalesPerWorkstation = 25;

} // namespace

// Run by the test below as a workstation of its own.
TEST(CounterWorkstationChild, SellsThroughTheServer) {
    const QString db = qEnvironmentVariable(kDb);
    if (db.isEmpty()) GTEST_SKIP() << "only as a child process of the two-workstation test";
    WorkingContext& wc = WC();
    wc.DbUser = qEnvironmentVariable(kUser);
    wc.DbPassword = qEnvironmentVariable(kPassword);
    wc.CurrentUserId = 1;
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.IsSupervisor = false;
    wc.ExerciseYear = QDate::currentDate().year();
    wc.SessionDayOffset = 0;
    wc.WorkstationDayOffset = 0;
    wc.DocNumberFormat = 0;
    wc.StampFormula.clear();
    wc.AppDir = testHome();
    MsgBoxScript box;
    TDM dm(nullptr, false);
    dm.NARDEX.Open(db, wc.DbUser, wc.DbPassword);
    SetDM(&dm);
    {
        TfrmFact_V_Comptoir w;
        w.show();
        const QString go = qEnvironmentVariable(kGo);
        QElapsedTimer t;
        t.start();
        MarkReadyForGo(go);
        while (!QFileInfo::exists(go) && t.elapsed() < 60000) QThread::msleep(5);
        for (int i = 0; i < kSalesPerWorkstation; ++i) {
            w.NewSale();
            ASSERT_TRUE(w.SaleShown()) << box.texts().join('|').toStdString();
            w.edCode_B->setText(QStringLiteral("111"));
            w.LookupCode();
        }
        w.CloseWindow();
    }
    SetDM(nullptr);
    for (const QString& text : box.texts()) EXPECT_EQ(text, QStringLiteral("Quitter ?"));
}

TEST(CounterWorkstations, TwoWorkstationsSellingAtOnceNeverShareANumber) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    const QString path = server.copyDossier(QStringLiteral("counter.fdb"));
    ASSERT_FALSE(path.isEmpty());
    const QString db = server.connectionString(path);
    {
        fb::Connection c;
        c.Open(db, server.user(), server.password());
        for (const char* sql : {"DELETE FROM FVCR", "DELETE FROM FDET", "DELETE FROM FENT", "DELETE FROM FDEPOT",
                                "INSERT INTO FCL (ID_CLIENT, NOM, ID_CAT) VALUES (500, 'VENTE AU COMPTOIR', -1)",
                                "INSERT INTO FART (ID_ART, CODE_B, DESIG, P_VENTE, TVA, QT_ST, VISIBLE) "
                                "VALUES (1, '111', 'PILE AA', 0.99, 19, 1000, 1)"})
            c.ExecuteImmediate(QLatin1String(sql));
        c.Commit();
        c.Close();
    }
    const QString go = testHome() + QStringLiteral("counter-go");
    QFile::remove(go);
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kDb), db);
        env.insert(QLatin1String(kUser), server.user());
        env.insert(QLatin1String(kPassword), server.password());
        env.insert(QLatin1String(kGo), go);
        env.insert(QStringLiteral("NARDEX_FB_SERVER_DIR"), server.dir());
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=CounterWorkstationChild.SellsThroughTheServer")});
        ASSERT_TRUE(p->waitForStarted(10000));
        children.push_back(std::move(p));
    }
    ASSERT_TRUE(WaitUntilReadyForGo(go, int(children.size()))) << "postes non prêts";
    {
        QFile f(go);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(600000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString()
                                    << p->readAllStandardError().toStdString();
    }
    fb::Connection c;
    c.Open(db, server.user(), server.password());
    auto scalar = [&c](const char* sql) { return sqltest::scalar(c, QLatin1String(sql), sqltest::Read::Fresh); };
    const qint64 sales = 2 * kSalesPerWorkstation;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT WHERE ID_CLIENT=500"), sales);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT) FROM FENT"), sales);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT1) FROM FENT"), sales);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FDET"), sales);
    // One payment row per sale, under its own number, for the amount of its header.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FVCR"), sales);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT A JOIN FVCR V ON V.ID = 'F' || TRIM(A.NOFACT) "
                     "WHERE V.MONTANT = A.MTHT + A.MTTVA + A.MT_TH + A.MTTMB - A.MTREMISE AND V.MONTANT = 1.17"),
              sales);
    c.Close();
}
