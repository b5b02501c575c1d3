// The data module's shared database services: commit and writing steps,
// generators, document numbers, the session clock, rights, log-on records, name
// look-ups, the in-house barcode, article use, depot stock rows, renumbering and
// the document navigation helpers.
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <memory>
#include <ibase.h>
#include <iberror.h>
#include <vector>

#include "core/UDM.h"
#include "core/NumberedHeaderWriter.h"
#include "core/RightLevels.h"
#include "core/USession.h"
#include "core/UDM_Internal.h"
#include "core/USchemaUpgrade.h"
#include "ui/UMsgBox.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Busy.h"

using namespace dm_detail;

namespace {

// LogOn writes this mark in T_LOGGING, and LogOff and IsLoggedOn filter on it. The three must
// share one value, or the open rows would no longer be found.
const QString kPgm = QStringLiteral("F");
// Stands for a row that was not found. MissingName() hands out the same text, so a caller can tell
// a failed look-up by comparing.
const QString kMissingName = QStringLiteral("????");

// Accepts ASCII digits only, because NewBarcode subtracts '0' from each character; digits of other
// scripts and the empty string give false.
bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

// ------------------------------------------------------------------ commit

bool TDM::Commit() {
    // True here only means that nothing has failed so far: the data is not committed until the
    // outermost WriteStep ends.
    if (m_writeDepth > 0) return true; // the enclosing step commits
    bool ok = true;
    try {
        NARDEX.Commit();
    } catch (const std::exception& e) {
        ok = false;
        MsgBox(MessageOf(e) + QStringLiteral("\r") + QStringLiteral("Les informations n'ont pas été enregistrées ! ") +
                   QStringLiteral("Elles ont été restaurées."),
               mtError, mbOK);
        // A rollback that fails as well is swallowed: the user already has the message, and the
        // caller learns of the failure from the false result.
        try {
            NARDEX.Rollback();
        } catch (...) {}
    }
    // Runs after a failed commit as well as after a good one, and only when the flag asks for it.
    if (m_messagesAtCommit) ProcessMessages(UserInput::Held);
    return ok;
}

// Runs the step and commits it as one unit. There are two ways to fail: an exception from the step
// is rolled back and thrown on, while a failed commit shows its own message and gives false. A
// caller that goes on after the write must therefore test the result. Nested calls do not raise
// m_writeDepth, so it is 0 or 1.
bool TDM::WriteStep(const std::function<void()>& step) {
    if (m_writeDepth > 0) { // nested: the outermost step decides
        step();
        return true;
    }
    ++m_writeDepth;
    try {
        step();
    } catch (...) {
        // Back to 0 before anything else: left at 1, every later step would count as nested and
        // would never be committed.
        m_writeDepth = 0;
        try {
            // The connection may be what failed, so it is tested first, and an error from the
            // rollback must not replace the one thrown on below.
            if (NARDEX.IsOpen() && NARDEX.InTransaction()) NARDEX.Rollback();
        } catch (...) {}
        throw;
    }
    // Has to come before Commit(), which does nothing while the depth is above 0.
    m_writeDepth = 0;
    return Commit();
}

const QString kWriteConflictMessage = QStringLiteral(
    "Un autre poste modifiait les mêmes données au même moment (document ou article).\r"
    "L'opération n'a pas été enregistrée : le document est resté tel qu'il était. Réessayez.");

// Tells the errors worth another attempt from the rest by the engine code alone, not by the
// message text. WriteStepRetried throws every other fb::Error straight on.
bool IsWriteConflict(const fb::Error& e) {
    const intptr_t c = e.gdsCode();
    return c == isc_update_conflict || c == isc_deadlock || c == isc_lock_conflict || c == isc_lock_timeout;
}

const QString kLockWaitText = QStringLiteral(
    "Un autre poste garde les données que cette opération écrit, dans une transaction qu'il n'a pas "
    "terminée (la console SQL, par exemple).\rAttente de la fin de sa transaction ...");

const QString kLockHeldMessage = QStringLiteral(
    "Un autre poste garde les données que cette opération écrit, dans une transaction qu'il n'a pas "
    "terminée (la console SQL, par exemple).\rL'opération n'a pas été enregistrée : réessayez lorsqu'il "
    "l'aura validée ou annulée.");

bool IsLockWait(const fb::Error& e) { return e.IsLockTimeout() || e.gdsCode() == isc_lock_timeout; }

// Runs the step again after a conflict, so the step may run several times and must not leave
// effects outside the database that add up. WriteStep has rolled back each failed run before the
// error arrives here. A commit that fails is not retried: Commit() reports it and false is
// returned. An empty `failure` selects the general conflict message.
bool TDM::WriteStepRetried(const std::function<void()>& step, const QString& failure) {
    if (m_writeDepth > 0) return WriteStep(step); // the outermost step is retried
    // A wait on a row another transaction keeps is not a moment's conflict:
    // the user sees that the step waits, and it ends after a few waits.
    // The engine tells a wait that ran out as a lock timeout, or (a row
    // another transaction updated) as an update conflict met after the whole
    // lock timeout.
    std::unique_ptr<BusyInfo> waiting;
    int lockWaits = 0;
    // A timeout of zero or less counts as one second, which keeps the limit tested below positive.
    const qint64 lockTimeoutMs = qint64(std::max(1, NARDEX.LockTimeout())) * 1000;
    for (int attempt = 1;; ++attempt) {
        // Started anew for each attempt, so that it measures this run alone and not the earlier
        // waits.
        QElapsedTimer took;
        took.start();
        try {
            return WriteStep(step);
        } catch (const fb::Error& e) {
            if (!IsWriteConflict(e)) throw;
            // The 200 ms are a margin for a wait that ends slightly early. With a timeout of 10 s,
            // an update conflict met after 9.8 s or more counts as a lock wait, and one met after
            // 50 ms as an ordinary conflict.
            if (IsLockWait(e) || took.elapsed() >= lockTimeoutMs - 200) {
                if (++lockWaits >= kLockWaitAttempts) {
                    qWarning().noquote() << "Attente de verrou abandonnée après" << lockWaits
                                         << "attentes :" << e.engineMessage();
                    // Only the text changes: the SQL and engine codes are passed on, so a caller
                    // can still recognise the kind of error.
                    throw fb::Error(kLockHeldMessage, e.sqlCode(), e.gdsCode());
                }
                // Created at the first wait and kept through the following attempts; the pointer
                // removes the window when the method returns or throws.
                if (!waiting) waiting = std::make_unique<BusyInfo>(kLockWaitText, 0);
                // No pause here, since the engine has already waited. The attempt counter still
                // rises, so lock waits also use up the attempts allowed for ordinary conflicts.
                continue;
            }
            if (attempt >= kWriteConflictAttempts) {
                qWarning().noquote() << "Conflit d'écriture après" << attempt << "essais :" << e.engineMessage();
                throw fb::Error(failure.isEmpty() ? kWriteConflictMessage : failure, e.sqlCode(), e.gdsCode());
            }
            // The other workstation's step ends meanwhile; the spacing grows
            // and varies so that two waiting workstations do not meet again.
            const int most = std::min(10 + 15 * attempt, 250);
            // bounded() leaves out its upper limit: the first pause is 5 to 24 ms, the second 5 to
            // 39 ms, and from the sixteenth attempt on 5 to 249 ms at most.
            QThread::msleep(QRandomGenerator::global()->bounded(5, most));
        }
    }
}

// ------------------------------------------------------------------ generators, numbers

qint64 TDM::GenId(const QString& generator) {
    // RDB$DATABASE holds exactly one row, so the generator advances once. Generators stand outside
    // transactions: a number taken by a step that is rolled back is not given again, and gaps are
    // normal. The name cannot be a bound parameter, hence the check.
    fb::Query q(NARDEX,
                QStringLiteral("SELECT GEN_ID(%1, 1) AS NUM FROM RDB$DATABASE")
                    .arg(CheckedName(generator, "Nom de générateur")));
    q.Open();
    return q.FieldByName(QStringLiteral("NUM")).AsInteger();
}

// Reads without reserving anything: two workstations that ask at the same moment can get the same
// number, so the result is a proposal until the header is inserted.
qint64 TDM::NextDocNumber(const QString& headerTable) {
    // The greatest numeric value among the numbers made of digits only; numbers
    // of another form are ignored (so "9999" then "10000" gives 10001). The
    // expression is the one the table's descending index is built on, so the
    // engine reads the greatest from the index.
    fb::Query q(NARDEX,
                QStringLiteral("SELECT MAX(%1) AS NEXT_NUM FROM %2")
                    .arg(DocNumberValueExpression(), CheckedName(headerTable, "Nom de table")));
    q.Open();
    // MAX over no rows still returns one row, holding null. That is the case met when no number is
    // made of digits only, and numbering then starts at 1.
    if (q.Eof() || q.FieldByName(QStringLiteral("NEXT_NUM")).IsNull()) return 1;
    return q.FieldByName(QStringLiteral("NEXT_NUM")).AsInteger() + 1;
}

QString TDM::InsertNumberedHeader(const QString& headerTable, const QVariantMap& values, const QString& number,
                                  bool typed, int width, const QString& takenMessage) {
    return NumberedHeaderWriter(*this, headerTable, width).insert(values, number, typed, takenMessage);
}

// ------------------------------------------------------------------ clock

QDateTime TDM::ServerDateTime() {
    // The server's clock is used so that workstations whose own clocks differ still record
    // comparable times.
    fb::Query q(NARDEX, QStringLiteral("SELECT CAST('NOW' AS TIMESTAMP) AS FB_DATE FROM RDB$DATABASE"));
    q.Open();
    QDateTime dt = q.FieldByName(QStringLiteral("FB_DATE")).AsDateTime();
    // Moves the day and keeps the time of day. LogOn, LogOff and IsLoggedOn all take their date
    // from here, so they agree with each other even when the offset is not 0.
    return dt.addDays(WC().SessionDayOffset);
}

QString TDM::ServerNow() { return ServerDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

// ------------------------------------------------------------------ rights

bool TDM::MenuExists(const QString& name) {
    // Without a look-up function every name counts as known, so checkMenuName stays silent.
    if (!MenuLookup) return true;
    return MenuLookup(name);
}

// Only informs about an unknown name; the right is worked out afterwards in the same way. Names
// that begin with "REP", in either case, are not checked.
void TDM::checkMenuName(const QString& objectName) {
    if (objectName.startsWith(QLatin1String("REP"), Qt::CaseInsensitive)) return;
    if (!MenuExists(objectName)) InfoBox(QStringLiteral("Menu inconnu ... ") + objectName);
}

// An empty result means that the user has no row for this object, which the callers treat
// differently from a stored level of 0. If there are several rows, the one with the lowest
// ID_SECUR decides.
std::optional<int> TDM::rightLevel(const QString& objectName, int userId) {
    fb::Query q(
        NARDEX,
        QStringLiteral("SELECT FIRST 1 TYPE_ACCES FROM T_SECUR WHERE ID_USER=:ID_USER AND OBJECT_NAME=:OBJECT_NAME "
                       "ORDER BY ID_SECUR"));
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
    // The stored names must have this same form: trimmed, upper case, 20 characters at most. Two
    // object names that share their first 20 characters therefore share one right.
    q.ParamByName(QStringLiteral("OBJECT_NAME")).AsString(objectName.trimmed().toUpper().left(20));
    q.Open();
    if (q.Eof()) return std::nullopt;
    return int(q.FieldByName(QStringLiteral("TYPE_ACCES")).AsInteger());
}

bool TDM::CanRead(const QString& objectName, int userId) {
    checkMenuName(objectName);
    if (WC().IsSupervisor) return true;
    const auto level = rightLevel(objectName, userId);
    // Reading is open by default: only a stored 0 refuses it, and a user without a row may read.
    return !level || *level != 0;
}

bool TDM::CanWrite(const QString& objectName, int userId) {
    checkMenuName(objectName);
    if (WC().IsSupervisor) return true;
    // The optional is passed on as it is, so the rule for a user without a row is also decided in
    // WriteLevelGrants.
    return WriteLevelGrants(rightLevel(objectName, userId));
}

bool TDM::HasDocRight(const QString& rightName, int userId) {
    if (WC().IsSupervisor) return true;
    const auto level = rightLevel(rightName, userId);
    // Stricter than CanRead: with a row, only level 1 grants. A stored 2 would let CanRead succeed
    // and be refused here. The name is not checked against the menus.
    return !level || *level == 1;
}

// ------------------------------------------------------------------ log-on records

void TDM::LogOn(int userId) {
    // Read once, so that the date and the time belong to the same instant; two readings could fall
    // on either side of midnight.
    const QDateTime now = ServerDateTime();
    WriteStep([&] {
        fb::Query q(
            NARDEX,
            QStringLiteral(
                "INSERT INTO T_LOGGING (ID_USER, DATE_LOG_ON, TIME_LOG_ON, PGM, ADR_IP, DATE_LOG_OFF, TIME_LOG_OFF) "
                "VALUES (:ID_USER, :DATE_LOG_ON, :TIME_LOG_ON, :PGM, :ADR_IP, :DATE_LOG_OFF, :TIME_LOG_OFF)"));
        // The null DATE_LOG_OFF is what marks the session as open: LogOff looks for it to close
        // the row, and IsLoggedOn to find the user. The workstation address is cut to 20
        // characters.
        q.Bind({{"ID_USER", userId},
                {"DATE_LOG_ON", now.date()},
                {"TIME_LOG_ON", WholeSeconds(now.time())},
                {"PGM", kPgm},
                {"ADR_IP", WC().WorkstationIP.left(20)},
                {"DATE_LOG_OFF", nullptr},
                {"TIME_LOG_OFF", nullptr}})
            .ExecSQL();
    });
}

// Closes all open rows of the user for this program, whatever their log-on date. Rows left open by
// a run that ended without logging off get the present date and time too.
void TDM::LogOff(int userId) {
    QDateTime now;
    try {
        now = ServerDateTime();
    } catch (const fb::Error&) {
        // A failed clock query does not stop the log-off: the session's own clock supplies the
        // time instead.
        now = SessionNow();
    }
    WriteStep([&] {
        fb::Query q(NARDEX,
                    QStringLiteral("UPDATE T_LOGGING SET DATE_LOG_OFF=:DATE_LOG_OFF, TIME_LOG_OFF=:TIME_LOG_OFF "
                                   "WHERE ID_USER=:ID_USER AND PGM=:PGM AND DATE_LOG_OFF IS NULL"));
        q.Bind({{"DATE_LOG_OFF", now.date()},
                {"TIME_LOG_OFF", WholeSeconds(now.time())},
                {"ID_USER", userId},
                {"PGM", kPgm}})
            .ExecSQL();
    });
}

// Records that the current user asks for another user's log-off. Unlike LogOn and LogOff it opens
// no WriteStep, so the commit is up to the caller.
void TDM::RequestLogOff(int loggedOffId, const QString& pgm, const QDateTime& at) {
    fb::Query q(NARDEX,
                QStringLiteral("INSERT INTO T_LOG_OFF (ID_USER, ID_USER_LOGGED_OFF, DATE_LOG_OFF, TIME_LOG_OFF, PGM) "
                               "VALUES (:ID_USER, :ID_USER_LOGGED_OFF, :DATE_LOG_OFF, :TIME_LOG_OFF, :PGM)"));
    q.Bind({{"ID_USER", WC().CurrentUserId},
            {"ID_USER_LOGGED_OFF", loggedOffId},
            {"DATE_LOG_OFF", at.date()},
            {"TIME_LOG_OFF", WholeSeconds(at.time())},
            {"PGM", pgm}})
        .ExecSQL();
}

// Counts only rows opened on the present session day. A row still open from an earlier day, such
// as one left by a run that never reached LogOff, does not make the user logged on.
bool TDM::IsLoggedOn(int userId) {
    const QDate today = ServerDateTime().date();
    fb::Query q(NARDEX,
                QStringLiteral("SELECT FIRST 1 ID_USER FROM T_LOGGING WHERE ID_USER=:ID_USER AND PGM=:PGM AND "
                               "DATE_LOG_ON=:DATE_LOG_ON AND DATE_LOG_OFF IS NULL"));
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
    q.ParamByName(QStringLiteral("PGM")).AsString(kPgm);
    q.ParamByName(QStringLiteral("DATE_LOG_ON")).AsDate(today);
    q.Open();
    return !q.Eof();
}

// ------------------------------------------------------------------ names

namespace {
// The statement must select the wanted name as its first column, since the value is read by
// position, and must use `param` as its one parameter.
QString lookUp(fb::Connection& c, const QString& sql, const QString& param, qint64 id) {
    fb::Query q(c, sql);
    q.ParamByName(param).AsInteger(id);
    q.Open();
    if (q.Eof()) return kMissingName;
    return q.FieldByIndex(0).AsString();
}
} // namespace

QString TDM::MissingName() { return kMissingName; }

// The flag has to match the origin of the id, because only the table it selects is searched.
QString TDM::PartyName(bool isSupplier, qint64 id) {
    if (isSupplier)
        return lookUp(NARDEX, QStringLiteral("SELECT NOM FROM FFR WHERE ID_FOUR=:ID_FOUR"), QStringLiteral("ID_FOUR"),
                      id);
    return lookUp(NARDEX, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT=:ID_CLIENT"), QStringLiteral("ID_CLIENT"),
                  id);
}

QString TDM::DriverName(qint64 id) {
    return lookUp(NARDEX, QStringLiteral("SELECT NOM FROM FCHAUF WHERE ID_CHAUF=:ID_CHAUF"), QStringLiteral("ID_CHAUF"),
                  id);
}

QString TDM::FamilyName(qint64 id) {
    return lookUp(NARDEX, QStringLiteral("SELECT LIBELLE FROM FFAM WHERE ID_FAM=:ID_FAM"), QStringLiteral("ID_FAM"),
                  id);
}

QString TDM::ArticleName(qint64 id) {
    return lookUp(NARDEX, QStringLiteral("SELECT DESIG FROM FART WHERE ID_ART=:ID_ART"), QStringLiteral("ID_ART"), id);
}

// ------------------------------------------------------------------ barcode

QString TDM::NewBarcode(qint64 articleId) {
    // "9898585" + five digits taken from the article id + the EAN-13 check
    // digit; the first such code no article carries yet, neither as its own
    // code nor as an extra one (CODE_B): a scanned code is looked up in both.
    QString part = QString::number(articleId).right(5);
    // Pads short ids and keeps the last five digits of long ones: 42 gives "00042" and 1234567
    // gives "34567". Articles can therefore start from the same part, which the loop below
    // settles.
    part = part.rightJustified(5, QLatin1Char('0'));
    // A short negative id keeps its minus sign (-42 gives "00-42"), which the check digit cannot
    // be computed from.
    if (!allDigits(part)) part = QStringLiteral("00001");
    fb::Query q(NARDEX,
                QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM FART WHERE CODE_B = :CODE_B) "
                               "OR EXISTS (SELECT 1 FROM CODE_B WHERE CODE_B = :CODE_B)"));
    // Enough turns to meet each part once. "00000" is tried only when the id itself gives it,
    // because the wrap goes back to 00001.
    for (int tries = 0; tries < 100000; ++tries) {
        const QString base = QStringLiteral("9898585") + part;
        int sum = 0;
        // Weights 1 and 3 alternate from the left. For 989858500042 the digits of weight 1 add up
        // to 32 and those of weight 3 to 26, so the sum is 32 + 78 = 110.
        for (int i = 0; i < 12; ++i) sum += (base[i].unicode() - '0') * (i % 2 == 0 ? 1 : 3);
        // The outer modulo turns 10 into 0 when the sum is a multiple of ten: 110 gives check
        // digit 0 and the code 9898585000420.
        const int check = (10 - sum % 10) % 10;
        const QString code = base + QString::number(check);
        q.ParamByName(QStringLiteral("CODE_B")).AsString(code);
        q.Open();
        const bool taken = !q.Eof();
        // The query is used again on the next turn with another code, so it is closed before the
        // parameter changes.
        q.Close();
        // Free at this moment only: nothing reserves the code until the caller stores it.
        if (!taken) return code;
        // Next part; after 99999 it wraps to 00001 (a code keeps 13 digits).
        int next = part.toInt() + 1;
        if (next > 99999) next = 1;
        part = QString::number(next).rightJustified(5, QLatin1Char('0'));
    }
    throw fb::Error(QStringLiteral("Aucun code barre interne n'est encore libre."));
}

