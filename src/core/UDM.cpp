// The data module: opening, creation and new-year seeding of the dossier's
// database, closing, and the database events it listens to.
#include "core/UDM.h"
#include "core/YearOpenings.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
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
#include "platform/Busy.h"
#include "platform/FileLock.h"
#include "platform/SafeFiles.h"
#include "ui/MsgBoxDefault.h"
#include "fb/EventListener.h"
#include <firebird/Interface.h>
#include <ibase.h>
#include "fb/Query.h"

#if __has_include("core/UInfos.h")
#include <QLabel>
#include <QProgressBar>
#include "core/UInfos.h"
#include "platform/Busy.h"
#define NARDEX_HAVE_INFOS 1
#endif

QString CopyGeneratorList[kCopySlots];
QString CopyIdFieldList[kCopySlots];
QString CopyTriggerList[kCopySlots];

namespace {

TDM* g_dm = nullptr;

// The table slots of the copy lists live with the helper routines (global.h).
QString* copyTables() { return CopyTableList; }

const QString kStatusKeyword = QStringLiteral("STATUT");

// The active plain indexes (of no key or constraint) of the `count` tables
// named, by name.
QStringList plainIndexesOf(fb::Connection& c, const QString* tables, int count) {
    QStringList names;
    fb::Query q(c,
                QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I "
                               "WHERE I.RDB$RELATION_NAME = :TABLE_NAME AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 "
                               "AND COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$FOREIGN_KEY IS NULL "
                               "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS R "
                               "WHERE R.RDB$INDEX_NAME = I.RDB$INDEX_NAME) ORDER BY 1"));
    for (int i = 0; i < count; ++i) {
        const QString table = tables[i].trimmed();
        if (table.isEmpty()) continue;
        q.ParamByName(QStringLiteral("TABLE_NAME")).AsString(table);
        for (q.Open(); !q.Eof(); q.Next()) names << CheckedName(q.FieldByIndex(0).AsString(), "Nom d'index");
        q.Close();
    }
    if (c.InTransaction()) c.Commit();
    return names;
}

// Sets the indexes named active (the engine builds each from its table's rows)
// or inactive, each change committed.
void setIndexesActive(fb::Connection& c, const QStringList& names, bool active) {
    for (const QString& name : names) {
        c.ExecuteImmediate(QStringLiteral("ALTER INDEX ") + name +
                           (active ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE")));
        c.Commit();
    }
}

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

// How long a start waits for another program of this workstation that builds
// the same year.
constexpr int kYearBuildWaitMs = 60000;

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

namespace {

// A file of a year that stands aside, beside the year's name.
struct KeptYearFile {
    enum class Kind { Interrupted, Replaced, Restored };
    QString path;
    Kind kind = Kind::Interrupted;
    QDateTime when; // the date of its name, else of its last change
    YearContents contents;

    QString description() const {
        QString what;
        switch (kind) {
        case Kind::Interrupted: what = QStringLiteral("mise de côté après une création interrompue"); break;
        case Kind::Replaced: what = QStringLiteral("la base de données remplacée par la restauration"); break;
        case Kind::Restored: what = QStringLiteral("la base restaurée"); break;
        }
        return path + QStringLiteral(" (") + what + QStringLiteral("), du ") +
            when.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QStringLiteral(" : ") + YearContentsText(contents);
    }
};

// The date a kept name carries ("...-20260310-101500", maybe followed by
// "-2"), else the file's last change.
QDateTime dateOfKeptFile(const QFileInfo& file) {
    static const QRegularExpression stamp(QStringLiteral("-(\\d{8}-\\d{6})(-\\d+)?$"));
    const QRegularExpressionMatch m = stamp.match(file.fileName());
    if (m.hasMatch()) {
        const QDateTime named = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-hhmmss"));
        if (named.isValid()) return named;
    }
    return file.lastModified();
}

// The files of the year `database` that stand aside, the newest first (the
// restored copy, a working file of the restore, after the others).
QList<KeptYearFile> keptFilesOfYear(const QString& database) {
    const QFileInfo fi(database);
    const QDir dir = fi.absoluteDir();
    const QString name = fi.fileName();
    QList<KeptYearFile> kept;
    const auto add = [&](const QString& file, KeptYearFile::Kind kind) {
        const QFileInfo info(dir.filePath(file));
        if (!info.isFile() || info.isSymLink()) return;
        KeptYearFile k;
        k.path = info.absoluteFilePath();
        k.kind = kind;
        k.when = dateOfKeptFile(info);
        k.contents = YearContentsOfFile(k.path);
        kept << k;
    };
    for (const QString& f : dir.entryList({name + QStringLiteral(".interrompu-*")}, QDir::Files))
        add(f, KeptYearFile::Kind::Interrupted);
    for (const QString& f : dir.entryList({name + QStringLiteral(".avant-restauration-*")}, QDir::Files))
        if (!f.endsWith(QLatin1String(".partiel"))) add(f, KeptYearFile::Kind::Replaced);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const KeptYearFile& a, const KeptYearFile& b) { return a.when > b.when; });
    add(name + QStringLiteral(".restauration"), KeptYearFile::Kind::Restored);
    return kept;
}

} // namespace

