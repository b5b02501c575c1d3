#pragma once
// Saves from an old screen. A window writes a row it read earlier only while
// that row is still as the window read it (or as its own last write left it):
// a row another workstation changed or deleted meanwhile is left as that
// workstation wrote it, nothing of the save is written, and the user is told
// and offered the row as it now stands.
//
// Two forms of "as it read it":
//  - records (a customer, a supplier, an article, a payment, the settings):
//    the columns the window shows and writes, read when it shows the row and
//    compared, the row locked, inside the writing step (RowAsRead);
//  - documents: the header's change stamp (documents/DocStamp.h), which every
//    change of the header gives a new value, the document's line steps
//    included.
#include <QString>
#include <QStringList>
#include <functional>
#include "fb/Error.h"

namespace fb {
class Connection;
}

// The sentences that name the row: "Un autre poste a modifié ce client depuis
// son affichage" and "... a supprimé ce client ...".
struct StaleWords {
    QString changed;
    QString deleted;
};
// The standard sentences for `thisRow` ("ce client", "cet article").
StaleWords StaleWordsFor(const QString& thisRow);

// Thrown inside a writing step (which rolls back): the row changed or went
// since the window read it. Its message is the French sentence, so that a
// road which does not catch it still tells the user what happened.
class StaleRowError : public fb::Error {
public:
    enum class Kind { Changed, Deleted };
    StaleRowError(Kind kind, const StaleWords& words);
    Kind kind() const { return m_kind; }
    bool deleted() const { return m_kind == Kind::Deleted; }

private:
    Kind m_kind;
};

// "Voulez-vous recharger ... ?" after the sentence of a changed row.
extern const QString kStaleReloadQuestion;
// Tells the user that nothing was written. A changed row: asks whether to show
// it as it is stored now (true: yes). A deleted row: says so (true: the window
// shows what remains).
bool TellStaleRow(const StaleRowError& e);

// The writing step of a record window that saves a row it read earlier: the
// step run (again after a conflict between workstations); a row changed or
// deleted meanwhile is told (TellStaleRow), nothing is saved, and
// `showStored` is called when the user asks for the row as it is stored (a
// deleted one: the window shows what remains).
std::function<bool(const std::function<void()>&)> StaleCheckedWriteStep(std::function<void()> showStored);

// The columns of one row as the window read them.
class RowAsRead {
public:
    RowAsRead() = default;
    // Reads `columns` of the row whose `keyColumn` is `key` (table and column
    // names are code constants; no key column: the table's one row). An empty
    // value without the row.
    static RowAsRead Read(fb::Connection& c, const QString& table, const QString& keyColumn, qint64 key,
                          const QStringList& columns);
    bool isEmpty() const { return m_table.isEmpty(); }
    qint64 key() const { return m_key; }
    // Inside the writing step, before the row is written: the row is locked
    // (a workstation writing it at the same moment makes the step run again)
    // and compared with what was read. Throws StaleRowError when it went or a
    // column differs. Nothing is checked on an empty value.
    void Check(fb::Connection& c, const StaleWords& words) const;

private:
    static QStringList values(fb::Connection& c, const QString& sql, qint64 key, bool* found);
    QString select() const;
    QString m_table, m_keyColumn;
    qint64 m_key = 0;
    QStringList m_columns, m_values;
};
