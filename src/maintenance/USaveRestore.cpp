#include "maintenance/USaveRestore.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cstdio>
#include <exception>
#include <sys/stat.h>
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Background.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "core/UStartup.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/SafeFiles.h"
#include "ui/Modal.h"
#include "ui/MsgBoxDefault.h"
#include "ui/UMsgBox.h"

namespace {

// Lines of gbak's output kept from one run (for the log).
constexpr int kKeptLines = 200;

// Tables a restored dossier cannot do without: a file that lacks one of them
// is not a dossier's backup.
const char* const kDossierTables[] = {"FART", "FCL",  "FFR",      "FENT",    "FDET",    "FVCR",
                                      "FVFR", "FDOS", "T_PARAMS", "T_USERS", "T_SECUR", "T_LOGGING"};

QString textOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Keeps the password out of anything shown or written.
QString scrubbed(QString text) {
    const QString pw = WC().DbPassword;
    if (!pw.isEmpty()) text.replace(pw, QStringLiteral("****"));
    return text;
}

// While one of these lives, the shared connection is closed; it is opened again
// when the outermost one ends, whatever happened meanwhile. The user's open
// log-on record (closed with the connection) is opened again with it.
class SharedConnectionPause {
public:
    // How the connection comes back: the data module's full opening (schema
    // upgrade included), or, when the database file is the one that was
    // closed, the attachment and its per-connection set-up only.
    enum class Reopening { Full, SameFile };
    explicit SharedConnectionPause(Reopening how = Reopening::Full) : m_how(how) {
        if (s_depth++ > 0) return;
        m_outer = true;
        TDM* dm = DM();
        if (!dm || !dm->NARDEX.IsOpen()) return;
        m_dm = dm;
        try {
            m_loggedOn = WC().CurrentUserId >= 0 && dm->IsLoggedOn(WC().CurrentUserId);
        } catch (const std::exception&) {
            m_loggedOn = false;
        }
        if (dm->NARDEX.InTransaction()) {
            try {
                dm->NARDEX.Commit();
            } catch (const std::exception&) {
                try {
                    dm->NARDEX.Rollback();
                } catch (...) {}
            }
        }
        dm->CloseDatabase();
        m_closed = true;
    }
    ~SharedConnectionPause() {
        if (m_outer && m_closed && !Reopen())
            ErrorBox(QStringLiteral("La base de données n'a pas pu être ouverte de nouveau :\r") + m_dm->LastError);
        --s_depth;
    }
    SharedConnectionPause(const SharedConnectionPause&) = delete;
    SharedConnectionPause& operator=(const SharedConnectionPause&) = delete;

