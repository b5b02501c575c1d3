// The data module: opening, creation and new-year seeding of the dossier's
// database, closing, and the database events it listens to.
#include "core/UDM.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <map>

#include "core/DossierLock.h"
#include "core/UDM_Internal.h"
#include "ui/UMsgBox.h"
#include "core/USchema.h"
#include "core/USchemaUpgrade.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "platform/SafeFiles.h"
#include "ui/MsgBoxDefault.h"
#include "fb/EventListener.h"
#include "fb/Query.h"

#if __has_include("core/UInfos.h")
#include <QLabel>
#include <QProgressBar>
#include "core/UInfos.h"
#include "platform/Busy.h"
#define NARDEX_HAVE_INFOS 1
#endif

QString CopyGeneratorList[30];
QString CopyIdFieldList[30];
QString CopyTriggerList[30];

namespace {

TDM* g_dm = nullptr;

// The table slots of the copy lists live with the helper routines (global.h).
QString* copyTables() { return CopyTableList; }

const QString kStatusKeyword = QStringLiteral("STATUT");

} // namespace

// ------------------------------------------------------------------ helpers

namespace dm_detail {

bool IsPlainName(const QString& name) {
    // \z, not $: "$" would also accept a name followed by a newline.
    static const QRegularExpression re(QStringLiteral("\\A[A-Z][A-Z0-9_$]{0,30}\\z"));
    return re.match(name).hasMatch();
}

const QString& CheckedName(const QString& name, const char* what) {
    if (!IsPlainName(name)) throw fb::Error(QString::fromUtf8(what) + QStringLiteral(" incorrect : ") + name);
    return name;
}

QString MessageOf(const std::exception& e) {
    if (auto* fe = dynamic_cast<const fb::Error*>(&e)) return fe->message();
    return QString::fromUtf8(e.what());
}

BusyInfo::BusyInfo(const QString& text, int steps) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
#ifdef NARDEX_HAVE_INFOS
    auto* w = new TfrmInfos();
    w->lInfos->setText(text);
    if (steps > 0) {
        w->pBar->setRange(0, steps);
        w->pBar->setValue(0);
        w->pBar->setVisible(true);
    }
    w->show();
    m_window = w;
#else
    Q_UNUSED(text);
    Q_UNUSED(steps);
#endif
    ProcessMessages(UserInput::Held);
}

BusyInfo::~BusyInfo() {
    delete m_window;
    QGuiApplication::restoreOverrideCursor();
    ProcessMessages(UserInput::Held);
}

void BusyInfo::step() {
#ifdef NARDEX_HAVE_INFOS
    if (auto* w = static_cast<TfrmInfos*>(m_window)) w->pBar->setValue(w->pBar->value() + 1);
#endif
    ProcessMessages(UserInput::Held);
}

void BusyInfo::progress(int done, int total) {
#ifdef NARDEX_HAVE_INFOS
    if (auto* w = static_cast<TfrmInfos*>(m_window)) {
        if (w->pBar->maximum() != total) w->pBar->setRange(0, total);
        w->pBar->setValue(done);
        if (!w->pBar->isVisible()) w->pBar->setVisible(true);
    }
#else
    Q_UNUSED(done);
    Q_UNUSED(total);
#endif
    ProcessMessages(UserInput::Held);
}

void BusyInfo::pause(int ms) {
    if (!m_window || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    ProcessMessagesFor(ms, UserInput::Held);
}

} // namespace dm_detail

using namespace dm_detail;

// ------------------------------------------------------------------ globals

namespace {

// The mark of the local year database each data module works on: kept while
// its connection is closed for a moment (backup, restore), given up when
// another database opens or the data module goes.
std::map<const TDM*, DossierLock>& dossierLocks() {
    static std::map<const TDM*, DossierLock> locks;
    return locks;
}
DossierLock& dossierLockOf(const TDM* dm) { return dossierLocks()[dm]; }

} // namespace

TDM* DM() { return g_dm; }
void SetDM(TDM* dm) { g_dm = dm; }

TDM::TDM(QObject* parent, bool connectNow) : QObject(parent) {
    setObjectName(QStringLiteral("DM"));
    if (!g_dm) g_dm = this;
    if (connectNow) OpenDatabase();
}

TDM::~TDM() {
    CloseDatabase();
    dossierLocks().erase(this);
    if (g_dm == this) g_dm = nullptr;
}

// ------------------------------------------------------------------ opening

