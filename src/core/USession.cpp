#include "core/USession.h"
#include "core/UDM.h"
#include "core/UDossier.h"
#include "core/UPasswords.h"
#include "core/USchemaUpgrade.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/IniFile.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <stdexcept>

const char* const kUserPasswordHashColumn = "PW_HASH";

namespace {

const QString kInstallSection = QStringLiteral("INSTALLATION");
const QString kSupervisorKey = QStringLiteral("SUPERVISOR_PASSWORD");
const char kSupervisorColumn[] = "SUPERVISOR_PW";
// The login's supervisor password an installation starts with: the setting's
// default, known to every reader of the manual.
const QString kBuiltInSupervisorPassword = QStringLiteral("/TEMIX/");
// The years before the open one that a server installation is asked for.
constexpr int kServerYearsLookedAt = 10;

// The dossier of the session, when one is open.
fb::Connection* sessionDossier() { return DM() && WC().DbConnected ? &DM()->NARDEX : nullptr; }

bool columnExists(fb::Connection& c, const char* table, const char* column) {
    fb::Query q(c,
                QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS "
                               "WHERE RDB$RELATION_NAME=:T AND RDB$FIELD_NAME=:F"));
    q.ParamByName(QStringLiteral("T")).AsString(QLatin1String(table));
    q.ParamByName(QStringLiteral("F")).AsString(QLatin1String(column));
    q.Open();
    return !q.Eof();
}

bool supervisorColumnExists(fb::Connection& c) { return columnExists(c, "T_PARAMS", kSupervisorColumn); }

// The supervisor's password the dossier keeps (hashed); empty when it keeps none.
QString dossierSupervisorHash(fb::Connection& c) {
    if (!supervisorColumnExists(c)) return QString();
    fb::Query q(c, QStringLiteral("SELECT FIRST 1 %1 FROM T_PARAMS").arg(QLatin1String(kSupervisorColumn)));
    q.Open();
    return q.Eof() || q.FieldByIndex(0).IsNull() ? QString() : q.FieldByIndex(0).AsString().trimmed();
}

// Keeps `hash` with the dossier, as one writing step (the settings row is
// written first when the dossier has none yet). False when it is not kept.
bool keepWithDossier(fb::Connection& c, const QString& hash) {
    if (!supervisorColumnExists(c)) {
        // A dossier opened without the upgrade's step.
        if (c.InTransaction()) c.Commit();
        AddSupervisorPasswordColumn(c);
        if (!supervisorColumnExists(c)) return false;
    }
    if (c.InTransaction()) c.Commit();
    bool hasRow = false;
    {
        fb::Query q(c, QStringLiteral("SELECT FIRST 1 1 FROM T_PARAMS"));
        q.Open();
        hasRow = !q.Eof();
    }
    if (!hasRow) SeedDossierSettings(c);
    qint64 rows = 0;
    auto write = [&] {
        fb::Query q(c, QStringLiteral("UPDATE T_PARAMS SET %1=:PW").arg(QLatin1String(kSupervisorColumn)));
        q.ParamByName(QStringLiteral("PW")).AsString(hash);
        rows = q.ExecSQL();
    };
    if (DM() && &DM()->NARDEX == &c) return DM()->WriteStep(write) && rows > 0;
    try {
        write();
        c.Commit();
    } catch (...) {
        if (c.InTransaction()) c.Rollback();
        throw;
    }
    return rows > 0;
}

// The databases of the open dossier's other years, the latest year first:
// locally the year files of its data folder; on a server, which lists no
// folder, the years around the open one that it answers for.
QStringList otherYearDatabases() {
    const WorkingContext& wc = WC();
    QList<int> years;
    if (wc.ServerAddress.trimmed().isEmpty()) {
        const QRegularExpression named(
            QStringLiteral("^%1_NARDEX_(\\d{4})\\.FDB$").arg(QRegularExpression::escape(wc.DossierCode)),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& name : QDir(wc.DossierDataDir).entryList(QDir::Files)) {
            const QRegularExpressionMatch m = named.match(name);
            if (m.hasMatch()) years << m.captured(1).toInt();
        }
    } else {
        for (int y = wc.ExerciseYear + 1; y >= wc.ExerciseYear - kServerYearsLookedAt; --y) years << y;
    }
    std::sort(years.begin(), years.end(), std::greater<int>());
    QStringList databases;
    for (const int y : years)
        if (y != wc.ExerciseYear) databases << YearDatabaseName(y);
    return databases;
}

