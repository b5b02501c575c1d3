#pragma once
// The one routine that writes a document's lines, whichever road writes them
// (the line dialogs, the quick-entry panel, barcode entry, imports, copies,
// conversions, exchange files): `WriteLine` for one line as a writing step of
// its own (all or nothing: the article's prices, the depot's stock row, the
// line itself and the client's quota), `LineRows` for the lines a road writes
// at once inside its own step. Both count a sales invoice's article line
// against its customer's quota (ClientLimits.h): a new line its quantity, a
// changed one the change of its stored quantity. Both give an article line its depot by the one
// rule of `LineDepot`, so that the depots' stock always adds up to the
// article's.
//
// Line numbers: the document's header row is locked first, so two
// workstations adding lines to one document take turns; the number is then
// read inside the step (greatest NUM + 1, or 1), and a collision on a line
// table's unique key is retried with the next number.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include "platform/Money.h"

namespace fb {
class Connection;
}

namespace doc {

struct LineWrite {
    QString kind; // DocKind
    QString table; // line table, checked against doc::LineTables()
    // The editor's rights object (its menu item); the write is refused with
    // DenyWrite when the user may not write it. Empty: checked by the caller.
    QString rightObject;
    bool isNew = true; // false: update of line `num`
    int num = -1;
    qint64 idFact = -1;
    qint64 idArt = -1;
    Money qte; // as stored: typed quantity x sign
    Money pUnit;
    Money tva;
    Money remise;
    Money txHuile;
    Money pHa; // P_HA, written only where the columns name it
    // The road copy's own columns: the rate the line holds in its invoice
    // (TVA_FACT) and a counter sale's price as sold (PU_TTC, NULL when unset).
    Money tvaFact;
    std::optional<Money> puTtc;
    QString desig;
    // The line's depot; an article line naming no depot of the dossier takes
    // the one LineDepot gives.
    int idDepot = -1;
    QDate dlc; // null date: NULL
    QString ctl = QStringLiteral("1"); // CTL: an article line ("1"), a text ("2"), a sub-total ("5")...
    int avoir = 1; // AVOIR
    // Columns written (new line) or set (edit); empty: the kind's own lists
    // (NewLineColumns / EditLineColumns). Columns the table lacks are dropped.
    QStringList columns;

    // Identical line: when set, a line of the same article (and, for
    // SamePriceAndVat, the same P_UNIT and TVA) receives the quantity instead
    // of a new line. FirstOfArticle: the article's first line (lowest NUM),
    // whatever its price, kind or depot (the counter's rescan).
    enum class Merge { None, SamePriceAndVat, SameArticle, FirstOfArticle };
    Merge merge = Merge::None;
    // With a merge: the unit price of the line that receives the quantity, from
    // its new quantity and its stored P_UNIT and TVA (a quantity bracket);
    // unset, the line keeps its price.
    std::function<Money(Money qte, Money pUnit, Money tva)> mergedPrice;
    // When set, the new line's unit price in place of pUnit, worked out only
    // when the entry makes a new line (no line receives it). Not with
    // SamePriceAndVat, which compares pUnit.
    std::function<Money()> newLinePrice;

    bool ensureDepotRow = false; // the article's stock row in idDepot
    std::optional<Money> salePrice; // FART.P_VENTE
    std::optional<Money> purchasePrice; // FART.P_HA
    // Run in the line's own writing step once the line is written (its NUM
    // given): rows the road records with the line, kept or undone with it.
    std::function<void(int num)> alsoWrite;
};

struct LineWriteResult {
    bool ok = false; // committed
    int num = -1; // the line written (or merged into)
    bool merged = false;
};

// Writes and commits. A step that meets another workstation's write on the
// same rows (the document, the article's prices or stock) is rolled back and
// run again (TDM::WriteStepRetried); when it still conflicts, or on any other
// database error, the whole step is rolled back and the error thrown on
// (fb::Error; after the retries a French sentence, the engine's text logged).
// A failed commit answers ok = false (TDM.Commit has already told the user).
// An unknown table throws before any statement. Inside the caller's writing
// step (the counter sale's) it is that step that is retried.
LineWriteResult WriteLine(const LineWrite& w);

// The depot the counter sells from and every new article line leaves or
// enters when its road names none: the only depot, else the default depot
// (« Dépôt » of the settings) when it exists, else -1. Read from the
// database when it is asked (the view the till tickets' trigger reads), so
// that a change made on another workstation holds here at once.
int CounterDepotOf(fb::Connection& c);
// The depot an article line is written with: `chosen` when it names a depot
// of the dossier, else CounterDepotOf; -1 when the dossier holds no depot.
// Depots exist and none is the default: refused (fb::Error) with
// NoLineDepotMessage(), nothing written.
int LineDepot(fb::Connection& c, int chosen);
QString NoLineDepotMessage();

// Several lines of one document written inside the caller's writing step (an
// import, a copy, a conversion), by the rules WriteLine follows: the table
// checked, an article line's depot by LineDepot (the dossier's depots read
// once), the columns the table lacks dropped. The caller numbers the lines.
class LineRows {
public:
    // `columns`: the columns written (empty: the kind's NewLineColumns).
    LineRows(fb::Connection& c, const QString& kind, const QString& table, QStringList columns = {});
    ~LineRows();
    LineRows(const LineRows&) = delete;
    LineRows& operator=(const LineRows&) = delete;
    // Inserts `w` as line `num` of w.idFact.
    void insert(const LineWrite& w, int num);
    // The depot `w` is written with.
    int depotOf(const LineWrite& w);

private:
    struct Impl;
    Impl* d;
};

// The next line number of a document: greatest NUM + 1, or 1.
int NextLineNumber(const QString& table, qint64 idFact);

// Test hook: called at each stage of the step ("prices", "depot", "line",
// "insert" once the new number is read, "quota", "commit"); a test throws from
// it to fail the step there.
void SetLineWriteHook(std::function<void(const QString& stage)> hook);

// The rest of a line's writing step, given by the editor whose dialog writes
// the line: called inside the step once the line and the quota are written,
// before the commit, so that what it writes (the document's totals, its
// payment row) lands with the line or not at all. One is in force while its
// scope lives; scopes nest (the innermost runs).
using LineStepFollowUp = std::function<void(const LineWriteResult&)>;
class LineStepScope {
public:
    explicit LineStepScope(LineStepFollowUp followUp);
    ~LineStepScope();
    LineStepScope(const LineStepScope&) = delete;
    LineStepScope& operator=(const LineStepScope&) = delete;

private:
    LineStepFollowUp m_previous;
};

} // namespace doc
