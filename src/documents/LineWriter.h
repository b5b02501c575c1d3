#pragma once
// The one routine that writes an article line for the line dialogs, as a
// single writing step (all or nothing): the article's prices, the depot's
// stock row, the line itself and the client's quota.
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
    QString desig;
    int idDepot = -1;
    QDate dlc; // null date: NULL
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
    std::optional<Money> quotaChange; // T_QUOTA_CLT.QTE_P grows by this
    qint64 quotaClient = -1;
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
