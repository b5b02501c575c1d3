// Document numbers through a real Firebird server: two workstations (two
// processes) saving invoices at the same time never store the same number, and
// a number typed by the user that is already taken is refused.
#include <QDir>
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
#include "fb/Query.h"
#include "support/FbServer.h"
#include "support/TestEnv.h"
#include "support/SavedWorkingContext.h"
#include "support/SqlHelpers.h"
#include "support/StartLine.h"

namespace {

const char kDb[] = "NARDEX_TEST_NUMBERS_DB";
const char kUser[] = "NARDEX_TEST_NUMBERS_USER";
const char kPassword[] = "NARDEX_TEST_NUMBERS_PASSWORD";
const char kGo[] = "NARDEX_TEST_NUMBERS_GO";
const char kCount[] = "NARDEX_TEST_NUMBERS_COUNT";
const QString kTaken = QStringLiteral("Ce N° de facture est déjà attribué !");

// One invoice header as the invoice window saves it: a number the window
// proposed (typed false; empty for the next one) or one the user typed.
QString saveInvoice(TDM& dm, const QString& number = QString(), bool typed = true) {
    QVariantMap v;
    v[QStringLiteral("ID_FACT")] = dm.GenId(QStringLiteral("GEN_ID_FENT"));
    v[QStringLiteral("ID_CLIENT")] = 1;
    v[QStringLiteral("MP")] = 0;
    v[QStringLiteral("AVOIR")] = 1;
    v[QStringLiteral("DFACT")] = QDate(2026, 3, 14);
    return dm.InsertNumberedHeader(QStringLiteral("FENT"), v, number, typed && !number.isEmpty(), 6, kTaken);
}

qint64 scalar(fb::Connection& c, const QString& sql) { return sqltest::scalar(c, sql, sqltest::Read::Fresh); }

} // namespace

// Run by the test below as a workstation of its own.
TEST(DocNumbersChild, SavesInvoicesThroughTheServer) {
    const QString db = qEnvironmentVariable(kDb);
    if (db.isEmpty()) GTEST_SKIP() << "only as a child process of the document number test";
    WC().DbUser = qEnvironmentVariable(kUser);
    WC().DbPassword = qEnvironmentVariable(kPassword);
    MsgBoxScript box;
    TDM dm(nullptr, false);
    dm.NARDEX.Open(db, WC().DbUser, WC().DbPassword);
    // Both workstations start together.
    const QString go = qEnvironmentVariable(kGo);
    QElapsedTimer t;
    t.start();
    MarkReadyForGo(go);
    while (!QFileInfo::exists(go) && t.elapsed() < 60000) QThread::msleep(5);
    const int count = qEnvironmentVariableIntValue(kCount);
    // The window proposes the next number, then saves: how often the other
    // workstation stored that number first, so that the service moved on.
    int movedOn = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 proposed = dm.NextDocNumber(QStringLiteral("FENT"));
        dm.NARDEX.Commit();
        const QString stored = saveInvoice(dm, QString::number(proposed), false);
        ASSERT_FALSE(stored.isEmpty()) << box.texts().join('|').toStdString();
        if (stored.toLongLong() != proposed) ++movedOn;
    }
    std::printf("MOVED_ON %d\n", movedOn);
    EXPECT_TRUE(box.calls.empty());
}

TEST(DocNumbers, TwoWorkstationsSavingAtOnceStoreDifferentNumbers) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    const QString path = server.copyDossier(QStringLiteral("numbers.fdb"));
    ASSERT_FALSE(path.isEmpty());
    const QString db = server.connectionString(path);
    const QString go = testHome() + QStringLiteral("numbers-go");
    QFile::remove(go);

    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kDb), db);
        env.insert(QLatin1String(kUser), server.user());
        env.insert(QLatin1String(kPassword), server.password());
        env.insert(QLatin1String(kGo), go);
        env.insert(QLatin1String(kCount), QStringLiteral("500"));
        env.insert(QStringLiteral("NARDEX_FB_SERVER_DIR"), server.dir());
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=DocNumbersChild.SavesInvoicesThroughTheServer")});
        ASSERT_TRUE(p->waitForStarted(10000));
        children.push_back(std::move(p));
    }
    ASSERT_TRUE(WaitUntilReadyForGo(go, int(children.size()))) << "postes non prêts";
    {
        QFile f(go);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    int movedOn = 0;
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(600000));
        const QByteArray out = p->readAllStandardOutput();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
        const int at = out.indexOf("MOVED_ON ");
        if (at >= 0) movedOn += out.mid(at + 9).split('\n').value(0).toInt();
    }
    std::printf("Proposed numbers the other workstation stored first (saved under the next one): %d of 1000\n",
                movedOn);

    fb::Connection c;
    c.Open(db, server.user(), server.password());
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FENT")), 1000);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(DISTINCT NOFACT) FROM FENT")), 1000);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT MAX(CAST(NOFACT AS INTEGER)) FROM FENT")), 1000);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT MIN(CAST(NOFACT AS INTEGER)) FROM FENT")), 1);

    c.Close();

    // A number the user typed that is already taken is refused with the
    // kind's message; a free one is stored as typed, padded.
    SavedWorkingContext savedWc;
    WC().DbUser = server.user();
    WC().DbPassword = server.password();
    {
        MsgBoxScript box;
        TDM dm(nullptr, false);
        dm.NARDEX.Open(db, WC().DbUser, WC().DbPassword);
        EXPECT_EQ(saveInvoice(dm, QStringLiteral("7")), QString());
        EXPECT_EQ(box.texts(), QStringList{kTaken});
        EXPECT_EQ(saveInvoice(dm, QStringLiteral("2000")), QStringLiteral("002000"));
        // The next proposal follows the greatest number.
        EXPECT_EQ(saveInvoice(dm), QStringLiteral("002001"));
        EXPECT_EQ(box.calls.size(), 1u);
    }
    savedWc.restore();
}
