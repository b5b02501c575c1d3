/*
 * Loads SQL scripts embedded as Qt resources, runs the creation one through the caller's
 * connection and later marks the year complete; only the creation commits.
 */
#include "core/USchema.h"

#include <QFile>
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/Script.h"

// The resources of a static library must be registered by name, outside any
// namespace, before their first use.
static void initSchemaResources() {
    // The static's initializer runs once, at the first call.
    static const bool done = [] {
        Q_INIT_RESOURCE(schema);
        return true;
    }();
    (void)done;
}

QString SchemaScriptText(const QString& fileName) {
    initSchemaResources();
    QFile f(QStringLiteral(":/schema/") + fileName);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

QString DossierSchemaScript() { return SchemaScriptText(QStringLiteral("create.sql")); }

void CreateDossierSchema(fb::Connection& conn, std::function<void(int done, int total)> progress) {
    const QString script = DossierSchemaScript();
    // A missing and an empty resource both give empty text; without this stop, creation would
    // appear to succeed with no tables.
    if (script.isEmpty()) throw fb::Error(QStringLiteral("Le script de création de la base est introuvable."));
    try {
        fb::Script runner(conn);
        runner.SetIgnoreErrors(false);
        runner.SetProgress(std::move(progress));
        runner.Run(script);
        if (conn.InTransaction()) conn.Commit();
    } catch (...) {
        // Undoes only the open transaction; anything committed earlier in the run stays.
        if (conn.InTransaction()) conn.Rollback();
        throw;
    }
}

void MarkYearBuilt(fb::Connection& conn) {
    // Without a WHERE, every row is marked; an empty table stays empty.
    fb::Query q(conn, QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = 1, BUILT_AT = CURRENT_TIMESTAMP"));
    q.ExecSQL();
}
