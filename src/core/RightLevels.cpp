#include "core/RightLevels.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"

bool WriteLevelGrants(const std::optional<int>& level) { return !level || *level == 2; }

QHash<QString, int> RightLevels(fb::Connection& c, const QString& prefix, int userId) {
    QHash<QString, int> levels;
    if (WC().IsSupervisor) return levels;
    fb::Query q(c,
                QStringLiteral("SELECT OBJECT_NAME, TYPE_ACCES FROM T_SECUR WHERE ID_USER=:ID_USER AND "
                               "OBJECT_NAME STARTING WITH :PREFIX ORDER BY ID_SECUR"));
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
    q.ParamByName(QStringLiteral("PREFIX")).AsString(prefix.trimmed().toUpper());
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString name = q.FieldByIndex(0).AsString().trimmed();
        if (!levels.contains(name)) levels.insert(name, int(q.FieldByIndex(1).AsInteger()));
    }
    return levels;
}

bool WriteGranted(const QHash<QString, int>& levels, const QString& objectName) {
    if (WC().IsSupervisor) return true;
    const auto it = levels.constFind(objectName.trimmed().toUpper().left(20));
    return WriteLevelGrants(it == levels.cend() ? std::nullopt : std::optional<int>(*it));
}
