#pragma once
// Session helpers shared by the login, the users' windows and the settings:
// the session's "today", the dossier settings loaded at the session start, the
// supervisor's passwords and the hashed-password column of T_USERS.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace fb {
class Connection;
}

// "Today" for everything the session dates: the date chosen at the login, kept
// as the days between it and the workstation's own date
// (WC().WorkstationDayOffset; the workstation clock is never set). The server's
// clock is moved by its own offset (TDM::ServerDateTime), so both give the
// chosen date even when the two clocks disagree.
QDate SessionToday();
// SessionToday() with the workstation's current time of day.
QDateTime SessionNow();

// Loads the single T_PARAMS row and the dossier NARDEX.INI ([INFORMATIONS]) into
// the dossier settings of WC(), seeding the T_PARAMS row first when the table is
// empty. Fewer than two amount decimals are read as two, the stamp ceiling as
// its whole part. The session start calls it after each connection. Returns
// false when no database is connected.
bool LoadDossierSettings();
// The settings an invoice window reads again each time it opens and before
// each new document, so that what another workstation changed since this
// session's login holds here too: the default payment mode, the stamp duty's
// formula, ceiling (whole dinars) and decimals, the amount decimals (two at
// least), the maximum margin, and the default customer (none once another
// workstation deleted it). The session's other settings stay as loaded.
// False when no database is connected or the row is missing.
bool ReloadDocumentSettings();
// What every session works and prints with, loaded once the database is
// connected: the dossier's settings (LoadDossierSettings; at least 2 amount
// decimals, at least 1 listed document) and the company identity of FDOS
// (LoadCompanyIdentity). The session's start and the command line's printing
// (`nardex --pdf`) both load through it, so a paper prints the same either way.
// Returns false when no database is connected; a database error throws.
bool LoadSessionDossier();
// Writes the first T_PARAMS row from DossierSettings::SeedValues (opened today)
// when the table is empty, as one writing step; a row another workstation
// wrote meanwhile is kept. The session's settings (another dossier's, when the
// program switched dossiers) never enter it. No window is needed. True when
// this call wrote the row.
bool SeedDossierSettings(fb::Connection& c);

// Column of T_USERS holding the salted hash of a user's password (PW stays empty).
extern const char* const kUserPasswordHashColumn; // "PW_HASH"
// Makes sure T_USERS has the hash column: the creation script and the schema
// upgrade provide it; a database that still lacks it gets it through the
// upgrade's step (idempotent; commits the DDL). Returns false when it is missing
// and could not be added.
bool EnsureUserPasswordColumn(fb::Connection& c);

// The supervisor's password (the code MANAGER at the login) is kept hashed
// with the dossier (T_PARAMS.SUPERVISOR_PW), so every workstation and every
// program folder opening the dossier asks for the one chosen. A dossier that
// keeps none takes the installation's setting (SUPERVISOR_PASSWORD of
// [INSTALLATION] in the program NARDEX.INI, which an installer may write in
// clear: it is hashed at its first reading) and keeps it from then on; with
// neither, the built-in value stands until one is chosen.
bool CheckSupervisorPassword(const QString& clear);
// Replaces the supervisor's password (stored hashed, upper case) in the
// dossier open and in the installation's setting; false when it is refused
// (SupervisorPasswordRefusal) or cannot be written.
bool SetSupervisorPassword(const QString& clear);
// Why the installation's setting is not used: a value written in clear that
// is longer than a password field takes (kPasswordLength), so that it could
// never be typed. Empty when it is used, or when the dossier keeps its own.
QString SupervisorSettingRefusal();
// True while the login's supervisor password is still the one the program is
// delivered with (the setting's default): anyone who read the manual knows it.
bool SupervisorPasswordIsBuiltIn();
// Why a new supervisor password is refused (empty, or the delivered one);
// empty when it may be chosen.
QString SupervisorPasswordRefusal(const QString& clear);

// Result of checking a user code and a password against T_USERS.
struct UserCheck {
    bool found = false; // a row with that code exists
    bool passed = false; // the password matches
    int id = -1;
    int type = 1;
    QString lastName, firstName;
    bool blocked = false;
};
// Looks the code up in T_USERS (trailing blanks of the stored code ignored) and
// checks the password against the stored hash, or against an older clear PW.
// A clear password that passes is hashed at once (PW emptied, hash stored,
// committed).
UserCheck CheckUserPassword(fb::Connection& c, const QString& code, const QString& password);
// A new user id from GEN_ID_USERS; an id some row already holds (rows written
// without the generator) is skipped, since T_USERS has no key to refuse it.
int NewUserId();
// Stores a new password for a user: the hash in PW_HASH, PW emptied. No commit.
void StoreUserPassword(fb::Connection& c, int userId, const QString& clear);
