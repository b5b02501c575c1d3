#include "support/DossierDb.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <optional>
#include <stdexcept>
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Error.h"
#include "support/TestEnv.h"

// The seeded rows (report catalogue, wilayas) come with the schema upgrade unit.
#if __has_include("core/USchemaUpgrade.h")
#include "core/USchemaUpgrade.h"
#define NARDEX_HAVE_SEED 1
#endif

namespace {

QString dbFolder() {
    QString base = testHome();
    if (base.isEmpty()) base = QDir::tempPath() + QLatin1Char('/');
    const QString dir = base + QStringLiteral("db/");
    QDir().mkpath(dir);
    return dir;
}

void openOn(fb::Connection& c, const QString& path) {
    c.Open(path, WC().DbUser, WC().DbPassword, QStringLiteral("UTF8"));
}

std::optional<QString> g_template;  // path once built
std::optional<QString> g_failure;   // message once failed
std::atomic<int> g_copies{0};

QString buildTemplate() {
    const QString path = dbFolder() + QStringLiteral("template.fdb");
    QFile::remove(path);
    fb::Connection c;
    c.Create(path, WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
    CreateDossierSchema(c);
#ifdef NARDEX_HAVE_SEED
    SeedDossierRows(c);
    if (c.InTransaction()) c.Commit();
#endif
    c.Close();
    return path;
}

} // namespace

QString TemplateDossierPath() {
    // A test that empties the program folder takes the template with it: build it again.
    if (g_template && QFile::exists(*g_template)) return *g_template;
    g_template.reset();
    if (g_failure) throw std::runtime_error(g_failure->toStdString());
    try {
        g_template = buildTemplate();
    } catch (const fb::Error& e) {
        g_failure = QStringLiteral("Base modèle : ") + e.message();
        throw;
    } catch (const std::exception& e) {
        g_failure = QStringLiteral("Base modèle : ") + QString::fromUtf8(e.what());
        throw;
    }
    return *g_template;
}

DossierDb::DossierDb() {
    const QString tpl = TemplateDossierPath();
    m_path = dbFolder() + QStringLiteral("copy-%1.fdb").arg(++g_copies);
    QFile::remove(m_path);
    if (!QFile::copy(tpl, m_path))
        throw std::runtime_error("copie de la base modèle impossible : " + m_path.toStdString());
    QFile(m_path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    m_conn = std::make_unique<fb::Connection>();
    openOn(*m_conn, m_path);
}

DossierDb::~DossierDb() {
    if (m_conn) {
        try {
            if (m_conn->InTransaction()) m_conn->Rollback();
            m_conn->Close();
        } catch (...) {
        }
        m_conn.reset();
    }
    if (!m_path.isEmpty()) QFile::remove(m_path);
}

std::unique_ptr<fb::Connection> DossierDb::openAnother() const {
    auto c = std::make_unique<fb::Connection>();
    openOn(*c, m_path);
    return c;
}
