#pragma once
// The sales document as its writers share it: line kinds, the sign rule of
// credit notes, payment modes, and the numbering of new headers (document
// number and the daily second number), which the invoice editor and the counter
// sale both use.
#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>
#include "platform/Money.h"

class TDM;
namespace fb {
class Connection;
}

// ---------- line kinds (FDET.CTL) ----------
enum class LineKind { Article, Text, SubTotal, Blank };
inline const QString ctlArticle = QStringLiteral("1");
inline const QString ctlText = QStringLiteral("2");
inline const QString ctlSubTotal = QStringLiteral("5");
inline const QString ctlBlank = QString();
// DESIG of a sub-total line: 12 blanks, then "S/TOTAL".
inline const QString kSubTotalText = QStringLiteral("            S/TOTAL");
LineKind LineKindOf(const QString& ctl);
QString LineKindCode(LineKind kind);
// AVOIR of a line of that kind: 1 for article and blank lines, 0 for text and sub-total lines.
int LineSignOf(LineKind kind);

// ---------- sign rule ----------
// The user types positive quantities; an article line stores the quantity times
// the document's sign (-1 on a credit note), and whatever edits a stored
// quantity receives it times the sign again.
inline Money StoredQuantity(Money entered, int docSign) { return docSign < 0 ? -entered : entered; }
inline Money EnteredQuantity(Money stored, int docSign) { return docSign < 0 ? -stored : stored; }

// ---------- payment modes (FENT.MP) ----------
enum PaymentMode { pmCash = 0, pmCheque = 1, pmTerm = 2, pmTransfer = 3, pmDeposit = 4 };
// Modes whose bank and reference fields are used.
inline bool PaymentModeUsesBank(int mode) { return mode == pmCheque || mode == pmTransfer || mode == pmDeposit; }

// ---------- numbering ----------
// How a kind numbers its headers.
struct NumberingRule {
    QString headerTable; // "FENT"
    QString generator; // "GEN_ID_FENT"
    int width = 6; // NOFACT: digits, zero-padded
    bool daily = false; // NOFACT1: month, day and a 3-digit counter of that day
    QString docWord = QStringLiteral("facture"); // in the refusals: "... de facture ..."
    int columnLength = 0; // characters of the NOFACT column; 0: the width
    // The greatest number the column holds, as digits ("999999").
    QString lastNumber() const { return QString(columnLength > 0 ? columnLength : width, QLatin1Char('9')); }
};

// The length in characters of `column` of `table` (0 when the table or the
// column is unknown). Table and column names are code constants.
int ColumnLength(fb::Connection& c, const QString& table, const QString& column);

// The number left-padded with "0" to the width (a longer one is left as it is).
QString PadDocNumber(const QString& number, int width);
// The greatest number + 1 (TDM::NextDocNumber), padded; empty when it no longer
// fits the NOFACT column (rule.columnLength, else the width).
QString NextDocNumberText(TDM& dm, const NumberingRule& rule);
// The daily second number for `day`: "MMDD" + the counter zero-padded to 3,
// the counter following the greatest one of that prefix; empty once a day's 999
// are used up.
QString DailyNumber(fb::Connection& c, const QString& headerTable, const QDate& day);

// Refusals of the numbering.
QString NumbersExhaustedMessage(const NumberingRule& rule);
QString DailyNumbersExhaustedMessage(const NumberingRule& rule);

struct NumberedHeader {
    qint64 id = 0; // ID_FACT from the rule's generator
    QString number; // NOFACT stored
    QString daily; // NOFACT1 stored (empty without the daily numbering)
};

// Inserts a new header with the next number (and, with the daily numbering,
// the next second number of `day`): the numbers are taken and the header
// written in one writing step; a number another workstation stored meanwhile
// is given up for the next one. `values` holds the other columns (ID_FACT,
// NOFACT and NOFACT1 are the routine's). Returns nothing when the numbers are
// used up (the refusal in *refusal, nothing written) or when the commit failed
// (TDM::Commit showed it). Database errors pass on.
//
// `choice` is the number shown in the window: empty, the next number is taken;
// the proposal the user kept is tried first and, once another workstation
// stored it, given up for the next free one; a number the user typed is stored
// as it is or, when another header has it, refused (*taken set, nothing
// written). The same holds for the daily second number, shown instead of the
// number with the daily numbering: a typed one is kept or refused, a proposal
// (or none) follows the day's greatest.
struct NumberChoice {
    QString number; // padded; empty: the next number
    bool typed = false; // the user changed the proposal
    QString daily; // the daily second number shown; empty: the day's next
    bool dailyTyped = false; // the user changed the daily proposal
};
std::optional<NumberedHeader> InsertNumberedDocHeader(TDM& dm, const NumberingRule& rule, const QVariantMap& values,
                                                      const QDate& day, QString* refusal,
                                                      const NumberChoice& choice = {}, bool* taken = nullptr);