namespace {

void stopPoint(const char* name) { StopPoint(name); }

// The build marker of a complete year that no user has been given yet.
constexpr int kBuiltWithoutAccount = 2;

// The state of a year database as its build left it.
enum class YearState {
    Complete, // built to the end (or made before the build marker existed)
    Interrupted, // a build that did not reach its last step
};

YearState yearState(fb::Connection& c) {
    YearState state = YearState::Complete;
    bool hasMarker = false;
    {
        // A database without any table of its own: its build stopped before
        // the first commit of the creation script.
        fb::Query q(c,
                    QStringLiteral("SELECT COUNT(*) AS NB, "
                                   "SUM(IIF(RDB$RELATION_NAME = 'T_YEAR_BUILD', 1, 0)) AS MARKER "
                                   "FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        q.Open();
        if (q.FieldByName(QStringLiteral("NB")).AsInteger() == 0) state = YearState::Interrupted;
        hasMarker = q.FieldByName(QStringLiteral("MARKER")).AsInteger() > 0;
    }
    if (state == YearState::Complete && hasMarker) {
        fb::Query q(c, QStringLiteral("SELECT FIRST 1 1 FROM T_YEAR_BUILD WHERE BUILD_STATE = 0"));
        q.Open();
        if (!q.Eof()) state = YearState::Interrupted;
    }
    if (c.InTransaction()) c.Commit();
    return state;
}

// A dated name beside `file` that no file holds yet.
QString datedNameBeside(const QString& file, const QString& what) {
    return FreeName(file + QLatin1Char('.') + what + QLatin1Char('-') +
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
}

// True when the folder of `database` holds no year database of its dossier
// yet, complete or not, nor anything kept of one: the first run of a new
// dossier.
bool firstRunOfDossier(const QString& database) {
    const QFileInfo fi(database);
    const QString name = fi.fileName();
    const int at = name.indexOf(QLatin1String("_NARDEX_"));
    const QString prefix = at > 0 ? name.left(at + 8) : name;
    const QStringList found = fi.absoluteDir().entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& f : found)
        // The marks that a program works on a file, or builds it, are no year.
        if (!f.endsWith(QLatin1String(".lock")) && !f.endsWith(QLatin1String(".verrou")) &&
            !f.contains(QLatin1String(".lock.")))
            return false;
    return true;
}

QString interruptedYearMessage(int year) {
    return QStringLiteral("La création de l'exercice ") + QString::number(year) +
        QStringLiteral(
               " avait été interrompue avant la fin.\rL'exercice va être créé à nouveau à partir de "
               "l'exercice précédent.");
}

// The file name part of a database name ("host:path" or a path).
QString databaseFilePart(const QString& database) {
    const int colon = database.indexOf(QLatin1Char(':'));
    // "C:/..." drive letters do not occur here; a "host:" prefix names a server.
    return colon > 1 ? database.mid(colon + 1) : database;
}

} // namespace

TDM::MissingYear TDM::decideMissingYear(const QString& database, const QString& preface) {
    const QString agreed = std::exchange(CreationAgreed, QString());
    const QFileInfo fi(database);
    const QDir dir = fi.absoluteDir();
    const QString name = fi.fileName();
    const QString year = QString::number(yearOfFile(database));

    // What a restore left beside the missing database: the file it replaced
    // (the newest first) and the restored one.
    QStringList left;
    for (const QString& f :
         dir.entryList({name + QStringLiteral(".avant-restauration-*")}, QDir::Files, QDir::Name | QDir::Reversed))
        if (!f.endsWith(QLatin1String(".partiel"))) left << dir.filePath(f);
    const int replacedCount = int(left.size());
    const QString restored = database + QStringLiteral(".restauration");
    if (QFileInfo(restored).isFile()) left << restored;
    if (!left.isEmpty()) {
        QString text = preface + QStringLiteral("La base de données de l'exercice ") + year +
            QStringLiteral(" est absente :\r") + database +
            QStringLiteral("\r\rUne restauration a laissé dans le même dossier :");
        for (int i = 0; i < left.size(); ++i)
            text += QStringLiteral("\r - ") + left[i] +
                (i < replacedCount ? QStringLiteral(" (la base de données remplacée par la restauration)")
                                   : QStringLiteral(" (la base restaurée)"));
        text += QStringLiteral("\r\rRemettre en place ") + left.first() + QStringLiteral(" ?");
        if (MsgBoxDefault(text, mtWarning, mbYesNo, mbYes) == mrYes) {
            if (RenameOver(left.first(), database)) return MissingYear::PutBack;
            LastError = QStringLiteral("Impossible de remettre en place ") + left.first() + QStringLiteral(" : ") +
                QString::fromLocal8Bit(std::strerror(errno));
            return MissingYear::Refused;
        }
        LastError = QStringLiteral("La base de données de l'exercice ") + year + QStringLiteral(" est absente : ") +
            database + QStringLiteral("\rRien n'a été créé ; les fichiers laissés par la restauration sont conservés.");
        return MissingYear::Refused;
    }

    if ((!agreed.isEmpty() && QFileInfo(agreed).absoluteFilePath() == fi.absoluteFilePath()) ||
        (preface.isEmpty() && firstRunOfDossier(database)))
        return MissingYear::Build;

    const WorkingContext& wc = WC();
    QString text = preface + QStringLiteral("L'exercice ") + year + QStringLiteral(" n'existe pas dans le dossier ") +
        wc.DossierCode + QStringLiteral(" :\r") + database;
    const int y = yearOfFile(database);
    const QString prefix = name.left(qMax(0, int(name.indexOf(QLatin1String("_NARDEX_")))));
    if (!prefix.isEmpty() && !QFileInfo::exists(dir.filePath(DossierDatabaseFileName(prefix, y - 1))) &&
        !QFileInfo::exists(dir.filePath(DossierDatabaseFileName(prefix, y + 1))))
        text += QStringLiteral("\rL'exercice ") + QString::number(y - 1) +
            QStringLiteral(" n'existe pas : la nouvelle base sera vide, sans utilisateurs ni droits.");
    text += QStringLiteral("\r\rLe créer ?");
    if (MsgBoxDefault(text, mtConfirmation, mbYesNo, mbNo) == mrYes) return MissingYear::Build;
    LastError = QStringLiteral("L'exercice ") + year + QStringLiteral(" n'a pas été créé : ") + database;
    return MissingYear::Refused;
}

bool TDM::OpenDatabase() {
    WorkingContext& wc = WC();
    if (NARDEX.IsOpen()) {
        // A second opening over a live connection is a programming error; the
        // connection is kept as it is.
        InfoBox(QStringLiteral("Base connectée à la conception !"));
        wc.DbConnected = true;
        return true;
    }
    LastError.clear();
    NewDatabaseThisStart = false;
    wc.DbConnected = false;
    const QString database = wc.DatabaseName;
    const bool local = wc.ServerAddress.trimmed().isEmpty();

    // A missing local year database is built here (never through a server),
    // but only when nothing a restore left stands in for it and the user
    // agrees, or at the first run of a new dossier.
    bool built = false;
    auto buildMissing = [&](const QString& preface) {
        const QString dir = wc.DossierDataDir.isEmpty() ? QFileInfo(database).absolutePath() : wc.DossierDataDir;
        if (!MakePrivateDir(dir)) {
            ErrorBox(QStringLiteral("Impossible de créer le dossier : ") + dir + QStringLiteral("\r"));
            return true;
        }
        switch (decideMissingYear(database, preface)) {
        case MissingYear::Refused: return false;
        case MissingYear::PutBack: return true;
        case MissingYear::Build: break;
        }
        if (!CreateYearDatabase(database)) return false;
        built = true;
        return true;
    };
    if (local && !database.isEmpty() && !QFileInfo::exists(database) && !buildMissing(QString())) return false;

    // A local year database that another program of this workstation works on:
    // the embedded engine would keep this one waiting on the file, silently.
    if (local && !database.isEmpty() && dossierLockOf(this).Acquire(database) == DossierLock::Result::InUse) {
        LastError = QStringLiteral("Le dossier ") + wc.DossierCode + QStringLiteral(" (exercice ") +
            QString::number(yearOfFile(database)) +
            QStringLiteral(") est déjà ouvert dans un autre programme sur ce poste.");
        return false;
    }
    try {
        NARDEX.Open(database, wc.DbUser, wc.DbPassword);
    } catch (const std::exception& e) {
        LastError = MessageOf(e);
        return false;
    }

    try {
        if (!built && yearState(NARDEX) == YearState::Interrupted) {
            // A build that was cut off (power cut, killed program) is never
            // taken as a year. A local one is moved aside under a dated name,
            // never deleted, and the year is built again when the user agrees.
            if (local) {
                NARDEX.Close();
                const QString aside = datedNameBeside(database, QStringLiteral("interrompu"));
                if (!MoveAside(database, aside)) {
                    LastError = QStringLiteral("La création de l'exercice ") + QString::number(yearOfFile(database)) +
                        QStringLiteral(
                                    " avait été interrompue avant la fin, et la base inachevée n'a pas pu être "
                                    "mise de côté : ") +
                        database;
                    return false;
                }
                const QString preface = QStringLiteral("La création de l'exercice ") +
                    QString::number(yearOfFile(database)) +
                    QStringLiteral(" avait été interrompue avant la fin.\rLa base inachevée est mise de côté sous le "
                                   "nom :\r") +
                    aside + QStringLiteral("\r\r");
                if (!buildMissing(preface)) return false;
            } else {
                // A server's files cannot be renamed from here: the cut-off
                // build is dropped there and made again.
                InfoBox(interruptedYearMessage(yearOfFile(database)));
                NARDEX.Drop();
                if (!CreateYearDatabase(database)) return false;
                built = true;
            }
            NARDEX.Open(database, wc.DbUser, wc.DbPassword);
        }
        // A year built just now has been upgraded already.
        if (!built) UpgradeSchema();
        SetupConnection();
    } catch (const std::exception& e) {
        LastError = MessageOf(e);
        m_events.reset();
        NARDEX.Close();
        wc.DbConnected = false;
        return false;
    }
    NewDatabaseThisStart = built;
    wc.DbConnected = NARDEX.IsOpen();
    return wc.DbConnected;
}

bool YearDatabaseComplete(fb::Connection& c) { return yearState(c) == YearState::Complete; }

int TDM::yearOfFile(const QString& database) const {
    // The year in the file name (characters 12 to 15 of "D01_NARDEX_2026.FDB"),
    // else the working year.
    const QString fileName = QFileInfo(databaseFilePart(database)).fileName();
    bool ok = false;
    const int fileYear = fileName.mid(11, 4).toInt(&ok);
    return ok ? fileYear : WC().ExerciseYear;
}

bool TDM::CreateYearDatabase(const QString& database) {
    LastError.clear();
    const bool local = WC().ServerAddress.trimmed().isEmpty();
    if (!local) {
        // The server's files cannot be renamed from here: the year is built in
        // place, and its build marker tells a complete year from a cut one.
        try {
            buildYear(database, database);
        } catch (const std::exception& e) {
            LastError = MessageOf(e);
            if (NARDEX.IsOpen()) {
                try {
                    NARDEX.Drop();
                } catch (...) {
                    NARDEX.Close();
                }
            }
            return false;
        }
        return true;
    }

    // Built beside its final name (same folder, so the rename is atomic) and
    // renamed only once complete: the year's own name never holds half a year.
    // Two programs building the same year take turns; the second finds it done.
    QLockFile lock(database + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        LastError = QStringLiteral("Impossible de réserver la création de la base : ") + database;
        return false;
    }
    if (QFileInfo::exists(database)) return true;
    const QString partial = database + QStringLiteral(".tmp");
    // What an interrupted attempt left is moved aside under a dated name.
    if (QFileInfo::exists(partial)) {
        const QString aside = datedNameBeside(database, QStringLiteral("interrompu"));
        if (!MoveAside(partial, aside)) {
            LastError = QStringLiteral("Impossible de mettre de côté le fichier : ") + partial;
            return false;
        }
        InfoBox(QStringLiteral("Une création interrompue de l'exercice ") + QString::number(yearOfFile(database)) +
                QStringLiteral(" avait laissé une base inachevée ; elle est mise de côté sous le nom :\r") + aside);
    }
    try {
        buildYear(partial, database);
        stopPoint("marked");
        if (!RenameOver(partial, database))
            throw fb::Error(QStringLiteral("Impossible de renommer la base de données : ") + partial);
        MakeDatabaseFileMode(database);
        stopPoint("renamed");
    } catch (const std::exception& e) {
        LastError = MessageOf(e);
        if (NARDEX.IsOpen()) NARDEX.Close();
        QFile::remove(partial);
        return false;
    }
    return true;
}

void TDM::buildYear(const QString& file, const QString& yearName) {
    WorkingContext& wc = WC();
    CreateDatabase(file);
    if (WC().ServerAddress.trimmed().isEmpty()) MakeDatabaseFileMode(file);
    NARDEX.Open(file, wc.DbUser, wc.DbPassword);
    UpgradeSchema();
    stopPoint("upgraded");

    // The neighbouring year of the same dossier, in the same folder, seeds the
    // new one: the year before, else the year after (a year created behind
    // the current one keeps its users, rights and master data too).
    const int newYear = yearOfFile(yearName);
    const bool local = WC().ServerAddress.trimmed().isEmpty();
    QString previousFile;
    for (const int neighbour : {newYear - 1, newYear + 1}) {
        const QString neighbourName = QFileInfo(databaseFilePart(yearName)).absolutePath() + QLatin1Char('/') +
            DossierDatabaseFileName(wc.DossierCode, neighbour);
        if (local) {
            if (QFileInfo::exists(neighbourName) &&
                QFileInfo(neighbourName).canonicalFilePath() != QFileInfo(yearName).canonicalFilePath()) {
                previousFile = neighbourName;
                break;
            }
            continue;
        }
        // On a server the neighbouring year is reached through it as well.
        const QString candidate = yearName.left(yearName.size() - databaseFilePart(yearName).size()) + neighbourName;
        fb::Connection probe;
        try {
            probe.Open(candidate, wc.DbUser, wc.DbPassword);
            previousFile = candidate;
            break;
        } catch (const fb::Error&) {}
    }
    if (!previousFile.isEmpty()) {
        fillNewYearCopyLists();
        CopyMasterData(previousFile,
                       QStringLiteral("Initialisation de l'exercice ") + QString::number(newYear) +
                           QStringLiteral(" en cours ... Patientez"));
        stopPoint("activated");
        checkNewYear(previousFile);
    }

    // The last step of the build: the opening date and the build marker in one
    // transaction. Until it commits the year counts as interrupted.
    {
        fb::Query q(NARDEX, QStringLiteral("UPDATE T_PARAMS SET DATE_OPENED=:DATE_OPENED"));
        q.ParamByName(QStringLiteral("DATE_OPENED")).AsDate(ServerDateTime().date());
        q.ExecSQL();
    }
    MarkYearBuilt(NARDEX);
    {
        // A year without any user (a new dossier) waits for its first account:
        // the login asks for MANAGER's password at every start until one is
        // stored.
        fb::Query q(NARDEX, QStringLiteral("SELECT FIRST 1 1 FROM T_USERS"));
        q.Open();
        if (q.Eof()) {
            q.Close();
            fb::Query mark(NARDEX, QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = :STATE"));
            mark.ParamByName(QStringLiteral("STATE")).AsInteger(kBuiltWithoutAccount);
            mark.ExecSQL();
        }
    }
    NARDEX.Commit();
    NARDEX.Close();
}

bool FirstAccountPending(fb::Connection& c) {
    {
        fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_YEAR_BUILD'"));
        q.Open();
        if (q.FieldByIndex(0).AsInteger() == 0) return false;
    }
    fb::Query q(c, QStringLiteral("SELECT FIRST 1 1 FROM T_YEAR_BUILD WHERE BUILD_STATE = :STATE"));
    q.ParamByName(QStringLiteral("STATE")).AsInteger(kBuiltWithoutAccount);
    q.Open();
    return !q.Eof();
}

void MarkFirstAccountPending(fb::Connection& c) {
    fb::Query q(c,
                QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = :STATE "
                               "WHERE NOT EXISTS (SELECT 1 FROM T_USERS)"));
    q.ParamByName(QStringLiteral("STATE")).AsInteger(kBuiltWithoutAccount);
    q.ExecSQL();
}

void FirstAccountStored(fb::Connection& c) {
    fb::Query q(c, QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = 1 WHERE BUILD_STATE = :STATE"));
    q.ParamByName(QStringLiteral("STATE")).AsInteger(kBuiltWithoutAccount);
    q.ExecSQL();
}


void TDM::SetupConnection() {
    WorkingContext& wc = WC();
    {
        fb::Query q(NARDEX, QStringLiteral("SELECT COUNT(*) AS NB FROM FDEPOT"));
        q.Open();
        wc.MultiDepot = q.FieldByName(QStringLiteral("NB")).AsInteger() > 1;
    }
    SeedWilayas(NARDEX); // only when FWIL is empty; commits

    bool hasCompany = false;
    {
        fb::Query q(NARDEX, QStringLiteral("SELECT FIRST 1 STATUT FROM FDOS"));
        q.Open();
        hasCompany = !q.Eof();
    }
    if (!hasCompany) {
        fb::Query q(NARDEX,
                    QStringLiteral("INSERT INTO FDOS (STATUT, RC, RIB, MF, AI, NIS, TIMBRE, LIB1, LIB2, LIB3) "
                                   "VALUES (:STATUT, :RC, :RIB, :MF, :AI, :NIS, :TIMBRE, :LIB1, :LIB2, :LIB3)"));
        q.ParamByName(kStatusKeyword).AsString(wc.CompanyStatut);
        q.ParamByName(QStringLiteral("RC")).AsString(QStringLiteral("R.C : "));
        q.ParamByName(QStringLiteral("RIB")).AsString(QStringLiteral("R.I.B : "));
        q.ParamByName(QStringLiteral("MF")).AsString(QStringLiteral("M.F : "));
        q.ParamByName(QStringLiteral("AI")).AsString(QStringLiteral("A.I : "));
        q.ParamByName(QStringLiteral("NIS")).AsString(QStringLiteral("N.I.S : "));
        q.ParamByName(QStringLiteral("TIMBRE")).AsString(QStringLiteral("0"));
        q.ParamByName(QStringLiteral("LIB1")).AsString(QString());
        q.ParamByName(QStringLiteral("LIB2")).AsString(QString());
        q.ParamByName(QStringLiteral("LIB3")).AsString(QString());
        q.ExecSQL();
    } else {
        fb::Query q(NARDEX, QStringLiteral("UPDATE FDOS SET STATUT=:STATUT"));
        q.ParamByName(kStatusKeyword).AsString(wc.CompanyStatut);
        q.ExecSQL();
    }
    NARDEX.Commit();

    // Events last: no handler runs against a half-opened database.
    m_events = std::make_unique<fb::EventListener>(
        NARDEX, QStringList{QStringLiteral("DISCONNECT"), QStringLiteral("FENT_CS UPDATED")});
    connect(m_events.get(), &fb::EventListener::EventReceived, this, &TDM::onEvent);
    wc.DbConnected = true;
}

void TDM::UpgradeSchema() {
    UpgradeNotes.clear();
    // A dossier that records the program's schema version is left alone.
    ::UpgradeSchemaWhenOlder(NARDEX, nullptr, &UpgradeNotes);
    if (NARDEX.InTransaction()) NARDEX.Commit();
    // The upgrade includes the users' password-hash column, so a new year has it
    // before the seeding copies T_USERS and its users can still log in there.
    ProcessMessages(UserInput::Held);
}

// ------------------------------------------------------------------ creation

void TDM::CreateDatabase(const QString& fileName) {
    BusyInfo info(QStringLiteral("Création de la base de données ..."), 0);
    fb::Connection c;
    // The password goes through the client API, never into a SQL text.
    c.Create(fileName, WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
    stopPoint("created");
    try {
        // The script's statements move the bar: the creation takes a while.
        CreateDossierSchema(c, [&info](int done, int total) { info.progress(done, total); });
        stopPoint("schema");
        // The report catalogue only: the wilayas are written at the first
        // opening when FWIL is still empty (a new year copies them instead).
        SeedReportCatalogue(c);
        if (c.InTransaction()) c.Commit();
    } catch (...) {
        // No half-built database file is left behind.
        try {
            c.Drop();
        } catch (...) {
            c.Close();
            QFile::remove(fileName);
        }
        throw;
    }
    c.Close();
    info.pause(2000);
}

// ------------------------------------------------------------------ seeding

void TDM::fillNewYearCopyLists() {
    struct Slot {
        const char* table;
        const char* generator;
        const char* idField;
        const char* trigger;
    };
    static const Slot slots[30] = {
        {"FCL", "GEN_ID_CLIENT", "ID_CLIENT", ""},
        {"FFR", "GEN_ID_FOUR", "ID_FOUR", ""},
        {"FWIL", "GEN_ID_FWIL", "ID_WIL", ""},
        {"FFAM", "", "", "FFAM_BI"},
        {"FFAM_FCL", "", "", "FFAM_FCL_BI"},
        {"FFAM_DEP", "", "", "FFAM_DEP_BI"},
        {"FCOM", "", "", "FCOM_BI"},
        {"FCHAUF", "", "", "FCHAUF_BI"},
        {"FCAMION", "", "", "FCAMION_BI"},
        {"FMARK", "", "", "FMARK_BI"},
        {"FDEPOT", "", "", "FDEPOT_BI"},
        {"FART", "GEN_ID_ART", "ID_ART", ""},
        {"REPORT", "", "", ""},
        {"FEMB", "", "", "FEMB_BI"},
        {"FDOS", "", "", ""},
        {"PV_CLT", "", "", ""},
        {"T_SECUR", "GEN_ID_SECUR", "ID_SECUR", ""},
        {"T_SECUR_CS", "GEN_ID_SECUR_CS", "ID_SECUR", ""},
        {"T_USERS", "GEN_ID_USERS", "ID_USER", ""},
        {"T_VENDORS", "GEN_ID_VENDORS", "ID_VENDOR", ""},
        {"T_GRID", "", "", ""},
        {"QTE_IN_DEPOT", "", "", ""},
        {"", "", "", ""},
        {"CODE_B", "", "", ""},
        {"T_OTHER_PRICE", "GEN_ID_PRICE", "ID_PRICE", ""},
        {"T_PROMO", "GEN_ID_PROMO", "ID_PROMO", ""},
        {"", "", "", ""},
        {"T_TIERS", "GEN_ID_TIERS", "ID_TIERS", ""},
        {"T_PARAMS", "", "", ""},
        {"T_NO_SERIE", "", "", ""},
    };
    QString* tables = copyTables();
    for (int i = 0; i < 30; ++i) {
        tables[i] = QString::fromLatin1(slots[i].table);
        CopyGeneratorList[i] = QString::fromLatin1(slots[i].generator);
        CopyIdFieldList[i] = QString::fromLatin1(slots[i].idField);
        CopyTriggerList[i] = QString::fromLatin1(slots[i].trigger);
    }
}

namespace {

qint64 generatorValue(fb::Connection& c, const QString& generator) {
    fb::Query q(c, QStringLiteral("SELECT GEN_ID(%1, 0) AS NUM FROM RDB$DATABASE").arg(generator));
    q.Open();
    return q.FieldByName(QStringLiteral("NUM")).AsInteger();
}

// The columns of a table that can be written (no computed ones), in order;
// empty when the table does not exist.
QStringList writableColumns(fb::Connection& c, const QString& table) {
    fb::Query q(c,
                QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) AS NAME FROM RDB$RELATION_FIELDS RF "
                               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                               "WHERE RF.RDB$RELATION_NAME = :TABLE_NAME AND F.RDB$COMPUTED_BLR IS NULL "
                               "ORDER BY RF.RDB$FIELD_POSITION"));
    q.ParamByName(QStringLiteral("TABLE_NAME")).AsString(table);
    q.Open();
    QStringList cols;
    for (; !q.Eof(); q.Next()) cols << q.FieldByName(QStringLiteral("NAME")).AsString();
    return cols;
}

QString quotedName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Copies every row of one table from the source into the target's open
// transaction, through the columns both tables have. Article and depot stock
// rows (FART, QTE_IN_DEPOT) start at zero stock, and the articles' entries and
// exits (QTE_IN, QTE_OUT) at zero: the year's opening stock puts its
// quantities in. Returns false when the source has no such table.
bool copyTable(fb::Connection& source, fb::Connection& target, const QString& table) {
    const QStringList sourceCols = writableColumns(source, table);
    if (sourceCols.isEmpty()) return false; // an older year without this table
    const QStringList targetCols = writableColumns(target, table);
    if (targetCols.isEmpty())
        throw fb::Error(QStringLiteral("La table ") + table + QStringLiteral(" est absente de la nouvelle base."));
    const QSet<QString> targetSet(targetCols.begin(), targetCols.end());
    QStringList common;
    for (const QString& c : sourceCols)
        if (targetSet.contains(c)) common << c;
    if (common.isEmpty()) return true;

    QStringList names, params;
    for (int i = 0; i < common.size(); ++i) {
        names << quotedName(common[i]);
        params << QStringLiteral(":P%1").arg(i + 1);
    }
    QStringList zeroColumns;
    if (table == QLatin1String("FART"))
        zeroColumns = {QStringLiteral("QT_ST"), QStringLiteral("QTE_IN"), QStringLiteral("QTE_OUT")};
    else if (table == QLatin1String("QTE_IN_DEPOT"))
        zeroColumns = {QStringLiteral("QT_ST")};
    QList<int> zeroed;
    for (const QString& column : zeroColumns) zeroed << int(common.indexOf(column));

    fb::Query read(source,
                   QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table);
    fb::Query write(target,
                    QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QStringLiteral(")"));
    read.Open();
    for (; !read.Eof(); read.Next()) {
        for (int i = 0; i < common.size(); ++i) {
            fb::Param& p = write.ParamByIndex(i);
            if (zeroed.contains(i))
                p.AsInteger(0);
            else
                p.AsVariant(read.FieldByIndex(i).AsVariant());
        }
        write.ExecSQL();
    }
    return true;
}

} // namespace

void TDM::restartGenerator(const QString& generator, qint64 value) { restartGeneratorOn(NARDEX, generator, value); }

void TDM::restartGeneratorOn(fb::Connection& target, const QString& generator, qint64 value) {
    // Generators only move forward: an id the database already holds is never
    // served again.
    const qint64 current = generatorValue(target, generator);
    if (value > current) {
        fb::Query q(
            target,
            QStringLiteral("SELECT GEN_ID(%1, %2) AS NUM FROM RDB$DATABASE").arg(generator).arg(value - current));
        q.Open();
    }
}

void TDM::CopyMasterData(const QString& sourceFileName, const QString& message) {
    CopyMasterData(NARDEX, sourceFileName, message);
}

void TDM::CopyMasterData(fb::Connection& target, const QString& sourceFileName, const QString& message) {
    if (!target.IsOpen()) throw fb::Error(QStringLiteral("La base de données n'est pas connectée."));
    const QString* tables = copyTables();
    // Every name is checked before anything is written.
    QStringList triggers;
    for (int i = 0; i < 30; ++i) {
        const QString t = tables[i].trimmed();
        if (t.isEmpty()) continue;
        CheckedName(t, "Nom de table");
        const QString g = CopyGeneratorList[i].trimmed();
        if (!g.isEmpty()) {
            CheckedName(g, "Nom de générateur");
            CheckedName(CopyIdFieldList[i].trimmed(), "Nom de colonne");
        }
    }
    for (const QString& tr : CopyTriggerList)
        if (!tr.trimmed().isEmpty()) triggers << CheckedName(tr.trimmed(), "Nom de déclencheur");

    BusyInfo info(message, 30);
    // The source is only read: nothing is changed in the previous year.
    fb::Connection source;
    source.Open(sourceFileName, WC().DbUser, WC().DbPassword);

    // What the target had pending belongs to the steps before the copy.
    if (target.InTransaction()) target.Commit();

    // Triggers that give copied rows new ids are switched off around the copy.
    // The engine applies a trigger's state when the change commits, so this
    // happens in its own short transaction, and the triggers are switched back
    // on whatever happens to the copy.
    QStringList switchedOff;
    {
        fb::Query q(target,
                    QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) AS NAME FROM RDB$TRIGGERS "
                                   "WHERE RDB$TRIGGER_NAME = :NAME AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"));
        for (const QString& tr : triggers) {
            q.ParamByName(QStringLiteral("NAME")).AsString(tr);
            q.Open();
            if (!q.Eof()) switchedOff << tr;
            q.Close();
        }
    }
    auto setTriggers = [&target, &switchedOff](bool active) {
        for (const QString& tr : switchedOff)
            target.ExecuteImmediate(QStringLiteral("ALTER TRIGGER ") + tr +
                                    (active ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE")));
        target.Commit();
    };
    auto restoreTriggers = [&target, &setTriggers]() {
        try {
            if (target.InTransaction()) target.Rollback();
            setTriggers(true);
        } catch (...) {
            try {
                target.Rollback();
            } catch (...) {}
        }
    };

    try {
        setTriggers(false);
        // The copy itself: one transaction on the new database.
        for (int i = 0; i < 30; ++i) {
            const QString table = tables[i].trimmed();
            if (!table.isEmpty()) {
                copyTable(source, target, table);
                if (table == QLatin1String("FART")) stopPoint("copying");
                const QString generator = CopyGeneratorList[i].trimmed();
                if (!generator.isEmpty()) {
                    fb::Query q(
                        target,
                        QStringLiteral("SELECT MAX(%1) AS ID_MAX FROM %2").arg(CopyIdFieldList[i].trimmed(), table));
                    q.Open();
                    restartGeneratorOn(target, generator, q.FieldByName(QStringLiteral("ID_MAX")).AsInteger());
                }
            }
            info.step();
        }
        // The code tables' generator continues after the previous year's value.
        restartGeneratorOn(target, QStringLiteral("GEN_ID_TABLE"),
                           generatorValue(source, QStringLiteral("GEN_ID_TABLE")));
        target.Commit();
        stopPoint("copied");
    } catch (...) {
        restoreTriggers();
        source.Close();
        throw;
    }
    source.Close();
    setTriggers(true);
    info.pause(200);
}

void TDM::checkNewYear(const QString& previousFile) {
    // Every table of the copy holds the previous year's rows, the id triggers
    // switched off for the copy are on again, and each generator stands at or
    // after the greatest id copied.
    const QString* tables = copyTables();
    fb::Connection source;
    source.Open(previousFile, WC().DbUser, WC().DbPassword);
    auto count = [](fb::Connection& c, const QString& table) {
        fb::Query q(c, QStringLiteral("SELECT COUNT(*) AS NB FROM ") + table);
        q.Open();
        return q.FieldByName(QStringLiteral("NB")).AsInteger();
    };
    for (int i = 0; i < 30; ++i) {
        const QString table = tables[i].trimmed();
        if (table.isEmpty() || writableColumns(source, table).isEmpty()) continue;
        if (count(NARDEX, table) != count(source, table))
            throw fb::Error(QStringLiteral("La copie de la table ") + table + QStringLiteral(" est incomplète."));
        const QString generator = CopyGeneratorList[i].trimmed();
        if (!generator.isEmpty()) {
            fb::Query q(NARDEX,
                        QStringLiteral("SELECT MAX(%1) AS ID_MAX FROM %2").arg(CopyIdFieldList[i].trimmed(), table));
            q.Open();
            if (generatorValue(NARDEX, generator) < q.FieldByName(QStringLiteral("ID_MAX")).AsInteger())
                throw fb::Error(QStringLiteral("Le générateur ") + generator + QStringLiteral(" est en retard."));
        }
    }
    source.Close();
    fb::Query q(NARDEX,
                QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) AS NAME FROM RDB$TRIGGERS "
                               "WHERE RDB$TRIGGER_NAME = :NAME AND RDB$TRIGGER_INACTIVE = 1"));
    for (const QString& tr : CopyTriggerList) {
        if (tr.trimmed().isEmpty()) continue;
        q.ParamByName(QStringLiteral("NAME")).AsString(tr.trimmed());
        q.Open();
        const bool inactive = !q.Eof();
        q.Close();
        if (inactive)
            throw fb::Error(QStringLiteral("Le déclencheur ") + tr.trimmed() + QStringLiteral(" est resté inactif."));
    }
}