// The supervisor's password another year of the dossier keeps: a year opened
// with none of its own (one older than the password's place in the dossier, a
// restored copy of one) asks for the password its dossier's other years keep.
QString otherYearsSupervisorHash() {
    for (const QString& database : otherYearDatabases()) {
        try {
            fb::Connection c;
            c.Open(AttachName(database), WC().DbUser, WC().DbPassword);
            const QString hash = dossierSupervisorHash(c);
            if (c.InTransaction()) c.Commit();
            c.Close();
            if (!hash.isEmpty()) return hash;
        } catch (const std::exception& e) {
            // A year that cannot be read (missing on the server, damaged) keeps nothing.
            qInfo().noquote() << "Exercice non lu pour le mot de passe du superviseur :" << database << e.what();
        }
    }
    return QString();
}

// Gives the dossier's other years that keep the supervisor's password the new
// one, so that none of them asks for the one replaced. The years it could not
// write, by their database.
QStringList keepInOtherYears(const QString& hash) {
    QStringList missed;
    for (const QString& database : otherYearDatabases()) {
        try {
            fb::Connection c;
            c.Open(AttachName(database), WC().DbUser, WC().DbPassword);
            // A year without the column gets it, with the other years' value,
            // at its own opening.
            if (supervisorColumnExists(c)) {
                fb::Query q(c, QStringLiteral("UPDATE T_PARAMS SET %1=:PW").arg(QLatin1String(kSupervisorColumn)));
                q.ParamByName(QStringLiteral("PW")).AsString(hash);
                q.ExecSQL();
            }
            c.Commit();
            c.Close();
        } catch (const std::exception& e) {
            // Missing on a server: no year there.
            if (!WC().ServerAddress.trimmed().isEmpty()) continue;
            qWarning().noquote() << "Mot de passe du superviseur non écrit dans" << database << ":" << e.what();
            missed << database;
        }
    }
    return missed;
}

// What the installation's setting holds: a hash, or a value an installer
// wrote in clear (hashed and written back here); empty when it holds none or
// one that cannot be typed (SupervisorSettingRefusal).
QString installationSupervisorHash() {
    IniFile ini(ProgramIniFile());
    const QString stored = ini.ReadString(kInstallSection, kSupervisorKey).trimmed();
    if (stored.isEmpty() || IsPasswordHash(stored)) return stored;
    const QString clear = stored.toUpper();
    if (clear.size() > kPasswordLength) return QString();
    const QString hash = HashPassword(clear);
    ini.WriteString(kInstallSection, kSupervisorKey, hash);
    return hash;
}

// The stored form of the supervisor's password: the year's own; else the
// one the dossier's other years keep, or the installation's, then kept with
// the year (so that every workstation of the dossier asks for it); else the
// built-in value's.
QString supervisorStored() {
    fb::Connection* dossier = sessionDossier();
    if (dossier) {
        const QString kept = dossierSupervisorHash(*dossier);
        if (!kept.isEmpty()) return kept;
        const QString otherYears = otherYearsSupervisorHash();
        if (!otherYears.isEmpty()) {
            keepWithDossier(*dossier, otherYears);
            return otherYears;
        }
    }
    const QString installed = installationSupervisorHash();
    if (installed.isEmpty()) return HashPassword(kBuiltInSupervisorPassword);
    if (dossier && !CheckPassword(kBuiltInSupervisorPassword, installed)) keepWithDossier(*dossier, installed);
    return installed;
}

} // namespace

QDate SessionToday() { return QDate::currentDate().addDays(WC().WorkstationDayOffset); }

QDateTime SessionNow() { return QDateTime(SessionToday(), QTime::currentTime()); }

bool SeedDossierSettings(fb::Connection& c) {
    // The dossier's own first row: never the settings of the dossier the
    // session was on before (a new year gets its row from the year it is
    // built from).
    const DossierSettings seed = DossierSettings::SeedValues(QDate::currentDate());
    BusyCursor busy;
    bool written = false;
    if (DM() && &DM()->NARDEX == &c) {
        const bool committed = DM()->WriteStep([&] { written = seed.SeedParams(c); });
        return committed && written;
    }
    try {
        written = seed.SeedParams(c);
        c.Commit();
    } catch (...) {
        if (c.InTransaction()) c.Rollback();
        throw;
    }
    return written;
}