    // Opens the shared connection again now (the outermost pause only). False
    // when the database does not open.
    bool Reopen() {
        if (!m_outer || !m_closed) return true;
        m_closed = false;
        if (!(m_how == Reopening::SameFile && reattach()) && !m_dm->OpenDatabase()) return false;
        if (m_loggedOn) {
            try {
                m_dm->LogOn(WC().CurrentUserId);
            } catch (const std::exception&) {
                // The session goes on without its log-on record.
            }
        }
        return true;
    }
    // Closes it again after a Reopen that has to be undone.
    void CloseAgain() {
        if (!m_outer || !m_dm) return;
        m_dm->CloseDatabase();
        m_closed = true;
    }
    bool closedHere() const { return m_closed; }

private:
    bool reattach() {
        try {
            m_dm->LastError.clear();
            m_dm->NARDEX.Open(AttachName(WC().DatabaseName), WC().DbUser, WC().DbPassword);
            m_dm->SetupConnection();
            WC().DbConnected = true;
            return true;
        } catch (const std::exception&) {
            if (m_dm->NARDEX.IsOpen()) m_dm->NARDEX.Close();
            WC().DbConnected = false;
            return false;
        }
    }
    Reopening m_how;
    static int s_depth;
    bool m_outer = false;
    bool m_closed = false;
    bool m_loggedOn = false;
    TDM* m_dm = nullptr;
};
int SharedConnectionPause::s_depth = 0;

// The log of the gbak runs: each run a block starting with "==== "; only the
// last runs are kept, the file readable by its owner only.
void appendToLog(const QString& path, const QStringList& block) {
    QStringList kept;
    {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
            QList<int> starts;
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].startsWith(QLatin1String("==== "))) starts << i;
            const int keepBlocks = TfrmSaveRestore::kLogRuns - 1;
            if (starts.size() > keepBlocks) {
                kept = lines.mid(starts[starts.size() - keepBlocks]);
            } else if (!starts.isEmpty()) {
                kept = lines.mid(starts.first());
            }
            while (!kept.isEmpty() && kept.last().isEmpty()) kept.removeLast();
        }
    }
    kept << block;
    WritePrivateFile(path, (kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// gbak's own lines (in English) stay in the log of the runs; a failure
// message says where they are, in French.
QString lastLinesText(const QStringList& lines) {
    const bool any = std::any_of(lines.begin(), lines.end(), [](const QString& l) { return !l.trimmed().isEmpty(); });
    if (!any) return QString();
    // The causes a user can act on, said in French.
    static const std::pair<const char*, const char*> kCauses[] = {
        {"No space left on device", "Le disque de destination est plein."},
        {"Permission denied", "L'accès au fichier ou au dossier a été refusé."},
        {"No such file or directory", "Un fichier ou un dossier est introuvable."},
        {"user name and password are not defined",
         "Le serveur a refusé l'utilisateur ou le mot de passe de la base de données (réglages DB_USER et "
         "DB_PASSWORD de NARDEX.INI)."},
    };
    QString causes;
    for (const auto& [english, french] : kCauses)
        if (std::any_of(lines.begin(), lines.end(),
                        [e = english](const QString& l) { return l.contains(QLatin1String(e)); }))
            causes += QStringLiteral("\r") + QString::fromUtf8(french);
    return causes + QStringLiteral("\r\rLe détail donné par l'outil gbak est noté dans le journal ") +
        TfrmSaveRestore::LogFilePath() + QLatin1Char('.');
}

// Why a run did not give a usable file, in French.
// A backup that found its disk full: where, and that nothing changed.
QString diskFullReason(const QString& folder) {
    return QStringLiteral(
               "Le disque de destination est plein. La sauvegarde n'a pas pu être écrite dans le dossier %1.\r"
               "La base de données et les sauvegardes déjà faites sont inchangées ; libérez de la "
               "place sur ce disque ou choisissez un autre dossier, puis recommencez.")
        .arg(folder);
}

// Why a backup cannot be written into `folder` at all; empty when it can be
// tried.
QString unwritableFolderReason(const QString& folder) {
    const QFileInfo fi(folder);
    const QString kept =
        QStringLiteral("\rAucune sauvegarde n'a été faite ; choisissez un autre dossier, puis recommencez.");
    if (!fi.isDir()) return QStringLiteral("Le dossier de destination %1 n'existe pas.").arg(folder) + kept;
    if (!fi.isWritable())
        return QStringLiteral(
                   "Le dossier de destination %1 n'est pas accessible en écriture à l'utilisateur de ce "
                   "poste.")
                   .arg(folder) +
            kept;
    return QString();
}

QString failureReason(const GbakResult& r) {
    if (!r.started) return QStringLiteral("L'outil gbak n'a pas pu être lancé : ") + r.startError;
    if (r.crashed) return QStringLiteral("L'outil gbak s'est arrêté anormalement.");
    if (r.exitCode != 0)
        return QStringLiteral("L'outil gbak a signalé une erreur (code ") + QString::number(r.exitCode) +
            QStringLiteral(").");
    return QString();
}

// Writes the companion file of the backup `digestFor` (the name it will
// have) into `companion`, replacing it in one step: one line per digest it
// accepts (the new backup's first). False when it cannot.
bool writeDigestFile(const QString& companion, const QStringList& digests, const QString& digestFor) {
    QByteArray lines;
    for (const QString& digest : digests)
        lines += (digest + QStringLiteral("  ") + QFileInfo(digestFor).fileName() + QLatin1Char('\n')).toUtf8();
    return WritePrivateFile(companion, lines);
}

// What a companion file says: the digests it holds (lower case), one per
// line in the form sha256sum writes; empty when it holds none.
QStringList digestsIn(const QString& companion) {
    QFile in(companion);
    if (!in.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression form(QStringLiteral("^([0-9A-Fa-f]{64})(\\s|$)"));
    QStringList found;
    const QStringList lines = QString::fromUtf8(in.read(4096)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = form.match(line.trimmed());
        if (m.hasMatch() && !found.contains(m.captured(1).toLower())) found << m.captured(1).toLower();
    }
    return found;
}

} // namespace

// ---------------------------------------------------------------- free helpers

QString BackupDigestFile(const QString& backupFile) { return backupFile + QStringLiteral(".sha256"); }

namespace {

void rememberBackupFolder(const QString& folder) { RememberBackupFolder(folder); }

// The one question before a restore: what is replaced, by the backup of which
// day; a backup without its digest file is said to be unchecked.
bool confirmRestore(const QString& source, bool checked) {
    const WorkingContext& wc = WC();
    QString dossier = wc.DossierCode;
    if (!wc.CompanyName.trimmed().isEmpty()) dossier += QStringLiteral(" - ") + wc.CompanyName.trimmed();
    QString question = QStringLiteral("Restaurer le dossier ") + dossier + QStringLiteral(", exercice ") +
        QString::number(wc.ExerciseYear) + QStringLiteral(", avec la sauvegarde du ") + BackupDateText(source) +
        QStringLiteral(" ?\r\r") + QFileInfo(source).fileName() +
        QStringLiteral("\r\rToutes les données actuelles de cet exercice seront remplacées par celles de cette "
                       "sauvegarde.");
    if (!checked)
        question += QStringLiteral("\r\rAttention : ce fichier de sauvegarde n'a pas de fichier d'empreinte (") +
            QFileInfo(BackupDigestFile(source)).fileName() +
            QStringLiteral(
                        ") : il a été fait ailleurs, et son contenu ne peut pas être vérifié. S'il a été "
                        "endommagé, la restauration remplacera les données actuelles par des données "
                        "altérées.");
    // Unchecked, Yes risks the data: Enter answers No.
    return MsgBoxDefault(question, checked ? mtConfirmation : mtWarning, mbYesNo, checked ? mbYes : mbNo) == mrYes;
}

// Why the file gbak restored into cannot replace the database, in French;
// empty when it is a sound dossier.
QString restoredFileFault(const GbakResult& r, const QString& fresh) {
    QString reason = failureReason(r);
    // Without its verbose switch gbak restores in silence: anything it says
    // (a record it does not recognise and skips, an index it cannot build)
    // means the restored data is not the backup's.
    if (reason.isEmpty())
        for (const QString& line : r.lastLines)
            if (!line.trimmed().isEmpty()) {
                reason = QStringLiteral(
                    "L'outil gbak a signalé des anomalies : le fichier de sauvegarde est "
                    "endommagé.");
                break;
            }
    if (reason.isEmpty() && (!QFileInfo(fresh).isFile() || QFileInfo(fresh).size() <= 0))
        reason = QStringLiteral("La base restaurée est vide ou absente.");
    if (reason.isEmpty()) {
        // The restored file must be a dossier: it opens and holds its tables.
        try {
            fb::Connection c;
            c.Open(AttachName(fresh), WC().DbUser, WC().DbPassword);
            for (const char* table : kDossierTables) {
                fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
                q.ParamByName(QStringLiteral("NAME")).AsString(QString::fromLatin1(table));
                q.Open();
                if (q.Eof() || q.FieldByIndex(0).AsInteger() == 0) {
                    reason = QStringLiteral("Le fichier restauré n'est pas une base de dossier (table ") +
                        QString::fromLatin1(table) + QStringLiteral(" absente).");
                    break;
                }
            }
            if (reason.isEmpty())
                for (const char* table : kDossierTables) {
                    fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table));
                    q.Open();
                }
            c.Commit();
            c.Close();
        } catch (const std::exception& e) {
            reason = QStringLiteral("La base restaurée ne s'ouvre pas : ") + textOf(e);
        }
    }
    return reason;
}

} // namespace