namespace {

// What a cut-off operation left beside the local database `database`, which
// is in place and whose mark this program has just taken: the kept name of a
// restore that never replaced it (a second name of the live file, which would
// change with it), the copies of a restore or of a keeping that did not end,
// the marks of lock files that no program holds, and the partial files of
// killed writers. A restored copy offered back at this start (`offered`) stays.
void removeLeftoversOf(const QString& database, bool offered) {
    const QFileInfo fi(database);
    const QDir dir = fi.absoluteDir();
    const QString name = fi.fileName();
    struct stat live {};
    if (::stat(QFile::encodeName(database).constData(), &live) != 0) return;
    for (const QString& f : dir.entryList({name + QStringLiteral(".avant-restauration-*")}, QDir::Files)) {
        const QString path = dir.filePath(f);
        if (f.endsWith(QLatin1String(".partiel"))) {
            QFile::remove(path);
            continue;
        }
        struct stat kept {};
        if (::lstat(QFile::encodeName(path).constData(), &kept) == 0 && kept.st_dev == live.st_dev &&
            kept.st_ino == live.st_ino && ::unlink(QFile::encodeName(path).constData()) == 0)
            qWarning().noquote() << "Second nom de la base en service retiré (restauration interrompue) :" << path;
    }
    // The restored copy of a restore that stopped before it replaced the
    // database: the database in service was never changed, and the backup it
    // came from is where it was.
    const QString restored = database + QStringLiteral(".restauration");
    if (!offered && QFileInfo(restored).isFile() && QFile::remove(restored))
        qWarning().noquote() << "Copie d'une restauration interrompue retirée :" << restored;
    for (const QString& f : dir.entryList({QStringLiteral("*.lock"), QStringLiteral("*.verrou")}, QDir::Files))
        FileLock::RemoveWhenUnheld(dir.filePath(f));
    RemoveKilledWritersLeftovers(dir.absolutePath());
}

} // namespace

