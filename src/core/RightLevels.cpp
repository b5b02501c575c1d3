/*
 * Reads a user's access levels from T_SECUR in one query and answers write and print questions
 * from the resulting map. RightLevels fills the map, WriteGranted looks a name up in it, and the
 * report functions build the name from ID_RAPPORT before asking. An object without a row is
 * granted, so a missing entry and level 2 give the same answer.
 */
#include "core/RightLevels.h"

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "ui/UMsgBox.h"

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
        // Rows arrive in ID_SECUR order, so the first one met for a name wins and later duplicates
        // are ignored.
        if (!levels.contains(name)) levels.insert(name, int(q.FieldByIndex(1).AsInteger()));
    }
    return levels;
}

bool WriteGranted(const QHash<QString, int>& levels, const QString& objectName) {
    if (WC().IsSupervisor) return true;
    // The lookup name is cut to 20 characters; "REPORT_" takes 7 of them, which leaves 13 for the
    // digits of the id.
    const auto it = levels.constFind(objectName.trimmed().toUpper().left(20));
    return WriteLevelGrants(it == levels.cend() ? std::nullopt : std::optional<int>(*it));
}

QString ReportRightPrefix() { return QStringLiteral("REPORT_"); }

QString ReportRightObject(qint64 reportId) { return ReportRightPrefix() + QString::number(reportId); }

bool ReportGranted(const QHash<QString, int>& levels, qint64 reportId) {
    return WriteGranted(levels, ReportRightObject(reportId));
}

bool ReportCodeGranted(fb::Connection& c, const QString& code, int userId) {
    if (WC().IsSupervisor) return true;
    const QHash<QString, int> levels = RightLevels(c, ReportRightPrefix(), userId);
    fb::Query q(c, QStringLiteral("SELECT ID_RAPPORT FROM RAPPORT WHERE RAPPORT = :CODE"));
    q.ParamByName(QStringLiteral("CODE")).AsString(code);
    for (q.Open(); !q.Eof(); q.Next())
        if (!ReportGranted(levels, q.FieldByIndex(0).AsInteger())) return false;
    return true;
}

void CheckReportRight(const QString& code) {
    if (!DM()) return;
    if (!ReportCodeGranted(DM()->NARDEX, code, WC().CurrentUserId)) DenyWrite();
}
