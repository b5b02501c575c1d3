#pragma once
// The data module: the one connection to the dossier's year database and the
// shared database services every window uses (writing steps, ids and document
// numbers, rights, log-on). Balances, turnover and stock at a date are figures
// of the money side (money/Figures.h); grid layouts and the grid's export are
// in ui (ui/GridLayouts.h, ui/GridExport.h).
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include "core/global.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Money.h"
#include "ui/GridLayouts.h"

namespace fb {
class EventListener;
}

// Copy lists of the new-year seeding (slot i of each list goes together).
extern QString CopyGeneratorList[kCopySlots];
extern QString CopyIdFieldList[kCopySlots];
extern QString CopyTriggerList[kCopySlots];

struct YearContents;

class TDM : public QObject {
    Q_OBJECT
public:
    // Creation connects (DataModuleCreate runs OpenDatabase).
    explicit TDM(QObject* parent = nullptr, bool connectNow = true);
    ~TDM() override; // DataModuleDestroy: CloseDatabase

    fb::Connection NARDEX;
    // The engine's message of the last failed OpenDatabase (connection, creation
    // or seeding); empty after a successful one. OpenDatabase never throws: the
    // caller shows this text.
    QString LastError;

    // True when the last OpenDatabase built the year's database itself (a new
    // dossier or year, or one whose build had been cut off): only then may the
    // login offer to create the first account.
    bool NewDatabaseThisStart = false;
    // A local year database whose creation the user has just agreed to (a
    // question naming it was answered Yes): the next OpenDatabase builds it
    // without asking again. Any other missing year database is built only at
    // the first run of a new dossier (no year database of the dossier in its
    // folder yet) or after OpenDatabase's own question; a database missing
    // beside what a restore left is offered back instead.
    QString CreationAgreed;
    // What the last schema upgrade could not do and the user should hear of
    // (document numbers stored twice, so their table is not yet protected).
    QStringList UpgradeNotes;

    // ---------- opening, creation, seeding ----------
    bool OpenDatabase();
    // Creates and seeds a year's database as a whole: the schema, the rows of a
    // new dossier and the master data of the previous year of the same folder,
    // checked, then marked complete. A local year is built under a temporary
    // name beside its own and renamed when complete; a year on a server (a
    // "host:path" name) is built in place. False with LastError on failure,
    // leaving no year behind. The data module's connection is closed afterwards.
    bool CreateYearDatabase(const QString& database);
    // A new database with the dossier schema; with `forcedWrites` false, the
    // engine does not wait for the disk at each write (a year being built).
    void CreateDatabase(const QString& fileName, bool forcedWrites = true);
    void CopyMasterData(const QString& sourceFileName, const QString& message);
    // The same copy into another database's connection (the shared one is not
    // touched): the tables of CopyTableList read from the source file are added
    // in one transaction of `target`, the listed triggers switched off around
    // it and switched on again whatever happens; a failure rolls the copy back
    // and passes on.
    static void CopyMasterData(fb::Connection& target, const QString& sourceFileName, const QString& message);
    void CloseDatabase();
    void UpgradeSchema();
    // Re-activates every user index, with the information window (URecalcStock.cpp).
    void ActivateIndices();
    // Runs the per-connection setup (depot count, wilayas, company row, rights,
    // events) on an open connection; OpenDatabase calls it, so does a reconnect.
    void SetupConnection();