// ------------------------------------------------------------------ articles, depots

bool TDM::ArticleIsUsed(qint64 articleId) {
    // Every document line, stock and serial-number table that names the article.
    static const char* const tables[] = {
        "FDET",     "FDET_H",     "MVT_STK",    "FDET_C",     "FDET_L",       "FDET_P",  "FDET_CS",
        "FDET_AF",  "FDET_AF_FR", "FDET_DP",    "FDET_C_CLT", "FDET_PC",      "FDET_TR", "FDET_TR_ATT",
        "FDET_TMP", "T_STK_INIT", "T_NO_SERIE", "CONSIGNE",   "QTE_IN_DEPOT",
    };
    // The tables present are listed first, because a query on a table this database does not have
    // would fail. The catalogue pads its names with blanks, hence the TRIM; without it contains()
    // would find none.
    QStringList existing;
    {
        fb::Query q(
            NARDEX,
            QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"));
        q.Open();
        for (; !q.Eof(); q.Next()) existing << q.FieldByName(QStringLiteral("NAME")).AsString();
    }
    for (const char* t : tables) {
        const QString table = QString::fromLatin1(t);
        if (!existing.contains(table)) continue;
        QString sql = QStringLiteral("SELECT FIRST 1 1 AS X FROM %1 WHERE ID_ART=:ID_ART").arg(table);
        // A depot row alone proves nothing, since EnsureDepotStockRow creates rows with quantity
        // 0. Only a quantity other than 0, negative included, counts as use.
        if (table == QLatin1String("QTE_IN_DEPOT")) sql += QStringLiteral(" AND QT_ST <> 0");
        fb::Query q(NARDEX, sql);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(articleId);
        q.Open();
        if (!q.Eof()) return true;
    }
    return false;
}

void TDM::EnsureDepotStockRow(qint64 articleId, qint64 depotId) {
    // Looks first, then inserts. Called inside another WriteStep, the new row belongs to that step
    // and disappears if it is rolled back.
    WriteStep([&] {
        fb::Query q(NARDEX,
                    QStringLiteral(
                        "SELECT COUNT(*) AS NB_ART FROM QTE_IN_DEPOT WHERE (ID_ART=:ID_ART) AND (ID_DEPOT=:ID_DEPOT)"));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(articleId);
        q.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(depotId);
        q.Open();
        // Leaves the lambda only: WriteStep then ends normally. An existing row keeps its
        // quantity.
        if (q.FieldByName(QStringLiteral("NB_ART")).AsInteger() >= 1) return;
        q.Close();
        fb::Query ins(
            NARDEX,
            QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (:ID_DEPOT, :ID_ART, :QT_ST)"));
        ins.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(depotId);
        ins.ParamByName(QStringLiteral("ID_ART")).AsInteger(articleId);
        ins.ParamByName(QStringLiteral("QT_ST")).AsInteger(0);
        try {
            ins.ExecSQL();
        } catch (const fb::Error& e) {
            // Another workstation wrote the same row meanwhile: it exists, which
            // is all that is asked. The failed statement alone is undone.
            if (e.gdsCode() != 335544665 /* unique key */ && e.gdsCode() != 335544349 /* no_dup */) throw;
        }
    });
}

// Numbers the lines of one document 1, 2, 3 ... in the order `ordered` gives. That query must
// return a NUM column and list lines of docId only, because its numbers are matched against this
// document. It is left closed.
void TDM::RenumberLines(fb::Query& ordered, const QString& lineTable, qint64 docId) {
    const QString table = CheckedName(lineTable, "Nom de table");
    // The old numbers in the wanted order, read before anything moves.
    std::vector<qint64> order;
    // Closed and opened again, so that the numbers come from a fresh reading and not from rows
    // fetched earlier.
    if (ordered.Active()) ordered.Close();
    ordered.Open();
    for (; !ordered.Eof(); ordered.Next()) order.push_back(ordered.FieldByName(QStringLiteral("NUM")).AsInteger());
    ordered.Close();

    WriteStep([&] {
        qint64 lo = 0, hi = 0;
        {
            fb::Query q(
                NARDEX,
                QStringLiteral("SELECT MIN(NUM) AS LO, MAX(NUM) AS HI FROM %1 WHERE ID_FACT=:ID_FACT").arg(table));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(docId);
            q.Open();
            // MAX is null when the document has no lines: nothing to renumber.
            if (q.FieldByName(QStringLiteral("HI")).IsNull()) return;
            lo = q.FieldByName(QStringLiteral("LO")).AsInteger();
            hi = q.FieldByName(QStringLiteral("HI")).AsInteger();
        }
        // Out of the way first: every line moves below both its old numbers and
        // the new ones (<= 0), so no unique (ID_FACT, NUM) key ever collides.
        const qint64 shift = std::max(hi, hi - lo + 1);
        {
            fb::Query q(NARDEX, QStringLiteral("UPDATE %1 SET NUM=NUM - :SHIFT WHERE (ID_FACT=:ID_FACT)").arg(table));
            q.ParamByName(QStringLiteral("SHIFT")).AsInteger(shift);
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(docId);
            q.ExecSQL();
        }
        fb::Query upd(NARDEX,
                      QStringLiteral("UPDATE %1 SET NUM=:NUM WHERE (NUM=:NUM1) AND (ID_FACT=:ID_FACT)").arg(table));
        qint64 next = 1;
        for (qint64 old : order) {
            upd.ParamByName(QStringLiteral("NUM")).AsInteger(next);
            upd.ParamByName(QStringLiteral("NUM1")).AsInteger(old - shift);
            upd.ParamByName(QStringLiteral("ID_FACT")).AsInteger(docId);
            if (upd.ExecSQL() > 0) ++next;
        }
        // Lines the query did not list keep their relative order after the others.
        std::vector<qint64> rest;
        {
            // Lines already placed have numbers from 1 up, so NUM<=0 finds exactly the ones left
            // over. All were moved by the same amount, which is why sorting by NUM restores their
            // old order. They are read completely before the updates change the column being
            // searched.
            fb::Query q(NARDEX,
                        QStringLiteral("SELECT NUM FROM %1 WHERE ID_FACT=:ID_FACT AND NUM<=0 ORDER BY NUM").arg(table));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(docId);
            q.Open();
            for (; !q.Eof(); q.Next()) rest.push_back(q.FieldByName(QStringLiteral("NUM")).AsInteger());
        }
        for (qint64 temp : rest) {
            upd.ParamByName(QStringLiteral("NUM")).AsInteger(next++);
            upd.ParamByName(QStringLiteral("NUM1")).AsInteger(temp);
            upd.ParamByName(QStringLiteral("ID_FACT")).AsInteger(docId);
            upd.ExecSQL();
        }
    });
}

// Parameters carry the names of their columns: fields ID and NOM for table T give "INSERT INTO T (
// ID, NOM ) VALUES ( :ID, :NOM )". A mode other than "I" gives an empty string, which the caller
// has to expect.
QString TDM::BuildInsertSQL(const QStringList& fields, const QString& table, const QString& mode) {
    if (mode != QLatin1String("I")) return QString();
    QStringList params;
    for (const QString& f : fields) params << QLatin1Char(':') + f;
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" ( ") + fields.join(QStringLiteral(", ")) +
        QStringLiteral(" ) VALUES ( ") + params.join(QStringLiteral(", ")) + QStringLiteral(" )");
}

// ------------------------------------------------------------------ navigation helpers

// Document numbers are ordered by their length first, then as text: zero-padded
// numbers of one width compare as before, and a number that outgrew its width
// ("10000" after "9999") still comes after the shorter ones.
qint64 TDM::FirstLastDocId(const QString& headerTable, const QString& idField, bool first) {
    // The direction goes on both sort keys; on one alone, the last document would be sought among
    // the wrong lengths or in the wrong text order.
    const QString dir = first ? QString() : QStringLiteral(" DESC");
    fb::Query q(NARDEX,
                QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE NOFACT IS NOT NULL "
                               "ORDER BY CHAR_LENGTH(TRIM(NOFACT))%3, NOFACT%3")
                    .arg(CheckedName(idField, "Nom de colonne"), CheckedName(headerTable, "Nom de table"), dir));
    q.Open();
    // 0 stands for "no document", here and in PriorNextDocId.
    if (q.Eof()) return 0;
    return q.FieldByIndex(0).AsInteger();
}

