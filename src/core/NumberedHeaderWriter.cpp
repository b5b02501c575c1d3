/*
 * Writes header rows into one numbered document table, giving each row its NOFACT from the caller
 * or from the greatest stored number plus one. The constructor checks the table name before it
 * reaches any SQL text. Each insert call rebuilds its prepared statement only if the columns
 * differ, then binds and runs it inside TDM::WriteStep. When a number is already taken, a typed
 * one is refused with a message and a computed one moves forward.
 */
#include "core/NumberedHeaderWriter.h"

#include "core/UDM.h"
#include "core/UDM_Internal.h"
#include "core/USchemaUpgrade.h"
#include "fb/Query.h"
#include "ui/UMsgBox.h"

using namespace dm_detail;

namespace {

// Pads with zeros on the left: "42" at width 6 gives "000042", while a longer number is kept
// whole. Empty stays empty, so that insert can still tell that no number was given.
QString padNumberTo(const QString& number, int width) {
    if (number.isEmpty()) return number;
    return number.size() < width ? QString(width - number.size(), QLatin1Char('0')) + number : number;
}

} // namespace

NumberedHeaderWriter::NumberedHeaderWriter(TDM& dm, const QString& headerTable, int width)
    : m_dm(dm), m_table(CheckedName(headerTable, "Nom de table")), m_width(width) {
    if (!NumberedHeaderTables().contains(m_table))
        throw fb::Error(QStringLiteral("Table de documents numérotés inconnue : ") + m_table);
}

NumberedHeaderWriter::~NumberedHeaderWriter() = default;

qint64 NumberedHeaderWriter::nextNumber() {
    // As TDM::NextDocNumber: the expression the table's descending index is
    // built on, so the engine reads the greatest from the index.
    if (!m_next)
        m_next = std::make_unique<fb::Query>(
            m_dm.NARDEX, QStringLiteral("SELECT MAX(%1) AS NEXT_NUM FROM %2").arg(DocNumberValueExpression(), m_table));
    m_next->Open();
    // MAX over an empty table still returns one row, holding NULL, so numbering starts at 1 in
    // that case.
    const bool none = m_next->Eof() || m_next->FieldByIndex(0).IsNull();
    const qint64 next = none ? 1 : m_next->FieldByIndex(0).AsInteger() + 1;
    m_next->Close();
    return next;
}

QString NumberedHeaderWriter::insert(const QVariantMap& values, const QString& number, bool typed,
                                     const QString& takenMessage) {
    // NOFACT stays at index 0 because the binding loop starts at 1 and the number comes from the
    // candidate, not from the map.
    QStringList columns{QStringLiteral("NOFACT")};
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key() != QLatin1String("NOFACT")) columns << CheckedName(it.key(), "Nom de colonne");
    if (!m_insert || columns != m_columns) {
        QStringList params;
        for (const QString& c : columns) params << QLatin1Char(':') + c;
        m_insert = std::make_unique<fb::Query>(m_dm.NARDEX,
                                               QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") +
                                                   columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                                   params.join(QStringLiteral(", ")) + QLatin1Char(')'));
        m_columns = columns;
    }

    QString stored;
    bool taken = false;
    const bool ok = m_dm.WriteStep([&] {
        QString candidate = padNumberTo(number.trimmed(), m_width);
        if (candidate.isEmpty()) {
            if (typed) throw fb::Error(QStringLiteral("Le numéro du document est manquant."));
            candidate = padNumberTo(QString::number(nextNumber()), m_width);
        }
        fb::Query& q = *m_insert;
        // Each failed insert is undone by the engine on its own; the step goes on.
        for (int attempt = 0;; ++attempt) {
            q.ParamByName(QStringLiteral("NOFACT")).AsString(candidate);
            for (int i = 1; i < m_columns.size(); ++i)
                q.ParamByName(m_columns[i]).AsVariant(values.value(m_columns[i]));
            try {
                q.ExecSQL();
                stored = candidate;
                return;
            } catch (const fb::Error& e) {
                if (!e.IsDuplicateKey()) throw;
                // A typed number is never replaced by another: the step ends without a row and the
                // message waits until WriteStep has returned.
                if (typed) {
                    taken = true;
                    return;
                }
                // Another workstation stored this number meanwhile: the next one.
                if (attempt >= 1000) throw;
                bool numeric = false;
                const qint64 current = candidate.toLongLong(&numeric);
                // The maximum may not yet show the number that caused the clash. If "000042" is
                // refused and nextNumber() still says 42, current + 1 gives 43, so the loop cannot
                // try the same number again.
                const qint64 next = std::max(nextNumber(), numeric ? current + 1 : qint64(1));
                candidate = padNumberTo(QString::number(next), m_width);
            }
        }
    });
    if (taken) {
        InfoBox(takenMessage);
        return QString();
    }
    return ok ? stored : QString();
}
