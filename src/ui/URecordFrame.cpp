/*
 * Runs the browse, insert and edit cycle of a record window. Button clicks, shortcuts and window
 * events lead to commands, which check the state, call the window's callbacks and move the state
 * through setState, where buttons and window are brought in line with it. A save passes the
 * rights, the added checks and the writing step in that order, and a refusal on the way leaves the
 * entry open. Closing goes through queryClose, which may itself save or cancel. Two free functions
 * serve browsing: one reads the ids, the other picks the one a move leads to.
 */
#include "ui/URecordFrame.h"
#include "ui/UEditHelpers.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include "fb/Query.h"
#include "ui/KeyboardPath.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

QString RecordStateCode(RecordState s) {
    switch (s) {
    case RecordState::Insert: return QStringLiteral("I");
    case RecordState::Edit: return QStringLiteral("E");
    case RecordState::Browse: break;
    }
    return QStringLiteral("B");
}

QString RecordStateCaption(RecordState s) {
    switch (s) {
    case RecordState::Insert: return QStringLiteral("Insertion");
    case RecordState::Edit: return QStringLiteral("Edition");
    case RecordState::Browse: break;
    }
    return QStringLiteral("Affichage");
}

namespace {

// A field the user types into or chooses in: an edit, a list, a number or a
// date (a button, a check box or a grid is not one: a space would act on it).
bool rfIsField(QWidget* w) {
    // The edit inside a combo box or spin box is a QLineEdit too; it is refused here so that the
    // box around it counts as the field.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !qobject_cast<QComboBox*>(e->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(e->parentWidget());
    return IsTypingField(w);
}

// isVisibleTo answers as if the window were shown, so a field can be found before the first show.
// A widget reached by Tab alone fails the ClickFocus test.
bool rfReachable(QWidget* w, QWidget* window) {
    return w->window() == window && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus);
}

// The window's fields in the order of its focus chain (screen order once
// shown), those that take typing first when `editableFirst`.
QWidget* rfFirstField(QWidget* window, bool editable) {
    QWidget* firstReadOnly = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!rfIsField(w) || !rfReachable(w, window)) continue;
        if (!IsReadOnlyField(w)) return w;
        if (!firstReadOnly) firstReadOnly = w;
    }
    // During an entry a read-only field is no substitute: null sends placeFocus to its fallback.
    return editable ? nullptr : firstReadOnly;
}

} // namespace

void TRecordFrame::placeFocus(bool keepField) {
    QWidget* now = m_window->focusWidget();
    if (keepField && now && rfIsField(now) && rfReachable(now, m_window) && !IsReadOnlyField(now)) return;
    const bool entry = m_state != RecordState::Browse;
    if (QWidget* field = rfFirstField(m_window, entry)) {
        field->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
        return;
    }
    // No field to stand in: the window itself, so that no button takes a space.
    if (now && qobject_cast<QAbstractButton*>(now)) m_window->setFocus(Qt::OtherFocusReason);
}