// ------------------------------------------------------------------ closing

void TDM::logOffQuietly() {
    // Before the connection goes: the current user's open log-on records are
    // closed; a failure here does not stop the closing.
    try {
        if (NARDEX.InTransaction()) NARDEX.Rollback();
        QDateTime now;
        try {
            now = ServerDateTime();
        } catch (...) {
            now = SessionNow();
        }
        fb::Query q(NARDEX,
                    QStringLiteral("UPDATE T_LOGGING SET DATE_LOG_OFF=:DATE_LOG_OFF, TIME_LOG_OFF=:TIME_LOG_OFF "
                                   "WHERE ID_USER=:ID_USER AND PGM=:PGM AND DATE_LOG_OFF IS NULL"));
        q.ParamByName(QStringLiteral("DATE_LOG_OFF")).AsDate(now.date());
        q.ParamByName(QStringLiteral("TIME_LOG_OFF"))
            .AsTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        q.ParamByName(QStringLiteral("ID_USER")).AsInteger(WC().CurrentUserId);
        q.ParamByName(QStringLiteral("PGM")).AsString(QStringLiteral("F"));
        q.ExecSQL();
        NARDEX.Commit();
    } catch (...) {
        try {
            NARDEX.Rollback();
        } catch (...) {}
    }
}