bool LoadDossierSettings() {
    if (!DM() || !WC().DbConnected) return false;
    WorkingContext& wc = WC();
    fb::Connection& c = DM()->NARDEX;
    DossierSettings s = wc;
    if (!s.LoadFromParams(c)) {
        SeedDossierSettings(c);
        s.LoadFromParams(c);
    }
    // The session works with two decimals at least and a whole ceiling; the
    // settings window shows what is stored.
    s.AmountDecimals = std::max(2, s.AmountDecimals);
    s.StampCeiling = Money(s.StampCeiling.integerPart());
    s.LoadFromIni(IniFile(DossierIniFile()));
    wc.dossier() = s;
    return true;
}

bool ReloadDocumentSettings() {
    if (!DM() || !WC().DbConnected) return false;
    DossierSettings stored;
    if (!stored.LoadFromParams(DM()->NARDEX)) return false;
    WorkingContext& wc = WC();
    wc.DefaultPaymentMode = stored.DefaultPaymentMode;
    wc.StampFormula = stored.StampFormula;
    wc.StampCeiling = Money(stored.StampCeiling.integerPart());
    wc.AmountDecimals = std::max(2, stored.AmountDecimals);
    wc.StampDecimals = stored.StampDecimals;
    wc.MaxMargin = stored.MaxMargin;
    wc.DefaultClientId = stored.DefaultClientId;
    return true;
}

bool LoadSessionDossier() {
    if (!LoadDossierSettings()) return false;
    WorkingContext& wc = WC();
    if (wc.ListRowLimit < 1) wc.ListRowLimit = 500;
    if (wc.AmountDecimals < 2) wc.AmountDecimals = 2;
    LoadCompanyIdentity(DM()->NARDEX);
    return true;
}

bool EnsureUserPasswordColumn(fb::Connection& c) {
    auto exists = [&c] { return columnExists(c, "T_USERS", kUserPasswordHashColumn); };
    try {
        if (exists()) return true;
        // The schema upgrade's own step (a new database and every upgraded one
        // have the column; this covers a database opened without the upgrade).
        AddUserPasswordHashColumn(c);
        return exists();
    } catch (const fb::Error&) {
        if (c.InTransaction()) c.Rollback();
        // Another workstation may have added it meanwhile.
        try {
            return exists();
        } catch (const fb::Error&) {
            return false;
        }
    }
}

bool CheckSupervisorPassword(const QString& clear) {
    if (clear.trimmed().isEmpty()) return false; // the supervisor never has an empty password
    return CheckPassword(clear.trimmed().toUpper(), supervisorStored());
}

bool SupervisorPasswordIsBuiltIn() { return CheckPassword(kBuiltInSupervisorPassword, supervisorStored()); }

QString SupervisorSettingRefusal() {
    if (fb::Connection* dossier = sessionDossier(); dossier && !dossierSupervisorHash(*dossier).isEmpty())
        return QString(); // the dossier's own is the one asked for
    const QString stored = IniFile(ProgramIniFile()).ReadString(kInstallSection, kSupervisorKey).trimmed();
    if (stored.isEmpty() || IsPasswordHash(stored) || stored.size() <= kPasswordLength) return QString();
    return QStringLiteral(
               "Le mot de passe du superviseur écrit dans le fichier %1 a plus de %2 caractères : il ne peut pas "
               "être tapé et il est refusé.\rChoisissez-en un de %2 caractères au plus.")
        .arg(ProgramIniFile())
        .arg(kPasswordLength);
}

QString SupervisorPasswordRefusal(const QString& clear) {
    const QString pw = clear.trimmed().toUpper();
    if (pw.isEmpty()) return QStringLiteral("Veuillez choisir le mot de passe du superviseur !");
    if (pw == kBuiltInSupervisorPassword)
        return QStringLiteral("Ce mot de passe est celui livré avec le programme : choisissez-en un autre !");
    if (PasswordTooLong(pw)) return PasswordTooLongMessage(QStringLiteral("du superviseur"));
    return QString();
}

