#pragma once
// The rights of one user on many objects at once, for a window that asks about
// dozens of them (the report catalogue): one query instead of one per object,
// with the same rule as TDM::CanWrite.
#include <QHash>
#include <QString>
#include <optional>

namespace fb {
class Connection;
}

// The user's rights rows on every object whose name begins with `prefix`:
// object name (upper case) -> level of its first row (by ID_SECUR), the row
// TDM::CanRead and TDM::CanWrite read. None for the supervisor.
QHash<QString, int> RightLevels(fb::Connection& c, const QString& prefix, int userId);
// CanWrite's answer over levels read by RightLevels: the supervisor, no row,
// or level 2. No "Menu inconnu" check: these objects are not menu items.
bool WriteGranted(const QHash<QString, int>& levels, const QString& objectName);
// The write rule of one object's level (none: no row).
bool WriteLevelGrants(const std::optional<int>& level);

// The rights object of a report of the catalogue: "REPORT_" + its ID_RAPPORT.
QString ReportRightObject(qint64 reportId);
// What every report's right name begins with (to read them all at once).
QString ReportRightPrefix();
// The catalogue's rule for a report, over levels read by RightLevels with the
// prefix "REPORT_": the user may print it when he may write its object.
bool ReportGranted(const QHash<QString, int>& levels, qint64 reportId);
// The same rule for the catalogue's rows of RAPPORT code `code` (the report a
// window prints on its own): a row the user may not print refuses it; a
// dossier without such a row has nothing to refuse.
bool ReportCodeGranted(fb::Connection& c, const QString& code, int userId);
// Every road to a listing of the catalogue outside it (a window's print
// button) asks here first: for the session's user on the session's dossier,
// a report the catalogue would not list to him ends the action with the
// write refusal (DenyWrite), before anything is prepared.
void CheckReportRight(const QString& code);