    // ---------- shared services ----------
    // Commits the shared connection. On failure shows the engine's message with
    // "Les informations n'ont pas été enregistrées ! Elles ont été restaurées.",
    // rolls back and returns false. Inside a WriteStep it does nothing and
    // answers true: the step commits as a whole at its end.
    bool Commit();
    // All-or-nothing writing step: runs the step, commits; anything thrown rolls
    // back and passes on (SilentAbort included). Returns Commit()'s answer.
    // A step nested in another one neither commits nor rolls back itself: the
    // outermost step does.
    bool WriteStep(const std::function<void()>& step);
    // A writing step that another workstation may meet on the same rows (a
    // document's lines, an article's prices and stock): a step that fails on
    // an update conflict, a lock or a deadlock is rolled back and run again a
    // few times, briefly spaced; the step must therefore read what it needs
    // inside itself. When every attempt failed, the engine's text goes to the
    // log and a French fb::Error (`failure`, else a general sentence) is thrown
    // instead, saying that nothing was written. Nested in another step it runs
    // once: the outermost step is the one retried.
    bool WriteStepRetried(const std::function<void()>& step, const QString& failure = QString());
    // A commit lets the window messages run (the screen catches up with what
    // was written). A window that shows a step's outcome itself at once (the
    // counter's scan) holds them, while this lives, until its handler has
    // updated the window and returns to the event loop: the window is painted
    // once, as it stands after the step, not also half-way.
    class MessagesHeldAtCommit {
    public:
        explicit MessagesHeldAtCommit(TDM& dm) : m_dm(dm), m_was(dm.m_messagesAtCommit) {
            dm.m_messagesAtCommit = false;
        }
        ~MessagesHeldAtCommit() { m_dm.m_messagesAtCommit = m_was; }
        MessagesHeldAtCommit(const MessagesHeldAtCommit&) = delete;
        MessagesHeldAtCommit& operator=(const MessagesHeldAtCommit&) = delete;

    private:
        TDM& m_dm;
        bool m_was;
    };
    qint64 GenId(const QString& generator);
    qint64 NextDocNumber(const QString& headerTable);
    // Stores a new document header with its number (NOFACT) in one writing step
    // (nested in the caller's step when there is one). `values` holds the
    // header's other columns. The number is left-padded with "0" to `width`.
    // A proposed number (typed false; empty: the next number) that another
    // workstation stored meanwhile moves on to the next number and is tried
    // again; a number the user typed that is already taken is refused with the
    // kind's own message (InfoBox(takenMessage)). Returns the number stored,
    // empty when refused or when the commit failed.
    QString InsertNumberedHeader(const QString& headerTable, const QVariantMap& values, const QString& number,
                                 bool typed, int width, const QString& takenMessage);
    // The session's "now": the server's clock, moved by WC().SessionDayOffset
    // days when the login chose another date than the server's.
    QString ServerNow(); // "dd/MM/yyyy hh:mm:ss"
    QDateTime ServerDateTime();
    bool CanRead(const QString& objectName, int userId);
    bool CanWrite(const QString& objectName, int userId);
    // Document rights FACT_ONCE_FV, FACT_OLD_FV, FACT_OLD_VCR, FACT_OLD_HA, FACT_OLD_VFR.
    bool HasDocRight(const QString& rightName, int userId);
    // True when the main window's menus hold an item of that name. Without a
    // lookup (no main window, e.g. a tool or a test) every name is taken as known
    // and no "Menu inconnu" message is shown.
    bool MenuExists(const QString& name);
    // The main window tells the data module how to look its menu items up.
    std::function<bool(const QString&)> MenuLookup;
    void LogOn(int userId);
    void LogOff(int userId);
    bool IsLoggedOn(int userId);
    // Leaves the current user's request that the session of `loggedOffId` end
    // ("F" a user of this program, "C" a till operator); his workstation acts on
    // it. The caller's writing step commits.
    void RequestLogOff(int loggedOffId, const QString& pgm, const QDateTime& at);
    QString PartyName(bool isSupplier, qint64 id);
    // What PartyName and the other look-ups give for a row that does not exist.
    static QString MissingName();
    QString DriverName(qint64 id);
    QString FamilyName(qint64 id);
    QString ArticleName(qint64 id);
    QString NewBarcode(qint64 articleId);
    bool ArticleIsUsed(qint64 articleId);
    void EnsureDepotStockRow(qint64 articleId, qint64 depotId);
    void RenumberLines(fb::Query& ordered, const QString& lineTable, qint64 docId);
    static QString BuildInsertSQL(const QStringList& fields, const QString& table, const QString& mode);

