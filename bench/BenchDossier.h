#pragma once
// A dossier of a chosen size built by a timing program itself: the program's
// schema, then server-side loops (bench/YearDossier.h's Fill) run with every
// trigger off, the triggers then set back as they were and the indexes'
// statistics brought up to date.
#include <QString>
#include <QStringList>
#include <vector>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/USchemaUpgrade.h"
#include "fb/Connection.h"
#include "fb/Query.h"

namespace bench {

// "DATEADD(DAY, ...)": the I-th of `count` rows dated through the year `year` in order.
inline QString dayOfRow(int count, int year = 2026) {
    return QStringLiteral("DATEADD(DAY, ((:I - 1) * 365) / %1, DATE '%2-01-01')").arg(count).arg(year);
}

// A new dossier at `path`, open on `c`, filled by `fills` (triggers off and
// forced writes off while they run), then `after` run, committed, forced
// writes then on as in the program's dossiers.
inline void buildDossier(fb::Connection& c, const QString& path, const std::vector<detail::Fill>& fills,
                         const QStringList& after = {}) {
    createBenchDossier(c, path, false);
    SeedDossierRows(c);
    UpgradeSchema(c);
    if (c.InTransaction()) c.Commit();
    QStringList active;
    {
        fb::Query q(
            c,
            QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME IS NOT "
                           "NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"));
        for (q.Open(); !q.Eof(); q.Next()) active << q.FieldByIndex(0).AsString();
    }
    c.Commit();
    for (const QString& n : active) c.ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(n));
    c.Commit();
    for (const detail::Fill& f : fills) detail::runFill(c, f);
    for (const QString& sql : after) c.ExecuteImmediate(sql);
    c.Commit();
    for (const QString& n : active) c.ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(n));
    c.Commit();
    QStringList indexes;
    {
        fb::Query q(
            c, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (q.Open(); !q.Eof(); q.Next()) indexes << q.FieldByIndex(0).AsString();
    }
    c.Commit();
    for (const QString& i : indexes) c.ExecuteImmediate(QStringLiteral("SET STATISTICS INDEX %1").arg(i));
    c.Commit();
    finishFill(c, path);
}

// Runs `sql` with the parameters of `binds` that it holds and reads every
// field of every row; returns the row count.
inline int readEveryRow(fb::Connection& c, const QString& sql, const std::vector<fb::Binding>& binds = {}) {
    fb::Query q(c, sql);
    for (const fb::Binding& b : binds)
        if (q.HasParam(b.name)) q.ParamByName(b.name).AsVariant(b.value.value());
    int rows = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i) (void)q.FieldByIndex(i).AsVariant();
        ++rows;
    }
    return rows;
}

} // namespace bench
