#pragma once
// Helpers of the data module's tests.
#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <ostream>
#include <memory>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "support/Rows.h"
#include "support/SavedWorkingContext.h"
#include "support/SqlHelpers.h"

#include "support/Printers.h"

namespace dmtest {

using sqltest::exec;
using sqltest::scalar;
using sqltest::text;

// A data module (not connected at creation) attached to an existing database.
inline std::unique_ptr<TDM> dmOn(const QString& path) {
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    return dm;
}

// Everything a database holds that the seeding must not touch: columns,
// rows (content), generator values and trigger states.
inline QMap<QString, QString> fingerprint(fb::Connection& c) {
    QMap<QString, QString> s;
    const QStringList tables =
        sqltest::column(c,
                        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    for (const QString& t : tables) {
        const QStringList cols = sqltest::column(
            c,
            QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) || ':' || TRIM(RDB$FIELD_SOURCE) FROM "
                           "RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' ORDER BY RDB$FIELD_POSITION")
                .arg(t));
        s[QStringLiteral("cols:") + t] = cols.join(QLatin1Char(','));
        const QStringList texts = rows::SortedTexts(c, QStringLiteral("SELECT * FROM ") + t);
        s[QStringLiteral("rows:") + t] =
            QString::number(texts.size()) + QLatin1Char(' ') +
            QString::fromLatin1(
                QCryptographicHash::hash(texts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    const QMap<QString, qint64> gens = sqltest::generatorValues(c);
    for (auto g = gens.cbegin(); g != gens.cend(); ++g)
        s[QStringLiteral("gen:") + g.key()] = QString::number(g.value());
    {
        fb::Query q(c,
                    QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), COALESCE(RDB$TRIGGER_INACTIVE, 0) "
                                   "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (q.Open(); !q.Eof(); q.Next())
            s[QStringLiteral("trigger:") + q.FieldByIndex(0).AsString()] = q.FieldByIndex(1).AsString();
    }
    c.Commit();
    return s;
}

// The T_PARAMS row, with 0 in every column that needs a value (in place of
// the one the dossier has).
inline void insertParamsRow(fb::Connection& c) {
    exec(c, QStringLiteral("DELETE FROM T_PARAMS"));
    rows::Insert(c, QStringLiteral("T_PARAMS"), {});
}

} // namespace dmtest