bool SetSupervisorPassword(const QString& clear) {
    if (!SupervisorPasswordRefusal(clear).isEmpty()) return false;
    const QString hash = HashPassword(clear.trimmed().toUpper());
    // Kept with the dossier, which every workstation reads; the installation's
    // setting takes it too, for the dossiers this program folder creates next.
    fb::Connection* dossier = sessionDossier();
    if (dossier && !keepWithDossier(*dossier, hash)) return false;
    if (dossier) {
        const QStringList missed = keepInOtherYears(hash);
        if (!missed.isEmpty())
            MsgBox(QStringLiteral("Le nouveau mot de passe du superviseur n'a pas pu être écrit dans ces "
                                  "exercices du dossier, qui demandent encore l'ancien :\r") +
                       missed.join(QLatin1Char('\r')),
                   mtWarning, mbOK);
    }
    return IniFile(ProgramIniFile()).WriteString(kInstallSection, kSupervisorKey, hash);
}

int NewUserId() {
    for (int tries = 0; tries < 10000; ++tries) {
        const qint64 id = DM()->GenId(QStringLiteral("GEN_ID_USERS"));
        if (id > 32767) break; // ID_USER is a small integer
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT 1 FROM T_USERS WHERE ID_USER=:ID_USER"));
        q.ParamByName(QStringLiteral("ID_USER")).AsInteger(id);
        q.Open();
        if (q.Eof()) return int(id);
    }
    throw std::runtime_error("Plus aucun identifiant d'utilisateur n'est disponible.");
}

void StoreUserPassword(fb::Connection& c, int userId, const QString& clear) {
    fb::Query q(c,
                QStringLiteral("UPDATE T_USERS SET PW=:PW, %1=:PW_HASH WHERE ID_USER=:ID_USER")
                    .arg(QLatin1String(kUserPasswordHashColumn)));
    q.ParamByName(QStringLiteral("PW")).AsString(QString());
    q.ParamByName(QStringLiteral("PW_HASH")).AsString(HashPassword(clear));
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
    q.ExecSQL();
}

UserCheck CheckUserPassword(fb::Connection& c, const QString& code, const QString& password) {
    UserCheck result;
    const QString typedCode = code.trimmed().toUpper();
    const QString typedPw = password.trimmed().toUpper();
    if (typedCode.isEmpty()) return result;
    EnsureUserPasswordColumn(c);

    struct Candidate {
        UserCheck info;
        QString clearPw, hash;
    };
    QVector<Candidate> rows;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT ID_USER, USER_ID, PW, %1 AS PW_HASH, NOM, PRENOM, TYPE_USER, IS_BLOQUED "
                                   "FROM T_USERS WHERE UPPER(TRIM(USER_ID))=:USER_ID ORDER BY ID_USER")
                        .arg(QLatin1String(kUserPasswordHashColumn)));
        q.ParamByName(QStringLiteral("USER_ID")).AsString(typedCode);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            // The stored code must be the typed one exactly, trailing blanks aside.
            if (q.FieldByName(QStringLiteral("USER_ID")).AsString().trimmed() != typedCode) continue;
            Candidate cd;
            cd.info.found = true;
            cd.info.id = int(q.FieldByName(QStringLiteral("ID_USER")).AsInteger());
            cd.info.type = int(q.FieldByName(QStringLiteral("TYPE_USER")).AsInteger());
            cd.info.lastName = q.FieldByName(QStringLiteral("NOM")).AsString().trimmed();
            cd.info.firstName = q.FieldByName(QStringLiteral("PRENOM")).AsString().trimmed();
            cd.info.blocked = q.FieldByName(QStringLiteral("IS_BLOQUED")).AsInteger() == 1;
            cd.clearPw = q.FieldByName(QStringLiteral("PW")).AsString().trimmed();
            cd.hash = q.FieldByName(QStringLiteral("PW_HASH")).AsString().trimmed();
            rows.push_back(cd);
        }
    }
    if (rows.isEmpty()) return result;

    for (const Candidate& cd : rows) {
        // A clear PW is newer than any hash (the hash empties PW): an older
        // program may have written it. Compared exactly, then hashed at once.
        const bool passed = !cd.clearPw.isEmpty() ? cd.clearPw == typedPw : CheckPassword(typedPw, cd.hash);
        if (!passed) continue;
        if (!cd.clearPw.isEmpty()) {
            if (DM() && &DM()->NARDEX == &c) {
                DM()->WriteStep([&] { StoreUserPassword(c, cd.info.id, typedPw); });
            } else {
                StoreUserPassword(c, cd.info.id, typedPw);
                c.Commit();
            }
        }
        result = cd.info;
        result.passed = true;
        return result;
    }
    result = rows.front().info;
    result.passed = false;
    return result;
}