TDM::MissingYear TDM::decideMissingYear(const QString& database, const QString& preface) {
    const QString agreed = std::exchange(CreationAgreed, QString());
    const QFileInfo fi(database);
    const QDir dir = fi.absoluteDir();
    const QString name = fi.fileName();
    const QString year = QString::number(yearOfFile(database));

    // What stands aside of this year: a cut-off build, the database a restore
    // replaced, the restored one. None of it is ever replaced by an empty year
    // unnoticed: each is named with what it holds, and the newest that holds
    // documents is offered back first (a restore's leftovers are offered back
    // even without documents: they were complete years).
    const QList<KeptYearFile> kept = keptFilesOfYear(database);
    const KeptYearFile* offered = nullptr;
    for (const KeptYearFile& k : kept)
        if (k.contents.documents > 0) {
            offered = &k;
            break;
        }
    bool fromRestore = false;
    for (const KeptYearFile& k : kept)
        if (k.kind != KeptYearFile::Kind::Interrupted) {
            fromRestore = true;
            if (!offered) offered = &k;
            break;
        }
    QString keptList;
    for (const KeptYearFile& k : kept) keptList += QStringLiteral("\r - ") + k.description();
    if (offered) {
        QString text = preface + QStringLiteral("La base de données de l'exercice ") + year +
            QStringLiteral(" est absente :\r") + database +
            QStringLiteral("\r\rDes fichiers de cet exercice sont conservés dans le même dossier :") + keptList +
            QStringLiteral("\r\rRemettre en place ") + offered->path + QStringLiteral(" ?");
        if (MsgBoxDefault(text, mtWarning, mbYesNo, mbYes) == mrYes) {
            if (RenameOver(offered->path, database)) {
                m_putBack = database;
                return MissingYear::PutBack;
            }
            LastError = QStringLiteral("Impossible de remettre en place ") + offered->path + QStringLiteral(" : ") +
                SystemErrorInFrench(QString::fromLocal8Bit(std::strerror(errno)));
            return MissingYear::Refused;
        }
        LastError = QStringLiteral("La base de données de l'exercice ") + year + QStringLiteral(" est absente : ") +
            database +
            (fromRestore
                 ? QStringLiteral("\rRien n'a été créé ; les fichiers laissés par la restauration sont conservés.")
                 : QStringLiteral("\rRien n'a été créé ; les fichiers mis de côté sont conservés."));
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
    if (!keptList.isEmpty())
        text += QStringLiteral("\r\rFichiers de cet exercice mis de côté (aucun ne contient de pièce lisible) :") +
            keptList;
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
    m_putBack.clear();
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
    // Through this machine's server (a server installation), programs of this
    // workstation share the database as the workstations do.
    const bool throughServer = AttachName(database) != database;
    if (local && !database.isEmpty()) {
        DossierLock& mark = dossierLockOf(this);
        if (mark.Acquire(database) == DossierLock::Result::InUse && !throughServer) {
            LastError = QStringLiteral("Le dossier ") + wc.DossierCode + QStringLiteral(" (exercice ") +
                QString::number(yearOfFile(database)) +
                QStringLiteral(") est déjà ouvert dans un autre programme sur ce poste.");
            return false;
        }
        // No other program of this workstation works on this database now:
        // what a cut-off operation left beside it can go.
        if (mark.FreshlyTaken()) removeLeftoversOf(database, m_putBack == database);
    }
    try {
        // A year closing cut off in one of its steps left this year's forced
        // writes off: on again, and its file synced, before any work.
        if (local) RestoreForcedWrites(database);
        NARDEX.Open(AttachName(database), wc.DbUser, wc.DbPassword);
    } catch (const std::exception& e) {
        LastError = MessageOf(e);
        if (NARDEX.IsOpen()) NARDEX.Close();
        return false;
    }

    try {
        if (!built && yearState(NARDEX) == YearState::Interrupted) {
            const YearContents contents = YearContentsOf(NARDEX);
            if (contents.documents > 0) {
                // A database that holds documents was worked in, whatever its
                // build mark says: it is never set aside nor dropped on the
                // mark's word, locally or on a server. The user decides, unless
                // it was put back at this start on the user's own word.
                if (m_putBack != database && !keepInterruptedYear(database, contents)) {
                    NARDEX.Close();
                    return false;
                }
                fb::Query mark(NARDEX, QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = 1 WHERE BUILD_STATE = 0"));
                mark.ExecSQL();
                NARDEX.Commit();
            } else if (local) {
                // A build that was cut off (power cut, killed program) is never
                // taken as a year. A local one is moved aside under a dated
                // name, never deleted, and the year is built again when the
                // user agrees.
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
                NARDEX.Open(AttachName(database), wc.DbUser, wc.DbPassword);
            } else {
                // A server's files cannot be renamed from here: a cut-off build
                // that holds no document is dropped there and made again.
                InfoBox(interruptedYearMessage(yearOfFile(database)));
                try {
                    NARDEX.Drop();
                } catch (const fb::Error& e) {
                    qWarning().noquote() << "Suppression de l'exercice inachevé impossible :" << e.engineMessage();
                    if (NARDEX.IsOpen()) NARDEX.Close();
                    // Another attachment keeps the file: the engine says so
                    // as a lock conflict or an object in use.
                    const bool inUse =
                        IsWriteConflict(e) || e.engineMessage().contains(QLatin1String("in use"), Qt::CaseInsensitive);
                    LastError = QStringLiteral("La création de l'exercice ") + QString::number(yearOfFile(database)) +
                        QStringLiteral(
                                    " avait été interrompue avant la fin, et sa base inachevée n'a pas pu être "
                                    "créée à nouveau") +
                        (inUse ? QStringLiteral(" : elle est ouverte sur un autre poste.\rFermez le programme sur "
                                                "les autres postes, puis relancez-le ici.")
                               : QStringLiteral(" sur le serveur.")) +
                        QStringLiteral("\rRien n'a été modifié : ") + database;
                    return false;
                }
                if (!CreateYearDatabase(database)) return false;
                built = true;
                NARDEX.Open(AttachName(database), wc.DbUser, wc.DbPassword);
            }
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

bool TDM::keepInterruptedYear(const QString& database, const YearContents& contents) {
    const QString year = QString::number(yearOfFile(database));
    const QString text =
        QStringLiteral("La base de données de l'exercice ") + year +
        QStringLiteral(" porte la marque d'une création interrompue, mais elle contient ") +
        YearContentsText(contents) + QStringLiteral(" :\r") + database +
        QStringLiteral(
            "\r\rElle n'est ni supprimée ni remplacée.\rOui : l'ouvrir telle qu'elle est comme l'exercice ") +
        year + QStringLiteral(".\rNon : ne pas l'ouvrir et n'y rien modifier.\r\rOuvrir cette base ?");
    if (MsgBoxDefault(text, mtWarning, mbYesNo, mbYes) == mrYes) return true;
    LastError = QStringLiteral("L'exercice ") + year +
        QStringLiteral(
                    " n'a pas été ouvert : sa base de données porte la marque d'une création interrompue. Rien "
                    "n'a été modifié : ") +
        database;
    return false;
}

bool YearDatabaseComplete(fb::Connection& c) { return yearState(c) == YearState::Complete; }

YearContents YearContentsOf(fb::Connection& c) {
    // Each kind of document by its header table and its date.
    static const char* const kDocumentTables[][2] = {
        {"FENT", "DFACT"},       {"FENT_CS", "DFACT"}, {"FENT_L", "DFACT"},     {"FENT_P", "DFACT"},
        {"FENT_C_CLT", "DFACT"}, {"FENT_PC", "DFACT"}, {"FENT_AF", "DFACT"},    {"FENT_H", "DFACT"},
        {"FENT_C", "DFACT"},     {"FENT_DP", "DFACT"}, {"FENT_AF_FR", "DFACT"}, {"FVCR", "DATE_VCR"},
        {"FVFR", "DATE_VFR"},    {"FDEP", "DATE_DEP"}};
    YearContents contents;
    QSet<QString> present;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (q.Open(); !q.Eof(); q.Next()) present.insert(q.FieldByIndex(0).AsString());
    }
    for (const auto& [table, dateField] : kDocumentTables) {
        if (!present.contains(QLatin1String(table))) continue;
        // Table and column names are the constants above.
        fb::Query q(c,
                    QStringLiteral("SELECT COUNT(*) AS NB, MAX(%2) AS LAST_DATE FROM %1")
                        .arg(QLatin1String(table), QLatin1String(dateField)));
        q.Open();
        contents.documents += q.FieldByName(QStringLiteral("NB")).AsInteger();
        if (!q.FieldByName(QStringLiteral("LAST_DATE")).IsNull()) {
            const QDate last = q.FieldByName(QStringLiteral("LAST_DATE")).AsDate();
            if (!contents.lastDate.isValid() || last > contents.lastDate) contents.lastDate = last;
        }
    }
    if (c.InTransaction()) c.Commit();
    return contents;
}

YearContents YearContentsOfFile(const QString& file) {
    try {
        fb::Connection c;
        c.Open(AttachName(file), WC().DbUser, WC().DbPassword);
        YearContents contents = YearContentsOf(c);
        c.Close();
        return contents;
    } catch (const std::exception&) {
        YearContents unreadable;
        unreadable.readable = false;
        return unreadable;
    }
}

QString YearContentsText(const YearContents& contents) {
    if (!contents.readable) return QStringLiteral("illisible");
    if (contents.documents == 0) return QStringLiteral("aucune pièce");
    QString text = QString::number(contents.documents) + QStringLiteral(" pièce(s)");
    if (contents.lastDate.isValid())
        text += QStringLiteral(", la dernière du ") + contents.lastDate.toString(QStringLiteral("dd/MM/yyyy"));
    return text;
}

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
    // The lock is the system's: a program killed while it builds leaves a mark
    // that the next one takes over at once. A live builder is waited for a
    // while, never without an end.
    FileLock lock(database + QStringLiteral(".lock"));
    switch (lock.Lock(kYearBuildWaitMs, [] { ProcessMessages(UserInput::Held); })) {
    case FileLock::Result::Taken: break;
    case FileLock::Result::Failed:
        LastError = QStringLiteral("Impossible de réserver la création de la base : ") + database;
        return false;
    case FileLock::Result::Busy: {
        const qint64 pid = FileLock::WrittenPid(lock.FileName());
        LastError = QStringLiteral("L'exercice ") + QString::number(yearOfFile(database)) +
            QStringLiteral(" est en cours de création dans un autre programme sur ce poste") +
            (pid > 0 ? QStringLiteral(" (processus ") + QString::number(pid) + QLatin1Char(')') : QString()) +
            QStringLiteral(".\rRéessayez lorsque cette création sera terminée : ") + database;
        return false;
    }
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
        // Built with forced writes off (each of the schema's commits and each
        // page written beyond the cache would otherwise wait for the disk):
        // nobody uses the file before its rename, and an interrupted build is
        // set aside whole. Once built, its pages go to the disk and forced
        // writes are turned on, as every dossier has them, before the rename.
        buildYear(partial, database, false);
        makeDurable(partial);
        stopPoint("marked");
        if (!RenameOver(partial, database))
            throw fb::Error(QStringLiteral("Impossible de renommer la base de données : ") + partial);
        MakeDatabaseFileMode(database);
        stopPoint("renamed");
    } catch (const std::exception& e) {
        LastError = MessageOf(e);
        // A disk that filled up is said as such, naming the folder (the
        // engine's words go to the log); the partial year goes, nothing else
        // was changed.
        const auto* engine = dynamic_cast<const fb::Error*>(&e);
        if ((engine && TellsOfFullDisk(engine->engineMessage() + QLatin1Char(' ') + engine->message())) ||
            NoRoomLeft(partial))
            LastError = QStringLiteral(
                            "Le disque est plein : l'exercice %1 n'a pas pu être créé dans le dossier %2.\r"
                            "Rien n'a été changé ; libérez de la place sur ce disque, puis recommencez.")
                            .arg(yearOfFile(database))
                            .arg(QFileInfo(database).absolutePath());
        if (NARDEX.IsOpen()) NARDEX.Close();
        QFile::remove(partial);
        return false;
    }
    return true;
}

void TDM::buildYear(const QString& file, const QString& yearName, bool forcedWrites) {
    WorkingContext& wc = WC();
    CreateDatabase(file, forcedWrites);
    if (WC().ServerAddress.trimmed().isEmpty()) MakeDatabaseFileMode(file);
    NARDEX.Open(AttachName(file), wc.DbUser, wc.DbPassword);
    UpgradeSchema();
    stopPoint("upgraded");

    // The neighbouring year of the same dossier, in the same folder, seeds the
    // new one: the year before, else the year after (a year created behind
    // the current one keeps its users, rights and master data too).
    const int newYear = yearOfFile(yearName);
    const bool local = WC().ServerAddress.trimmed().isEmpty();
    QString previousFile;
    int sourceYear = 0;
    for (const int neighbour : {newYear - 1, newYear + 1}) {
        sourceYear = neighbour;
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
        // A year built under its working name is read by nobody before its
        // rename: the copied tables' plain indexes are built once, from all
        // their rows, when the copy is in, rather than kept row by row.
        const QStringList deferred =
            file != yearName ? plainIndexesOf(NARDEX, copyTables(), kCopySlots) : QStringList();
        setIndexesActive(NARDEX, deferred, false);
        CopyMasterData(previousFile,
                       QStringLiteral("Initialisation de l'exercice ") + QString::number(newYear) +
                           QStringLiteral(" en cours ... Patientez"));
        setIndexesActive(NARDEX, deferred, true);
        stopPoint("activated");
        checkNewYear();
        openNewYear(previousFile);
        // Made from the year before: its openings are that year's closing's
        // to write, provisional until then.
        if (sourceYear == newYear - 1) {
            SetPendingOpenings(NARDEX, OpeningsAll);
            NARDEX.Commit();
        }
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

void TDM::CreateDatabase(const QString& fileName, bool forcedWrites) {
    BusyInfo info(QStringLiteral("Création de la base de données ..."), 0);
    fb::Connection c;
    if (!forcedWrites) c.SetForcedWrites(false);
    // The password goes through the client API, never into a SQL text.
    c.Create(AttachName(fileName), WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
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

bool SetForcedWrites(const QString& fileName, bool on, QString* failure) {
    // One attachment of the embedded engine asking for forced writes on or off
    // sets them in the header; attachments already open follow at once.
    Firebird::ThrowStatusWrapper st(fb::Connection::master()->getStatus());
    Firebird::IXpbBuilder* dpb = nullptr;
    Firebird::IProvider* provider = fb::Connection::master()->getDispatcher();
    bool done = false;
    try {
        dpb = fb::Connection::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        const QByteArray user = WC().DbUser.toUtf8(), password = WC().DbPassword.toUtf8();
        if (!user.isEmpty()) dpb->insertString(&st, isc_dpb_user_name, user.constData());
        if (!password.isEmpty()) dpb->insertString(&st, isc_dpb_password, password.constData());
        dpb->insertInt(&st, isc_dpb_force_write, on ? 1 : 0);
        Firebird::IAttachment* att = provider->attachDatabase(&st, AttachName(fileName).toLocal8Bit().constData(),
                                                              dpb->getBufferLength(&st), dpb->getBuffer(&st));
        att->detach(&st);
        done = true;
    } catch (const Firebird::FbException& e) {
        if (failure) *failure = fb::Error::fromStatus(e.getStatus()).message();
    }
    if (dpb) dpb->dispose();
    provider->release();
    st.dispose();
    return done;
}

bool ForcedWritesOn(fb::Connection& c) {
    const bool started = !c.InTransaction();
    bool on = false;
    {
        fb::Query q(c, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
        q.Open();
        on = !q.Eof() && q.FieldByIndex(0).AsInteger() == 1;
    }
    if (started) c.Commit();
    return on;
}

void MakeDurable(const QString& fileName) {
    // The engine has handed every page written so far to the system (the
    // build's last attachment closed, or a commit): forced writes are set on
    // in the header, then the file goes to the disk whole.
    if (!SetForcedWrites(fileName, true))
        throw fb::Error(QStringLiteral("Impossible d'activer les écritures forcées de la base de données : ") +
                        fileName);
    if (!SyncFile(fileName))
        throw fb::Error(QStringLiteral("Impossible d'écrire la base de données sur le disque : ") + fileName);
}

void TDM::makeDurable(const QString& fileName) { MakeDurable(fileName); }

QString UnsyncedMark(const QString& fileName) { return fileName + QStringLiteral(".ecriture-en-cours"); }

bool LowerForcedWrites(const QString& fileName, QString* failure) {
    const QString mark = UnsyncedMark(fileName);
    if (!WritePrivateFile(mark, QByteArrayLiteral("forced writes off\n"))) {
        if (failure) *failure = QStringLiteral("impossible d'écrire la marque ") + mark;
        return false;
    }
    if (SetForcedWrites(fileName, false, failure)) return true;
    QFile::remove(mark);
    return false;
}

void RestoreForcedWrites(const QString& fileName) {
    const QString mark = UnsyncedMark(fileName);
    if (!QFileInfo::exists(mark)) return;
    MakeDurable(fileName);
    QFile::remove(mark);
}

// ------------------------------------------------------------------ seeding

void TDM::fillNewYearCopyLists() {
    struct Slot {
        const char* table;
        const char* generator;
        const char* idField;
        const char* trigger;
    };
    static const Slot slots[kCopySlots] = {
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
        {"RAPPORT", "", "", "RAPPORT_BI"},
        {"FEMB", "", "", "FEMB_BI"},
        {"FDOS", "", "", ""},
        {"PV_CLT", "", "", ""},
        {"T_SECUR", "GEN_ID_SECUR", "ID_SECUR", ""},
        {"T_SECUR_CS", "GEN_ID_SECUR_CS", "ID_SECUR", ""},
        {"T_USERS", "GEN_ID_USERS", "ID_USER", ""},
        {"T_VENDORS", "GEN_ID_VENDORS", "ID_VENDOR", ""},
        {"T_GRID", "", "", ""},
        {"QTE_IN_DEPOT", "", "", ""},
        {"T_QUOTA_CLT", "", "", ""},
        {"CODE_B", "", "", ""},
        {"T_OTHER_PRICE", "GEN_ID_PRICE", "ID_PRICE", ""},
        {"T_PROMO", "GEN_ID_PROMO", "ID_PROMO", ""},
        {"T_RACCOURCIS", "GEN_ID_RACCOURCIS", "ID_RACC", ""},
        {"T_TIERS", "GEN_ID_TIERS", "ID_TIERS", ""},
        {"T_PARAMS", "", "", ""},
        {"T_NO_SERIE", "", "", ""},
        {"T_SMALL_GOND", "", "", ""},
        {"", "", "", ""},
    };
    QString* tables = copyTables();
    for (int i = 0; i < kCopySlots; ++i) {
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

} // namespace

QStringList WritableColumns(fb::Connection& c, const QString& table) {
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

namespace {

QStringList writableColumns(fb::Connection& c, const QString& table) { return WritableColumns(c, table); }

QString quotedName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Copies every row of one table from the source into the target's open
// transaction, through the columns both tables have. Article and depot stock
// rows (FART, QTE_IN_DEPOT) start at zero stock, and the articles' entries and
// exits (QTE_IN, QTE_OUT) at zero: the year's opening stock puts its
// quantities in. Returns false when the source has no such table; throws when
// a row read was not written.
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
    qint64 rows = 0, written = 0;
    for (; !read.Eof(); read.Next()) {
        for (int i = 0; i < common.size(); ++i) {
            fb::Param& p = write.ParamByIndex(i);
            if (zeroed.contains(i))
                p.AsInteger(0);
            else
                p.AsVariant(read.FieldByIndex(i).AsVariant());
        }
        ++rows;
        written += write.ExecSQL();
    }
    // Every row of the previous year is in the new one, as the engine counts
    // what it wrote (no table is read again to count it).
    if (written != rows)
        throw fb::Error(QStringLiteral("La copie de la table ") + table + QStringLiteral(" est incomplète."));
    return true;
}

} // namespace

namespace {

bool hasRows(fb::Connection& c, const QString& table) {
    if (WritableColumns(c, table).isEmpty()) return false;
    fb::Query q(c, QStringLiteral("SELECT FIRST 1 1 FROM ") + table);
    q.Open();
    return !q.Eof();
}

} // namespace

void CarryStockSerials(fb::Connection& source, fb::Connection& target) {
    if (WritableColumns(source, QStringLiteral("T_NO_SERIE")).isEmpty()) return;
    target.ExecuteImmediate(QStringLiteral("DELETE FROM T_NO_SERIE WHERE ID_FACT = 0 AND TYPE_ID = 0"));
    fb::Query read(source,
                   QStringLiteral("SELECT P.NO_SERIE, MIN(P.ID_ART), MAX(P.DFACT), MAX(P.NOFACT), MAX(P.ID_TIERS) "
                                  "FROM T_NO_SERIE P WHERE P.TYPE_ID = 0 AND NOT EXISTS (SELECT 1 FROM T_NO_SERIE S "
                                  "WHERE S.TYPE_ID = 1 AND S.NO_SERIE = P.NO_SERIE AND S.ID_ART = P.ID_ART) "
                                  "GROUP BY P.NO_SERIE"));
    fb::Query write(target,
                    QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, NO_SERIE, ID_ART, DFACT, NOFACT, "
                                   "ID_TIERS) VALUES (0, 0, :NO_SERIE, :ID_ART, :DFACT, :NOFACT, :ID_TIERS)"));
    for (read.Open(); !read.Eof(); read.Next()) {
        for (int i = 0; i < 5; ++i) write.ParamByIndex(i).AsVariant(read.FieldByIndex(i).AsVariant());
        write.ExecSQL();
    }
}

void TDM::openNewYear(const QString& sourceFile) {
    // The ids the source year draws after this one was made from it, and
    // those this year draws, never meet: this year's generators start
    // kNewYearIdGap above the source's (within the range of the smallint
    // columns that keep them), so a record made late in either year keeps
    // its own id when the closing carries it.
    fb::Connection source;
    source.Open(AttachName(sourceFile), WC().DbUser, WC().DbPassword);
    const struct {
        const char* name;
        qint64 last; // the greatest id its columns hold
    } generators[] = {{"GEN_ID_CLIENT", 32767},
                      {"GEN_ID_FOUR", 32767},
                      {"GEN_ID_TABLE", 32767},
                      {"GEN_ID_ART", 2147483647},
                      {"GEN_ID_TIERS", 2147483647}};
    for (const auto& generator : generators) {
        const QString g = QString::fromLatin1(generator.name);
        const qint64 from = std::max(generatorValue(source, g), generatorValue(NARDEX, g));
        const qint64 room = generator.last - from;
        if (room <= 2) continue;
        GeneratorAtLeast(NARDEX, g, from + std::min<qint64>(kNewYearIdGap, room / 2));
    }
    // The serial numbers still in stock come over without the source's
    // documents (this year's documents draw the same ids): bought, not sold.
    NARDEX.ExecuteImmediate(QStringLiteral("DELETE FROM T_NO_SERIE"));
    CarryStockSerials(source, NARDEX);
    source.Commit();
    source.Close();
    // Until the source year is closed into this one, the openings copied
    // with the parties are the source's own of a year before: they read 0,
    // and the points carried in are those the closing takes back.
    NARDEX.ExecuteImmediate(QStringLiteral("UPDATE FCL SET OLDSOLDE = 0, OLD_NB_POINT = COALESCE(NB_POINT, 0)"));
    NARDEX.ExecuteImmediate(QStringLiteral("UPDATE FFR SET OLDSOLDE = 0"));
    NARDEX.Commit();
}

void TDM::restartGenerator(const QString& generator, qint64 value) { restartGeneratorOn(NARDEX, generator, value); }

void GeneratorAtLeast(fb::Connection& c, const QString& generator, qint64 atLeast) {
    // Generators only move forward: an id the database already holds is never
    // served again.
    CheckedName(generator, "Nom de générateur");
    const qint64 current = generatorValue(c, generator);
    if (atLeast > current) {
        fb::Query q(
            c, QStringLiteral("SELECT GEN_ID(%1, %2) AS NUM FROM RDB$DATABASE").arg(generator).arg(atLeast - current));
        q.Open();
    }
}

void TDM::restartGeneratorOn(fb::Connection& target, const QString& generator, qint64 value) {
    GeneratorAtLeast(target, generator, value);
}

void TDM::CopyMasterData(const QString& sourceFileName, const QString& message) {
    CopyMasterData(NARDEX, sourceFileName, message);
}

void TDM::CopyMasterData(fb::Connection& target, const QString& sourceFileName, const QString& message) {
    if (!target.IsOpen()) throw fb::Error(QStringLiteral("La base de données n'est pas connectée."));
    const QString* tables = copyTables();
    // Every name is checked before anything is written.
    QStringList triggers;
    for (int i = 0; i < kCopySlots; ++i) {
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

    BusyInfo info(message, kCopySlots);
    // The source is only read: nothing is changed in the previous year.
    fb::Connection source;
    source.Open(AttachName(sourceFileName), WC().DbUser, WC().DbPassword);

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
        for (int i = 0; i < kCopySlots; ++i) {
            const QString table = tables[i].trimmed();
            if (!table.isEmpty()) {
                // The report catalogue is the dossier's own (reports added,
                // hidden or renamed): it replaces the one the creation wrote.
                if (table == QLatin1String("RAPPORT") && hasRows(source, table))
                    target.ExecuteImmediate(QStringLiteral("DELETE FROM RAPPORT"));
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

void TDM::checkNewYear() {
    // Each generator stands at or after the greatest id copied (the copy
    // itself saw every row of each table written), the id triggers switched
    // off for the copy are on again, and the indexes built after it too.
    const QString* tables = copyTables();
    for (int i = 0; i < kCopySlots; ++i) {
        const QString table = tables[i].trimmed();
        const QString generator = CopyGeneratorList[i].trimmed();
        if (table.isEmpty() || generator.isEmpty()) continue;
        fb::Query q(NARDEX,
                    QStringLiteral("SELECT MAX(%1) AS ID_MAX FROM %2").arg(CopyIdFieldList[i].trimmed(), table));
        q.Open();
        if (generatorValue(NARDEX, generator) < q.FieldByName(QStringLiteral("ID_MAX")).AsInteger())
            throw fb::Error(QStringLiteral("Le générateur ") + generator + QStringLiteral(" est en retard."));
    }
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
    // The indexes built after the copy are all on again.
    fb::Query idx(NARDEX,
                  QStringLiteral("SELECT FIRST 1 TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$INDEX_INACTIVE = 1"));
    idx.Open();
    if (!idx.Eof())
        throw fb::Error(QStringLiteral("L'index ") + idx.FieldByIndex(0).AsString() +
                        QStringLiteral(" est resté inactif."));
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
