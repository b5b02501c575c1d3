#pragma once
// The line store of the document frame: the moves of a document's lines that
// every kind shares (delete closing the gap, swap two lines, open a place at a
// number). Each one runs inside the caller's writing step, so the lines, the
// header's totals and the payment row land together or not at all.
//
// Lines being renumbered are parked below zero first (NUM -> -NUM), where no
// real line ever is, so the unique (ID_FACT, NUM) key never collides whatever
// order the engine updates rows in.
#include <QString>
#include <optional>

class TDM;

namespace doc {

// The greatest line number the NUM column holds (a small integer).
inline constexpr int MaxLineNumber = 32767;

// Deletes line `num` and moves the lines below it up by one.
void DeleteLineClosingGap(TDM& dm, const QString& table, qint64 idFact, int num);
// Exchanges the numbers of lines `a` and `b` (both must exist); false when
// either is missing (nothing written).
bool SwapLines(TDM& dm, const QString& table, qint64 idFact, int a, int b);
// Moves lines numbered `at` and above down by one so that `at` is free.
// Refused with a French message (fb::Error) when the last line would pass the
// small-integer limit.
void OpenLineAt(TDM& dm, const QString& table, qint64 idFact, int at);
// The number of the last line (0 without lines).
int LastLineNumber(TDM& dm, const QString& table, qint64 idFact);

// A line that is no article (a blank line, a sub-total, a text), as every
// editor writes one: its place opened at `at`, then a row naming only the
// columns its table has, with no quantity, price, VAT nor discount, the
// designation and kind given, and the sign its editor gives it (none: left
// empty). `idArt` is -1 unless a text line names an article.
struct PseudoLineRow {
    QString desig;
    QString ctl;
    std::optional<int> avoir;
    qint64 idArt = -1;
};
void InsertPseudoLine(TDM& dm, const QString& table, qint64 idFact, int at, const PseudoLineRow& row);

} // namespace doc
