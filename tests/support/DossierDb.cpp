#include "support/DossierDb.h"

#include <QDir>
#include <QCoreApplication>
#include <QDate>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <atomic>
#include <optional>
#include <stdexcept>
#include "core/Settings.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "support/TestEnv.h"
#include "support/Watchdog.h"

#include "core/USchemaUpgrade.h"

namespace {

// The databases live in a folder of their own, outside the program folder that
// some tests empty between cases.
QString dbFolder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/nardex-db-XXXXXX"));
    return dir.path() + QLatin1Char('/');
}

void openOn(fb::Connection& c, const QString& path) {
    c.Open(path, WC().DbUser, WC().DbPassword, QStringLiteral("UTF8"));
}

struct Template {
    std::optional<QString> path; // once built
    std::optional<QString> failure; // message once failed
};
Template g_templates[2];
std::atomic<int> g_copies{0};

void buildTemplateAt(const QString& path, DossierStage stage) {
    QFile::remove(path);
    fb::Connection c;
    c.Create(path, WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
    CreateDossierSchema(c);
    SeedDossierRows(c);
    MarkYearBuilt(c); // a complete year
    if (c.InTransaction()) c.Commit();
    if (stage == DossierStage::Opened) {
        // As the data module leaves it after the first opening.
        UpgradeSchema(c);
        if (c.InTransaction()) c.Commit();
        // The settings row the first session start writes, with the same values.
        DossierSettings::SeedValues(QDate::currentDate()).SeedParams(c);
        c.Commit();
    }
    c.Close();
}

// The folder shared by every test process of one build (NARDEX_TEST_CACHE),
// one subfolder per build of the test program: a template is built once and
// copied by all the processes CTest starts. Empty when no cache is set.
QString sharedTemplateFolder() {
    const QString cache = qEnvironmentVariable("NARDEX_TEST_CACHE");
    if (cache.isEmpty()) return QString();
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QByteArray key = QCryptographicHash::hash((exe.absoluteFilePath() + QString::number(exe.size()) +
                                                     QString::number(exe.lastModified().toMSecsSinceEpoch()))
                                                        .toUtf8(),
                                                    QCryptographicHash::Sha1)
                               .toHex()
                               .left(16);
    const QString folder = cache + QLatin1Char('/') + QString::fromLatin1(key) + QLatin1Char('/');
    return QDir().mkpath(folder) ? folder : QString();
}

QString buildTemplate(DossierStage stage) {
    const QString name =
        stage == DossierStage::Opened ? QStringLiteral("template-opened.fdb") : QStringLiteral("template-created.fdb");
    return SharedTestFile(name, [stage](const QString& path) { buildTemplateAt(path, stage); });
}

} // namespace

QString SharedTestFile(const QString& name, const std::function<void(const QString& path)>& build) {
    const QString shared = sharedTemplateFolder();
    if (shared.isEmpty()) {
        const QString path = dbFolder() + name;
        if (!QFile::exists(path)) build(path);
        return path;
    }
    // One process builds it under a lock, beside its final name, and renames it
    // when complete; the others wait (a wait no case watchdog counts) and use it.
    const QString path = shared + name;
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    {
        const WatchdogPause waiting;
        if (!lock.lock()) throw std::runtime_error("verrou du fichier partagé impossible : " + path.toStdString());
    }
    if (!QFile::exists(path)) {
        const QString partial = path + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
        QFile::remove(partial);
        try {
            build(partial);
        } catch (...) {
            QFile::remove(partial);
            throw;
        }
        if (!QFile::rename(partial, path)) {
            QFile::remove(partial);
            throw std::runtime_error("fichier partagé impossible à renommer : " + path.toStdString());
        }
    }
    return path;
}

QString TemplateDossierPath(DossierStage stage) {
    Template& t = g_templates[stage == DossierStage::Opened ? 0 : 1];
    // A test that clears the program folder (start-up tests) takes the template
    // with it: it is then built again.
    if (t.path && QFile::exists(*t.path)) return *t.path;
    t.path.reset();
    if (t.failure) throw std::runtime_error(t.failure->toStdString());
    try {
        t.path = buildTemplate(stage);
    } catch (const fb::Error& e) {
        t.failure = QStringLiteral("Base modèle : ") + e.message();
        throw;
    } catch (const std::exception& e) {
        t.failure = QStringLiteral("Base modèle : ") + QString::fromUtf8(e.what());
        throw;
    }
    return *t.path;
}

bool CopyTemplateDossier(const QString& path, DossierStage stage) {
    const QString tpl = TemplateDossierPath(stage);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    if (!QFile::copy(tpl, path)) return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

qint64 UpdateDossierParams(fb::Connection& c, const QString& assignments) {
    fb::Query q(c, QStringLiteral("UPDATE T_PARAMS SET ") + assignments);
    const qint64 rows = q.ExecSQL();
    q.Close();
    c.Commit();
    return rows;
}

DossierDb::DossierDb(DossierStage stage) {
    const QString tpl = TemplateDossierPath(stage);
    m_path = dbFolder() + QStringLiteral("copy-%1.fdb").arg(++g_copies);
    QFile::remove(m_path);
    if (!QFile::copy(tpl, m_path))
        throw std::runtime_error("copie de la base modèle impossible : " + m_path.toStdString());
    QFile(m_path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::WriteGroup);
    m_conn = std::make_unique<fb::Connection>();
    openOn(*m_conn, m_path);
}

DossierDb::~DossierDb() {
    if (m_conn) {
        try {
            if (m_conn->InTransaction()) m_conn->Rollback();
            m_conn->Close();
        } catch (...) {}
        m_conn.reset();
    }
    if (!m_path.isEmpty()) QFile::remove(m_path);
}

std::unique_ptr<fb::Connection> DossierDb::openAnother() const {
    auto c = std::make_unique<fb::Connection>();
    openOn(*c, m_path);
    return c;
}