TRecordFrame::TRecordFrame(QWidget* window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("RecordFrame"));
    btnNew = FormButton(window, "btnNew", QStringLiteral("&Nouveau"));
    btnEdit = FormButton(window, "btnEdit", QStringLiteral("Modifier"));
    btnDelete = FormButton(window, "btnDelete", QStringLiteral("&Supprimer"));
    btnSave = FormButton(window, "btnSave", QStringLiteral("&Enregistrer"));
    btnCancel = FormButton(window, "btnCancel", QStringLiteral("&Annuler"));
    btnClose = FormButton(window, "btnClose", QStringLiteral("&Fermer"));
    connect(btnNew, &QPushButton::clicked, this, [this] { RunAction([this] { newRecord(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { RunAction([this] { editRecord(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RunAction([this] { deleteRecord(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { saveAction(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunAction([this] { cancel(); }); });
    // close() sends a Close event, so this button too passes through eventFilter and queryClose.
    connect(btnClose, &QPushButton::clicked, window, &QWidget::close);
    window->installEventFilter(this);
    InstallKeyboardPath(window);
    // canWrite and hasRecord are still unset here, so the five buttons it handles start disabled;
    // the window has to call updateButtons or setState once it has set them.
    updateButtons();
}

TRecordFrame::~TRecordFrame() = default;

QHBoxLayout* TRecordFrame::buttonRow() {
    return ButtonRow({btnNew, btnEdit, btnDelete, btnSave, btnCancel}, {btnClose});
}

QHBoxLayout* TRecordFrame::buttonRowWithBrowse(QPushButton*& prior, QPushButton*& next) {
    prior = FormButton(m_window, "btnPrior", QStringLiteral("<"));
    next = FormButton(m_window, "btnNext", QStringLiteral(">"));
    QHBoxLayout* row = buttonRow();
    row->insertWidget(0, prior);
    row->insertWidget(1, next);
    return row;
}

void TRecordFrame::addCheck(std::function<bool()> ok, const QString& message, QWidget* focus, int boxType) {
    // Message and focus widget are fixed at this moment, not at the save; the widget must live as
    // long as the check, which holds a bare pointer to it.
    m_checks.push_back([ok = std::move(ok), message, focus, boxType] {
        if (ok()) return true;
        MsgBox(message, boxType, mbOK);
        if (focus) focus->setFocus();
        return false;
    });
}

void TRecordFrame::addStep(std::function<bool()> ok) { m_checks.push_back(std::move(ok)); }

bool TRecordFrame::mayWrite() const { return canWrite && canWrite(); }

void TRecordFrame::requireWrite() const {
    // DenyWrite is relied on to throw: the commands go straight on after requireWrite without
    // testing anything.
    if (!mayWrite()) DenyWrite();
}

void TRecordFrame::setState(RecordState s) {
    m_state = s;
    updateButtons();
    if (onStateChanged) onStateChanged(s);
}

void TRecordFrame::updateButtons() {
    const bool browse = m_state == RecordState::Browse;
    bool write = false;
    try {
        write = mayWrite();
    } catch (...) {
        write = false; // a failing rights check counts as no right
    }
    const bool record = hasRecord && hasRecord();
    // The defaults differ: without hasRecord there is no record, but without recordChangeable a
    // record counts as changeable.
    const bool changeable = record && (!recordChangeable || recordChangeable());
    btnNew->setEnabled(browse && write);
    btnEdit->setEnabled(browse && write && changeable);
    btnDelete->setEnabled(browse && write && changeable);
    btnSave->setEnabled(!browse);
    btnCancel->setEnabled(!browse);
}

void TRecordFrame::newRecord() {
    if (m_state != RecordState::Browse) return;
    requireWrite();
    // onNew runs while the state is still browse; if it throws, the entry has not begun.
    if (onNew) onNew();
    setState(RecordState::Insert);
    // The entry starts in a field: where the window put it, else the first one.
    placeFocus(true);
}

void TRecordFrame::editRecord() {
    if (m_state != RecordState::Browse || !hasRecord || !hasRecord()) return;
    if (recordChangeable && !recordChangeable()) return;
    requireWrite();
    // The state comes before onEdit, the reverse of newRecord: fields enabled by onStateChanged
    // can then take the focus onEdit gives. onEdit may also leave the edit state, hence the test
    // after it.
    setState(RecordState::Edit);
    if (onEdit) onEdit();
    if (m_state == RecordState::Edit) placeFocus(true);
}

void TRecordFrame::deleteRecord() {
    if (m_state != RecordState::Browse || !hasRecord || !hasRecord()) return;
    if (recordChangeable && !recordChangeable()) return;
    requireWrite();
    if (onDelete) onDelete();
    // Also reached when onDelete deleted nothing; going from browse to browse still refreshes the
    // buttons, since hasRecord may now answer otherwise.
    setState(RecordState::Browse);
    placeFocus(false);
}

void TRecordFrame::cancel() {
    if (m_state == RecordState::Browse) return;
    if (onCancel) onCancel();
    setState(RecordState::Browse);
    placeFocus(false);
}

bool TRecordFrame::save() {
    if (m_state == RecordState::Browse) return false;
    requireWrite();
    for (const auto& check : m_checks)
        if (!check()) return false;
    if (write) {
        // Without a writeStep the write runs bare and the comma expression yields true, so a
        // failure can then show itself by an exception alone.
        const bool ok = writeStep ? writeStep(write) : (write(), true);
        if (!ok) return false;
    }
    if (onSaved) onSaved();
    setState(RecordState::Browse);
    // The save button is now disabled: the focus goes back to the first field,
    // never on to the next button (a space would close the window).
    placeFocus(false);
    return true;
}

bool TRecordFrame::saveAction() {
    // Stays false unless save() reaches its end, so an exception on the way counts as not saved.
    bool saved = false;
    RunAction([&] { saved = save(); });
    return saved;
}

bool TRecordFrame::queryClose() {
    if (m_state == RecordState::Browse) return true;
    // The message box runs its own event loop, in which a second close request can arrive; it is
    // refused instead of opening another question.
    if (m_asking) return false;
    m_asking = true;
    const int answer = MsgBox(closeQuestion, mtWarning, mbYesNoCancel);
    m_asking = false;
    if (answer == mrYes) {
        // A save stopped by a check keeps the window open on the entry.
        const bool saved = saveAction();
        // With yesSavesThenCloses false, a good save still returns false: the window stays, now in
        // browse, and the next close passes without a question.
        return saved && yesSavesThenCloses;
    }
    if (answer == mrNo) {
        // Back in browse, a later queryClose for the same closing, as from reject() and then a
        // Close event, does not ask again.
        RunAction([this] { cancel(); });
        return true;
    }
    return false;
}

bool TRecordFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        // Escape is handled and swallowed here, so a QDialog does not apply its own Escape
        // handling on top.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (m_state != RecordState::Browse)
                RunAction([this] { cancel(); });
            else
                m_window->close();
            return true;
        }
        if (event->type() == QEvent::Close && !queryClose()) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

qint64 MoveAmong(const std::vector<qint64>& ids, qint64 current, RecordMove move) {
    if (ids.empty()) return -1;
    const int last = int(ids.size()) - 1;
    int pos = -1;
    // A repeated id counts at its last position: in {5, 7, 5} the current 5 is at 2, so Next stays
    // on 5 and Prior gives 7.
    for (int k = 0; k <= last; ++k)
        if (ids[k] == current) pos = k;
    switch (move) {
    case RecordMove::First: pos = 0; break;
    case RecordMove::Last: pos = last; break;
    case RecordMove::Prior: pos = pos <= 0 ? 0 : pos - 1; break;
    case RecordMove::Next: pos = pos < 0 ? 0 : std::min(pos + 1, last); break;
    case RecordMove::Stay: pos = pos < 0 ? 0 : pos; break;
    }
    return ids[pos];
}

std::vector<qint64> ReadIds(fb::Connection& conn, const QString& sql) {
    std::vector<qint64> ids;
    fb::Query q(conn, sql);
    for (q.Open(); !q.Eof(); q.Next()) ids.push_back(q.FieldByIndex(0).AsInteger());
    return ids;
}

void TRecordFrame::installBrowseKeys(std::function<void(RecordMove)> move) {
    const std::pair<QKeySequence, RecordMove> keys[] = {
        {Qt::Key_PageUp, RecordMove::Prior}, {Qt::Key_Left, RecordMove::Prior}, {Qt::Key_PageDown, RecordMove::Next},
        {Qt::Key_Right, RecordMove::Next},   {Qt::Key_Home, RecordMove::First}, {Qt::Key_End, RecordMove::Last}};
    for (const auto& [seq, to] : keys) {
        auto* a = new QAction(m_window);
        a->setShortcut(seq);
        m_window->addAction(a);
        // `to = to` copies the structured binding, which C++17 does not let a lambda capture by
        // name. The state is read at the key press, so a move cannot replace the record during an
        // entry.
        connect(a, &QAction::triggered, this, [this, move, to = to] {
            if (state() == RecordState::Browse) RunAction([&] { move(to); });
        });
    }
}

QAction* TRecordFrame::addKey(const char* name, const QString& caption, const QKeySequence& key,
                              std::function<void()> run) {
    auto* a = new QAction(caption, m_window);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    m_window->addAction(a);
    // Unlike the browse keys this one works in any state; `run` has to look at the state itself
    // where that matters.
    connect(a, &QAction::triggered, this, [run] { RunAction(run); });
    return a;
}
