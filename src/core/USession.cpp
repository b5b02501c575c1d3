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
#include <algorithm>
#include <stdexcept>

const char* const kUserPasswordHashColumn = "PW_HASH";

namespace {

const QString kInstallSection = QStringLiteral("INSTALLATION");
const QString kSupervisorKey = QStringLiteral("SUPERVISOR_PASSWORD");
const QString kSupervisorKey2 = QStringLiteral("SUPERVISOR_PASSWORD2");
// The login's supervisor password an installation starts with: the setting's
// default, known to every reader of the manual.
const QString kBuiltInSupervisorPassword = QStringLiteral("/TEMIX/");

// The stored form of a supervisor password; a missing or empty key takes the
// built-in value, and a value an installer typed in clear is replaced by its hash.
QString supervisorStored(const QString& key, const QString& builtIn) {
    IniFile ini(ProgramIniFile());
    QString stored = ini.ReadString(kInstallSection, key).trimmed();
    if (stored.isEmpty()) {
        stored = HashPassword(builtIn);
        ini.WriteString(kInstallSection, key, stored);
    } else if (!IsPasswordHash(stored)) {
        stored = HashPassword(stored.toUpper());
        ini.WriteString(kInstallSection, key, stored);
    }
    return stored;
}

bool checkSupervisor(const QString& key, const QString& builtIn, const QString& clear) {
    if (clear.isEmpty()) return false; // the supervisor never has an empty password
    return CheckPassword(clear.toUpper(), supervisorStored(key, builtIn));
}

} // namespace

QDate SessionToday() { return QDate::currentDate().addDays(WC().WorkstationDayOffset); }

QDateTime SessionNow() { return QDateTime(SessionToday(), QTime::currentTime()); }

bool SeedDossierSettings(fb::Connection& c, const QString& stampFormula) {
    DossierSettings seed = DossierSettings::SeedValues(QDate::currentDate());
    seed.StampFormula = stampFormula.trimmed();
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
        SeedDossierSettings(c, wc.StampFormula);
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

bool LoadSessionDossier() {
    if (!LoadDossierSettings()) return false;
    WorkingContext& wc = WC();
    if (wc.ListRowLimit < 1) wc.ListRowLimit = 500;
    if (wc.AmountDecimals < 2) wc.AmountDecimals = 2;
    LoadCompanyIdentity(DM()->NARDEX);
    return true;
}

bool EnsureUserPasswordColumn(fb::Connection& c) {
    auto exists = [&c] {
        fb::Query q(c,
                    QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME='T_USERS' AND RDB$FIELD_NAME=:F"));
        q.ParamByName(QStringLiteral("F")).AsString(QLatin1String(kUserPasswordHashColumn));
        q.Open();
        return !q.Eof();
    };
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
    return checkSupervisor(kSupervisorKey, kBuiltInSupervisorPassword, clear);
}

bool SupervisorPasswordIsBuiltIn() {
    return CheckPassword(kBuiltInSupervisorPassword, supervisorStored(kSupervisorKey, kBuiltInSupervisorPassword));
}

QString SupervisorPasswordRefusal(const QString& clear) {
    const QString pw = clear.trimmed().toUpper();
    if (pw.isEmpty()) return QStringLiteral("Veuillez choisir le mot de passe du superviseur !");
    if (pw == kBuiltInSupervisorPassword)
        return QStringLiteral("Ce mot de passe est celui livré avec le programme : choisissez-en un autre !");
    return QString();
}

bool CheckSupervisorChangePassword(const QString& clear) {
    return checkSupervisor(kSupervisorKey2, QStringLiteral("/DORAVI/"), clear);
}

bool SetSupervisorPassword(const QString& clear) {
    if (!SupervisorPasswordRefusal(clear).isEmpty()) return false;
    IniFile ini(ProgramIniFile());
    return ini.WriteString(kInstallSection, kSupervisorKey, HashPassword(clear.trimmed().toUpper()));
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