qint64 TDM::PriorNextDocId(const QString& headerTable, const QString& currentNo, const QString& direction) {
    // Answered before the name check, which would throw for a name that is not plain.
    if (headerTable.isEmpty()) return 0;
    const QString table = CheckedName(headerTable, "Nom de table");
    // "P" goes back; any other direction goes forward.
    const bool prior = direction == QLatin1String("P");
    const QString cmp = prior ? QStringLiteral("<") : QStringLiteral(">");
    const QString dir = prior ? QStringLiteral(" DESC") : QString();
    // From "9999" going forward, the longer "10000" matches the first condition. From "10000"
    // going back, shorter numbers match and the descending order puts the longest and greatest
    // first, so "9999" is found. The CAST gives the parameter a length of its own, equal to the
    // cut made below.
    fb::Query q(NARDEX,
                QStringLiteral("SELECT FIRST 1 ID_FACT FROM %1 WHERE (CHAR_LENGTH(TRIM(NOFACT)) %2 :LEN) OR "
                               "(CHAR_LENGTH(TRIM(NOFACT)) = :LEN AND TRIM(NOFACT) %2 CAST(:NOFACT AS VARCHAR(40))) "
                               "ORDER BY CHAR_LENGTH(TRIM(NOFACT))%3, NOFACT%3")
                    .arg(table, cmp, dir));
    // The length is taken from this trimmed and cut text, so both conditions compare the same
    // string. An empty number has length 0: forward then gives the first document and back gives
    // none.
    const QString no = currentNo.trimmed().left(40);
    q.ParamByName(QStringLiteral("LEN")).AsInteger(no.length());
    q.ParamByName(QStringLiteral("NOFACT")).AsString(no);
    q.Open();
    if (q.Eof()) return 0;
    return q.FieldByName(QStringLiteral("ID_FACT")).AsInteger();
}

Money TDM::SubTotalAbove(const QString& lineTable, qint64 docId, int lineNo) {
    // Sum of QTE x P_UNIT of the lines above, up to the previous sub-total line
    // (CTL "5", not included); before line discounts.
    fb::Query q(NARDEX,
                QStringLiteral("SELECT NUM, QTE, P_UNIT, CTL FROM %1 WHERE ID_FACT=:ID_FACT AND NUM<:NUM "
                               "ORDER BY NUM DESC")
                    .arg(CheckedName(lineTable, "Nom de table")));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(docId);
    q.ParamByName(QStringLiteral("NUM")).AsInteger(lineNo);
    q.Open();
    Money total;
    for (; !q.Eof(); q.Next()) {
        if (q.FieldByName(QStringLiteral("CTL")).AsString().trimmed() == QLatin1String("5")) break;
        total += q.FieldByName(QStringLiteral("QTE")).AsDecimal() * q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
    }
    return total;
}