    // ---------- copy of marked rows into another dossier (UDM_Export.cpp) ----------
    // The year database of another dossier of this installation: the data
    // folder, the code's folder and the dossier database name of the financial
    // year ("host:" in front when a server address is set). Empty when the code
    // cannot name a dossier.
    static QString DossierDatabasePath(const QString& dossierCode);
    // Copies the rows of `table` marked TO_EXPORT = 1 into the same table of the
    // dossier `dossierCode` (same financial year), each under a new id taken from
    // the target's generator and with TO_EXPORT 0 there. The target is reached
    // through a connection of its own with the installation's database user;
    // the working context is not changed. All rows or none: a failure drops the
    // target's transaction and passes the error on. The source keeps its marks.
    // Table, generator and id names are the program's constants (checked).
    // Returns the number of rows copied.
    int ExportToDossier(const QString& dossierCode, const QString& table, const QString& generator,
                        const QString& idField);

    // Where a window's grids keep their layouts (ui/GridLayouts.h): this
    // connection, the user, and this data module's writing step.
    GridLayoutStore GridStore(const QString& userName);

    // ---------- helper routines that read the database ----------
    qint64 FirstLastDocId(const QString& headerTable, const QString& idField, bool first);
    qint64 PriorNextDocId(const QString& headerTable, const QString& currentNo, const QString& direction);
    Money SubTotalAbove(const QString& lineTable, qint64 docId, int lineNo);

Q_SIGNALS:
    // "DISCONNECT" posted: the data module has already checked T_LOG_OFF for the
    // current user; requester = who asked (the main window closes the session).
    void ForcedLogOff(const QString& requester);
    // "FENT_CS UPDATED"
    void TillTicketsChanged();

private:
    void onEvent(const QString& name, int count);
    void handleForcedLogOff();
    void logOffQuietly();
    void fillNewYearCopyLists();
    void buildYear(const QString& file, const QString& yearName, bool forcedWrites = true);
    // A year built with forced writes off: forced writes on, then the file
    // written to the disk (nothing attached to it).
    void makeDurable(const QString& fileName);
    void checkNewYear();
    // After the copy from `sourceFile`: ids kept apart from the source's,
    // openings provisional, the serial numbers in stock.
    void openNewYear(const QString& sourceFile);
    int yearOfFile(const QString& database) const;
    // A missing local year database: put back what a restore left, or built
    // (first run, or the user agrees). Decides and tells; LastError set when
    // nothing is to be opened.
    enum class MissingYear { Build, PutBack, Refused };
    MissingYear decideMissingYear(const QString& database, const QString& preface);
    // A year whose build mark says interrupted but that holds documents: the
    // user says whether it opens as it is. False (LastError set) when not.
    bool keepInterruptedYear(const QString& database, const YearContents& contents);
    // The database put back by decideMissingYear at this opening.
    QString m_putBack;
    void restartGenerator(const QString& generator, qint64 value);
    static void restartGeneratorOn(fb::Connection& target, const QString& generator, qint64 value);
    std::optional<int> rightLevel(const QString& objectName, int userId);
    void checkMenuName(const QString& objectName);
    std::unique_ptr<fb::EventListener> m_events;
    bool m_inEvent = false;
    int m_writeDepth = 0; // WriteStep nesting: the outermost step commits
    bool m_messagesAtCommit = true; // MessagesHeldAtCommit
};

// How far above the source year's ids a year made from it starts drawing its own.
inline constexpr qint64 kNewYearIdGap = 1000;
// Replaces `target`'s carried serial numbers (document id 0) by those of
// `source` still in stock: bought (a purchase row) and not sold (no sale
// row of the same serial and article), each once, with its purchase's date,
// number and supplier but no document id.
void CarryStockSerials(fb::Connection& source, fb::Connection& target);

