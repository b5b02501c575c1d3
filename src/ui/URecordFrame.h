#pragma once
// The record frame every record window is built on: the browse / insert / edit
// states ("B", "I", "E"), the standard buttons and which of them are enabled in
// which state, the save checks run in order, the writing step, and the question
// asked when the window closes during an entry.
//
// Usage (a record window of the core):
//
//   m_rec = new TRecordFrame(this);                       // creates btnNew ... btnClose
//   lay->addLayout(m_rec->buttonRow());
//   m_rec->canWrite = [] { return DM()->CanWrite("mnUsers", WC().CurrentUserId); };
//   m_rec->hasRecord = [this] { return UserId != -1; };
//   m_rec->onNew = [this] { clearFields(); };              // entering "I"
//   m_rec->onCancel = [this] { loadFields(); };            // back to "B" without saving
//   m_rec->onStateChanged = [this](RecordState s) { enableFields(s != RecordState::Browse); };
//   m_rec->addCheck([this] { return !edNom->text().trimmed().isEmpty(); },
//                   "Le Nom ... est manquant !", edNom);   // in the order they run
//   m_rec->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
//   m_rec->write = [this] { ...INSERT or UPDATE... };       // inside the writing step
//   m_rec->onSaved = [this] { loadFields(); };
//   m_rec->onDelete = [this] { ...ask, delete... };
//   void reject() override { if (m_rec->queryClose()) QDialog::reject(); }  // dialogs only
//
// The frame watches the window: Escape during an entry cancels it (else closes the
// window), and closing during an entry asks the close question. A QDialog also
// routes reject() through queryClose() as above.
//
// The focus follows the commands: a new or edited entry starts in the field
// the window chose, else in its first field that takes typing; after a save,
// a cancel or a delete it is in the first field, never on a button (the
// disabled save button would hand it on to the next one, and a space would
// press it).
//
// Every changing command (new, edit, delete, save) checks canWrite() first and
// refuses with DenyWrite; button clicks run inside RunAction.
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QHBoxLayout;
class QKeySequence;
class QPushButton;
class QWidget;
namespace fb {
class Connection;
}

enum class RecordState { Browse, Insert, Edit };
QString RecordStateCode(RecordState s); // "B", "I", "E"
QString RecordStateCaption(RecordState s); // "Affichage", "Insertion", "Edition"

// Browsing a record window's rows (first, prior, next, last, or staying on the
// shown one): the id `move` leads to among `ids` (in browsing order) from
// `current`. Prior stops at the first row and next at the last; from a row that
// is no longer there every move but last goes to the first. -1 when `ids` is empty.
enum class RecordMove { First, Prior, Next, Last, Stay };
qint64 MoveAmong(const std::vector<qint64>& ids, qint64 current, RecordMove move);
// The ids a one-column SELECT gives, in its order (the browsing order of a record window).
std::vector<qint64> ReadIds(fb::Connection& conn, const QString& sql);

class TRecordFrame : public QObject {
    Q_OBJECT
public:
    explicit TRecordFrame(QWidget* window);
    ~TRecordFrame() override;

    // ---------- the buttons (objectNames btnNew ... btnClose) ----------
    QPushButton* btnNew = nullptr; // "&Nouveau"
    QPushButton* btnEdit = nullptr; // "Modifier"
    QPushButton* btnDelete = nullptr; // "&Supprimer"
    QPushButton* btnSave = nullptr; // "&Enregistrer"
    QPushButton* btnCancel = nullptr; // "&Annuler"
    QPushButton* btnClose = nullptr; // "&Fermer"
    // The row: new, edit, delete, save, cancel, then close on the right.
    QHBoxLayout* buttonRow();
    // The same row with the window's prior and next buttons before it ("<"
    // btnPrior, ">" btnNext), returned through `prior` and `next`.
    QHBoxLayout* buttonRowWithBrowse(QPushButton*& prior, QPushButton*& next);
    // The browse keys of the window (Page Up and Left: prior, Page Down and
    // Right: next, Home: first, End: last), active in browse state only; each
    // move runs inside RunAction.
    void installBrowseKeys(std::function<void(RecordMove)> move);
    // A key of the window (an action named `name`, with its caption) that runs
    // `run` inside RunAction.
    QAction* addKey(const char* name, const QString& caption, const QKeySequence& key, std::function<void()> run);

    // ---------- set by the window ----------
    std::function<bool()> canWrite; // unset: no writing
    std::function<bool()> hasRecord; // a record is shown (edit, delete)
    // The shown record may be changed or deleted (e.g. not a protected account).
    std::function<bool()> recordChangeable;
    std::function<void()> onNew; // fields emptied for "I"
    std::function<void()> onEdit; // entering "E" (focus)
    std::function<void()> onCancel; // the shown record again
    std::function<void()> onDelete; // asks and deletes; runs in "B" with a record
    std::function<void(RecordState)> onStateChanged; // fields enabled, status text
    // Runs a write under the caller's guard (commit, or rollback on failure).
    std::function<bool(const std::function<void()>&)> writeStep;
    std::function<void()> write; // the INSERT or UPDATE of the entry
    std::function<void()> onSaved; // after a successful write, before "B"

    // A save check: `ok` false shows `message` (box type, OK button), focuses
    // `focus` and stops the save without writing. Checks run in the order added.
    void addCheck(std::function<bool()> ok, const QString& message, QWidget* focus = nullptr, int boxType = 0);
    // A check that does its own talking (a question, a computed message): false stops.
    void addStep(std::function<bool()> ok);

    // The close question: its text and what Yes does after saving (stay, or close).
    QString closeQuestion = QStringLiteral(
        "Les informations modifiées n'ont pas été enregistrées !\rVoulez-vous les enregistrer maintenant ?");
    bool yesSavesThenCloses = false;

    // ---------- state and commands ----------
    RecordState state() const { return m_state; }
    QString stateCode() const { return RecordStateCode(m_state); }
    void setState(RecordState s); // updates the buttons and calls onStateChanged
    void updateButtons();

    // The commands; they let exceptions through (DenyWrite's SilentAbort too).
    void newRecord();
    void editRecord();
    void deleteRecord();
    void cancel();
    bool save(); // false when a check failed or the write did not reach the database
    // Clicks run these inside RunAction.
    bool saveAction();

    // Whether the window may close now; asks the close question during an entry.
    bool queryClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requireWrite() const;
    // Puts the focus in the first field of the window (one that takes typing
    // during an entry); `keepField`: a field the window chose stays.
    void placeFocus(bool keepField);
    bool mayWrite() const;
    QWidget* m_window;
    RecordState m_state = RecordState::Browse;
    std::vector<std::function<bool()>> m_checks;
    bool m_asking = false;
};
