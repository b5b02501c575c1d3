// A new year is built all or nothing: a program killed at any point of the
// creation and seeding leaves either no year (the next start builds it again)
// or a complete one, never half a year, and the previous year is untouched. A
// year whose build was cut off is told by its build marker and built again.
#include <gtest/gtest.h>
#include <QDir>
#include <algorithm>
#include <QElapsedTimer>
#include <cstdio>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <stdexcept>

#include "DMTestUtil.h"
#include "core/DossierLock.h"
#include "core/UChangePassWord.h"
#include "core/UDM.h"
#include "core/UPassWord.h"
#include "core/USchema.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/FileLock.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"
#include "support/SavedWorkingContext.h"
#include "support/StopPoint.h"

using namespace dmtest;

namespace {

const char kChildDb[] = "NARDEX_TEST_NEW_YEAR_DB";
const char kChildCode[] = "NARDEX_TEST_NEW_YEAR_CODE";
const char kChildYear[] = "NARDEX_TEST_NEW_YEAR_YEAR";

void useYear(const QString& folder, const QString& code, int year) {
    WorkingContext& wc = WC();
    wc.DossierCode = code;
    wc.ExerciseYear = year;
    wc.ServerAddress.clear();
    wc.DossierDataDir = folder;
    wc.DatabaseFileName = DossierDatabaseFileName(code, year);
    wc.DatabaseName = folder + wc.DatabaseFileName;
    wc.CompanyStatut = QStringLiteral("SARL ATLAS");
    wc.CurrentUserId = -1;
}

// Year N: a dossier with a few thousand articles, customers, users and rights.
void buildYearN(const QString& path) {
    ASSERT_TRUE(CopyTemplateDossier(path));
    fb::Connection c;
    c.Open(path, WC().DbUser, WC().DbPassword);
    exec(c, QStringLiteral("ALTER SEQUENCE GEN_ID_TABLE RESTART WITH 700"));
    exec(c, QStringLiteral("INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (0, 'BOISSONS')")); // 701
    exec(c, QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (0, 'MAGASIN')")); // 702
    exec(c,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= 3000) DO BEGIN "
                        "INSERT INTO FART (ID_ART, CODE_B, DESIG, ID_FAM, QT_ST, P_VENTE) "
                        "VALUES (:I, 'A' || :I, 'ARTICLE ' || :I, 701, :I, 10 + :I); I = I + 1; END END"));
    exec(c, QStringLiteral("ALTER SEQUENCE GEN_ID_ART RESTART WITH 3000"));
    exec(c,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= 300) DO BEGIN "
                        "INSERT INTO FCL (ID_CLIENT, NOM) VALUES (:I, 'CLIENT ' || :I); I = I + 1; END END"));
    exec(c, QStringLiteral("ALTER SEQUENCE GEN_ID_CLIENT RESTART WITH 300"));
    exec(c,
         QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, NOM, PRENOM, TYPE_USER) "
                        "VALUES (1, 'MANAGER', 9, 'ADMIN', 'ADMIN', 0)"));
    exec(c,
         QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, NOM, PRENOM, TYPE_USER) "
                        "VALUES (2, 'KARIM', 0, 'BENALI', 'KARIM', 1)"));
    exec(c, QStringLiteral("ALTER SEQUENCE GEN_ID_USERS RESTART WITH 2"));
    StoreUserPassword(c, 1, QStringLiteral("SECRET"));
    StoreUserPassword(c, 2, QStringLiteral("KARIM"));
    c.Commit();
    exec(c,
         QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                        "VALUES (2, 'MNFACT', 1, 0, 0, 0)"));
    insertParamsRow(c);
    exec(c, QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (1, '000001', 5, 0, 1)"));
    c.Close();
}