// The columns of a table that can be written (no computed ones), in their
// order; empty when the table does not exist.
QStringList WritableColumns(fb::Connection& c, const QString& table);
// Moves `generator` forward so that its next value is above `atLeast`; a
// generator already there is left as it is (an id is never served twice).
void GeneratorAtLeast(fb::Connection& c, const QString& generator, qint64 atLeast);

// The engine refused a write because another transaction holds or changed
// the same row (update conflict, lock conflict or timeout, deadlock).
bool IsWriteConflict(const fb::Error& e);
// What the user reads when a step still conflicted after its retries.
extern const QString kWriteConflictMessage;
// Attempts of TDM::WriteStepRetried.
inline constexpr int kWriteConflictAttempts = 25;
// A step that waited the connection's lock timeout this many times on a row
// another transaction keeps (a transaction left open: the SQL console's, a
// workstation's long work) is given up, with kLockHeldMessage. From the first
// such wait on, the user reads kLockWaitText in the information window.
inline constexpr int kLockWaitAttempts = 3;
extern const QString kLockWaitText;
extern const QString kLockHeldMessage;
// The engine gave up waiting for a row another transaction keeps.
bool IsLockWait(const fb::Error& e);

// Forced writes of the local database file on or off (its header, for every
// attachment); false when the engine refused (the user may not change them),
// its reason in `failure` when given.
bool SetForcedWrites(const QString& fileName, bool on, QString* failure = nullptr);
// Whether the database open on `c` has forced writes on (a transaction this
// starts is committed).
bool ForcedWritesOn(fb::Connection& c);
// Sets forced writes of the local database file on, then syncs the file: what
// was written with them off is on the disk when it returns. Throws fb::Error.
void MakeDurable(const QString& fileName);
// A writer into a local year database that sets its forced writes off for a
// while (the year closing's steps) leaves this mark beside it until they are on
// again and the file synced; the mark found means the writer was cut off.
QString UnsyncedMark(const QString& fileName);
// The engine changes forced writes by reopening the file under the feet of
// the attachments open on it (its own threads may be writing through them):
// both functions below are called with no attachment open on the database.
// Forced writes of the local database file off, its mark written first; false
// (nothing changed) when they cannot be changed, the reason in `failure` when
// given.
bool LowerForcedWrites(const QString& fileName, QString* failure = nullptr);
// After LowerForcedWrites, or when its mark stands beside the file (a writer
// cut off): forced writes on, the file synced, the mark removed. Nothing when
// there is no mark. Throws fb::Error.
void RestoreForcedWrites(const QString& fileName);

// Whether a year database was built to its end (its build marker says so, or
// it was made before the marker existed); false for a build that was cut off.
// Ends the connection's transaction.
bool YearDatabaseComplete(fb::Connection& c);
// A year built without any user (a new dossier) whose first account, MANAGER
// with the password the supervisor chooses, has not been stored yet. Ends no
// transaction.
bool FirstAccountPending(fb::Connection& c);
// Marks a year that holds no user as waiting for its first account, so that
// its first start asks for the administrator's password (a year written by a
// tool rather than built by the program). No commit.
void MarkFirstAccountPending(fb::Connection& c);
// The first account is stored (in the caller's writing step).
void FirstAccountStored(fb::Connection& c);

// What a year database holds, for the questions that name it: its documents
// (sales and purchase documents, till tickets, payments, expenses) and the
// date of the last of them.
struct YearContents {
    bool readable = true; // false: the file could not be read as a database
    qint64 documents = 0;
    QDate lastDate;
};
// What the open connection's database holds (a database without the
// documents' tables holds none). Ends the connection's transaction.
YearContents YearContentsOf(fb::Connection& c);
// What the database file `file` holds, read through a connection of its own.
YearContents YearContentsOfFile(const QString& file);
// "301 pièce(s), la dernière du 15/12/2026", "aucune pièce", "illisible".
QString YearContentsText(const YearContents& contents);

// The program's one data module (null before it is created).
TDM* DM();
void SetDM(TDM* dm);
