/*
 * Builds the SQL text for listing other attachments, then turns a fetched row into a phrase, the
 * column order being the contract between the two.
 */
#include "fb/Attachments.h"

#include "fb/Query.h"

namespace fb {

QString AttachmentWhoColumns(const QString& alias) {
    // COALESCE turns a missing process, address or PID into '' or 0, the values AttachmentWho
    // tests to omit that part.
    return QStringLiteral(
               "TRIM(%1.MON$USER), TRIM(COALESCE(%1.MON$REMOTE_PROCESS, '')), "
               "COALESCE(%1.MON$REMOTE_PID, 0), TRIM(COALESCE(%1.MON$REMOTE_ADDRESS, ''))")
        .arg(alias);
}

QString OtherUserAttachments(const QString& alias) {
    return QStringLiteral("%1.MON$SYSTEM_FLAG = 0 AND %1.MON$ATTACHMENT_ID <> CURRENT_CONNECTION").arg(alias);
}

// With `first` = 2, fields 2 to 5 are read.
QString AttachmentWho(Query& q, int first) {
    QString who = q.FieldByIndex(first).AsString();
    const QString program = q.FieldByIndex(first + 1).AsString();
    if (!program.isEmpty()) who += QStringLiteral(", ") + program;
    if (q.FieldByIndex(first + 2).AsInteger() != 0)
        who += QStringLiteral(" (") + q.FieldByIndex(first + 2).AsString() + QLatin1Char(')');
    const QString address = q.FieldByIndex(first + 3).AsString();
    if (!address.isEmpty()) who += QStringLiteral(" depuis le poste ") + address;
    return who;
}

} // namespace fb