QString DossierBackupFolder() {
    const WorkingContext& wc = WC();
    const QString last = StoredBackupFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return QDir(last).absolutePath();
    for (const QString& folder : {wc.DossierSettingsDir, wc.DossierDataDir, wc.AppDir})
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QDir(folder).absolutePath();
    return QDir::homePath();
}

QString BackupDateText(const QString& backupFile) {
    const QFileInfo fi(backupFile);
    const QDateTime changed = fi.lastModified();
    static const QRegularExpression named(QStringLiteral("_NARDEX_\\d{4}_(\\d{8})(_\\d{2})?\\.fbk$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = named.match(fi.fileName());
    const QDate day = m.hasMatch() ? QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd")) : changed.date();
    if (!day.isValid()) return FormatDate(changed.date());
    QString text = day.toString(QStringLiteral("dd/MM/yyyy"));
    if (changed.isValid() && changed.date() == day)
        text += QStringLiteral(" à ") + changed.toString(QStringLiteral("hh:mm"));
    return text;
}

QString FileSha256(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&in)) return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString GbakProgram() {
    const QString local = WC().AppDir + QStringLiteral("gbak");
    const QFileInfo fi(local);
    if (!WC().AppDir.isEmpty() && fi.isFile() && fi.isExecutable()) return fi.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("gbak"));
}