QMap<QString, QString> fingerprintOf(const QString& path) {
    fb::Connection c;
    c.Open(path, WC().DbUser, WC().DbPassword);
    QMap<QString, QString> f = fingerprint(c);
    // When the build ended is not part of what it built.
    f.remove(QStringLiteral("rows:T_YEAR_BUILD"));
    // Nor the day it was opened: a run across midnight builds its reference
    // on one day and the years it compares on the next. The settings are
    // compared without that date, which must still be set.
    {
        const QStringList cols =
            sqltest::column(c,
                            QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                           "WHERE RDB$RELATION_NAME = 'T_PARAMS' AND "
                                           "RDB$FIELD_NAME <> 'DATE_OPENED' ORDER BY RDB$FIELD_POSITION"));
        const QStringList texts = rows::SortedTexts(
            c, QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM T_PARAMS"));
        f[QStringLiteral("rows:T_PARAMS")] = texts.join(QLatin1Char('\n'));
        f[QStringLiteral("opened")] =
            QString::number(scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_PARAMS WHERE DATE_OPENED IS NULL")));
        c.Commit();
    }
    // Built without forced writes for speed, the year has them on once
    // complete, as every dossier.
    f[QStringLiteral("forced writes")] =
        QString::number(scalar(c, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")));
    f[QStringLiteral("complete")] =
        QString::number(scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD WHERE BUILD_STATE = 1")) == 1 &&
                        scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD WHERE BUILD_STATE = 0")) == 0);
    c.Close();
    return f;
}

void expectSame(const QMap<QString, QString>& expected, const QMap<QString, QString>& actual, const QString& what) {
    EXPECT_EQ(expected.keys(), actual.keys()) << what.toStdString();
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(it.value(), actual.value(it.key())) << what.toStdString() << " " << it.key().toStdString();
}

// The login shows no first-run dialog: only the login itself.
QStringList windowsOfTheLogin() {
    MsgBoxScript box;
    ModalScript modal;
    TfrmPassWord dlg;
    ShowModal(&dlg);
    return modal.shown;
}

// Year N of dossier `code` (buildYearN), built once per build of the test
// program and shared by its processes: its path, to copy.
QString sharedYearN(const QString& code, int year) {
    return SharedTestFile(QStringLiteral("newyear-%1-%2.fdb").arg(code).arg(year), [](const QString& path) {
        buildYearN(path);
        if (::testing::Test::HasFatalFailure()) throw std::runtime_error("année N impossible à construire");
    });
}

// The clean build of year N+1 from a copy of year N, as every later start
// leaves it (the upgrade of each opening included), shared as year N is.
QString sharedReferenceYear(const QString& code, int year) {
    const QString yearN = sharedYearN(code, year);
    return SharedTestFile(QStringLiteral("newyear-%1-%2.fdb").arg(code).arg(year + 1), [&](const QString& path) {
        SavedWorkingContext guard;
        const QString folder = testHome() + QStringLiteral("newyear-ref/") + code + QLatin1Char('/');
        QDir(folder).removeRecursively();
        if (!QDir().mkpath(folder) || !QFile::copy(yearN, folder + DossierDatabaseFileName(code, year)))
            throw std::runtime_error("copie de l'année N impossible");
        useYear(folder, code, year + 1);
        MsgBoxScript box({mrYes});
        TDM dm;
        if (!WC().DbConnected) throw std::runtime_error(dm.LastError.toStdString());
        // Built at this start, after the question naming the year.
        const bool asked = dm.NewDatabaseThisStart && box.calls.size() == 1;
        dm.CloseDatabase();
        const bool reopened = dm.OpenDatabase();
        dm.CloseDatabase();
        if (!asked || !reopened) throw std::runtime_error("année N+1 de référence mal construite");
        if (!QFile::copy(WC().DatabaseName, path)) throw std::runtime_error("copie de l'année N+1 impossible");
    });
}

// The fingerprint of a private copy of a shared year (the engine opens it).
QMap<QString, QString> fingerprintOfCopy(const QString& shared) {
    const QString copy = testHome() + QFileInfo(shared).fileName() + QStringLiteral(".copy");
    QFile::remove(copy);
    if (!QFile::copy(shared, copy)) throw std::runtime_error("copie impossible : " + copy.toStdString());
    const QMap<QString, QString> f = fingerprintOf(copy);
    QFile::remove(copy);
    return f;
}

} // namespace

// Run by the kill test as a process of its own: builds (opens) the year named
// by the environment, and is killed at the point NARDEX_TEST_STOP_AT names.
TEST(NewYearChild, BuildsTheYearNamedByTheEnvironment) {
    const QString db = qEnvironmentVariable(kChildDb);
    if (db.isEmpty()) GTEST_SKIP() << "only as the kill test's child process";
    useYear(QFileInfo(db).absolutePath() + QLatin1Char('/'), qEnvironmentVariable(kChildCode),
            qEnvironmentVariable(kChildYear).toInt());
    MsgBoxScript box({}, mrYes); // the user agrees to build the year
    TDM dm;
    EXPECT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
}

// A program killed at each stop point of the build of year N+1, then started
// again. Year N and the clean build of year N+1 from a copy of it (the
// reference) are shared by the processes; each point starts from its own copy
// of year N.
class NewYearKill : public ::testing::TestWithParam<const char*> {
protected:
    static constexpr int kYear = 2025;
    static QString code() { return QStringLiteral("D11"); }

    static void SetUpTestSuite() {
        s_ready = false;
        try {
            s_yearN = sharedYearN(code(), kYear);
            s_reference = fingerprintOfCopy(sharedReferenceYear(code(), kYear));
            s_yearNBefore = fingerprintOfCopy(s_yearN);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        ASSERT_EQ(s_reference.value(QStringLiteral("complete")), QStringLiteral("1"));
        ASSERT_TRUE(s_reference.value(QStringLiteral("rows:FART")).startsWith(QStringLiteral("3000 ")));
        ASSERT_TRUE(s_reference.value(QStringLiteral("rows:T_USERS")).startsWith(QStringLiteral("2 ")));
        s_ready = !HasFailure();
    }

    static inline bool s_ready = false;
    static inline QString s_yearN;
    static inline QMap<QString, QString> s_reference;
    static inline QMap<QString, QString> s_yearNBefore;
};

TEST_P(NewYearKill, AProgramKilledWhileBuildingAYearLeavesNoHalfYear) {
    ASSERT_TRUE(s_ready) << "year N or the reference year could not be built";
    SavedWorkingContext guard;
    const QString point = QString::fromLatin1(GetParam());
    const QString folder = testHome() + QStringLiteral("newyear-kill-") + point + QStringLiteral("/D11/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString yearN = folder + DossierDatabaseFileName(code(), kYear);
    const QString yearN1 = folder + DossierDatabaseFileName(code(), kYear + 1);
    ASSERT_TRUE(QFile::copy(s_yearN, yearN));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildDb), yearN1);
    env.insert(QLatin1String(kChildCode), code());
    env.insert(QLatin1String(kChildYear), QString::number(kYear + 1));
    const QString failure =
        KillChildAtStopPoint(QStringLiteral("NewYearChild.BuildsTheYearNamedByTheEnvironment"), point, env);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    const bool yearLeft = QFileInfo::exists(yearN1);
    const bool partialLeft = QFileInfo::exists(yearN1 + QStringLiteral(".tmp"));
    // Before the rename the year's own name holds nothing; after it, a
    // complete year.
    EXPECT_EQ(yearLeft, point == QLatin1String("renamed"));

    // The next start.
    useYear(folder, code(), kYear + 1);
    MsgBoxScript box({}, mrYes);
    {
        TDM dm;
        ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
        EXPECT_EQ(dm.NewDatabaseThisStart, !yearLeft);
        // A complete year opens without a word; otherwise the year is built
        // again once the user agrees, and what the cut-off build left is
        // moved aside, the user told where.
        const QStringList texts = box.texts();
        if (yearLeft) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(texts.size(), partialLeft ? 2 : 1) << texts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(texts[0].startsWith(QStringLiteral("L'exercice 2026 n'existe pas dans le dossier D11")));
            if (partialLeft) {
                EXPECT_TRUE(texts[1].contains(yearN1 + QStringLiteral(".interrompu-"))) << texts[1].toStdString();
            }
        }
        // A year that had users never offers to choose MANAGER's password.
        EXPECT_EQ(windowsOfTheLogin(), QStringList{QStringLiteral("frmPassWord")});
        WC().CurrentUserId = -1;
        dm.CloseDatabase();
        ASSERT_TRUE(dm.OpenDatabase()) << dm.LastError.toStdString();
        EXPECT_FALSE(dm.NewDatabaseThisStart);
        dm.CloseDatabase();
    }
    EXPECT_FALSE(QFileInfo::exists(yearN1 + QStringLiteral(".tmp")));
    EXPECT_EQ(s_reference.value(QStringLiteral("forced writes")), QStringLiteral("1"));
    expectSame(s_reference, fingerprintOf(yearN1), point);
    expectSame(s_yearNBefore, fingerprintOf(yearN), QStringLiteral("year N after ") + point);
    std::printf(
        "Kill point %s: %s\n", GetParam(),
        yearLeft ? "complete year opened"
                 : (partialLeft ? "temporary file moved aside, year built again" : "nothing left, year built again"));
}

// Every stop point of the build, in its order; each case is a process of its
// own (NARDEX_ONE_PER_CASE_core).
INSTANTIATE_TEST_SUITE_P(Points, NewYearKill,
                         ::testing::Values("created", "schema", "upgraded", "copying", "copied", "activated", "marked",
                                           "renamed"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A year whose build was cut off, found at the next start: year N of dossier
// D12 and the clean build of year N+1 from a copy of it (the reference) are
// shared by the processes; each case is a process of its own
// (NARDEX_ONE_PER_CASE_core).
class NewYearCutOff : public ::testing::Test {
protected:
    static QString code() { return QStringLiteral("D12"); }

    static void SetUpTestSuite() {
        s_ready = false;
        try {
            s_yearN = sharedYearN(code(), 2025);
            s_reference = fingerprintOfCopy(sharedReferenceYear(code(), 2025));
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        s_ready = !HasFailure();
    }

    void SetUp() override {
        ASSERT_TRUE(s_ready) << "year N or the reference year could not be built";
        m_folder = testHome() + QStringLiteral("cut/D12/");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QFile::copy(s_yearN, m_folder + DossierDatabaseFileName(code(), 2025)));
        useYear(m_folder, code(), 2026);
    }

    SavedWorkingContext m_guard;
    QString m_folder;
    static inline bool s_ready = false;
    static inline QString s_yearN;
    static inline QMap<QString, QString> s_reference;
};

TEST_F(NewYearCutOff, AYearCutOffAfterItsSchemaIsMovedAsideAndBuiltAgainWithAMessage) {
    // A year built in place whose build stopped after the schema (as on a
    // server, where the file cannot be renamed): its marker says so.
    {
        fb::Connection c;
        c.Create(WC().DatabaseName, WC().DbUser, WC().DbPassword);
        CreateDossierSchema(c);
        c.Close();
    }
    MsgBoxScript box({mrYes});
    TDM dm;
    ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
    EXPECT_TRUE(dm.NewDatabaseThisStart);
    // The cut-off file is moved aside, never deleted, and the user is told
    // where before the year is built again.
    const QStringList aside = QDir(m_folder).entryList(
        {DossierDatabaseFileName(code(), 2026) + QStringLiteral(".interrompu-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(box.calls[0].text.startsWith(QStringLiteral("La création de l'exercice 2026 avait été interrompue "
                                                            "avant la fin.\rLa base inachevée est mise de côté sous "
                                                            "le nom :\r") +
                                             m_folder + aside[0]))
        << box.calls[0].text.toStdString();
    dm.CloseDatabase();
    ASSERT_TRUE(dm.OpenDatabase());
    dm.CloseDatabase();
    expectSame(s_reference, fingerprintOf(WC().DatabaseName), QStringLiteral("rebuilt"));
}

TEST_F(NewYearCutOff, AnEmptyDatabaseFileIsNoYearAndIsBuiltAgain) {
    // An empty database file (cut off before its schema) is no year either.
    {
        fb::Connection c;
        c.Create(WC().DatabaseName, WC().DbUser, WC().DbPassword);
        c.Close();
    }
    MsgBoxScript box({mrYes});
    TDM dm;
    ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
    EXPECT_EQ(box.calls.size(), 1u) << box.texts().join(QLatin1Char('|')).toStdString();
    dm.CloseDatabase();
    ASSERT_TRUE(dm.OpenDatabase());
    dm.CloseDatabase();
    expectSame(s_reference, fingerprintOf(WC().DatabaseName), QStringLiteral("rebuilt from an empty file"));
}

TEST(NewYear, AnOlderYearWithoutBuildMarkerIsTakenAsCompleteAndGetsTheMarkerTable) {
    SavedWorkingContext guard;
    const QString folder = testHome() + QStringLiteral("older/D13/");
    ASSERT_TRUE(QDir().mkpath(folder));
    useYear(folder, QStringLiteral("D13"), 2026);
    buildYearN(WC().DatabaseName);
    if (HasFatalFailure()) return;
    {
        fb::Connection c;
        c.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
        exec(c, QStringLiteral("DROP TABLE T_YEAR_BUILD"));
        exec(c, QStringLiteral("DROP TABLE T_SCHEMA_VERSION")); // nor a schema version
    }
    MsgBoxScript box;
    TDM dm;
    ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
    EXPECT_FALSE(dm.NewDatabaseThisStart);
    EXPECT_TRUE(box.calls.empty());
    EXPECT_EQ(scalar(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM FART")), 3000);
    EXPECT_EQ(scalar(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD")), 0);
    dm.NARDEX.Commit();
    dm.CloseDatabase();
    // Opened again: still the same complete year.
    ASSERT_TRUE(dm.OpenDatabase());
    EXPECT_FALSE(dm.NewDatabaseThisStart);
    EXPECT_EQ(scalar(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM FART")), 3000);
}

// A program killed just after it made one of its lock files (the year's
// creation mark, then the mark that it works on the year) leaves nothing that
// wedges the next start: it opens the year within seconds, without a word
// about another program.
TEST(NewYear, AKillJustAfterALockFileIsMadeDoesNotHoldTheNextStart) {
    SavedWorkingContext guard;
    const QString code = QStringLiteral("D14");
    for (const char* point : {"lock-file-created:lock", "lock-file-created:verrou"}) {
        SCOPED_TRACE(point);
        const QString folder =
            testHome() + QStringLiteral("lock-kill/") + QLatin1String(point).mid(18) + QStringLiteral("/D14/");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString db = folder + DossierDatabaseFileName(code, 2026);
        // A new dossier's first start, killed there.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildDb), db);
        env.insert(QLatin1String(kChildCode), code);
        env.insert(QLatin1String(kChildYear), QStringLiteral("2026"));
        const QString failure = KillChildAtStopPoint(QStringLiteral("NewYearChild.BuildsTheYearNamedByTheEnvironment"),
                                                     QLatin1String(point), env);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        const QString mark = db +
            (QLatin1String(point).endsWith(QLatin1String("verrou")) ? QStringLiteral(".verrou")
                                                                    : QStringLiteral(".lock"));
        ASSERT_TRUE(QFileInfo::exists(mark));
        EXPECT_EQ(QFileInfo(mark).size(), 0);

        useYear(folder, code, 2026);
        MsgBoxScript box({}, mrYes);
        QElapsedTimer t;
        t.start();
        TDM dm;
        // Building the year takes its time on a busy machine; a wait on the
        // mark would take the whole minute a live builder is waited for.
        EXPECT_LT(t.elapsed(), 50000);
        ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
        dm.CloseDatabase();
    }
}

// Empty marks (as a kill or a full disk leaves them) beside a year and beside
// a new dossier's first year: the start opens the year, the marks go.
TEST(NewYear, EmptyMarksDoNotHoldTheStart) {
    SavedWorkingContext guard;
    const QString code = QStringLiteral("D18");
    for (const QString& suffix : {QStringLiteral(".verrou"), QStringLiteral(".lock")}) {
        SCOPED_TRACE(suffix.toStdString());
        const QString folder = testHome() + QStringLiteral("empty-mark") + suffix + QStringLiteral("/D18/");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        useYear(folder, code, 2026);
        const QString db = WC().DatabaseName;
        // The ".verrou" beside a year in use, the ".lock" beside a year not
        // built yet.
        if (suffix == QLatin1String(".verrou")) {
            ASSERT_TRUE(CopyTemplateDossier(db));
        }
        {
            QFile mark(db + suffix);
            ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        }
        MsgBoxScript box({}, mrYes);
        QElapsedTimer t;
        t.start();
        {
            TDM dm;
            EXPECT_LT(t.elapsed(), 50000); // less than a wait for a live builder
            ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
            EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
            dm.CloseDatabase();
        }
        EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral(".lock")));
        EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral(".verrou")));
    }
}

// A mark that a running program holds (here another lock of this process,
// as another program's would be) still keeps the year for it, said at once.
TEST(NewYear, AMarkHeldByARunningProgramIsSaidAtOnce) {
    SavedWorkingContext guard;
    const QString folder = testHome() + QStringLiteral("held-mark/D19/");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    useYear(folder, QStringLiteral("D19"), 2026);
    ASSERT_TRUE(CopyTemplateDossier(WC().DatabaseName));
    FileLock other(WC().DatabaseName + QStringLiteral(".verrou"));
    ASSERT_EQ(other.TryLock(), FileLock::Result::Taken);
    MsgBoxScript box;
    QElapsedTimer t;
    t.start();
    TDM dm;
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_FALSE(WC().DbConnected);
    EXPECT_EQ(dm.LastError,
              QStringLiteral("Le dossier D19 (exercice 2026) est déjà ouvert dans un autre programme sur ce poste."));
    EXPECT_TRUE(DossierLock::HeldElsewhere(WC().DatabaseName));
    other.Unlock();
    EXPECT_FALSE(DossierLock::HeldElsewhere(WC().DatabaseName));
    ASSERT_TRUE(dm.OpenDatabase()) << dm.LastError.toStdString();
    dm.CloseDatabase();
}