void TDM::CloseDatabase() {
    m_events.reset();
    if (NARDEX.IsOpen()) {
        logOffQuietly();
        NARDEX.Close();
    }
    WC().DbConnected = false;
}

// ------------------------------------------------------------------ events

void TDM::onEvent(const QString& name, int count) {
    Q_UNUSED(count);
    if (name == QLatin1String("DISCONNECT"))
        handleForcedLogOff();
    else if (name == QLatin1String("FENT_CS UPDATED"))
        Q_EMIT TillTicketsChanged();
}

void TDM::handleForcedLogOff() {
    if (!NARDEX.IsOpen()) return;
    // Never inside a writing step (a message box of a step runs the event loop):
    // the request is looked at once the step has ended.
    if (m_writeDepth > 0 || m_inEvent) {
        QTimer::singleShot(200, this, &TDM::handleForcedLogOff);
        return;
    }
    m_inEvent = true;
    QString requester;
    bool found = false;
    try {
        qint64 requesterId = 0;
        {
            fb::Query q(
                NARDEX,
                QStringLiteral("SELECT ID_USER FROM T_LOG_OFF WHERE (PGM=:PGM) AND (ID_USER_LOGGED_OFF=:ID_USER)"));
            q.ParamByName(QStringLiteral("PGM")).AsString(QStringLiteral("F"));
            q.ParamByName(QStringLiteral("ID_USER")).AsInteger(WC().CurrentUserId);
            q.Open();
            found = !q.Eof();
            if (found) requesterId = q.FieldByName(QStringLiteral("ID_USER")).AsInteger();
        }
        if (found) {
            {
                fb::Query q(NARDEX, QStringLiteral("SELECT NOM, PRENOM FROM T_USERS WHERE ID_USER=:ID_USER"));
                q.ParamByName(QStringLiteral("ID_USER")).AsInteger(requesterId);
                q.Open();
                if (!q.Eof())
                    requester = q.FieldByName(QStringLiteral("NOM")).AsString() + QStringLiteral("  ") +
                        q.FieldByName(QStringLiteral("PRENOM")).AsString();
            }
            WriteStep([&] {
                fb::Query q(NARDEX,
                            QStringLiteral("DELETE FROM T_LOG_OFF WHERE ID_USER_LOGGED_OFF=:ID_USER AND PGM=:PGM"));
                q.ParamByName(QStringLiteral("ID_USER")).AsInteger(WC().CurrentUserId);
                q.ParamByName(QStringLiteral("PGM")).AsString(QStringLiteral("F"));
                q.ExecSQL();
            });
        }
    } catch (const std::exception&) {
        // The request stays in T_LOG_OFF; the next event looks again.
        found = false;
    }
    m_inEvent = false;
    if (found) Q_EMIT ForcedLogOff(requester);
}
