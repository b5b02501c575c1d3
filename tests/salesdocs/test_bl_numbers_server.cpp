// Two workstations (two processes, each with its data module and its
// delivery-note window) saving new notes at the same moment through a Firebird
// server: each keeps the number its window proposed unless the other stored it
// first, and then takes the next free one, so every note has a number of its own.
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
#include "salesdocs/UBL.h"
#include "support/FbServer.h"
#include "support/SqlHelpers.h"
#include "support/StartLine.h"
#include "support/TestEnv.h"

namespace {

const char kDb[] = "NARDEX_TEST_BL_DB";
const char kUser[] = "NARDEX_TEST_BL_USER";
const char kPassword[] = "NARDEX_TEST_BL_PASSWORD";
const char kGo[] = "NARDEX_TEST_BL_GO";
const char kStation[] = "NARDEX_TEST_BL_STATION";
constexpr int kPerWorkstation = 60;

} // namespace

// Run by the test below as a workstation of its own.
TEST(DeliveryNoteNumbersChild, SavesNotesThroughTheServer) {
    const QString db = qEnvironmentVariable(kDb);
    if (db.isEmpty()) GTEST_SKIP() << "only as a child process of the two-workstation test";
    WorkingContext& wc = WC();
    wc.DbUser = qEnvironmentVariable(kUser);
    wc.DbPassword = qEnvironmentVariable(kPassword);
    // One user per workstation, each with the rights of the manager.
    wc.CurrentUserName = QStringLiteral("POSTE") + qEnvironmentVariable(kStation);
    wc.CurrentUserId = 1;
    wc.ExerciseYear = QDate::currentDate().year();
    TDM dm(nullptr, false);
    dm.NARDEX.Open(db, wc.DbUser, wc.DbPassword);
    SetDM(&dm);
    const QString go = qEnvironmentVariable(kGo);
    QElapsedTimer t;
    t.start();
    MarkReadyForGo(go);
    while (!QFileInfo::exists(go) && t.elapsed() < 60000) QThread::msleep(5);
    {
        TFrmBL w;
        w.show();
        for (int i = 0; i < kPerWorkstation; ++i) {
            MsgBoxScript box({mrYes});
            {
                ModalScript modal; // the customer picker, cancelled
                w.btnNewClick();
            }
            ASSERT_EQ(w.EditState, QStringLiteral("I")) << box.texts().join('|').toStdString();
            w.edCdClient->setText(QStringLiteral("1"));
            ASSERT_TRUE(w.btnSaveClick()) << box.texts().join('|').toStdString();
            ASSERT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer le B.L ?")});
        }
    }
    SetDM(nullptr);
}

TEST(DeliveryNoteNumbers, TwoWorkstationsSavingAtOnceGetDifferentNumbers) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    const QString path = server.copyDossier(QStringLiteral("delivery-notes.fdb"));
    ASSERT_FALSE(path.isEmpty());
    const QString db = server.connectionString(path);
    {
        fb::Connection c;
        c.Open(db, server.user(), server.password());
        sqltest::exec(c, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (1, 'CLIENT UN', 'ALGER')"));
        c.Close();
    }
    const QString go = testHome() + QStringLiteral("delivery-notes-go");
    QFile::remove(go);
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kDb), db);
        env.insert(QLatin1String(kUser), server.user());
        env.insert(QLatin1String(kPassword), server.password());
        env.insert(QLatin1String(kGo), go);
        env.insert(QLatin1String(kStation), QString::number(i + 1));
        env.insert(QStringLiteral("NARDEX_FB_SERVER_DIR"), server.dir());
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=DeliveryNoteNumbersChild.SavesNotesThroughTheServer")});
        ASSERT_TRUE(p->waitForStarted(10000));
        children.push_back(std::move(p));
    }
    ASSERT_TRUE(WaitUntilReadyForGo(go, int(children.size()))) << "postes non prêts";
    {
        QFile f(go);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (auto& p : children) {
        const bool finished = p->waitForFinished(240000);
        if (!finished) p->kill();
        EXPECT_TRUE(finished);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString()
                                    << p->readAllStandardError().toStdString();
        if (!finished) return;
    }
    fb::Connection c;
    c.Open(db, server.user(), server.password());
    auto scalar = [&c](const char* sql) { return sqltest::scalar(c, QLatin1String(sql), sqltest::Read::Fresh); };
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT_L"), 2 * kPerWorkstation);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT) FROM FENT_L"), 2 * kPerWorkstation);
    // Consecutive: no number skipped.
    EXPECT_EQ(scalar("SELECT MAX(CAST(NOFACT AS INTEGER)) FROM FENT_L"), 2 * kPerWorkstation);
    c.Close();
}
