/*
 * Detects that a row changed between its display and its save. Read keeps the chosen columns as
 * text, and Check reads the same columns again inside the writing step and throws StaleRowError on
 * a difference. StaleCheckedWriteStep catches that error around the step, informs the user and
 * reloads the window if asked.
 */
#include "core/RowAsRead.h"

#include "core/UDM.h"
#include "fb/Query.h"
#include "ui/UMsgBox.h"

StaleWords StaleWordsFor(const QString& thisRow) {
    return {
        QStringLiteral("Un autre poste a modifié %1 depuis son affichage : rien n'a été enregistré.").arg(thisRow),
        QStringLiteral("Un autre poste a supprimé %1 depuis son affichage : rien n'a été enregistré.").arg(thisRow)};
}

StaleRowError::StaleRowError(Kind kind, const StaleWords& words)
    : fb::Error(kind == Kind::Deleted ? words.deleted : words.changed), m_kind(kind) {}

const QString kStaleReloadQuestion =
    QStringLiteral("Voulez-vous afficher les informations telles qu'elles sont enregistrées maintenant ?");

bool TellStaleRow(const StaleRowError& e) {
    if (e.deleted()) {
        InfoBox(e.message());
        return true;
    }
    return MsgBox(e.message() + QLatin1Char('\r') + kStaleReloadQuestion, mtWarning, mbYesNo) == mrYes;
}

QString RowAsRead::select() const {
    const QString from =
        QStringLiteral("SELECT ") + m_columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_table;
    return m_keyColumn.isEmpty() ? from : from + QStringLiteral(" WHERE ") + m_keyColumn + QStringLiteral("=:K");
}

QStringList RowAsRead::values(fb::Connection& c, const QString& sql, qint64 key, bool* found) {
    fb::Query q(c, sql);
    // Without a key column select() adds no WHERE, so there is no K parameter to bind.
    if (sql.contains(QLatin1String("=:K"))) q.ParamByName(QStringLiteral("K")).AsInteger(key);
    q.Open();
    QStringList out;
    *found = !q.Eof();
    if (!*found) return out;
    // Each value as text, NULL told from an empty text.
    for (int i = 0; i < q.FieldCount(); ++i)
        out << (q.FieldByIndex(i).IsNull() ? QStringLiteral("\x01") : q.FieldByIndex(i).AsString());
    return out;
}

RowAsRead RowAsRead::Read(fb::Connection& c, const QString& table, const QString& keyColumn, qint64 key,
                          const QStringList& columns) {
    RowAsRead r;
    r.m_table = table;
    r.m_keyColumn = keyColumn;
    r.m_key = key;
    r.m_columns = columns;
    bool found = false;
    r.m_values = values(c, r.select(), key, &found);
    // A default object has an empty table name, which isEmpty() reports and Check takes as nothing
    // to compare.
    if (!found) return RowAsRead();
    return r;
}

void RowAsRead::Check(fb::Connection& c, const StaleWords& words) const {
    if (isEmpty()) return;
    bool found = false;
    // WITH LOCK holds the row until the transaction ends, so nobody can change it between this
    // comparison and the write that follows in the same step.
    const QStringList now = values(c, select() + QStringLiteral(" WITH LOCK"), m_key, &found);
    if (!found) throw StaleRowError(StaleRowError::Kind::Deleted, words);
    if (now != m_values) throw StaleRowError(StaleRowError::Kind::Changed, words);
}

std::function<bool(const std::function<void()>&)> StaleCheckedWriteStep(std::function<void()> showStored) {
    return [showStored = std::move(showStored)](const std::function<void()>& w) {
        try {
            // Only StaleRowError is handled here; other exceptions that leave the step pass on to
            // the caller.
            return DM()->WriteStepRetried(w);
        } catch (const StaleRowError& e) {
            if (TellStaleRow(e)) showStored();
            return false;
        }
    };
}
