/*
 * Holds the process-wide context, built on the first WC() call, and derives the database attach
 * name from it.
 */
#include "core/WorkingContext.h"

WorkingContext& WC() {
    static WorkingContext ctx;
    return ctx;
}

QString ProgramVersionLine() { return QStringLiteral("Nardex ") + WC().AppVersion; }

QString AttachName(const QString& database) {
    const WorkingContext& wc = WC();
    if (!wc.OptServerInstall || !wc.ServerAddress.trimmed().isEmpty() || database.isEmpty() ||
        database.contains(QLatin1Char(':')))
        return database;
    // "srv" and "/d/a.fdb" give "srv:/d/a.fdb".
    return wc.LocalServer + QLatin1Char(':') + database;
}
