// Two workstations (two processes, each with its data module) saving new
// invoices at the same moment through a Firebird server: every invoice gets a
// number of its own and, with the daily numbering, a second number of its own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocModel.h"
#include "support/FbServer.h"
#include "support/SqlHelpers.h"
#include "support/StartLine.h"
#include "support/TestEnv.h"

namespace {

const char kDb[] = "NARDEX_TEST_INVOICES_DB";
const char kUser[] = "NARDEX_TEST_INVOICES_USER";
const char kPassword[] = "NARDEX_TEST_INVOICES_PASSWORD";
const char kGo[] = "NARDEX_TEST_INVOICES_GO";
constexpr int kPerWorkstation = 200;

} // namespace

// Run by the test below as a workstation of its own.
TEST(InvoiceNumbersChild, SavesInvoicesThroughTheServer) {
    const QString db = qEnvironmentVariable(kDb);
    if (db.isEmpty()) GTEST_SKIP() << "only as a child process of the two-workstation test";
    WC().DbUser = qEnvironmentVariable(kUser);
    WC().DbPassword = qEnvironmentVariable(kPassword);
    MsgBoxScript box;
    TDM dm(nullptr, false);
    dm.NARDEX.Open(db, WC().DbUser, WC().DbPassword);
    const QString go = qEnvironmentVariable(kGo);
    QElapsedTimer t;
    t.start();
    MarkReadyForGo(go);
    while (!QFileInfo::exists(go) && t.elapsed() < 60000) QThread::msleep(5);
    const NumberingRule rule{QStringLiteral("FENT"), QStringLiteral("GEN_ID_FENT"), 6, true, QStringLiteral("facture")};
    const QVariantMap values{{QStringLiteral("DFACT"), QDate(2026, 12, 11)},
                             {QStringLiteral("ID_CLIENT"), 1},
                             {QStringLiteral("MP"), 0},
                             {QStringLiteral("AVOIR"), 1}};
    for (int i = 0; i < kPerWorkstation; ++i) {
        QString refusal;
        const auto h = InsertNumberedDocHeader(dm, rule, values, QDate(2026, 12, 11), &refusal);
        ASSERT_TRUE(h) << refusal.toStdString() << box.texts().join('|').toStdString();
    }
    EXPECT_TRUE(box.calls.empty());
}

TEST(InvoiceNumbers, TwoWorkstationsSavingAtOnceGetDifferentNumbers) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    const QString path = server.copyDossier(QStringLiteral("invoices.fdb"));
    ASSERT_FALSE(path.isEmpty());
    const QString db = server.connectionString(path);
    const QString go = testHome() + QStringLiteral("invoices-go");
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
                 {QStringLiteral("--gtest_filter=InvoiceNumbersChild.SavesInvoicesThroughTheServer")});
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
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT"), 2 * kPerWorkstation);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT) FROM FENT"), 2 * kPerWorkstation);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT1) FROM FENT"), 2 * kPerWorkstation);
    // Consecutive: no number skipped.
    EXPECT_EQ(scalar("SELECT MAX(CAST(NOFACT AS INTEGER)) FROM FENT"), 2 * kPerWorkstation);
    EXPECT_EQ(scalar("SELECT MAX(CAST(SUBSTRING(NOFACT1 FROM 5 FOR 3) AS INTEGER)) FROM FENT"), 2 * kPerWorkstation);
    c.Close();
}
