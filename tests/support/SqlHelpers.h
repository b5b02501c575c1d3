#pragma once
// One-value reads and plain statements for tests that look into a database
// directly, beside the code under test.
#include <QMap>
#include <QString>
#include <QStringList>
#include "fb/Connection.h"
#include "fb/Query.h"

namespace sqltest {

// How a read treats the connection's transaction.
enum class Read {
    InTransaction, // inside whatever transaction is running (sees its own writes)
    Fresh, // commits before and after: sees what the other attachments committed
};

inline void beginRead(fb::Connection& c, Read read) {
    if (read == Read::Fresh && c.InTransaction()) c.Commit();
}
inline void endRead(fb::Connection& c, Read read) {
    if (read == Read::Fresh && c.InTransaction()) c.Commit();
}

// The first column of the first row as an integer; -1 when there is no row or
// the value is NULL.
inline qint64 scalar(fb::Connection& c, const QString& sql, Read read = Read::InTransaction) {
    beginRead(c, read);
    fb::Query q(c, sql);
    q.Open();
    const qint64 v = q.Eof() || q.FieldByIndex(0).IsNull() ? -1 : q.FieldByIndex(0).AsInteger();
    q.Close();
    endRead(c, read);
    return v;
}

// The first column of the first row as text; "<none>" when there is no row.
inline QString text(fb::Connection& c, const QString& sql, Read read = Read::InTransaction) {
    beginRead(c, read);
    fb::Query q(c, sql);
    q.Open();
    const QString v = q.Eof() ? QStringLiteral("<none>") : q.FieldByIndex(0).AsString();
    q.Close();
    endRead(c, read);
    return v;
}

// The first column of every row, as text.
inline QStringList column(fb::Connection& c, const QString& sql) {
    QStringList v;
    fb::Query q(c, sql);
    for (q.Open(); !q.Eof(); q.Next()) v << q.FieldByIndex(0).AsString();
    return v;
}

// The current value of every generator of the database, by name.
inline QMap<QString, qint64> generatorValues(fb::Connection& c) {
    QMap<QString, qint64> v;
    const QStringList names = column(c,
                                     QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    for (const QString& g : names) v[g] = scalar(c, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(g));
    return v;
}

// Runs a statement with a RETURNING clause and commits it; returns the first
// value returned (0 when it returns nothing).
inline qint64 returning(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    q.ExecSQL();
    const qint64 v = q.FieldCount() > 0 ? q.FieldByIndex(0).AsInteger() : 0;
    q.Close();
    c.Commit();
    return v;
}

// Runs a statement and commits it.
inline void exec(fb::Connection& c, const QString& sql) {
    c.ExecuteImmediate(sql);
    c.Commit();
}

} // namespace sqltest
