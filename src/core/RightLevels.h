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
