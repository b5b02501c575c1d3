#include "core/USession.h"
#include "core/WorkingContext.h"

const char* const kUserPasswordHashColumn = "PW_HASH";

QDate SessionToday() { return WC().SessionDate.isValid() ? WC().SessionDate : QDate::currentDate(); }
QDateTime SessionNow() { return QDateTime(SessionToday(), QTime::currentTime()); }
bool EnsureUserPasswordColumn(fb::Connection&) { return false; }
bool CheckSupervisorPassword(const QString&) { return false; }
bool CheckSupervisorChangePassword(const QString&) { return false; }
bool SetSupervisorPassword(const QString&) { return false; }
UserCheck CheckUserPassword(fb::Connection&, const QString&, const QString&) { return {}; }
void StoreUserPassword(fb::Connection&, int, const QString&) {}
