#pragma once
// The one rule by which a document window writes a document it read: every
// writing step of the window (a header saved, a line added, changed, moved or
// deleted, the totals and the payment row, a deletion) first claims the
// header. The claim locks the header and compares its change stamp (CPT_MODIF,
// which every change of the header renews) with the one the window read or
// the one its own last step wrote; another value, or no header at all, ends
// the step before it wrote anything (StaleRowError: the step rolls back, the
// window tells the user and offers the document as it now stands). The
// window's own steps renew the stamp when they write the header, so a window
// never stands in its own way.
//
// A document also names only what exists: its party and the articles of its
// lines are read, locked, in the step that writes them.
#include <QString>
#include <QVariantMap>
#include <optional>
#include "core/RowAsRead.h"

namespace fb {
class Connection;
}

namespace doc {

// The header column of the change stamp.
inline const QString kStampColumn = QStringLiteral("CPT_MODIF");

// "Un autre poste a modifié ce document ..." / "... a supprimé ce document ...".
StaleWords DocStaleWords();

class DocStamp {
public:
    // Inside the writing step, before anything of the document is written:
    // throws StaleRowError when the header is gone or was changed by anyone
    // but this window since it read `header` (the row as the window read it,
    // its CPT_MODIF included; the claim renews it there).
    void claim(fb::Connection& c, const QString& headerTable, qint64 id, QVariantMap& header);
    // Inside the step, once it wrote the header: the stamp it now holds,
    // accepted by the next claim (the step may yet be rolled back: the stamp
    // read stays accepted too). Stamps come from one generator: no other
    // header ever holds the same.
    void wrote(fb::Connection& c, const QString& headerTable, qint64 id);
    // The same with the stamp the step's own write of the header returned.
    void wrote(qint64 stamp) { m_own = stamp; }
    // The header touched without another change, so that a step that writes
    // only lines (a kind without totals) still renews the stamp.
    static void touch(fb::Connection& c, const QString& headerTable, qint64 id);

private:
    static std::optional<qint64> stampOf(fb::Connection& c, const QString& headerTable, qint64 id, bool lock);
    std::optional<qint64> m_own;
};

// A document would name a party or an article that no longer exists.
class GoneError : public fb::Error {
public:
    using fb::Error::Error;
};

// Inside the step that writes a document: its party (a supplier on the
// supplier side) still exists, read locked so that it cannot be deleted
// before the step commits. Throws GoneError with the window's sentence
// otherwise.
void CheckPartyExists(fb::Connection& c, bool supplier, qint64 id);
QString PartyGoneMessage(bool supplier, qint64 id);
// The same for the article of a line.
void CheckArticleExists(fb::Connection& c, qint64 idArt);
QString ArticleGoneMessage(qint64 idArt);

} // namespace doc