QString BackupFileName(const QString& dossierCode, int year, const QDate& day, int unitId) {
    QString name = dossierCode + QStringLiteral("_NARDEX_") + QString::number(year) + QLatin1Char('_') +
        QString::number(day.year()) + PadLeft(QString::number(day.month()), QStringLiteral("0"), 2) +
        PadLeft(QString::number(day.day()), QStringLiteral("0"), 2);
    const auto unit = static_cast<qint8>(static_cast<quint8>(unitId & 0xFF));
    if (unit > 0) name += QLatin1Char('_') + PadLeft(QString::number(unit), QStringLiteral("0"), 2);
    return name + QStringLiteral(".Fbk");
}

// ---------------------------------------------------------------- the window

TfrmSaveRestore::TfrmSaveRestore(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSaveRestore"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("&Sauvegarder"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setToolTip(QStringLiteral("Préparer la sauvegarde"));
    btnRestore = new QPushButton(QStringLiteral("&Restaurer"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setToolTip(QStringLiteral("Préparer la restauration"));
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    row->addWidget(btnSave);
    row->addWidget(btnRestore);
    row->addStretch(1);
    row->addWidget(btnClose);
    root->addSpacing(25);
    root->addLayout(row);
    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    pBar = new QProgressBar(stBar);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setMinimum(0);
    pBar->setTextVisible(false);
    pBar->hide();
    stBar->addWidget(pBar, 1);
    root->addWidget(stBar);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { btnRestoreClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    GbakPresent = !GbakProgram().isEmpty();
    SetMode(Mode::Save);
}

TfrmSaveRestore::~TfrmSaveRestore() = default;

void TfrmSaveRestore::SetMode(Mode mode) {
    m_mode = mode;
    setWindowTitle(mode == Mode::Save ? QStringLiteral("Sauvegarde") : QStringLiteral("Restauration"));
    btnSave->setVisible(mode == Mode::Save);
    btnRestore->setVisible(mode == Mode::Restore);
}

void TfrmSaveRestore::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (btnClose->isEnabled()) reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

QString TfrmSaveRestore::LogFilePath() {
    QString dir = WC().TempDir;
    if (dir.isEmpty()) dir = QDir::tempPath() + QLatin1Char('/');
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir + QStringLiteral("IBGBAK.TXT");
}

bool TfrmSaveRestore::checkRight(const QString& item) {
    TDM* dm = DM();
    if (!dm || !dm->NARDEX.IsOpen()) return true;
    return dm->CanWrite(item, WC().CurrentUserId);
}

void TfrmSaveRestore::showProgress(int maximum, int steps) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    pBar->setRange(0, maximum);
    pBar->setValue(0);
    pBar->show();
    for (int i = 0; i < steps; ++i) pBar->setValue(pBar->value() + 1);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmSaveRestore::endProgress() {
    pBar->setValue(pBar->maximum());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    pBar->hide();
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- gbak

GbakResult TfrmSaveRestore::RunGbak(const QStringList& switches, const QString& source, const QString& target) {
    GbakResult result;
    const QString program = GbakProgram();
    const QStringList arguments = QStringList(switches) << source << target;
    QStringList output;
    if (program.isEmpty()) {
        result.startError = QStringLiteral("gbak est introuvable sur ce poste.");
    } else {
        // Nothing uses the database while gbak has it: the shared connection is
        // closed, and no user input reaches any window until the run ends.
        // gbak changes no database file in place: the one closed is opened again.
        SharedConnectionPause pause(SharedConnectionPause::Reopening::SameFile);
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_USER"), WC().DbUser);
        env.insert(QStringLiteral("ISC_PASSWORD"), WC().DbPassword);
        proc.setProcessEnvironment(env);
        proc.setProcessChannelMode(QProcess::MergedChannels);
        // gbak asks on its input for the next volume of a backup that ends too
        // early: it gets none, so it stops with its error instead of waiting.
        proc.setStandardInputFile(QProcess::nullDevice());
        proc.setProgram(program);
        proc.setArguments(arguments);
        // What gbak writes (a backup, a restored database) is private to its
        // user from its first byte, whatever the umask it was started with.
        proc.setChildProcessModifier([] { ::umask(0077); });
        QString pending;
        auto readOutput = [&] {
            pending += QString::fromLocal8Bit(proc.readAll());
            const int cut = pending.lastIndexOf(QLatin1Char('\n'));
            if (cut < 0) return;
            output << pending.left(cut).split(QLatin1Char('\n'));
            pending = pending.mid(cut + 1);
            if (output.size() > kKeptLines) output = output.mid(output.size() - kKeptLines);
        };
        QEventLoop loop;
        connect(&proc, &QProcess::readyRead, &loop, readOutput);
        connect(&proc, &QProcess::finished, &loop, &QEventLoop::quit);
        connect(&proc, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError err) {
            if (err == QProcess::FailedToStart) loop.quit();
        });
        proc.start();
        if (!proc.waitForStarted(10000)) {
            result.startError = proc.errorString();
        } else {
            result.started = true;
            Q_EMIT GbakStarted(proc.processId());
            if (proc.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
            proc.waitForFinished(-1);
            readOutput();
            if (!pending.isEmpty()) output << pending;
            result.crashed = proc.exitStatus() == QProcess::CrashExit;
            result.exitCode = proc.exitCode();
        }
    }
    for (QString& l : output) l = scrubbed(l);
    result.lastLines = output;

    QStringList block;
    block << QStringLiteral("==== ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    block << QStringLiteral("Commande : ") + (program.isEmpty() ? QStringLiteral("gbak") : program) + QLatin1Char(' ') +
            scrubbed(arguments.join(QLatin1Char(' ')));
    if (!result.started)
        block << QStringLiteral("Non lancé : ") + result.startError;
    else
        block << (result.crashed ? QStringLiteral("Arrêt anormal")
                                 : QStringLiteral("Code de sortie : ") + QString::number(result.exitCode));
    block << output;
    appendToLog(LogFilePath(), block);
    return result;
}

// ---------------------------------------------------------------- backup

bool TfrmSaveRestore::BackupTo(const QString& file) {
    LastFailure.clear();
    const QString target = QFileInfo(file).absoluteFilePath();
    const QString companion = BackupDigestFile(target);
    // gbak writes a name of its own; the backup takes its real name only once
    // it is known to be good, so an earlier backup of that name survives a
    // failed run.
    // Named as the partials of the program's private files: what a killed
    // backup left in this folder goes at the next one.
    const QString partial = target + QStringLiteral(".partiel-") + QString::number(QCoreApplication::applicationPid());
    // A folder that is not there, or not open to this user, is said as such
    // before gbak is asked (it would only say that it failed).
    const QString folder = QFileInfo(target).absolutePath();
    if (const QString refusal = unwritableFolderReason(folder); !refusal.isEmpty()) {
        LastFailure = QStringLiteral("La sauvegarde a échoué !\r") + refusal;
        ErrorBox(LastFailure);
        return false;
    }
    btnSave->setEnabled(false);
    btnClose->setEnabled(false);
    showProgress(5, 4);
    // What killed backups, exit backups or year builds left, here and in
    // every other folder the program writes them to.
    RemoveKilledWritersLeftovers(QFileInfo(target).absolutePath());
    QFile::remove(target + QStringLiteral(".tmp"));
    QFile::remove(partial);
    // Noted until the backup ends: a kill leaves its partial in a folder the
    // next start clears too, even one no backup was remembered in.
    NoteBackupUnderWay(QFileInfo(target).absolutePath());
    struct UnderWay {
        ~UnderWay() { NoteBackupUnderWay(QString()); }
    } underWay;
    const GbakResult r = RunGbak({QStringLiteral("-b")}, AttachName(WC().DatabaseName), partial);
    QString reason = failureReason(r);
    // A disk that filled up is said as such, naming the folder (gbak's own
    // words go to the log): what was there before is all still there.
    bool diskFull =
        !reason.isEmpty() && r.started && (TellsOfFullDisk(r.lastLines.join(QLatin1Char('\n'))) || NoRoomLeft(partial));
    if (diskFull) reason = diskFullReason(QFileInfo(target).absolutePath());
    QString digest;
    if (reason.isEmpty()) {
        const QFileInfo made(partial);
        if (!made.exists() || made.size() <= 0) {
            reason = QStringLiteral("Le fichier de sauvegarde est vide ou absent.");
        } else {
            MakeOwnerOnly(partial);
            SyncFile(partial);
            digest = FileSha256(partial);
            if (digest.isEmpty()) reason = QStringLiteral("Le fichier de sauvegarde est illisible : ") + partial;
        }
    }
    StopPoint("backup-written");
    if (reason.isEmpty()) {
        // The backup and its companion are replaced so that, whenever the
        // program stops, the file of that name matches its companion (or has
        // none, and is then restored only when the user accepts it): a
        // companion that is there first also accepts the new backup, then the
        // backup takes its name, then the companion keeps the new digest only.
        // A backup of that name without a companion (made elsewhere) is
        // replaced first, so it never meets a companion that is not its own.
        const bool hadCompanion = QFileInfo::exists(companion);
        const bool hadBackup = QFileInfo::exists(target);
        const auto digestFailure = [&] {
            return QStringLiteral("L'empreinte du fichier de sauvegarde n'a pas pu être écrite : ") + companion;
        };
        if ((hadCompanion || !hadBackup) &&
            !writeDigestFile(companion, QStringList{digest} + digestsIn(companion), target))
            reason = digestFailure();
        if (!reason.isEmpty() && NoRoomLeft(companion)) {
            diskFull = true;
            reason = diskFullReason(QFileInfo(target).absolutePath());
        }
        StopPoint("backup-companion-widened");
        if (reason.isEmpty() && !RenameOver(partial, target))
            reason = QStringLiteral("Le fichier de sauvegarde n'a pas pu prendre son nom : ") + target;
        StopPoint("backup-renamed");
        if (reason.isEmpty() && !writeDigestFile(companion, QStringList{digest}, target)) reason = digestFailure();
        StopPoint("backup-companion-written");
    }
    if (!reason.isEmpty()) QFile::remove(partial);
    endProgress();
    btnSave->setEnabled(true);
    btnClose->setEnabled(true);
    if (!reason.isEmpty()) {
        LastFailure =
            QStringLiteral("La sauvegarde a échoué !\r") + reason + (diskFull ? QString() : lastLinesText(r.lastLines));
        ErrorBox(LastFailure);
        return false;
    }
    if (ReportSuccess) InfoBox(QStringLiteral("Sauvegarde terminée :\r") + target);
    return true;
}

void TfrmSaveRestore::btnSaveClick() {
    RunAction([this] {
        const WorkingContext& wc = WC();
        if (!wc.ServerAddress.isEmpty()) {
            InfoBox(QStringLiteral("La sauvegarde de la base de données ne se fait que sur le serveur !"));
            return;
        }
        if (!checkRight(QStringLiteral("mnSaveRestore"))) DenyWrite();
        QFileDialog dlg(this, QStringLiteral("Choisir l'endroit où sauvegarder."));
        dlg.setObjectName(QStringLiteral("dlgBackupFolder"));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        dlg.setDirectory(DossierBackupFolder());
        if (ShowModal(&dlg) != QDialog::Accepted) return;
        const QString folder = dlg.selectedFiles().value(0);
        if (folder.isEmpty()) return;
        if (!GbakPresent) {
            GbakPresent = !GbakProgram().isEmpty();
            if (!GbakPresent) {
                ErrorBox(
                    QStringLiteral("L'outil de sauvegarde gbak est introuvable sur ce poste : aucune "
                                   "sauvegarde n'a été faite."));
                return;
            }
        }
        if (BackupTo(QDir(folder).filePath(BackupFileName(wc.DossierCode, wc.ExerciseYear, SessionToday(), wc.UnitId))))
            rememberBackupFolder(folder);
    });
}

void TfrmSaveRestore::ZipBackup() {
    LastFailure = QStringLiteral(
        "La sauvegarde au format zip n'est pas disponible sur ce poste (l'outil gbak est "
        "introuvable) : aucune sauvegarde n'a été faite.");
    ErrorBox(LastFailure);
}

// ---------------------------------------------------------------- restore

void TfrmSaveRestore::ZipRestore() {
    LastFailure = QStringLiteral(
        "La restauration n'est disponible ici que pour les fichiers de sauvegarde .fbk : "
        "ce format n'est pas pris en charge. Rien n'a été modifié.");
    ErrorBox(LastFailure);
}

void TfrmSaveRestore::btnRestoreClick() {
    RunAction([this] {
        if (!WC().ServerAddress.isEmpty()) {
            InfoBox(QStringLiteral("La restauration de la base de données ne se fait que sur le serveur !"));
            return;
        }
        if (!checkRight(QStringLiteral("Restaurer1"))) DenyWrite();
        // The file first, from this dossier's backups; the one question comes
        // once it is known what it would replace with what.
        QFileDialog dlg(this, QStringLiteral("Choisir la sauvegarde à restaurer"));
        dlg.setObjectName(QStringLiteral("OpenDialog1"));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setNameFilters({QStringLiteral("Fichiers Backup FB (*.fbk *.FBK *.Fbk)"),
                            QStringLiteral("Fichiers zip (*.zip *.ZIP)"), QStringLiteral("Tous (*)")});
        dlg.setDirectory(DossierBackupFolder());
        if (ShowModal(&dlg) != QDialog::Accepted) return;
        const QString file = dlg.selectedFiles().value(0);
        if (file.isEmpty()) return;
        // Linux file names keep their case: only the extension is compared
        // without it.
        if (QFileInfo(file).suffix().compare(QLatin1String("fbk"), Qt::CaseInsensitive) == 0)
            RestoreFrom(file);
        else
            ZipRestore();
    });
}

bool TfrmSaveRestore::othersConnected(QString& who) {
    TDM* dm = DM();
    if (!dm || !dm->NARDEX.IsOpen()) return false;
    QStringList names;
    // Sessions recorded today by the users of this program and the till operators.
    {
        const QDate today = dm->ServerDateTime().date();
        fb::Query q(dm->NARDEX,
                    QStringLiteral("SELECT L.ID_USER, L.PGM, U.NOM, U.PRENOM, V.NOM AS VNOM, "
                                   "V.PRENOM AS VPRENOM FROM T_LOGGING L "
                                   "LEFT JOIN T_USERS U ON L.PGM = 'F' AND U.ID_USER = L.ID_USER "
                                   "LEFT JOIN T_VENDORS V ON L.PGM = 'C' AND V.ID_VENDOR = L.ID_USER "
                                   "WHERE L.DATE_LOG_ON = :DATE_LOG_ON AND L.DATE_LOG_OFF IS NULL"));
        q.ParamByName(QStringLiteral("DATE_LOG_ON")).AsDate(today);
        for (q.Open(); !q.Eof(); q.Next()) {
            const int id = int(q.FieldByName(QStringLiteral("ID_USER")).AsInteger());
            const bool till = q.FieldByName(QStringLiteral("PGM")).AsString().trimmed() == QLatin1String("C");
            if (!till && id == WC().CurrentUserId) continue;
            QString name = till ? q.FieldByName(QStringLiteral("VNOM")).AsString().trimmed() + QLatin1Char(' ') +
                    q.FieldByName(QStringLiteral("VPRENOM")).AsString().trimmed()
                                : q.FieldByName(QStringLiteral("NOM")).AsString().trimmed() + QLatin1Char(' ') +
                    q.FieldByName(QStringLiteral("PRENOM")).AsString().trimmed();
            name = name.trimmed();
            if (name.isEmpty()) name = QStringLiteral("[") + QString::number(id) + QLatin1Char(']');
            if (!names.contains(name)) names << name;
        }
    }
    // The engine's own attachments to this database, other than this one and
    // the connections this program keeps open for its lists' figures, closed
    // first.
    fb::BackgroundWork::ReleaseIdle();
    qint64 attachments = 0;
    {
        fb::Query q(dm->NARDEX,
                    QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                   "CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"));
        q.Open();
        attachments = q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
    }
    dm->NARDEX.Commit();
    if (names.isEmpty() && attachments == 0) return false;
    who = names.join(QStringLiteral(", "));
    if (who.isEmpty()) who = QString::number(attachments) + QStringLiteral(" autre(s) connexion(s) à la base");
    return true;
}

bool TfrmSaveRestore::checkDigest(const QString& file, bool& checked) {
    const QString source = QFileInfo(file).absoluteFilePath();
    const QString companion = BackupDigestFile(source);
    checked = false;
    // Made elsewhere (or by an older edition of the program): nothing to
    // check it against, the user decides in the one question.
    if (!QFileInfo::exists(companion)) return true;
    checked = true;
    // While a backup of the same name is being replaced, its companion
    // accepts the backup before and the one after.
    const QStringList expected = digestsIn(companion);
    const QString actual = FileSha256(source);
    if (!actual.isEmpty() && expected.contains(actual)) return true;
    LastFailure = QStringLiteral("La restauration est refusée : la base de données n'a pas été modifiée.\r") +
        (expected.isEmpty() ? QStringLiteral("Le fichier d'empreinte ") + QFileInfo(companion).fileName() +
                 QStringLiteral(" est illisible : le fichier de sauvegarde ne peut pas être vérifié.")
             : actual.isEmpty()
             ? QStringLiteral("Le fichier de sauvegarde est illisible : ") + source
             : QStringLiteral("Le fichier de sauvegarde a été modifié ou endommagé depuis qu'il a été fait : son "
                              "contenu ne correspond plus à son empreinte (") +
                 QFileInfo(companion).fileName() + QStringLiteral(")."));
    ErrorBox(LastFailure);
    return false;
}

bool TfrmSaveRestore::RestoreFrom(const QString& file) {
    LastFailure.clear();
    KeptDatabase.clear();
    try {
        if (!checkRight(QStringLiteral("Restaurer1"))) DenyWrite();
    } catch (const SilentAbort&) {
        return false;
    }
    bool checked = false;
    if (!checkDigest(file, checked)) return false;
    const QString live = QFileInfo(WC().DatabaseName).absoluteFilePath();
    const QString source = QFileInfo(file).absoluteFilePath();
    auto fail = [this](const QString& reason, const QStringList& lines = {}) {
        LastFailure = QStringLiteral("La restauration a échoué : la base de données n'a pas été modifiée.\r") + reason +
            lastLinesText(lines);
        ErrorBox(LastFailure);
        return false;
    };
    if (!QFileInfo(live).isFile()) return fail(QStringLiteral("La base de données est introuvable : ") + live);
    if (!QFileInfo(source).isFile() || QFileInfo(source).size() <= 0)
        return fail(QStringLiteral("Le fichier de sauvegarde est vide ou introuvable : ") + source);
    try {
        QString who;
        if (othersConnected(who)) {
            LastFailure = QStringLiteral(
                              "La restauration est impossible : d'autres utilisateurs sont connectés à "
                              "la base de données (") +
                who + QStringLiteral(").\rIls doivent quitter le programme avant la restauration.");
            InfoBox(LastFailure);
            return false;
        }
    } catch (const std::exception& e) {
        return fail(textOf(e));
    }

    if (!confirmRestore(source, checked)) return false;

    btnRestore->setEnabled(false);
    btnClose->setEnabled(false);
    showProgress(7, 5);
    struct Restore {
        TfrmSaveRestore* self;
        ~Restore() {
            self->endProgress();
            self->btnRestore->setEnabled(true);
            self->btnClose->setEnabled(true);
        }
    } restoreButtons{this};

    // The file gbak restores into, beside the database; the live file stays as
    // it is until the restored one is known to be good.
    const QString fresh = live + QStringLiteral(".restauration");
    const QString kept = FreeName(live + QStringLiteral(".avant-restauration-") +
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    SharedConnectionPause pause;
    QFile::remove(fresh);
    const GbakResult r = RunGbak({QStringLiteral("-c")}, source, AttachName(fresh));
    pBar->setValue(pBar->value() + 1);
    const QString reason = restoredFileFault(r, fresh);
    if (!reason.isEmpty()) {
        // A disk that filled up is said as such, naming the database's
        // folder (gbak's own words go to the log).
        const bool diskFull = r.started && (TellsOfFullDisk(r.lastLines.join(QLatin1Char('\n'))) || NoRoomLeft(fresh));
        QFile::remove(fresh);
        if (diskFull)
            return fail(QStringLiteral("Le disque est plein dans le dossier %1 : la base restaurée n'a pas pu y être "
                                       "écrite.\rLibérez de la place sur ce disque, puis recommencez.")
                            .arg(QFileInfo(live).absolutePath()));
        return fail(reason, r.lastLines);
    }
    // The working copy stays its user's only until it is the database.
    MakeOwnerOnly(fresh);
    SyncFile(fresh);
    StopPoint("restore-checked");

    // The swap, so that the database's name holds the old file or the restored
    // one at every instant: the live file gets its dated name as a second
    // name first, then the restored one takes the database's name in one
    // rename.
    if (!KeepUnderName(live, kept)) {
        QFile::remove(fresh);
        return fail(QStringLiteral("La base de données n'a pas pu être mise de côté sous le nom : ") + kept);
    }
    StopPoint("restore-kept");
    if (!RenameOver(fresh, live)) {
        // The live file is untouched; its second name goes again.
        QFile::remove(kept);
        QFile::remove(fresh);
        return fail(QStringLiteral("La base restaurée n'a pas pu prendre la place de la base de données."));
    }
    // Now the dossier's database: the mode of its databases.
    MakeDatabaseFileMode(live);
    StopPoint("restore-replaced");
    pBar->setValue(pBar->value() + 1);
    if (!pause.closedHere() || pause.Reopen()) {
        // The replaced database stays beside the restored one until the user
        // deletes it: a restore that brought back the wrong data can be undone.
        KeptDatabase = kept;
        InfoBox(QStringLiteral("La restauration est terminée.\r\rLa base de données remplacée est conservée "
                               "sous le nom :\r") +
                kept + QStringLiteral("\rVous pourrez la supprimer lorsque vous n'en aurez plus besoin."));
        return true;
    }
    // The restored database does not open: the live one comes back.
    const QString openError = DM() ? DM()->LastError : QString();
    pause.CloseAgain();
    RenameOver(kept, live);
    return fail(QStringLiteral("La base restaurée ne s'ouvre pas : ") + openError);
}
