/*
 * Checks a document's number and date with two read-only queries and a few text builders. A typed
 * number is trimmed and padded first and looked up afterwards, so the lookup sees the text that
 * will be stored. A refusal travels as the text to show, and an empty one means accepted. Only
 * ConfirmNumberOrder opens a message box, after chaining the search for a later-dated lower number
 * and the wording of the question.
 */
#include "documents/HeaderChecks.h"

#include "documents/DocModel.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "ui/UMsgBox.h"

namespace doc {

bool DocNumberTaken(fb::Connection& c, const QString& headerTable, const QString& column, const QString& number,
                    qint64 idFact) {
    // Leaving out idFact lets a saved document keep its own number. Table and column names cannot
    // be bound as parameters, hence the concatenation; the values are bound.
    fb::Query q(c,
                QStringLiteral("SELECT FIRST 1 ID_FACT FROM ") + headerTable +
                    QStringLiteral(" WHERE ID_FACT<>:ID_FACT AND ") + column + QStringLiteral("=:NO"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.ParamByName(QStringLiteral("NO")).AsString(number);
    q.Open();
    return !q.Eof();
}

DocNumberCheck CheckDocNumber(fb::Connection& c, const QString& headerTable, const QString& column,
                              const QString& typed, int width, qint64 idFact, const DocKindWords& words,
                              bool checkTaken) {
    DocNumberCheck r;
    r.number = typed.trimmed();
    if (r.number.isEmpty()) {
        r.refusal = words.numberMissing;
        return r;
    }
    // Numbers are compared as text, so padding has to come before the lookup: with width 6, "42"
    // is searched as "000042". A width of 0 keeps the trimmed text.
    if (width > 0) r.number = PadDocNumber(r.number, width);
    if (checkTaken && DocNumberTaken(c, headerTable, column, r.number, idFact)) r.refusal = words.numberTaken;
    return r;
}

QString DocDateRefusal(const QDate& date, int exerciseYear, const DocKindWords& words) {
    // Tested first because an invalid QDate has year 0 and would otherwise be reported as outside
    // the financial year.
    if (!date.isValid()) return words.dateInvalid;
    if (date.year() != exerciseYear) return words.dateOutOfYear;
    return QString();
}

std::optional<LaterDatedDoc> LowerNumberDatedLater(fb::Connection& c, const QString& headerTable, const QString& number,
                                                   const QDate& date) {
    // Read through the date: few documents are dated after a new one, while
    // nearly all have a smaller number (the concatenation keeps the engine
    // off the number's index).
    fb::Query q(c,
                QStringLiteral("SELECT FIRST 1 NOFACT, DFACT FROM ") + headerTable +
                    QStringLiteral(" WHERE DFACT>:DFACT AND NOFACT || '' < :NOFACT ORDER BY NOFACT || ''"));
    // The order is that of text and matches the numeric order only at equal width: "000009" is
    // below "000010", but "9" is above "10". A document of the same date is not a conflict.
    q.ParamByName(QStringLiteral("NOFACT")).AsString(number);
    q.ParamByName(QStringLiteral("DFACT")).AsDate(date);
    q.Open();
    if (q.Eof()) return std::nullopt;
    return LaterDatedDoc{q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed(),
                         q.FieldByName(QStringLiteral("DFACT")).AsDate()};
}

QString NumberOrderQuestion(const DocKindWords& words, const QString& number, const QString& dateText,
                            const QString& existingNumber, const QDate& existingDate) {
    return words.orderTitle + QStringLiteral("\r\r") + words.orderCurrent + number + words.orderCurrentDate + dateText +
        QStringLiteral("\r") + words.orderExisting + existingNumber + words.orderExistingDate +
        FormatDate(existingDate) + QStringLiteral("\r") + QStringLiteral("Continuer ?");
}

bool ConfirmNumberOrder(fb::Connection& c, const QString& headerTable, const QString& number, const QDate& date,
                        const DocKindWords& words) {
    const std::optional<LaterDatedDoc> other = LowerNumberDatedLater(c, headerTable, number, date);
    if (!other) return true;
    return MsgBox(NumberOrderQuestion(words, number, FormatDate(date), other->number, other->date), mtConfirmation,
                  mbYesNo) == mrYes;
}

} // namespace doc
