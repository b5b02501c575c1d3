// Two workstations (two processes, each with its data module and its purchase
// editor) saving new purchases at the same moment through a Firebird server:
// every purchase gets a number of its own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "purchasing/UHA.h"
#include "support/FbServer.h"
#include "support/SqlHelpers.h"
#include "support/StartLine.h"
#include "support/TestEnv.h"

namespace {

const char kDb[] = "NARDEX_TEST_PURCHASES_DB";
const char kUser[] = "NARDEX_TEST_PURCHASES_USER";
const char kPassword[] = "NARDEX_TEST_PURCHASES_PASSWORD";
const char kGo[] = "NARDEX_TEST_PURCHASES_GO";
constexpr int kPerWorkstation = 40;

} // namespace

// Run by the test below as a workstation of its own.
TEST(PurchaseNumbersChild, SavesPurchasesThroughTheServer) {
    const QString db = qEnvironmentVariable(kDb);
    if (db.isEmpty()) GTEST_SKIP() << "only as a child process of the two-workstation test";
    WorkingContext& wc = WC();
    wc.DbUser = qEnvironmentVariable(kUser);
    wc.DbPassword = qEnvironmentVariable(kPassword);
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.IsSupervisor = true;
    wc.ExerciseYear = QDate::currentDate().year();
    wc.DefaultSupplierId = 1;
    MsgBoxScript box({}, mrYes);
    TDM dm(nullptr, false);
    dm.NARDEX.Open(db, wc.DbUser, wc.DbPassword);
    SetDM(&dm);
    const QString go = qEnvironmentVariable(kGo);
    QElapsedTimer t;
    t.start();
    MarkReadyForGo(go);
    while (!QFileInfo::exists(go) && t.elapsed() < 60000) QThread::msleep(5);
    {
        TFrmHA w;
        w.MayWrite = true;
        // A proposed number the other workstation saved first is refused at the
        // save, as a typed one would be; New proposes the next one.
        int saved = 0;
        for (int attempt = 0; saved < kPerWorkstation && attempt < 20 * kPerWorkstation; ++attempt) {
            w.btnNewClick();
            if (w.btnSaveClick()) ++saved;
        }
        EXPECT_EQ(saved, kPerWorkstation);
    }
    SetDM(nullptr);
    for (const QString& m : box.texts())
        EXPECT_TRUE(m == QStringLiteral("Enregistrer l'achat ?") ||
                    m == QStringLiteral("Ce N° de facture est déjà attribué !"))
            << m.toStdString();
}

TEST(PurchaseNumbers, TwoWorkstationsSavingAtOnceGetDifferentNumbers) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    const QString path = server.copyDossier(QStringLiteral("purchases.fdb"));
    ASSERT_FALSE(path.isEmpty());
    const QString db = server.connectionString(path);
    const QString go = testHome() + QStringLiteral("purchases-go");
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
                 {QStringLiteral("--gtest_filter=PurchaseNumbersChild.SavesPurchasesThroughTheServer")});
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
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT_H"), 2 * kPerWorkstation);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT) FROM FENT_H"), 2 * kPerWorkstation);
    c.Close();
}
